// The world's standing rules, run once per simulated tick: blast and goo
// damage, force fields, recovery and shield drain, and scores. Like the
// operations that orders call, each rule records what it does as events.
#include <cmath>
#include <string_view>
#include <utility>

#include "sim/action_resolver.h"
#include "sim/damage_event.h"
#include "sim/event_list.h"
#include "sim/explosion.h"
#include "sim/game_record.h"
#include "sim/goo.h"
#include "sim/position_map.h"
#include "sim/scenario.h"
#include "sim/unit_events.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/map.h"
#include "world/object_ref.h"
#include "world/sides.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// Does two jobs: a rate this small counts as none, and a timer may come due this much early, so
// rounding in t does not hold a step back by a tick.
constexpr float kRateTolerance = 0.0001f;
constexpr float kFieldDamage = 1000.0f;

Combatant* UnitAt(const TCombatantList& units, int32_t index) {
  TGameObject* object = units.At(index);
  if (object == nullptr || object->TypeName() != Combatant::kTypeName) return nullptr;
  return static_cast<Combatant*>(object);
}

// The health and armour a force field must overcome to destroy the object.
float FieldDamageFor(const TGameObject& object) {
  if (object.TypeName() == Combatant::kTypeName) {
    const auto& unit = static_cast<const Combatant&>(object);
    return unit.GetEndurance() + unit.GetType().GetArmour() + kFieldDamage;
  }
  if (object.TypeName() == AmmoDump::kTypeName) {
    const auto& dump = static_cast<const AmmoDump&>(object);
    return dump.GetEndurance() + dump.GetType().GetArmour() + kFieldDamage;
  }
  // The cast is unchecked: whatever is neither a unit nor a dump is taken for an egg.
  // ApplyForceFields passes objects from just those three lists; a fourth would need its own
  // branch first.
  const auto& egg = static_cast<const Egg&>(object);
  return egg.GetEndurance() + egg.GetType().GetArmour() + kFieldDamage;
}

}  // namespace

void TActionResolver::CollectDamage(float t) {
  TEventVector due;
  world_->GetExplosions().CollectDamage(t, *world_, due);
  world_->GetGooExplosions().CollectDamage(t, *world_, due);
  if (events_ != nullptr) events_->AddAll(due);
}

void TActionResolver::ApplyGooDamage(float t) {
  TGooList& goo = world_->GetGoo();
  // Covers the time since the goo clock was last started. The restart after the loop keeps a
  // stretch of time from being charged twice, and it must stay outside the loop so that the units
  // share one amount.
  const float amount = goo.GooDamageSince(t);
  const TCombatantList& units = world_->GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    Combatant* unit = UnitAt(units, i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetType().IsDroneType()) continue;
    // With an amount of 0 a unit near goo would otherwise get an event for its armour alone.
    if (amount == 0.0f || !goo.IsGooNear(unit->Position(), unit->GetRadius())) continue;
    // Armour is taken off every blow again, so it is added first: goo eats
    // through armour. An emptied grey unit has no armour left to count.
    const TWeapon* weapon = unit->GetWeapon();
    const bool bareGrey = unit->GetType().IsGreyRace() && weapon != nullptr && !weapon->HasAmmunition();
    // Armour 5 and amount 2 make a blow of 7, of which 2 get through.
    const float damage = bareGrey ? amount : unit->GetType().GetArmour() + amount;
    Record(std::make_unique<TDamageEvent>(t, *unit, *world_, damage));
  }
  goo.StartGooClock(t);
}

void TActionResolver::ApplyForceFields(float t) {
  TMap& map = world_->GetMap();
  for (TObjectList* list : {static_cast<TObjectList*>(&world_->GetUnits()),
                            static_cast<TObjectList*>(&world_->GetAmmoDumps()),
                            static_cast<TObjectList*>(&world_->GetEggs())}) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      TGameObject* object = list->At(i);
      if (object == nullptr || object->IsDestroyed()) continue;
      if (!map.ForceFieldTest(object->GetLofVolume())) continue;
      Record(std::make_unique<TDamageEvent>(t, *object, *world_, FieldDamageFor(*object)));
    }
  }
}

// The index is good for both the unit list and its start times, which run in parallel; -1 means no
// timer.
int32_t TActionResolver::FindTimer(const std::vector<std::unique_ptr<TObjectRef>>& units, int32_t id) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i]->GetId() == id) return static_cast<int32_t>(i);
  }
  return -1;
}

void TActionResolver::DropTimer(std::vector<std::unique_ptr<TObjectRef>>& units, std::vector<float>& starts,
                                int32_t id) {
  const int32_t index = FindTimer(units, id);
  if (index < 0) return;
  // Both lists lose the same index, or later units would read each other's start times.
  units.erase(units.begin() + index);
  starts.erase(starts.begin() + index);
}

// The first call for a unit short of rounds only starts its timer; the resupply follows one rate
// later. A call records one event at most.
void TActionResolver::Recover(Combatant& unit, float t) {
  const float rate = unit.GetType().GetRecoveryRate();
  const TWeapon* weapon = unit.GetWeapon();
  if (!(rate > kRateTolerance) || weapon == nullptr || weapon->IsFull()) return;
  const int32_t index = FindTimer(recoveryUnits_, unit.GetId());
  if (index < 0) {
    recoveryUnits_.push_back(std::make_unique<TObjectRef>(unit.GetId(), &world_->GetUnits()));
    recoveryStarts_.push_back(t);
    return;
  }
  float& start = recoveryStarts_[static_cast<std::size_t>(index)];
  if (t < start + rate - kRateTolerance) return;
  // Moves on by the rate, not to t, so late ticks do not add up: with a rate of 3 and a start at
  // 10, the events carry 13 and 16 even if the ticks fall at 13.1 and 16.1.
  start += rate;
  Record(std::make_unique<TResupplyEvent>(start, unit, *world_));
  // Ends the timer, so the next reload waits a full rate again. start refers into the list and
  // must not be used after this.
  if (weapon->IsFull()) DropTimer(recoveryUnits_, recoveryStarts_, unit.GetId());
}

void TActionResolver::DrainShield(Combatant& unit, float t) {
  const float rate = unit.GetType().GetShieldRate();
  if (!unit.GetCanFire()) {
    // With its timer forgotten, a unit switched on again waits a full period before its first
    // payment.
    if (rate > kRateTolerance) DropTimer(shieldUnits_, shieldStarts_, unit.GetId());
    return;
  }
  // Every armed unit starts with the switch on; only a type with a drain
  // rate pays for it (a rate of 0 would cost a round every tick).
  if (!(rate > kRateTolerance)) return;
  const int32_t index = FindTimer(shieldUnits_, unit.GetId());
  if (index < 0) {
    shieldUnits_.push_back(std::make_unique<TObjectRef>(unit.GetId(), &world_->GetUnits()));
    shieldStarts_.push_back(t);
    return;
  }
  float& start = shieldStarts_[static_cast<std::size_t>(index)];
  if (t < start + rate - kRateTolerance) return;
  start += rate;
  Record(std::make_unique<TAmmoEvent>(start, unit, *world_, -1));
}

void TActionResolver::UpdateRecharge(float t) {
  const TCombatantList& units = world_->GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    Combatant* unit = UnitAt(units, i);
    if (unit == nullptr) continue;
    // A destroyed unit's timers are dropped here, as Recover and DrainShield are skipped for it.
    if (unit->IsDestroyed()) {
      DropTimer(recoveryUnits_, recoveryStarts_, unit->GetId());
      DropTimer(shieldUnits_, shieldStarts_, unit->GetId());
      continue;
    }
    Recover(*unit, t);
    DrainShield(*unit, t);
  }
}

void TActionResolver::KillUnitsOutOfAmmunition(float t) {
  const TCombatantList& units = world_->GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    Combatant* unit = UnitAt(units, i);
    // KillUnit works by recording damage; a unit already destroyed is passed over, so it does not
    // get another killing blow on the next tick.
    if (unit != nullptr && !unit->IsDestroyed() && unit->DiesOfEmptyWeapon()) KillUnit(*unit, t);
  }
}

void TActionResolver::UpdateScores(float t, const TScenario* scenario) {
  if (record_ == nullptr || scenario == nullptr) return;
  // Turns are 10 units long: t = 37 gives turn 3, and t = 40 already gives turn 4.
  const auto turn = static_cast<int32_t>(t * 0.1f);
  const int32_t sides = TSides::Instance()->GetSideCount();
  for (int32_t p = 0; p < sides; ++p) {
    const float score = scenario->Score(p, *world_, turn);
    // Recorded only on a change, so a steady score does not add an event every tick.
    if (score != record_->GetScore(p)) Record(std::make_unique<TScoreEvent>(t, score, p, record_));
  }
}

void TActionResolver::StopAllUnits(float t) {
  const TCombatantList& units = world_->GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    Combatant* unit = UnitAt(units, i);
    if (unit != nullptr && unit->GetVisualState() != "Stand") StopActions(*unit, t);
  }
}

// keepEvents_ spares only the event list. Timers and notes go regardless: recovery and drain start
// afresh, and NoteUnfiredAttack may record the same unit and reason again.
void TActionResolver::ResetTurn() {
  if (!keepEvents_ && events_ != nullptr) events_->DiscardUnfinishedTurn();
  positions_->Clear();
  recoveryUnits_.clear();
  recoveryStarts_.clear();
  shieldUnits_.clear();
  shieldStarts_.clear();
  unfiredAttacks_.clear();
}

namespace {

// Read both ways: NoteUnfiredAttack writes the name into an event, and UnfiredAttacksBetween turns
// it back into the reason. A reason without a row gets an empty name and is lost on the way back;
// a changed spelling no longer matches events recorded before.
constexpr std::pair<TUnfiredReason, std::string_view> kUnfiredReasonNames[] = {
    {TUnfiredReason::kNoRounds, "NoRounds"},
    {TUnfiredReason::kOutOfSight, "OutOfSight"},
    {TUnfiredReason::kNoLineOfFire, "NoLineOfFire"},
    {TUnfiredReason::kOutOfReach, "OutOfReach"},
    {TUnfiredReason::kStillMoving, "StillMoving"},
    {TUnfiredReason::kWayBlocked, "WayBlocked"},
};

}  // namespace

std::string TActionResolver::UnfiredReasonName(TUnfiredReason reason) {
  for (const auto& [known, name] : kUnfiredReasonNames) {
    if (known == reason) return std::string(name);
  }
  return std::string();
}

std::optional<TUnfiredReason> TActionResolver::UnfiredReasonNamed(const std::string& name) {
  for (const auto& [reason, known] : kUnfiredReasonNames) {
    if (known == name) return reason;
  }
  return std::nullopt;
}

// A unit is noted once per reason until ResetTurn clears the list, however many ticks ask; a
// different reason for the same unit is still recorded.
void TActionResolver::NoteUnfiredAttack(Combatant& unit, float t, TUnfiredReason reason) {
  const int32_t id = unit.GetId();
  for (const TUnfiredAttack& known : unfiredAttacks_) {
    if (known.unitId == id && known.reason == reason) return;
  }
  unfiredAttacks_.push_back({id, reason});
  Record(std::make_unique<TRulesEvent>(t, unit, *world_, UnfiredReasonName(reason),
                                       std::string(TRulesEvent::kUnfiredKind), reactions_));
}

std::vector<TActionResolver::TUnfiredAttack> TActionResolver::UnfiredAttacksBetween(const TEventList& events,
                                                                                  float from, float to) {
  // Works from the events, not from unfiredAttacks_, so it can answer for turns whose notes
  // ResetTurn has cleared.
  std::vector<TUnfiredAttack> attacks;
  for (int32_t i = 0; i < events.GetEventCount(); ++i) {
    const auto* rules = dynamic_cast<const TRulesEvent*>(events.GetEvent(i));
    if (rules == nullptr || rules->GetKind() != TRulesEvent::kUnfiredKind) continue;
    const float time = rules->GetTime();
    if (time < from - TEventList::kTimeTolerance || time > to + TEventList::kTimeTolerance) continue;
    const std::optional<TUnfiredReason> reason = UnfiredReasonNamed(rules->GetPolicy());
    if (!reason) continue;
    const bool notedAtTurnEnd = *reason == TUnfiredReason::kStillMoving || *reason == TUnfiredReason::kWayBlocked;
    // With a window of 20 to 30, a StillMoving at 20 belongs to the turn before and is left out,
    // while one at 30 is kept. Reasons such as NoRounds count at 20 too.
    if (notedAtTurnEnd && time < from + TEventList::kTimeTolerance) continue;
    attacks.push_back({rules->SubjectId(), *reason});
  }
  return attacks;
}
