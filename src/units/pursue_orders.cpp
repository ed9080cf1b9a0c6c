/*
 * Adds shooting to an approach order. ActAtTarget decides on each call: while MayShoot holds, the
 * unit stops and FireAtTarget advances an aim-and-fire cycle; otherwise a running cycle is ended
 * and false is returned. The cycle lives in aiming_, fired_, cycleStart_ and jitter_, and a
 * following cycle starts from the computed end of the one before, so tick spacing does not add up
 * as drift.
 */
#include "units/pursue_orders.h"

#include <optional>
#include <string>

#include "app/data_stream.h"
#include "sim/action_resolver.h"
#include "sim/corpse.h"
#include "sim/world.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/order_factory.h"
#include "units/sight_resolver.h"
#include "world/game_object.h"
#include "world/weapon.h"

namespace {

const std::string kPursuerStandState = "Stand";
const std::string kPursuerAimState = "Aim";

}  // namespace

TPursueOrder::TPursueOrder(int32_t unitId, TActionResolver& resolver, int32_t targetId, TWorld& world)
    : TApproachOrder(unitId, resolver, kMovementKind, targetId),
      sight_(std::make_unique<TSightResolver>(world, &resolver)) {}

TPursueOrder::TPursueOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TApproachOrder(stream, resolver, ids, kMovementKind),
      sight_(std::make_unique<TSightResolver>(resolver.GetWorld(), &resolver)) {}

TPursueOrder::~TPursueOrder() = default;

// jitter_ may stay as it is, because clearing aiming_ makes the next FireAtTarget that has rounds
// draw a new one.
void TPursueOrder::Reset() {
  aiming_ = false;
  fired_ = false;
  cycleStart_ = 0.0f;
  TApproachOrder::Reset();
}

void TPursueOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TApproachOrder::Write(stream);
}

float TPursueOrder::ShootingRange(const Combatant& unit) {
  const float range = unit.GetWeaponRange();
  const float share = kRangeShare * range;
  // A range of 10 gives 5. A range of 3 would give 1.5, which is below 2, so the full 3 is used; a
  // range of 4 gives exactly 2 and keeps the share.
  return share < kShortestShare ? range : share;
}

bool TPursueOrder::MayShoot(const Combatant& unit, TGameObject& target) const {
  if (!target.TestFlag(unit.GetOwner()) || !IsUnitAtRest(unit)) return false;
  if (!(unit.Position().DistanceTo(target.Position()) < ShootingRange(unit))) return false;
  // Last, so that the path is examined only for a target that passed the flag, rest and distance
  // tests.
  return sight_->IsPathClear(unit, target);
}

bool TPursueOrder::ActAtTarget(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr) return false;
  TGameObject* target = GetTarget();
  if (target != nullptr && MayShoot(*unit, *target)) {
    StopRunning(*unit, now);
    FireAtTarget(now);
    RememberTarget();
    // Also true when FireAtTarget had no rounds and did not shoot.
    return true;
  }
  // The guard keeps the stand animation from being set again on each tick without a cycle.
  if (aiming_) StopCycle(*unit, now);
  return false;
}

void TPursueOrder::StopCycle(Combatant& unit, float now) {
  aiming_ = false;
  fired_ = false;
  GetResolver()->SetAnimation(unit, now, kPursuerStandState);
}

void TPursueOrder::FireAtTarget(float now) {
  Combatant* unit = GetUnit();
  TGameObject* target = GetTarget();
  if (unit == nullptr || target == nullptr) return;
  if (!unit->HasRoundsForAShot()) {
    if (aiming_) StopCycle(*unit, now);
    return;
  }
  TActionResolver& resolver = *GetResolver();
  if (!aiming_) {
    cycleStart_ = now;
    aiming_ = true;
    jitter_ = TAttackOrder::DrawAimJitter();
    resolver.SetAnimation(*unit, now, kPursuerAimState);
  }
  resolver.TurnToFace(*unit, now, target->Position());
  // A start at 10.0, a jitter of 0.2 and an aim time of 3.0 end the cycle at 13.2, with the shot
  // due at 12.7. A tick at 12.8 fires it, stamped 12.7.
  const float cycleEnd = cycleStart_ + jitter_ + unit->GetAimTime();
  const float over = now - cycleEnd;
  if (over >= -kShotLead && !fired_) {
    TVector3 aim;
    target->GetAimPoint(aim);
    resolver.FireWeapon(*unit, aim, cycleEnd - kShotLead);
    fired_ = true;
  }
  // Not an else: a late tick may fire and roll over together. One call completes at most one
  // cycle, so a long gap is worked off over several calls.
  if (over >= 0.0f) {
    // The next cycle follows on at once, from the moment this one ended.
    cycleStart_ = cycleEnd;
    jitter_ = TAttackOrder::DrawAimJitter();
    fired_ = false;
  }
}

void TPursueOrder::RememberTarget() {
  const std::optional<TVector3> place = Destination();
  if (place) SetLastTargetPosition(*place);
}

bool TPursueOrder::IsOver() const { return IsChaseOver(); }

void RegisterPursueOrderReaders() { RegisterOrderClass<TPursueOrder>(TPursueOrder::kName); }
