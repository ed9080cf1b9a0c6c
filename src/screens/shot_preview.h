// The course a unit's shot would take if it were fired now from where the
// unit's planned orders leave it: the stretches of its flight (straight, or
// along the curve of a lobbed weapon) up to the first object that stops it,
// the pieces of line that show it, and that object. Shots that pass an
// object (a ricochet off a force field, a grenade bouncing on) are followed
// on, stretch by stretch, as far as their flight time reaches.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/vector3.h"

class Combatant;
class TGameObject;
class TWorld;

class TShotPreview {
 public:
  // No shot is followed through more stretches than this.
  static constexpr int32_t kMaxStretches = 10;
  // A lobbed shot, and a shot that goes on past an object, aims this far
  // ahead along its course.
  static constexpr float kReachAhead = 20.0f;
  // A curved stretch is shown in at least this many pieces.
  static constexpr int32_t kMinCurvePieces = 5;

  using TSegment = std::pair<TVector3, TVector3>;

  // The shot of the unit's weapon from the orders' end point toward the aim
  // point. warpRoute is the route length that a warp attack in progress has
  // used up already (0 otherwise). A unit without a ranged weapon gives no
  // stretch.
  TShotPreview(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
               float warpRoute);

  // Each stretch's start and end.
  const std::vector<TSegment>& GetStretches() const { return stretches_; }
  // The pieces of line that show the shot, one per marker.
  const std::vector<TSegment>& GetPieces() const { return pieces_; }
  // The object that the shot hits first (the last stretch's); null when none.
  TGameObject* GetHit() const { return hit_; }

  // The number of pieces that show a curved stretch between two points.
  static int32_t CurvePieceCount(const TVector3& from, const TVector3& to);

 private:
  void Trace(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim, float warpRoute);

  std::vector<TSegment> stretches_;
  std::vector<TSegment> pieces_;
  TGameObject* hit_ = nullptr;
};

// The label of a terrain object under attack: its endurance and the chance,
// in whole per cent within [0, 100], that a blow of the damage breaks it,
// as "40(75%)".
std::string HitChanceText(float endurance, float damage);
