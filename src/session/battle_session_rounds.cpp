// What the player is told about rounds: at the landing, that a force
// without a supplier cannot refill them; which units are out of them at the
// start of a turn, where the force can take new ones, and why a force that
// still stands lost.
#include <string>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/victory.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr const char* kOutOfRoundsText = "@1381";
constexpr const char* kResupplyAtText = "@1382";
constexpr const char* kAtText = "@1390";
constexpr const char* kDidNotFireText = "@1388";
// No unit placed resupplies the others; with the types of the race that
// would.
constexpr const char* kNoResupplyText = "@3080";
constexpr const char* kNoResupplyUnlessText = "@3081";
constexpr const char* kOrText = "@3087";

std::string Interface(const std::string& text) { return GetStringTable()->TranslateIn("Interface", text); }

// A map point as the squares name it: whole or half numbers.
std::string PlaceText(const TVector3& point) {
  const auto coordinate = [](float value) {
    const bool whole = value == static_cast<float>(static_cast<int64_t>(value));
    return whole ? IntToString(static_cast<int64_t>(value)) : FloatToString(value, 1);
  };
  return coordinate(point.x) + ", " + coordinate(point.y);
}

// The unit's name; an unnamed unit is named by its type and place.
std::string UnitLabel(const Combatant& unit) {
  if (!unit.GetName().empty()) return unit.GetName();
  return unit.GetType().GetDisplayName() + " (" + PlaceText(unit.Position()) + ")";
}

// The suppliers the player can take rounds from: units that resupply and
// still carry rounds, and the player's ammunition dumps.
std::vector<const Combatant*> SupplyingUnits(const TWorld& world, int32_t player) {
  std::vector<const Combatant*> suppliers;
  const TCombatantList& units = world.GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != player) continue;
    if (!unit->GetType().HasResupplyEnergy() || unit->GetWeapon() == nullptr) continue;
    if (unit->GetWeapon()->HasAmmunition()) suppliers.push_back(unit);
  }
  return suppliers;
}

std::vector<const AmmoDump*> SupplyingDumps(const TWorld& world, int32_t player) {
  std::vector<const AmmoDump*> dumps;
  const TObjectList& list = world.GetAmmoDumps();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const auto* dump = dynamic_cast<const AmmoDump*>(list.GetAt(i));
    if (dump != nullptr && !dump->IsDestroyed() && dump->GetOwner() == player) dumps.push_back(dump);
  }
  return dumps;
}

bool HasSupplier(const TWorld& world, int32_t player) {
  return !SupplyingUnits(world, player).empty() || !SupplyingDumps(world, player).empty();
}

std::vector<std::string> SupplierPlaces(const TWorld& world, int32_t player) {
  std::vector<std::string> places;
  const std::string at = " " + Interface(kAtText) + " ";
  for (const Combatant* unit : SupplyingUnits(world, player)) {
    places.push_back(UnitLabel(*unit) + at + PlaceText(unit->Position()));
  }
  for (const AmmoDump* dump : SupplyingDumps(world, player)) {
    places.push_back(dump->GetType().GetDisplayName() + at + PlaceText(dump->Position()));
  }
  return places;
}

bool SpendsRoundsForGood(const TWorld& world, int32_t player) {
  const TCombatantList& units = world.GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == player && unit->SpendsRoundsForGood()) {
      return true;
    }
  }
  return false;
}

// The race's unit types that resupply the others (a store, or a unit whose
// type resupplies) which the game would sell the force.
std::vector<std::string> SupplierTypesForSale(const TWorld& world, const TScenario* scenario, const std::string& race) {
  std::vector<std::string> names;
  const TGameData& data = world.GetGameData();
  for (int32_t index = 0; index < data.GetUnitTypeCount(); ++index) {
    const TUnitType* type = data.GetUnitType(index);
    if (type == nullptr || type->GetRace() != race) continue;
    if (!type->IsStoreType() && !type->HasResupplyEnergy()) continue;
    if (scenario != nullptr) {
      const TBuyRefusal refusal = scenario->BuyRefusal(index, race, data);
      if (refusal == TBuyRefusal::kOtherRace || refusal == TBuyRefusal::kNotForSale ||
          refusal == TBuyRefusal::kOverUnitCap || refusal == TBuyRefusal::kLimitReached) {
        continue;
      }
    }
    names.push_back(type->GetDisplayName());
  }
  return names;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace

int32_t TBattleSession::SideThatCouldNotFight(int32_t reason) const {
  // The winner reads reason 2, the loser reason 9 (both rule sets).
  const int32_t player = GetPlayerNumber();
  if (reason == 2) return 1 - player;
  if (reason == 9) return player;
  return -1;
}

std::string TBattleSession::RoundsWarningText() const {
  const TWorld& world = GetWorld();
  const int32_t player = GetPlayerNumber();
  std::vector<std::string> names;
  for (const Combatant* unit : world.GetUnits().OutOfRounds(player)) names.push_back(UnitLabel(*unit));
  if (names.empty()) return std::string();
  std::string text = Interface(kOutOfRoundsText) + " " + Joined(names) + ".";
  const std::vector<std::string> places = SupplierPlaces(world, player);
  if (!places.empty()) text += " " + Interface(kResupplyAtText) + " " + Joined(places) + ".";
  return text;
}

std::string TBattleSession::LandingResupplyText() const {
  const TWorld& world = GetWorld();
  const int32_t player = GetPlayerNumber();
  if (!SpendsRoundsForGood(world, player) || HasSupplier(world, player)) return std::string();
  const std::vector<std::string> types =
      SupplierTypesForSale(world, GetSimulator().GetScenario(), record_->GetRace());
  if (types.empty()) return Interface(kNoResupplyText);
  std::string names;
  for (const std::string& name : types) {
    if (!names.empty()) names += name == types.back() ? " " + Interface(kOrText) + " " : ", ";
    names += name;
  }
  return ReplaceAll(Interface(kNoResupplyUnlessText), "%s", names);
}

std::string TBattleSession::UnfiredReasonText(TUnfiredReason reason) {
  switch (reason) {
    case TUnfiredReason::kNoRounds:
      return Interface("@1387");
    case TUnfiredReason::kOutOfSight:
      return Interface("@1386");
    case TUnfiredReason::kNoLineOfFire:
      return Interface("@1385");
    case TUnfiredReason::kOutOfReach:
      return Interface("@1384");
    case TUnfiredReason::kStillMoving:
      return Interface("@1389");
    case TUnfiredReason::kWayBlocked:
      return Interface("@1392");
  }
  return std::string();
}

std::string TBattleSession::UnfiredAttacksText() const {
  std::string text;
  const TWorld& world = GetWorld();
  // The turn on the clock, up to where it stands: the turn tried in test
  // mode, or the received turn as its playback reaches each event.
  const TTurnClock& clock = GetTurnClock();
  const float turnStart = static_cast<float>(clock.GetTurn()) * clock.GetTurnLength();
  for (const TActionResolver::TUnfiredAttack& attack :
       TActionResolver::UnfiredAttacksBetween(GetEventList(), turnStart, clock.GetTime())) {
    const auto* unit = dynamic_cast<const Combatant*>(world.GetUnits().FindById(attack.unitId));
    if (unit == nullptr || unit->GetOwner() != GetPlayerNumber()) continue;
    text += (text.empty() ? "" : "\n") + UnitLabel(*unit) + " " + Interface(kDidNotFireText) + " " +
            UnfiredReasonText(attack.reason);
  }
  return text;
}
