// The order assignment: the last step of a computer turn turns each unit's
// record into orders, given as a player gives them, through the battle
// session after selecting the unit. A plan is ordered afresh each turn; the
// records change only when a plan has ended (arrived, target gone, enemy not
// where it was remembered).
#include <cmath>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_world_lookup.h"
#include "ai/node_graph.h"
#include "ai/sighting_memory.h"
#include "ai/unit_weapon.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "world/map.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr float kArrived = 1.5f;
constexpr float kTolerance = 0.0001f;
// Where a warp gunner's blast is aimed above the ground.
constexpr float kWarpBlastHeight = 0.75f;
// The hunter looks this high above the remembered spot.
constexpr float kRememberedSpotHeight = 0.65f;
constexpr int32_t kSplashShots = 2;
constexpr int32_t kShots = 5;
constexpr int32_t kHuntShots = 5;
// How far a shooter steps aside between shots.
constexpr float kSidestep = 0.5f;
// Larger units do not duck between shots.
constexpr int32_t kLargestDucking = 3;
// Units faster than this (distance per time unit) dash out to fire from the
// side when there is no cover.
constexpr float kDashSpeed = 2.0f;
constexpr const char* kPlacingAccess = "any";
constexpr const char* kFireAtWill = "FireAtWill";

bool IsRanged(const Combatant& unit) { return UnitWeaponRange(unit) > kTolerance; }

bool IsCloseCombat(const Combatant& unit) {
  return std::fabs(UnitWeaponRange(unit)) < kTolerance && UnitWeaponDamage(unit) > kTolerance;
}

float FiringHeight(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr ? weapon->GetFiringHeight() : Combatant::kUnarmedFiringHeight;
}

// Whether the unit's body fits at the point; the map reads the volume of
// the unit as it stands in the world.
bool IsPlaceFreeFor(const TVector3& point, const Combatant& unit, const TBattleSession& battle) {
  Combatant* placed = AsCombatant(battle.GetWorld().FindById(unit.GetId()));
  if (placed == nullptr) return false;
  return battle.GetMap().IsPlaceFreeFor(point, placed->GetLofVolume(), kPlacingAccess);
}

}  // namespace

void TAIPlayer::AssignOrders(TBattleSession& battle) {
  for (const auto& record : records_) {
    Combatant* unit = AsCombatant(battle.GetWorld().FindById(record->UnitId()));
    if (unit != nullptr && !unit->IsDestroyed()) AssignUnitOrders(*record, *unit, battle);
  }
}

void TAIPlayer::AssignUnitOrders(TAIUnitRecord& record, Combatant& unit, TBattleSession& battle) {
  switch (record.State()) {
    case kAIExplore:
      OrderExplore(record, unit, battle);
      break;
    case kAIAttack:
      OrderAttack(record, unit, battle);
      break;
    case kAIRetreat:
      OrderRetreat(record, unit, battle);
      break;
    case kAIHunt:
      OrderHunt(record, unit, battle);
      break;
    case kAIResupply:
    case kAIHeal:
    case kAIEatCorpse:
    case kAILayEgg:
      OrderWalkAndAct(record, unit, battle);
      break;
    case kAIAwaitHealer:
      // The patient stays where it is for the healer to come.
      GiveStandardRules(unit, battle);
      break;
    default:
      break;
  }
}

void TAIPlayer::FinishPlan(TAIUnitRecord& record) {
  record.SetState(kAIIdle);
  record.RestoreState();
}

void TAIPlayer::GiveRules(const Combatant& unit, const std::string& sighting, const std::string& combat,
                          TBattleSession& battle) {
  battle.SelectById(unit.GetId());
  battle.GiveSightingRulesOrder(sighting);
  battle.GiveCombatRulesOrder(combat);
}

void TAIPlayer::GiveStandardRules(const Combatant& unit, TBattleSession& battle) {
  GiveRules(unit, "continue", unit.GetType().GetCombatReaction(), battle);
}

// --- explore and retreat -------------------------------------------------------------------

void TAIPlayer::OrderExplore(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle) {
  if (unit.Position().DistanceTo(record.Point()) < kArrived) {
    FinishPlan(record);
    return;
  }
  battle.SelectById(unit.GetId());
  // A weak explorer falls back from what it meets; a strong one stops to
  // fight. One that cannot fire counts as no strength at all.
  float strength = 0.0f;
  if (unit.CanFire(false)) {
    strength = unit.GetEndurance() * 0.1f + unit.GetType().GetArmour() + UnitWeaponDamage(unit) * 0.25f;
    if (unit.GetType().IsGreyRace()) strength += static_cast<float>(UnitAmmunition(unit));
  }
  const float r = Random().Float(15.0f);
  battle.GiveSightingRulesOrder(r > strength ? "retreat" : "halt");
  battle.GiveCombatRulesOrder(unit.GetType().GetCombatReaction());
  MoveAlongNodePath(unit.GetId(), record.Point(), battle, false);
}

void TAIPlayer::OrderRetreat(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle) {
  if (unit.Position().DistanceTo(record.Point()) < kArrived) {
    FinishPlan(record);
    return;
  }
  GiveStandardRules(unit, battle);
  MoveAlongNodePath(unit.GetId(), record.Point(), battle, false);
}

// --- attack --------------------------------------------------------------------------------

void TAIPlayer::OrderAttack(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle) {
  const TGameObject* target = FindStandingObject(battle, record.TargetId());
  if (target == nullptr || IsStoreNotWorthRounds(*target, battle)) {
    FinishPlan(record);
    return;
  }
  GiveStandardRules(unit, battle);
  MoveAlongNodePath(unit.GetId(), record.Point(), battle, false);
  if (OrderPsychicOrWarpBlasts(unit, target->Position(), battle)) return;
  if (IsRanged(unit)) {
    OrderShots(unit, *target, record.Point(), battle);
  } else if (IsCloseCombat(unit) || unit.GetType().IsSplatterType()) {
    OrderCloseCombat(unit, *target, battle);
  }
}

bool TAIPlayer::OrderPsychicOrWarpBlasts(const Combatant& unit, const TVector3& point, TBattleSession& battle) {
  const TUnitType& type = unit.GetType();
  if (type.IsPsykerType()) {
    for (int32_t i = 0; i < 2; ++i) battle.GivePsychicOrder(point);
    return true;
  }
  if (type.IsWarpGunnerType()) {
    TVector3 blast = point;
    blast.z = kWarpBlastHeight;
    for (int32_t i = 0; i < 2; ++i) battle.GiveWarpAttackOrder(blast);
    return true;
  }
  return false;
}

void TAIPlayer::OrderShots(const Combatant& unit, const TGameObject& target, const TVector3& firePoint,
                           TBattleSession& battle) {
  const TWeapon* weapon = unit.GetWeapon();
  const bool splash = weapon != nullptr && weapon->GetExplosiveRadius() > kTolerance;
  const int32_t shots = splash ? kSplashShots : kShots;
  bool steppedAside = false;
  for (int32_t shot = 0; shot < shots; ++shot) {
    // Back from cover the target may have moved: fire where it is seen then.
    if (steppedAside) {
      battle.GiveOpportunityAttackOrder(target.Position());
    } else {
      battle.GiveAttackOrder(target.GetId());
    }
    steppedAside = SidestepAfterShot(unit, target, firePoint, battle);
  }
}

void TAIPlayer::OrderCloseCombat(const Combatant& unit, const TGameObject& target, TBattleSession& battle) {
  std::vector<TVector3> path;
  if (!nodeGraph_->FindRouteBetween(unit.Position(), target.Position(), unit.GetType().GetName(), battle.GetWorld(),
                                    path)) {
    return;
  }
  if (path.size() > 2) {
    for (std::size_t i = 1; i + 1 < path.size(); ++i) StepTo(unit.GetId(), path[i], battle);
  }
  battle.GiveChaseOrder(target.GetId());
}

bool TAIPlayer::SidestepAfterShot(const Combatant& unit, const TGameObject& target, const TVector3& firePoint,
                                  TBattleSession& battle) {
  const Combatant* enemy = AsCombatant(&target);
  if (enemy == nullptr || !enemy->CanFire(false)) return false;
  if (unit.GetType().GetSize() >= kLargestDucking || enemy->GetAimTime() < unit.GetAimTime()) return false;

  // The two side points lie across the line of fire.
  TVector3 sideA = firePoint;
  TVector3 sideB = firePoint;
  const float dx = firePoint.x - target.Position().x;
  const float dy = firePoint.y - target.Position().y;
  if (std::fabs(dx) > std::fabs(dy)) {
    sideA.y -= kSidestep;
    sideB.y += kSidestep;
  } else {
    sideA.x -= kSidestep;
    sideB.x += kSidestep;
  }
  TVector3 aim;
  target.GetAimPoint(aim);
  for (const TVector3& side : {sideA, sideB}) {
    if (!IsPlaceFreeFor(side, unit, battle)) continue;
    const TVector3 muzzle(side.x, side.y, FiringHeight(unit));
    if (IsLineOfFireClear(muzzle, aim, unit, target.GetId(), battle)) continue;
    battle.GiveMovementOrder(side);
    battle.GiveMovementOrder(firePoint);
    return true;
  }
  if (unit.GetType().GetSpeed() > kDashSpeed) {
    const bool bFirst = Random().Int(1) == 1;
    const TVector3& first = bFirst ? sideB : sideA;
    const TVector3& second = bFirst ? sideA : sideB;
    if (!TrySidestep(unit, first, firePoint, target, battle)) TrySidestep(unit, second, firePoint, target, battle);
  }
  return false;
}

bool TAIPlayer::TrySidestep(const Combatant& unit, const TVector3& side, const TVector3& firePoint,
                            const TGameObject& target, TBattleSession& battle) {
  if (!IsPlaceFreeFor(side, unit, battle)) return false;
  battle.GiveMovementOrder(side);
  battle.GiveOpportunityAttackOrder(target.Position());
  battle.GiveMovementOrder(firePoint);
  return true;
}

// --- hunt ----------------------------------------------------------------------------------

void TAIPlayer::OrderHunt(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle) {
  const TSightingRecord* remembered = sightingMemory_->FindByTargetKey(record.TargetId());
  if (remembered == nullptr) {
    FinishPlan(record);
    return;
  }
  // The spot is in view and the enemy not seen there: it has moved on. A
  // place known at the end game is where the enemy stands, seen or not.
  if (!remembered->IsCurrent() && !remembered->IsKnownAtEndGame() &&
      HasClearLine(unit, remembered->lastPosition, kRememberedSpotHeight, battle)) {
    sightingMemory_->Forget(remembered->objectId);
    FinishPlan(record);
    return;
  }
  const TVector3 spot = remembered->lastPosition;
  if (IsRanged(unit)) {
    GiveStandardRules(unit, battle);
  } else {
    GiveRules(unit, "halt", kFireAtWill, battle);
  }
  MoveAlongNodePath(unit.GetId(), record.Point(), battle, false);
  if (OrderPsychicOrWarpBlasts(unit, spot, battle)) return;
  if (IsRanged(unit)) {
    for (int32_t i = 0; i < kHuntShots; ++i) battle.GiveOpportunityAttackOrder(spot);
  }
}

// --- resupply, heal and the queen's plans ----------------------------------------------------

void TAIPlayer::OrderWalkAndAct(TAIUnitRecord& record, const Combatant& unit, TBattleSession& battle) {
  const int32_t state = record.State();
  const bool needsTarget = state == kAIResupply || state == kAIHeal;
  if (needsTarget && FindStandingObject(battle, record.TargetId()) == nullptr) {
    FinishPlan(record);
    return;
  }
  GiveStandardRules(unit, battle);
  MoveAlongNodePath(unit.GetId(), record.Point(), battle, false);
  switch (state) {
    case kAIResupply:
      battle.GiveResupplyOrder(record.TargetId());
      break;
    case kAIHeal:
      battle.GiveFollowOrder(record.TargetId());
      break;
    case kAIEatCorpse:
      battle.GiveEatOrder();
      break;
    case kAILayEgg:
      battle.GiveLayEggOrder();
      break;
    default:
      break;
  }
}
