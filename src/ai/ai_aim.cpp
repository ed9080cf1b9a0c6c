// Where the computer opponent's splash weapons aim. A grenade or a goo ball
// need not strike the enemy itself: the blast may do more good when it lands
// beside the enemy or short of it, and a missile aimed a little beyond its
// target still strikes the target on its way. The shot is flown ahead of
// time with the weapon's own aim and path, and each possible blast is scored
// by the units it catches, friends against foes.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_measures_support.h"
#include "ai/ai_player.h"
#include "session/battle.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/sight_resolver.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/trajectory.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// The score of a blast that strikes nothing known, and of a blast before any
// unit is caught in it.
constexpr float kMissingHit = -5.0f;
constexpr float kEmptyBlast = -1.0f;
// What a unit caught in the blast's middle counts: the warp gunner's blast
// spares friends more and hurts foes more than a grenade's.
constexpr float kFriendCost = 7.5f;
constexpr float kFoeGain = 5.0f;
constexpr float kWarpFriendCost = 5.0f;
constexpr float kWarpFoeGain = 7.5f;
// No candidate scores this low.
constexpr float kNoAim = -100.0f;
// Aim points beside the midpoint and the target are spread this far either way.
constexpr float kSpread = 2.0f;
// A missile aims an eighth beyond its target, and a strike this near the
// target counts as a strike on it.
constexpr float kBeyondTarget = 1.125f;
constexpr float kStrikeNear = 1.25f;
// A predicted shot is flown in segments of this length, at most this many.
constexpr float kSegmentLength = 20.0f;
constexpr int32_t kMaxSegments = 10;
// A thrown shot's segment is followed along its curve in pieces this long.
constexpr float kCurvePiece = 0.5f;

TVector3 Along(const TVector3& from, const TVector3& direction, float length) {
  return TVector3(from.x + direction.x * length, from.y + direction.y * length, from.z + direction.z * length);
}

float FlatDistance(const TVector3& a, const TVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where a thrown shot meets an object on one segment of its curve.
struct TCurveMeeting {
  const TGameObject* object = nullptr;
  TVector3 at;
  float time = 0.0f;
};

// The first object the path meets while it covers one segment's length
// from its start, followed in short straight pieces.
TCurveMeeting FirstOnCurve(TSightResolver& sight, const TGameObject* excluded, const TTrajectory& path) {
  TCurveMeeting meeting;
  const float speed = path.GetSpeed();
  if (!(speed > 0.0f)) return meeting;
  const auto pieces = static_cast<int32_t>(std::ceil(kSegmentLength / kCurvePiece));
  const float step = kCurvePiece / speed;
  float before = path.GetStartTime();
  TVector3 previous = path.GetStart();
  for (int32_t i = 1; i <= pieces; ++i) {
    const float time = path.GetStartTime() + step * static_cast<float>(i);
    const TVector3 sample = path.PositionAt(time);
    TVector3 impact;
    if (const TGameObject* object = sight.FirstHit(excluded, previous, sample, impact)) {
      const float piece = previous.DistanceTo(sample);
      const float share = piece > 0.0f ? previous.DistanceTo(impact) / piece : 0.0f;
      meeting = {object, impact, before + (time - before) * share};
      return meeting;
    }
    before = time;
    previous = sample;
  }
  return meeting;
}

// A thrown shot glances off the ground upwards and off anything else
// sideways, away from the middle of what it struck.
TVector3 BounceNormal(const TGameObject& object, const TVector3& at) {
  const auto* tile = dynamic_cast<const TTerrainObject*>(&object);
  if (tile != nullptr && tile->IsGround()) return TVector3(0.0f, 0.0f, 1.0f);
  TVector3 away(at.x - object.Position().x, at.y - object.Position().y, 0.0f);
  if (!(away.Length() > 0.0f)) return TVector3(0.0f, 0.0f, 1.0f);
  away.Normalise();
  return away;
}

// A lobbing weapon takes the high arc only when the low one is blocked and
// the high one is not.
bool WantsHighArc(TSightResolver& sight, const Combatant& unit, const TVector3& from, const TVector3& aim) {
  const TWeapon& weapon = *unit.GetWeapon();
  if (!weapon.IsAffectedByGravity()) return false;
  return !sight.IsShotPathClearFrom(unit, from, aim, false) && sight.IsShotPathClearFrom(unit, from, aim, true);
}

const TGameObject* TerrainAt(const TBattle& battle, const TVector3& point) {
  return battle.GetMap().TopObjectAt(point);
}

// A straight shot passes what it is made to pass and flies on the same way;
// the object met last.
const TGameObject* PredictDirectHit(TSightResolver& sight, const Combatant& unit, const TVector3& start,
                                    const TVector3& aim, float flightLimit) {
  const TWeapon& weapon = *unit.GetWeapon();
  TVector3 heading(aim.x - start.x, aim.y - start.y, aim.z - start.z);
  heading.Normalise();
  const TTrajectory path(weapon.GetSpeed(), heading, start, 0.0f, false);
  TVector3 from = start;
  TVector3 to = aim;
  const TGameObject* excluded = &unit;
  const TGameObject* met = nullptr;
  float flown = 0.0f;
  for (int32_t segment = 0; segment < kMaxSegments; ++segment) {
    TVector3 impact;
    met = sight.FirstHit(excluded, from, to, impact);
    if (met == nullptr || !weapon.IsTypeKind(met->ActionName())) break;
    const float speed = path.GetHorizontalSpeed();
    if (speed > 0.0f) flown += from.DistanceTo(impact) / speed;
    if (flown > flightLimit) break;
    // The shot passes what it met and flies on the same way.
    from = impact;
    to = Along(impact, heading, kSegmentLength);
    excluded = met;
  }
  return met;
}

// A thrown shot glances off what it meets, as far as its flight lasts; the
// object met last.
const TGameObject* PredictThrownHit(TSightResolver& sight, const Combatant& unit, TTrajectory path,
                                    float flightLimit) {
  const TWeapon& weapon = *unit.GetWeapon();
  const TGameObject* excluded = &unit;
  const TGameObject* met = nullptr;
  float flown = 0.0f;
  for (int32_t segment = 0; segment < kMaxSegments; ++segment) {
    const TCurveMeeting meeting = FirstOnCurve(sight, excluded, path);
    met = meeting.object;
    if (met == nullptr || !weapon.IsTypeKind(met->ActionName())) break;
    const float speed = path.GetHorizontalSpeed();
    if (speed > 0.0f) flown += FlatDistance(path.GetStart(), meeting.at) / speed;
    if (flown > flightLimit) break;
    // The shot glances off what it met and flies on from there.
    path.Bounce(meeting.time, BounceNormal(*met, meeting.at));
    if (!(path.GetSpeed() > 0.0f)) break;
    excluded = met;
  }
  return met;
}

}  // namespace

int32_t TAIPlayer::ChooseAimObject(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                                   int32_t& expectedHitId, const TBattle& battle) {
  const std::string& type = unit.GetType().GetName();
  if (type == "Missile Tank") {
    const int32_t beyond = AimBeyondTarget(unit, firePoint, target, expectedHitId, battle);
    return beyond != 0 ? beyond : target.GetId();
  }
  if (type != "Goo Spitter" && type != "Grenadier") {
    // A warp blast goes off at the target whatever stands between; any other
    // shot strikes what its flight meets first. Either is the blast to score.
    if (unit.GetType().IsWarpGunnerType()) {
      expectedHitId = target.GetId();
    } else if (const TGameObject* hit = PredictHit(unit, firePoint, target, battle)) {
      expectedHitId = hit->GetId();
    }
    return target.GetId();
  }
  const TVector3& at = target.Position();
  const TVector3 middle((firePoint.x + at.x) / 2.0f, (firePoint.y + at.y) / 2.0f, (firePoint.z + at.z) / 2.0f);
  const float r1 = Random().Float(2.0f * kSpread);
  const float r2 = Random().Float(2.0f * kSpread);
  const float r3 = Random().Float(2.0f * kSpread);
  const float r4 = Random().Float(2.0f * kSpread);
  const TGameObject* candidates[] = {
      &target,
      TerrainAt(battle, middle),
      TerrainAt(battle, TVector3(middle.x + (kSpread - r1), middle.y + (kSpread - r2), middle.z)),
      TerrainAt(battle, TVector3(at.x + (kSpread - r3), at.y + (kSpread - r4), at.z)),
  };
  float best = kNoAim;
  int32_t choice = target.GetId();
  for (const TGameObject* candidate : candidates) {
    if (candidate == nullptr) continue;
    const TGameObject* hit = PredictHit(unit, firePoint, *candidate, battle);
    if (hit == nullptr) continue;
    const float score = ScoreHit(unit, hit->GetId(), battle);
    if (score > best) {
      best = score;
      choice = candidate->GetId();
      expectedHitId = hit->GetId();
    }
  }
  return choice;
}

float TAIPlayer::ScoreHit(const Combatant& unit, int32_t hitId, const TBattle& battle) const {
  const TGameObject* hit = ai_measures::FindObject(battle, hitId);
  if (hit == nullptr) return kMissingHit;
  float score = kEmptyBlast;
  const float radius = ai_measures::SplashRadius(unit);
  const bool warp = unit.GetType().IsWarpGunnerType();
  std::vector<TGameObject*> caught;
  battle.GetCombatantList().CollectWithinRadius(caught, hit->Position(), radius);
  for (const TGameObject* object : caught) {
    const Combatant* other = AsCombatant(object);
    if (other == nullptr || other->IsDestroyed()) continue;
    // A blast without a radius catches nobody in earnest.
    const float weight =
        radius > 0.0f ? (radius - other->Position().DistanceTo(hit->Position())) / radius : 0.0f;
    if (other->GetOwner() == unit.GetOwner()) {
      score -= (warp ? kWarpFriendCost : kFriendCost) * weight;
    } else {
      score += (warp ? kWarpFoeGain : kFoeGain) * weight;
    }
  }
  return score;
}

const TGameObject* TAIPlayer::PredictHit(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                                         const TBattle& battle) const {
  const TWeapon* weapon = unit.GetWeapon();
  if (weapon == nullptr) return nullptr;
  TSightResolver sight(battle.GetWorld(), nullptr);
  const TVector3 aim = ai_measures::AimPointOf(target);
  const bool lobbed = weapon->IsAffectedByGravity();
  TVector3 direction;
  weapon->Aim(direction, firePoint, aim, unit.GetRadius(), WantsHighArc(sight, unit, firePoint, aim));
  const TVector3 start = weapon->LaunchPoint(firePoint, direction, unit.GetRadius());
  // A weapon without speed gets no further than its first segment.
  const float flightLimit = weapon->GetSpeed() > 0.0f ? weapon->GetRange() / weapon->GetSpeed() : 0.0f;
  return lobbed ? PredictThrownHit(sight, unit, TTrajectory(weapon->GetSpeed(), direction, start, 0.0f, true),
                                   flightLimit)
                : PredictDirectHit(sight, unit, start, aim, flightLimit);
}

int32_t TAIPlayer::AimBeyondTarget(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                                   int32_t& expectedHitId, const TBattle& battle) const {
  const TVector3& at = target.Position();
  TVector3 direction(at.x - firePoint.x, at.y - firePoint.y, at.z - firePoint.z);
  const float length = direction.Length();
  direction.Normalise();
  const TVector3 beyond = Along(firePoint, direction, length * kBeyondTarget);
  const TGameObject* terrain = TerrainAt(battle, beyond);
  if (terrain == nullptr) return -1;
  const TGameObject* hit = PredictHit(unit, firePoint, target, battle);
  if (hit == nullptr || !(hit->Position().DistanceTo(at) < kStrikeNear)) return -1;
  expectedHitId = hit->GetId();
  return terrain->GetId();
}
