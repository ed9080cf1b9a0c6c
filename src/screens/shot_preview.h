// The course a unit's shot would take if it were fired now from where the
// unit's planned orders leave it: the stretches of its flight (straight, or
// along the curve of a lobbed weapon) as the shot probe flies it, the pieces
// of line that show them, and the object met at the end of the last one
// shown. A shot that goes on past what it meets (a ricochet off a force
// field, a grenade bouncing) is shown stretch by stretch, as the turn will
// fly it. Warp bolts and psychic blows are a straight line to their point.
// A lobbed round bursts where the turn's own flight ends: when its time of
// flight is spent, wherever it has bounced to by then, so a grenade that
// strikes cover falls back and bursts on the thrower's side of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/vector3.h"
#include "sim/shot_probe.h"

class Combatant;
class TGameObject;
class TWorld;

class TShotPreview {
 public:
  // No shot is followed through more stretches than this.
  static constexpr int32_t kMaxStretches = 10;
  // A curved stretch is shown in at least this many pieces.
  static constexpr int32_t kMinCurvePieces = 5;

  using TSegment = std::pair<TVector3, TVector3>;

  // The shot of the unit's weapon from the orders' end point toward the aim
  // point. warpRoute is the route length that a warp attack in progress has
  // used up already (0 otherwise). A shot that flies is turned sideways by
  // the amount as the turn turns a shot aside (TActionResolver::
  // TurnSideways; 0 flies it as aimed). A unit without a ranged weapon
  // gives no stretch.
  TShotPreview(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
               float warpRoute, float sideways = 0.0f);

  // The flights of a lobbed throw at its spread's two edges: turned aside
  // by the unit's spread to the left, then to the right. None for a unit
  // without spread or a round that is not thrown.
  static std::vector<std::unique_ptr<TShotPreview>> SpreadEdges(TWorld& world, const Combatant& unit,
                                                                const TVector3& endPoint, const TVector3& aim);

  // The line of fire that a turn asks to be clear before it fires at a
  // unit, dump or egg (TAttackElementOrder::ShotRefusal): straight from the
  // unit's firing point where its orders leave it to the target's aim
  // point, whatever path the weapon's rounds then take. The hit is what
  // blocks the line, else the target.
  static std::unique_ptr<TShotPreview> LineOfFire(TWorld& world, const Combatant& unit, const TVector3& endPoint,
                                                  TGameObject& target);

  // Each stretch's start and end.
  const std::vector<TSegment>& GetStretches() const { return stretches_; }
  // The pieces of line that show the shot, one per marker.
  const std::vector<TSegment>& GetPieces() const { return pieces_; }
  // The object met at the end of the last stretch shown; null when none
  // (the ground, or nothing within the shot's range). For a lobbed round,
  // the first object other than the ground that it strikes.
  TGameObject* GetHit() const { return hit_; }

  // What a lobbed round meets first: where, and the object there (the
  // ground's tile where it lands on the ground); none when it bursts in the
  // air before it meets anything.
  struct TFirstContact {
    TVector3 at;
    TGameObject* object = nullptr;
  };
  const std::optional<TFirstContact>& GetFirstContact() const { return firstContact_; }
  // Where the flight ends: where the shot goes off (or stops).
  const TVector3& GetEnd() const { return end_; }
  // A lobbed round that strikes something other than the ground before it
  // comes down, and is thrown back off it.
  bool FallsBack() const { return fallsBack_; }
  // A grenade whose muzzle stands in cover goes off in the thrower's hands.
  bool GoesOffInHands() const { return inHands_; }

  // The number of pieces that show a curved stretch between two points.
  static int32_t CurvePieceCount(const TVector3& from, const TVector3& to);

 private:
  TShotPreview() = default;
  void Trace(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim, float warpRoute,
             float sideways);
  void TraceReach(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                  float warpRoute);
  void TraceFlight(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                   float sideways);
  void AddPieces(const TShotProbe::TStretch& stretch, bool curved);
  void NoteFirstContact(const TWorld& world, const std::vector<TShotProbe::TContact>& contacts);

  std::vector<TSegment> stretches_;
  std::vector<TSegment> pieces_;
  TGameObject* hit_ = nullptr;
  std::optional<TFirstContact> firstContact_;
  TVector3 end_;
  bool fallsBack_ = false;
  bool inHands_ = false;
};

// The points of a placed order's course, drawn as the preview draws it:
// the start of each piece and the end of the last.
std::vector<TVector3> CourseOf(const TShotPreview& preview);

// The label of a terrain object under attack: its endurance and the chance,
// in whole per cent within [0, 100], that a blow of the damage breaks it,
// as "40(75%)".
std::string HitChanceText(float endurance, float damage);
