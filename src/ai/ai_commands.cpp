// The script's command executors and the walks they share with the upkeep
// and the order assignment. Every order goes through the battle session's
// order-giving operations with the commanded unit selected first, exactly as
// the game screen gives a person's orders, so the opponent's turn is
// recorded and replays like any other.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_world_lookup.h"
#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"

namespace {

// A field of the line; empty past its end, so an executor called with a
// short line reads nothing outside it.
const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t index) {
  static const std::string kNone;
  return index < fields.size() ? fields[index] : kNone;
}

TAIUnitRecord* RecordAt(const TAIUnitRecordList& records, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  return records[static_cast<std::size_t>(index)].get();
}

// Selects the commanded unit. When it cannot be selected nothing stays
// selected, so an order never reaches the unit that was selected before.
void SelectUnit(TBattleSession& battle, int32_t unitId) {
  if (!battle.SelectById(unitId)) battle.ClearSelection();
}

// Psykers and warp gunners aim through their own kinds of orders.
bool IsPsyker(const TGameObject* object) {
  const Combatant* unit = AsCombatant(object);
  return unit != nullptr && unit->GetType().IsPsykerType();
}

bool IsWarpGunner(const TGameObject* object) {
  const Combatant* unit = AsCombatant(object);
  return unit != nullptr && unit->GetType().IsWarpGunnerType();
}

}  // namespace

// --- state and walks ------------------------------------------------------------------------

void TAIPlayer::SetUnitState(int32_t record, int32_t state) {
  TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  for (const auto& route : routes_) route->RemoveUnit(unit->UnitId());
  unit->SetState(state);
}

void TAIPlayer::MoveAlongNodePath(int32_t unitId, const TVector3& target, TBattleSession& battle, bool direct) {
  const TGameObject* unit = FindStandingObject(battle, unitId);
  if (unit == nullptr) return;
  std::vector<TVector3> route;
  if (nodeGraph_->FindRouteBetween(unit->Position(), target, unit->SubtypeName(), battle.GetWorld(), route)) {
    // The route opens with the unit's start node and the node after it, both
    // close by; the walk goes from the third point on.
    for (std::size_t i = 2; i < route.size(); ++i) StepTo(unitId, route[i], battle);
    StepTo(unitId, target, battle);
  } else if (direct) {
    StepTo(unitId, target, battle);
  } else if (unit->Position().DistanceTo(target) > kLeastWalk) {
    // No way from here: counted as a walk that got nowhere, so that the plan
    // is barred next turn instead of standing here to the end.
    sentFrom_.emplace(unitId, unit->Position());
  }
}

void TAIPlayer::StepTo(int32_t unitId, const TVector3& point, TBattleSession& battle) {
  SelectUnit(battle, unitId);
  // A door control or a switch on the way is worked, as a click on it would.
  const TTerrainObject* top = battle.GetMap().TopObjectAt(point);
  if (top != nullptr && !top->TypeActionField().empty()) {
    battle.GiveActivateOrder(point);
  } else {
    battle.GiveMovementOrder(point);
    // A step to where the unit already stands asks nothing of the way.
    const TGameObject* unit = FindStandingObject(battle, unitId);
    if (unit != nullptr && unit->Position().DistanceTo(point) > kLeastWalk) sentFrom_.emplace(unitId, unit->Position());
  }
}

// --- movement ---------------------------------------------------------------------------------

void TAIPlayer::CmdMove(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  ParsePositionField(FieldAt(fields, 2), fields);
  MoveAlongNodePath(unit->UnitId(), ParseVector3(FieldAt(fields, 2)), battle, true);
  SetUnitState(record, kAIScripted);
}

void TAIPlayer::CmdPatrol(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  const std::string name = GetFieldValue(FieldAt(fields, 2), "route");
  const auto route = std::find_if(routes_.begin(), routes_.end(), [&name](const auto& r) { return r->Name() == name; });
  if (route == routes_.end()) {
    ReportAIScriptError("Invalid Route: %s", fields);
    return;
  }
  const TGameObject* object = FindStandingObject(battle, unit->UnitId());
  if (object == nullptr) return;
  SetUnitState(record, kAIScriptAssignment);
  (*route)->AddUnit(unit->UnitId(), object->Position());
}

void TAIPlayer::CmdMoveObjective(int32_t record, const std::vector<std::string>& fields, TBattleSession& /*battle*/) {
  TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  ParsePositionField(FieldAt(fields, 2), fields);
  // The unit keeps its route: the objective only holds until it arrives.
  unit->SetState(kAIMoveObjective);
  unit->SetPoint(ParseVector3(FieldAt(fields, 2)));
}

void TAIPlayer::CmdRelease(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {
  TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  unit->SetState(kAIIdle);
  unit->ClearSavedState();
}

// --- reactions and activity -------------------------------------------------------------------

void TAIPlayer::CmdSightingReaction(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  SelectUnit(battle, unit->UnitId());
  ParseSightingCode(FieldAt(fields, 2), fields);
  battle.GiveSightingRulesOrder(FieldAt(fields, 2));
}

void TAIPlayer::CmdCombatReaction(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  SelectUnit(battle, unit->UnitId());
  ParseCombatCode(FieldAt(fields, 2), fields);
  battle.GiveCombatRulesOrder(FieldAt(fields, 2));
}

void TAIPlayer::CmdDeactivate(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {
  if (TAIUnitRecord* unit = RecordAt(records_, record)) unit->SetActive(false);
}

void TAIPlayer::CmdActivate(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& /*battle*/) {
  if (TAIUnitRecord* unit = RecordAt(records_, record)) unit->SetActive(true);
}

// --- fire -------------------------------------------------------------------------------------

namespace {

// A fire line's count and point, read after the unit is selected; the
// count's check comes first, as the line's fields are checked in that order.
struct TFireLine {
  int32_t count;
  TVector3 point;
};

TFireLine ReadFireLine(TAIPlayer& player, int32_t unitId, const std::vector<std::string>& fields,
                       TBattleSession& battle) {
  SelectUnit(battle, unitId);
  const int32_t count = player.ParseCount(FieldAt(fields, 3), fields);
  player.ParsePositionField(FieldAt(fields, 2), fields);
  return {count, ParseVector3(FieldAt(fields, 2))};
}

// Psykers and warp gunners keep watch and strike terrain only by their own
// kinds of orders: such lines leave them to the planner.
std::optional<TFireLine> ReadOrdinaryFireLine(TAIPlayer& player, int32_t unitId,
                                              const std::vector<std::string>& fields, TBattleSession& battle) {
  const TGameObject* object = FindStandingObject(battle, unitId);
  if (IsPsyker(object) || IsWarpGunner(object)) return std::nullopt;
  return ReadFireLine(player, unitId, fields, battle);
}

}  // namespace

void TAIPlayer::CmdFire(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  const TFireLine line = ReadFireLine(*this, unit->UnitId(), fields, battle);
  const TGameObject* object = FindStandingObject(battle, unit->UnitId());
  if (IsPsyker(object)) {
    for (int32_t i = 0; i < line.count; ++i) battle.GivePsychicOrder(line.point);
  } else if (!IsWarpGunner(object)) {
    // A warp gunner's shots are laid point by point: a script gives it none.
    for (int32_t i = 0; i < line.count; ++i) battle.GiveAttackPositionOrder(line.point);
  }
  SetUnitState(record, kAIScripted);
}

void TAIPlayer::CmdOpportunityFire(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  const std::optional<TFireLine> line = ReadOrdinaryFireLine(*this, unit->UnitId(), fields, battle);
  if (!line) return;
  for (int32_t i = 0; i < line->count; ++i) battle.GiveOpportunityAttackOrder(line->point);
  SetUnitState(record, kAIScripted);
}

void TAIPlayer::CmdTerrainFire(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  const std::optional<TFireLine> line = ReadOrdinaryFireLine(*this, unit->UnitId(), fields, battle);
  if (!line) return;
  const TTerrainObject* top = battle.GetMap().TopObjectAt(line->point);
  if (top == nullptr) return;
  for (int32_t i = 0; i < line->count; ++i) battle.GiveAttackOrder(top->GetId(), TVector3(0.0f, 0.0f, 0.0f));
  SetUnitState(record, kAIScripted);
}

void TAIPlayer::CmdHold(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  SelectUnit(battle, unit->UnitId());
  const int32_t count = ParseCount(FieldAt(fields, 2), fields);
  for (int32_t i = 0; i < count; ++i) battle.GiveHoldOrder();
  SetUnitState(record, kAIScripted);
}

// --- supply and special abilities -------------------------------------------------------------

void TAIPlayer::CmdResupply(int32_t record, const std::vector<std::string>& fields, TBattleSession& battle) {
  const TAIUnitRecord* unit = RecordAt(records_, record);
  if (unit == nullptr) return;
  ParseIdField(FieldAt(fields, 2), fields);
  const int32_t group = FindGroup(GetFieldValue(FieldAt(fields, 2), "id"));
  if (group < 0) return;
  // A declared group may have no members at all.
  const TAIGroup& targets = *groups_[static_cast<std::size_t>(group)];
  if (targets.GetMemberCount() < 1) return;
  const TAIUnitRecord* target = RecordAt(records_, FindUnitById(targets.GetMember(0)));
  if (target == nullptr || FindStandingObject(battle, target->UnitId()) == nullptr) return;
  SelectUnit(battle, unit->UnitId());
  battle.GiveResupplyOrder(target->UnitId());
  SetUnitState(record, kAIScripted);
}

namespace {

// A command of one order: the unit selected, the order given, the unit
// marked as commanded.
template <class TGive>
void CommandOneOrder(TAIPlayer& player, int32_t record, TBattleSession& battle, TGive give) {
  const TAIUnitRecord* unit = RecordAt(player.Records(), record);
  if (unit == nullptr) return;
  SelectUnit(battle, unit->UnitId());
  give(battle);
  player.SetUnitState(record, kAIScripted);
}

}  // namespace

void TAIPlayer::CmdLay(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& battle) {
  CommandOneOrder(*this, record, battle, [](TBattleSession& b) { b.GiveLayEggOrder(); });
}

void TAIPlayer::CmdEat(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& battle) {
  CommandOneOrder(*this, record, battle, [](TBattleSession& b) { b.GiveEatOrder(); });
}

void TAIPlayer::CmdExplode(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& battle) {
  CommandOneOrder(*this, record, battle, [](TBattleSession& b) { b.GiveCommitSuicideOrder(); });
}

void TAIPlayer::CmdShieldOn(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& battle) {
  CommandOneOrder(*this, record, battle, [](TBattleSession& b) { b.GiveToggleShieldOrder(true); });
}

void TAIPlayer::CmdShieldOff(int32_t record, const std::vector<std::string>& /*fields*/, TBattleSession& battle) {
  CommandOneOrder(*this, record, battle, [](TBattleSession& b) { b.GiveToggleShieldOrder(false); });
}
