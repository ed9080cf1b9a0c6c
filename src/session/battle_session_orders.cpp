// The orders the player gives the selected unit, the selected unit's
// reaction settings and the status texts of the selected object.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "app/input_refusals.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/landing_rule.h"
#include "sim/clock.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/activate_order.h"
#include "units/attack_orders.h"
#include "units/close_combat_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/follow_orders.h"
#include "units/hold_orders.h"
#include "units/opportunity_attack_order.h"
#include "units/order_list.h"
#include "units/psychic_orders.h"
#include "units/pursue_orders.h"
#include "units/reaction_manager.h"
#include "units/resupply_orders.h"
#include "units/rules_orders.h"
#include "units/walk_orders.h"
#include "units/warp_attack_order.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr float kHoldDuration = 1.0f;
constexpr float kEatSearchRange = 1.0f;

// The player owning a unit, an ammunition dump or an egg; -1 for anything
// else (terrain, effects).
int32_t PlayerOwning(const TGameObject& object) {
  // The result is compared with a unit's owner in GiveFollowOrder and GiveResupplyOrder, so an
  // object that yields -1 is never taken for the player's own.
  if (const Combatant* unit = AsCombatant(&object)) return unit->GetOwner();
  // The type name has to be compared first, because static_cast does no check of its own.
  if (object.TypeName() == AmmoDump::kTypeName) return static_cast<const AmmoDump&>(object).GetOwner();
  if (object.TypeName() == Egg::kTypeName) return static_cast<const Egg&>(object).GetOwner();
  return -1;
}

}  // namespace

// Rounds up, so that a unit with 0.4 endurance left shows 1 and not 0. The tolerance keeps float
// noise from adding a point: 12.00005 shows 12, while 12.3 shows 13.
std::string CeilToText(float value) {
  const float whole = std::floor(value);
  const float shown = value - whole > 0.0001f ? whole + 1.0f : whole;
  return IntToString(static_cast<int64_t>(shown));
}

// False covers three cases: nothing selected, no weapon, and a weapon that is not ranged. A caller
// that must tell them apart checks the selection first.
bool TBattleSession::SelectedIsRanged() const {
  const Combatant* unit = Selected();
  return unit != nullptr && unit->GetWeapon() != nullptr && unit->GetWeapon()->IsRanged();
}

// Takes ownership of the order. On false the order is destroyed, so a raw pointer kept by the
// caller may be used only after true; GiveDeployOrder and AddRulesOrder rely on this.
bool TBattleSession::AddOrder(std::unique_ptr<TOrder> order) {
  // Every order the player gives is offered to the lesson's filter: a
  // button's order (Hold, a shield, an egg) no less than a click's.
  if (!PassesOrderFilter(*order)) {
    const std::vector<std::string>& filter = GetOrderFilter();
    // Copies at most the first three entries; the minimum keeps the end within a shorter filter,
    // so two entries copy two. Comparing the order with this part and with the whole filter lets
    // the note tell an order that differs from the start from one that differs only further on.
    const std::vector<std::string> kind(filter.begin(), filter.begin() + std::min<std::size_t>(filter.size(), 3));
    // The cast gives null for an order that is not a rules order, and its value is then noted as
    // empty.
    const auto* rules = dynamic_cast<const TRulesOrder*>(order.get());
    input_refusals::NoteOrder({std::string(order->Name()), rules != nullptr ? rules->GetValue() : std::string(),
                               order->IsSameOrder(kind), order->IsSameOrder(filter)});
    return false;
  }
  // An order beyond what an orders file may hold would have the whole
  // turn's orders refused when they are computed.
  if (!GetOrderList().HasRoomFor(order->GetUnitId())) return false;
  // The pointer is empty after the move, so everything that reads the order has to come before
  // this line.
  GetOrderList().Add(std::move(order));
  return true;
}

// The unit and the dump are looked at independently, so both can be cancelled in one call. True
// means that something was selected, not that it had orders to cancel.
bool TBattleSession::CancelSelectedOrders() {
  TWorld& world = GetWorld();
  bool cancelled = false;
  if (const Combatant* unit = Selected()) {
    GetOrderList().Cancel(*unit);
    cancelled = true;
  }
  if (const AmmoDump* dump = world.GetAmmoDumps().GetSelected()) {
    GetOrderList().Cancel(*dump);
    cancelled = true;
  }
  return cancelled;
}

// Returns false in every case, so that a caller can return its result directly. The refusal is
// noted only while a filter is set; without one there is no lesson to report to.
bool TBattleSession::RefuseWithoutUnit(std::string_view name, std::string_view value) const {
  if (!GetOrderFilter().empty()) {
    input_refusals::TRefusedOrder refused{std::string(name), std::string(value)};
    refused.withoutUnit = true;
    input_refusals::NoteOrder(std::move(refused));
  }
  return false;
}

bool TBattleSession::GiveHoldOrder() {
  // Hold and the two rules orders report a missing unit this way; the other orders just return
  // false.
  if (!HasSelectedUnit()) return RefuseWithoutUnit(THoldOrder::kName);
  return AddOrder(std::make_unique<THoldOrder>(SelectedId(), GetActionResolver(), kHoldDuration));
}

bool TBattleSession::GiveLayEggOrder() {
  const Combatant* unit = Selected();
  if (unit == nullptr || !unit->GetType().IsQueenType()) return false;
  return AddOrder(std::make_unique<TLayEggOrder>(unit->GetId(), GetActionResolver()));
}

bool TBattleSession::GiveCommitSuicideOrder() {
  const Combatant* unit = Selected();
  if (unit == nullptr || !unit->GetType().IsSplatterType()) return false;
  return AddOrder(std::make_unique<TCommitSuicideOrder>(unit->GetId(), GetActionResolver()));
}

// The wanted state travels in the order. The shield's present state is not looked at here, only
// whether the type has one.
bool TBattleSession::GiveToggleShieldOrder(bool activate) {
  const Combatant* unit = Selected();
  if (unit == nullptr || !unit->GetType().HasShield()) return false;
  return AddOrder(std::make_unique<TToggleShieldOrder>(unit->GetId(), GetActionResolver(), activate));
}

bool TBattleSession::GiveEatOrder() {
  const Combatant* unit = Selected();
  if (unit == nullptr || !unit->GetType().IsQueenType()) return false;
  return AddOrder(std::make_unique<TEatOrder>(unit->GetId(), GetActionResolver(), kEatSearchRange));
}

bool TBattleSession::GiveActivateOrder(const TVector3& target) {
  if (!HasSelectedUnit()) return false;
  return AddOrder(std::make_unique<TActivateOrder>(SelectedId(), GetActionResolver(), target));
}

bool TBattleSession::GivePsychicAttackOrder(const TVector3& target) {
  if (!HasSelectedUnit()) return false;
  return AddOrder(std::make_unique<TPsychicAttackOrder>(SelectedId(), GetActionResolver(), target));
}

bool TBattleSession::GivePsychicOrder(const TVector3& target) {
  if (!HasSelectedUnit()) return false;
  return AddOrder(std::make_unique<TPsychicOrder>(SelectedId(), GetActionResolver(), target));
}

// Clicks in a row build one order: the first creates it with its point, the second and third add
// theirs, giving one order with three points. Only the unit's last order is extended, so a
// movement order in between makes the next click start a new warp attack.
bool TBattleSession::GiveWarpAttackOrder(const TVector3& point) {
  if (!HasSelectedUnit()) return false;
  TOrder* last = GetOrderList().LastOrder(SelectedId());
  if (last != nullptr && last->Name() == TWarpAttackOrder::kName) {
    // The name compared above is what makes this static_cast valid.
    static_cast<TWarpAttackOrder*>(last)->AddPoint(point);
    return true;
  }
  return GiveNewWarpAttackOrder(point);
}

// Starts a separate order even when the unit's last order is already a warp attack, where
// GiveWarpAttackOrder would extend that one.
bool TBattleSession::GiveNewWarpAttackOrder(const TVector3& point) {
  if (!HasSelectedUnit()) return false;
  return AddOrder(std::make_unique<TWarpAttackOrder>(SelectedId(), GetActionResolver(), point));
}

// The order of the tests decides: a splatter type bursts whatever weapon it carries, and a unit
// that passes both the close combat and the ranged test strikes. GiveAttackOrder picks its order
// class from this result.
TBattleSession::TAttackWay TBattleSession::SelectedAttackWay() const {
  const Combatant* unit = Selected();
  if (unit == nullptr) return TAttackWay::kNone;
  if (unit->GetType().IsSplatterType()) return TAttackWay::kBurst;
  if (SelectedUnitHasCloseCombatWeapon()) return TAttackWay::kStrike;
  return SelectedIsRanged() ? TAttackWay::kFire : TAttackWay::kNone;
}

// Null has several meanings: no unit is selected, the unit is ranged and can aim at the point
// itself, or nothing stands there. The callers below rule out the first two before they ask.
const TGameObject* TBattleSession::AttackedInsteadOfPoint(const TVector3& point, bool opportunity) const {
  if (!HasSelectedUnit() || SelectedIsRanged()) return nullptr;
  if (opportunity) {
    // For an opportunity attack a unit found at the point goes before the map's top object, which
    // is used only when no unit is found.
    if (const Combatant* nearest = GetCombatantList().FindAtPoint(point)) return nearest;
  }
  return GetMap().TopObjectAt(point);
}

// The path matters only to a unit that fires; the burst and strike orders do not receive it. A
// unit with no way to attack gets no order and the call returns false.
bool TBattleSession::GiveAttackOrder(int32_t targetId, const std::optional<TVector3>& path) {
  const Combatant* unit = Selected();
  if (unit == nullptr) return false;
  TWorld& world = GetWorld();
  TActionResolver& resolver = GetActionResolver();
  switch (SelectedAttackWay()) {
    case TAttackWay::kBurst:
      return AddOrder(std::make_unique<TSuicideAttackOrder>(unit->GetId(), resolver, targetId, &world));
    case TAttackWay::kStrike:
      return AddOrder(std::make_unique<TCloseAttackOrder>(unit->GetId(), resolver, targetId, world));
    case TAttackWay::kFire:
      return AddOrder(std::make_unique<TAttackElementOrder>(unit->GetId(), resolver, targetId, path));
    case TAttackWay::kNone:
      break;
  }
  return false;
}

// A ranged unit attacks the point itself. Any other unit needs an object there and gets an
// ordinary attack on it, so empty ground gives false.
bool TBattleSession::GiveAttackPositionOrder(const TVector3& point) {
  if (!HasSelectedUnit()) return false;
  if (SelectedIsRanged()) {
    return AddOrder(std::make_unique<TAttackPositionOrder>(SelectedId(), GetActionResolver(), point));
  }
  const TGameObject* instead = AttackedInsteadOfPoint(point, false);
  return instead != nullptr && GiveAttackOrder(instead->GetId());
}

bool TBattleSession::GiveOpportunityAttackOrder(const TVector3& point) {
  if (!HasSelectedUnit()) return false;
  if (SelectedIsRanged()) {
    return AddOrder(std::make_unique<TOpportunityAttackOrder>(SelectedId(), GetActionResolver(), point));
  }
  // A unit that is not ranged gets an ordinary attack order here too, not an opportunity attack;
  // only the choice of target differs from GiveAttackPositionOrder.
  const TGameObject* instead = AttackedInsteadOfPoint(point, true);
  return instead != nullptr && GiveAttackOrder(instead->GetId());
}

// Psyker and warp gunner types are refused. The rest follow the same precedence as
// SelectedAttackWay, but a close combat unit gets TCloseCombatOrder where a plain attack gives
// TCloseAttackOrder, and every remaining unit pursues, with or without a weapon.
bool TBattleSession::GiveChaseOrder(int32_t targetId) {
  const Combatant* unit = Selected();
  if (unit == nullptr) return false;
  const TUnitType& type = unit->GetType();
  if (type.IsPsykerType() || type.IsWarpGunnerType()) return false;
  TWorld& world = GetWorld();
  TActionResolver& resolver = GetActionResolver();
  if (type.IsSplatterType()) {
    return AddOrder(std::make_unique<TSuicideAttackOrder>(unit->GetId(), resolver, targetId, &world));
  }
  if (SelectedUnitHasCloseCombatWeapon()) {
    return AddOrder(std::make_unique<TCloseCombatOrder>(unit->GetId(), resolver, targetId, world));
  }
  return AddOrder(std::make_unique<TPursueOrder>(unit->GetId(), resolver, targetId, world));
}

bool TBattleSession::GiveFollowOrder(int32_t targetId) {
  const Combatant* unit = Selected();
  if (unit == nullptr || targetId == unit->GetId()) return false;
  const TGameObject* target = GetWorld().FindById(targetId);
  if (target == nullptr) return false;
  // Anything not owned by the unit's player is chased, including objects with no owner: for a unit
  // of player 0, both an egg of player 1 and a terrain object (-1) lead here. A queen type chases
  // even its own side's objects.
  if (PlayerOwning(*target) != unit->GetOwner() || unit->GetType().IsQueenType()) return GiveChaseOrder(targetId);
  // From here on the target is the player's own, and a unit with a healing rate heals it instead
  // of following.
  if (unit->GetType().GetHealingRate() > 0.0f) {
    return AddOrder(std::make_unique<THealOrder>(unit->GetId(), GetActionResolver(), targetId));
  }
  return AddOrder(std::make_unique<TFollowOrder>(unit->GetId(), GetActionResolver(), targetId));
}

bool TBattleSession::GiveResupplyOrder(int32_t targetId) {
  const Combatant* unit = Selected();
  if (unit == nullptr) return false;
  const TGameObject* target = GetWorld().FindById(targetId);
  if (target == nullptr) return false;
  // This test keeps out the player's own eggs, which would pass the owner test below. Whether the
  // supplier still has rounds is not checked here.
  const bool supplier = target->TypeName() == AmmoDump::kTypeName || target->TypeName() == Combatant::kTypeName;
  if (!supplier || PlayerOwning(*target) != unit->GetOwner()) return false;
  return AddOrder(std::make_unique<TResupplyOrder>(unit->GetId(), GetActionResolver(), targetId));
}

bool TBattleSession::GiveMovementOrder(const TVector3& point) {
  if (!HasSelectedUnit()) return false;
  return AddOrder(std::make_unique<TMovementOrder>(SelectedId(), GetActionResolver(), point, true));
}

bool TBattleSession::GiveDeployOrder(const std::string& unitType, const TVector3& point) {
  // The landing rule the turn applies: a landing it would drop is not given.
  if (const TLandingRefusal refusal = SessionLandingRefusal(*this, unitType, point); refusal != TLandingRefusal::kNone) {
    // Player numbers count from 0 and are logged from 1, so player 0 appears as player 1.
    WriteLog("Landing refused: player " + IntToString(GetPlayerNumber() + 1) + " " + LandingRefusalText(refusal) +
             " (" + unitType + " at " + FloatToString(point.x, 1) + ", " + FloatToString(point.y, 1) + ")\n");
    return false;
  }
  // The refusal is judged on the point as given, while the order carries the landing square
  // derived from it.
  const TVector3 square = LandingSquareOf(point);
  auto order = std::make_unique<TDeployOrder>(unitType, GetPlayerNumber(), GetActionResolver(), square);
  // Taken before the move, because the unique_ptr is empty afterwards. It is used only once
  // AddOrder has returned true and the order list holds the order.
  TOrder* deploy = order.get();
  if (!AddOrder(std::move(order))) return false;
  // The unit stands on the map at once, so that the player sees it placed.
  deploy->Update(GetTurnClock().GetTime());
  return true;
}

// Adds the new rule first and then drops the one it replaces, since FindUnitOrder walks back from
// an order already in the list. A refused rule therefore leaves the earlier one in force. The
// callers have checked the selection and the value.
bool TBattleSession::AddRulesOrder(const std::string& kind, const std::string& value) {
  auto order = std::make_unique<TRulesOrder>(SelectedId(), GetActionResolver(), value, kind);
  const TOrder* added = order.get();
  if (!AddOrder(std::move(order))) return false;
  FindUnitOrder(*added);
  return true;
}

// Walks back from the given rule and removes the nearest earlier rules order of the same kind.
// With sighting "halt", combat "Pursue", sighting "retreat", starting at "retreat", it passes
// "Pursue" as another kind and removes "halt". The result is 0 unless an order on the way stops
// the walk.
int32_t TBattleSession::FindUnitOrder(const TOrder& rule) {
  if (rule.Name() != TRulesOrder::kName) return 0;
  const std::string& kind = static_cast<const TRulesOrder&>(rule).GetKind();
  for (TOrder* earlier = rule.Prev(); earlier != nullptr; earlier = earlier->Prev()) {
    // Tested before the kind, so an order with a nonzero stop value ends the search and neither it
    // nor anything before it is removed.
    if (const int32_t stop = earlier->ChainStopValue(); stop != 0) return stop;
    if (earlier->Name() != TRulesOrder::kName || static_cast<TRulesOrder*>(earlier)->GetKind() != kind) continue;
    GetOrderList().RemoveOrder(earlier);
    // The loop must end here, because its next step would read Prev() from the order just removed.
    // One removal is enough as each new rule replaces its predecessor when it is added.
    break;
  }
  return 0;
}

bool TBattleSession::GiveSightingRulesOrder(const std::string& code) {
  // The value is checked before the selection, so an unknown code is refused without a note even
  // when no unit is selected.
  if (!TRulesOrder::IsKnownRule(code, TRulesOrder::kSightingKind)) return false;
  if (!HasSelectedUnit()) return RefuseWithoutUnit(TRulesOrder::kName, code);
  return AddRulesOrder(std::string(TRulesOrder::kSightingKind), code);
}

bool TBattleSession::GiveCombatRulesOrder(const std::string& policy) {
  const Combatant* unit = Selected();
  if (!TRulesOrder::IsKnownRule(policy, TRulesOrder::kCombatKind)) return false;
  if (unit == nullptr) return RefuseWithoutUnit(TRulesOrder::kName, policy);
  // Scanner types take no combat rule, though they do accept sighting rules.
  if (unit->GetType().IsScannerType()) return false;
  return AddRulesOrder(std::string(TRulesOrder::kCombatKind), policy);
}

// --- reactions and status --------------------------------------------------------------

namespace {

// These are also the order in which the reaction manager is asked, and the first match wins.
// Spelling and case must match the values used in the rules orders.
constexpr const char* kSightingCodes[] = {"continue", "halt", "retreat"};
constexpr const char* kCombatPolicies[] = {"HoldFire", "FireAtWill", "Pursue", "Retreat"};

// The value of the last Rules order of the kind in the unit's orders; empty
// when none.
std::string LastRuleOf(const TOrderList& orders, int32_t unitId, std::string_view kind) {
  // Going backwards makes the latest rule win: after "halt" and then "retreat" the result is
  // "retreat".
  for (const TOrder* order = orders.LastOrder(unitId); order != nullptr; order = order->Prev()) {
    if (order->Name() != TRulesOrder::kName) continue;
    const auto& rule = static_cast<const TRulesOrder&>(*order);
    if (rule.GetKind() == kind) return rule.GetValue();
  }
  return std::string();
}

}  // namespace

// Looks in three places, the nearest to the player's last wish first: the rules orders in the
// list, the reaction manager, then the type's default. With default "continue", "halt" in the
// manager and an order for "retreat", it returns "retreat"; once that order is cancelled, it
// returns "halt".
std::string TBattleSession::SelectedSightingCodeInForce() const {
  const Combatant* unit = Selected();
  if (unit == nullptr) return std::string();
  std::string code = LastRuleOf(GetOrderList(), unit->GetId(), TRulesOrder::kSightingKind);
  if (!code.empty()) return code;
  for (const char* known : kSightingCodes) {
    if (GetReactionManager().HasSightingCode(unit->GetId(), known)) return known;
  }
  return unit->GetType().GetSightingReaction();
}

// Uses the same three steps as the sighting code, so a policy just ordered shows before the
// reaction manager holds it.
std::string TBattleSession::SelectedCombatPolicyInForce() const {
  const Combatant* unit = Selected();
  if (unit == nullptr) return std::string();
  std::string policy = LastRuleOf(GetOrderList(), unit->GetId(), TRulesOrder::kCombatKind);
  if (!policy.empty()) return policy;
  for (const char* known : kCombatPolicies) {
    if (GetReactionManager().HasCombatPolicy(unit->GetId(), known)) return known;
  }
  return unit->GetType().GetCombatReaction();
}

bool TBattleSession::SelectedSightingCodeIs(const std::string& code) const {
  // The emptiness test matters because the code in force is itself empty when no source supplies
  // one, and two empty strings would otherwise match.
  return HasSelectedUnit() && !code.empty() && SelectedSightingCodeInForce() == code;
}

bool TBattleSession::SelectedCombatPolicyIs(const std::string& name) const {
  return HasSelectedUnit() && !name.empty() && SelectedCombatPolicyInForce() == name;
}

// Asks the reaction manager alone. Unlike SelectedSightingCodeIs, it counts neither a rule still
// waiting in the order list nor the type's default.
bool TBattleSession::SelectedHasSightingCode(const std::string& code) const {
  return HasSelectedUnit() && GetReactionManager().HasSightingCode(SelectedId(), code);
}

bool TBattleSession::SelectedHasCombatPolicy(const std::string& name) const {
  return HasSelectedUnit() && GetReactionManager().HasCombatPolicy(SelectedId(), name);
}

// 0 means no unit, 2 means "FireAtWill", and 1 stands for everything else, so "Pursue" and
// "HoldFire" both give 1. Rules still in the order list do not count.
int32_t TBattleSession::SelectedCombatReactionCode() const {
  if (!HasSelectedUnit()) return 0;
  return SelectedHasCombatPolicy("FireAtWill") ? 2 : 1;
}

int32_t TBattleSession::SelectedSightingReactionCode() const {
  if (!HasSelectedUnit()) return 0;
  if (SelectedHasSightingCode("halt")) return 2;
  if (SelectedHasSightingCode("retreat")) return 3;
  // Reached for "continue" and also when the manager holds no code for the unit.
  return 1;
}

// A unit goes before a dump and a dump before an egg, as in the two texts below. With nothing
// selected the result is the number of types, one past the last valid index, so a caller must test
// for it before looking up a type.
int32_t TBattleSession::SelectedObjectTypeIndex() const {
  TWorld& world = GetWorld();
  const TGameData& data = world.GetGameData();
  if (const Combatant* unit = Selected()) return data.UnitTypeIndex(unit->GetType().GetName());
  if (const AmmoDump* dump = world.GetAmmoDumps().GetSelected()) return data.UnitTypeIndex(dump->GetType().GetName());
  if (const Egg* egg = world.GetEggs().GetSelected()) return data.UnitTypeIndex(egg->GetType().GetName());
  return data.GetUnitTypeCount();
}

// Both numbers are rounded up by CeilToText, so 7.2 of 10 reads "8/10". The text is empty when
// nothing is selected.
std::string TBattleSession::SelectedHealthText() const {
  TWorld& world = GetWorld();
  const auto pair = [](float value, float maximum) { return CeilToText(value) + "/" + CeilToText(maximum); };
  if (const Combatant* unit = Selected()) return pair(unit->GetEndurance(), unit->GetType().GetEndurance());
  if (const AmmoDump* dump = world.GetAmmoDumps().GetSelected()) {
    return pair(dump->GetEndurance(), dump->GetType().GetEndurance());
  }
  if (const Egg* egg = world.GetEggs().GetSelected()) return pair(egg->GetEndurance(), egg->GetType().GetEndurance());
  return std::string();
}

std::string TBattleSession::SelectedTypeText() const {
  TWorld& world = GetWorld();
  if (const Combatant* unit = Selected()) return unit->GetType().GetDisplayName();
  // A dump is named by its subtype, while units and eggs show the display name of their type.
  if (const AmmoDump* dump = world.GetAmmoDumps().GetSelected()) return dump->SubtypeName();
  if (const Egg* egg = world.GetEggs().GetSelected()) return egg->GetType().GetDisplayName();
  return std::string();
}
