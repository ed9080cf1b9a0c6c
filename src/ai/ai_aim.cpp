// Where the computer opponent's splash weapons aim. A grenade or a goo ball
// need not strike the enemy itself: the blast may do more good when it lands
// beside the enemy or short of it, and a missile aimed a little beyond its
// target still strikes the target on its way. The shot is flown ahead of
// time by the shot probe, as the turn will fly it, and each possible blast
// is scored by the units it catches, friends against foes.
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_measures_support.h"
#include "ai/ai_player.h"
#include "session/battle.h"
#include "sim/shot_probe.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/sight_resolver.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "sim/world.h"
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

TVector3 Along(const TVector3& from, const TVector3& direction, float length) {
  return TVector3(from.x + direction.x * length, from.y + direction.y * length, from.z + direction.z * length);
}

const TGameObject* TerrainAt(const TBattle& battle, const TVector3& point) {
  return battle.GetMap().TopObjectAt(point);
}

}  // namespace

int32_t TAIPlayer::ChooseAimObject(const Combatant& unit, const TVector3& firePoint, const TGameObject& target,
                                   int32_t& expectedHitId, const TBattle& battle) {
  const TUnitType& type = unit.GetType();
  if (type.IsMissileTankType()) {
    const int32_t beyond = AimBeyondTarget(unit, firePoint, target, expectedHitId, battle);
    return beyond != 0 ? beyond : target.GetId();
  }
  if (!type.IsLobbingType()) {
    // A warp blast goes off at the target whatever stands between; any other
    // shot strikes what its flight meets first. Either is the blast to score.
    if (type.IsWarpGunnerType()) {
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
  TWorld& world = battle.GetWorld();
  TSightResolver sight(world, nullptr);
  const TVector3 aim = ai_measures::AimPointOf(target);
  TVector3 direction;
  weapon->Aim(direction, firePoint, aim, unit.GetRadius(), sight.TakesHighArc(unit, firePoint, aim));
  direction.Normalise();
  const TVector3 start = weapon->LaunchPoint(firePoint, direction, unit.GetRadius());
  const TShotProbe probe(world, weapon->GetType(), start, direction, &unit);
  if (TGameObject* struck = probe.GetFinalObject()) return struck;
  // A blast that goes off short of everything still catches what stands
  // around the ground there; a plain shot that struck nothing hits nobody.
  if (!probe.WentOff() || !(weapon->GetExplosiveRadius() > 0.0f)) return nullptr;
  return TerrainAt(battle, probe.GetEnd());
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
