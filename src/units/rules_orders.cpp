/*
 * Carries out two orders that finish in the same update that reaches them: one hands a reaction
 * rule to the action resolver, the other asks it to switch the shield. Begin builds the marker at
 * the order's end position, Update applies the effect and returns true even without a unit, and
 * Reset prepares the order to run again. Each Write puts the order's name first, then the base
 * fields, then its own, and the stream constructors read all but the name in that order.
 */
#include "units/rules_orders.h"

#include <memory>

#include "app/data_stream.h"
#include "sim/action_resolver.h"
#include "units/combatant.h"
#include "units/order_factory.h"
#include "units/reaction_manager.h"
#include "units/reaction_policy.h"
#include "world/weapon.h"

// --- TRulesOrder ---------------------------------------------------------------------------

TRulesOrder::TRulesOrder(int32_t unitId, TActionResolver& resolver, const std::string& value, const std::string& kind)
    : TOrder(unitId, resolver), value_(value), kind_(kind) {}

// The strings are read in the order the members are declared, not the order of this list: value_
// must stay declared before kind_, or the two would be swapped. An unknown rule still leaves a
// constructed object, so only the failed stream tells the caller.
TRulesOrder::TRulesOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TOrder(stream, resolver, ids), value_(stream.ReadString()), kind_(stream.ReadString()) {
  if (!IsKnownRule(value_, kind_)) stream.SetFailed();
}

bool TRulesOrder::IsKnownRule(std::string_view value, std::string_view kind) {
  if (kind == kSightingKind) {
    return value == TReactionSettings::kContinue || value == TReactionSettings::kHalt ||
           value == TReactionSettings::kRetreat;
  }
  // A combat name is known if a policy can be created from it; the trial policy is dropped at
  // once. Any other kind gives false without creating one.
  return kind == kCombatKind && CreateReactionPolicy(value) != nullptr;
}

std::unique_ptr<TRulesOrder> TRulesOrder::Sighting(int32_t unitId, TActionResolver& resolver,
                                                   const std::string& code) {
  return std::make_unique<TRulesOrder>(unitId, resolver, code, std::string(kSightingKind));
}

std::unique_ptr<TRulesOrder> TRulesOrder::Combat(int32_t unitId, TActionResolver& resolver,
                                                 const std::string& policy) {
  return std::make_unique<TRulesOrder>(unitId, resolver, policy, std::string(kCombatKind));
}

// A value of "halt" gives the marker name "haltPoint".
void TRulesOrder::Begin() { marker_.Build(value_ + std::string(kMarkerSuffix), EndPosition()); }

bool TRulesOrder::Update(float now) {
  // The reaction changes at the moment the chain reaches the order; the
  // rest of the tick goes on to the next order.
  Combatant* unit = GetUnit();
  if (unit != nullptr) GetResolver()->SetReactionRules(*unit, now, value_, kind_);
  IdleRest(now);
  return true;
}

void TRulesOrder::ShowMarker(bool /*show*/) {
  if (GetUnit() != nullptr) marker_.Draw();
}

void TRulesOrder::Reset() {
  TOrder::Reset();
  marker_.MarkChanged();
}

void TRulesOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TOrder::Write(stream);
  stream.WriteString(value_);
  stream.WriteString(kind_);
}

bool TRulesOrder::IsSameOrder(const std::vector<std::string>& tokens) const {
  if (!TOrder::IsSameOrder(tokens)) return false;
  // Fewer than four tokens match on the base comparison alone, and the size test keeps tokens[3]
  // within range. The kind is not compared.
  return tokens.size() < 4 || tokens[3] == value_;
}

// --- TToggleShieldOrder ------------------------------------------------------------------

TToggleShieldOrder::TToggleShieldOrder(int32_t unitId, TActionResolver& resolver, bool activate)
    : TOrder(unitId, resolver), activate_(activate) {}

TToggleShieldOrder::TToggleShieldOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TOrder(stream, resolver, ids), activate_(stream.ReadByte() != 0) {}

void TToggleShieldOrder::Begin() {
  marker_.Build(std::string(activate_ ? kActivateMarkerName : kDeactivateMarkerName), EndPosition());
}

bool TToggleShieldOrder::Update(float now) {
  Combatant* unit = GetUnit();
  if (unit != nullptr && !done_) {
    // Set even when the raise is refused below, so a refused order does not try again on later
    // updates; only Reset rearms it.
    done_ = true;
    // The shield is fed from the weapon's store: it goes up only once the
    // weapon has nothing left to fire; lowering it always goes through.
    const TWeapon* weapon = unit->GetWeapon();
    // A unit without a weapon counts as unloaded, so its shield can be raised.
    const bool weaponLoaded = weapon != nullptr && weapon->HasAmmunition();
    if (!(activate_ && weaponLoaded)) GetResolver()->ToggleShield(*unit, activate_, now);
  }
  IdleRest(now);
  return true;
}

void TToggleShieldOrder::Reset() {
  TOrder::Reset();
  done_ = false;
  marker_.MarkChanged();
}

void TToggleShieldOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TOrder::Write(stream);
  // The reader takes any nonzero byte as raise.
  stream.WriteByte(activate_ ? 1 : 0);
}

// --- registration -------------------------------------------------------------------------

void RegisterRulesOrderReaders() {
  // The readers are filed under the same names that Write puts first in the stream.
  RegisterOrderClass<TRulesOrder>(TRulesOrder::kName);
  RegisterOrderClass<TToggleShieldOrder>(TToggleShieldOrder::kName);
}
