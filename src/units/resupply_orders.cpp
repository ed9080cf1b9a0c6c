/*
 * Carries out two orders that share the approach of TApproachOrder and differ in what ActAtTarget
 * does on arrival. A false from ActAtTarget means nothing was done there and the unit should go on
 * approaching; a true means it acted. Resupplying repeats in timed rounds and ends through a done
 * flag that IsOver reads, whereas the suicide attack acts once by killing its own unit. FireAtWill
 * creates the suicide attack for Splatter units. Both orders write their name ahead of the base
 * data, under the same name their readers are registered with.
 */
#include "units/resupply_orders.h"

#include <string>

#include "app/data_stream.h"
#include "sim/action_resolver.h"
#include "sim/corpse.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/follow_orders.h"
#include "units/order_factory.h"
#include "units/sight_resolver.h"
#include "world/game_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

const std::string kStandState = "Stand";

}  // namespace

// --- TResupplyOrder ----------------------------------------------------------------------

TResupplyOrder::TResupplyOrder(int32_t unitId, TActionResolver& resolver, int32_t supplierId)
    : TApproachOrder(unitId, resolver, kMovementKind, supplierId) {}

TResupplyOrder::TResupplyOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TApproachOrder(stream, resolver, ids, kMovementKind) {}

TResupplyOrder::~TResupplyOrder() = default;

void TResupplyOrder::Reset() {
  TApproachOrder::Reset();
  // Dropping the timer makes the next ActAtTarget work out the round time again from the weapon
  // and unit type of that moment.
  roundTimer_.reset();
  done_ = 0;
}

// The round timer and done flag are not written, so an order read back starts with neither and
// begins a fresh round at the supplier.
void TResupplyOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TApproachOrder::Write(stream);
}

const TWeapon* TResupplyOrder::FillableWeapon(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  // The test for a maximum above zero also protects the divisions by that maximum in PlannedTime
  // and ActAtTarget.
  return weapon != nullptr && weapon->GetMaxAmmunition() > 0 ? weapon : nullptr;
}

float TResupplyOrder::PlannedTime() const {
  const float walk = TRouteOrder::PlannedTime();
  const Combatant* unit = GetUnit();
  if (unit == nullptr) return walk;
  const TWeapon* weapon = FillableWeapon(*unit);
  if (weapon == nullptr) return walk;
  const float maximum = static_cast<float>(weapon->GetMaxAmmunition());
  const float missing = maximum - static_cast<float>(weapon->GetAmmunition());
  // The reload rate is the time for a whole magazine, scaled by the missing share. At a rate of 10
  // with 5 of 20 rounds left, the unit needs 10 * 15 / 20 = 7.5 on top of the walk.
  return walk + unit->GetType().GetReloadRate() * missing / maximum;
}

bool TResupplyOrder::IsOver() const {
  const TGameObject* supplier = GetTarget();
  if (supplier == nullptr) return true;
  if (const Combatant* giver = AsCombatant(supplier)) {
    const TWeapon* stock = giver->GetWeapon();
    if (stock == nullptr || !stock->HasAmmunition()) return true;
  }
  // A unit whose weapon holds no ammunition would stand at the supplier for
  // ever waiting to be full.
  const Combatant* unit = GetUnit();
  if (unit != nullptr && FillableWeapon(*unit) == nullptr) return true;
  return done_ != 0;
}

bool TResupplyOrder::ActAtTarget(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr) return false;
  const TWeapon* weapon = FillableWeapon(*unit);
  if (weapon == nullptr) return false;
  if (roundTimer_ == nullptr) {
    // The time for one round: a rate of 10 and a maximum of 20 give 0.5. It is kept until Reset.
    const float roundTime = unit->GetType().GetReloadRate() / static_cast<float>(weapon->GetMaxAmmunition());
    roundTimer_ = std::make_unique<TTimeout>(roundTime);
  }
  TGameObject* supplier = GetTarget();
  if (supplier == nullptr || !CanTakeFrom(*unit, *supplier)) {
    // Losing contact discards the round in progress, so a full round time has to pass after the
    // unit is back in position.
    StopRoundTimer();
    return false;
  }
  StopRunning(*unit, now);
  ResupplyStep(*unit, *supplier, now);
  return true;
}

bool TResupplyOrder::CanTakeFrom(const Combatant& unit, const TGameObject& supplier) const {
  // The cheap tests come first, so a sight resolver is built only for a unit that is at rest and
  // in reach.
  if (!IsUnitAtRest(unit) || !InReach()) return false;
  TSightResolver sight(GetResolver()->GetWorld(), GetResolver());
  return sight.IsLineClear(unit, supplier);
}

// The first call only turns the unit, starts the timer and sets the stance; later calls hand over
// a round once the timer has expired.
void TResupplyOrder::ResupplyStep(Combatant& unit, TGameObject& supplier, float now) {
  TActionResolver& resolver = *GetResolver();
  if (!roundTimer_->IsRunning()) {
    resolver.TurnToFace(unit, now, supplier.Position());
    roundTimer_->Start(now);
    resolver.SetAnimation(unit, now, kStandState);
  }
  if (!roundTimer_->IsExpired(now)) return;
  // Going back to the exact expiry keeps late calls from slowing the supply. A round of 0.5
  // started at 10.0 and checked at 10.7 is stamped 10.5, and the next one runs out at 11.0, not
  // 11.2.
  const float expiry = now - roundTimer_->Overrun(now);
  resolver.Resupply(unit, expiry, &supplier);
  roundTimer_->Start(expiry);
  const TWeapon* weapon = unit.GetWeapon();
  if (weapon != nullptr && weapon->GetAmmunition() == weapon->GetMaxAmmunition()) done_ = 1;
}

void TResupplyOrder::StopRoundTimer() {
  // A time limit has no stop of its own: a fresh one of the same length is
  // one that is not running.
  if (roundTimer_ != nullptr) *roundTimer_ = TTimeout(roundTimer_->GetDuration());
}

// --- TSuicideAttackOrder -----------------------------------------------------------------

TSuicideAttackOrder::TSuicideAttackOrder(int32_t unitId, TActionResolver& resolver, int32_t targetId, TWorld* world)
    : TApproachOrder(unitId, resolver, kMovementKind, targetId),
      sight_(std::make_unique<TSightResolver>(world != nullptr ? *world : resolver.GetWorld(), &resolver)) {}

TSuicideAttackOrder::TSuicideAttackOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TApproachOrder(stream, resolver, ids, kMovementKind),
      sight_(std::make_unique<TSightResolver>(resolver.GetWorld(), &resolver)) {}

TSuicideAttackOrder::~TSuicideAttackOrder() = default;

void TSuicideAttackOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TApproachOrder::Write(stream);
}

// Seeing the target, being in reach and having a clear path are checked anew on each call, and
// failing one of them leaves the unit alive. Only the unit itself is killed here; this method does
// nothing to the target directly.
bool TSuicideAttackOrder::ActAtTarget(float now) {
  Combatant* unit = GetUnit();
  TGameObject* target = GetTarget();
  if (unit == nullptr || target == nullptr) return false;
  if (!target->TestFlag(unit->GetOwner()) || !InReach()) return false;
  if (!sight_->IsPathClear(*unit, *target)) return false;
  StopRunning(*unit, now);
  GetResolver()->KillUnit(*unit, now);
  return true;
}

bool TSuicideAttackOrder::IsOver() const { return IsChaseOver(); }

// Has to run before saved orders of these two kinds are read.
void RegisterResupplyOrderReaders() {
  RegisterOrderClass<TResupplyOrder>(TResupplyOrder::kName);
  RegisterOrderClass<TSuicideAttackOrder>(TSuicideAttackOrder::kName);
}
