#include "ai/ai_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "ai/ai_world_lookup.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/server_battle.h"
#include "world/map.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "world/finite_values.h"
#include "world/game_data.h"

namespace {

using TExecutor = void (TAIPlayer::*)(int32_t, const std::vector<std::string>&, TBattleSession&);

struct TExecutorRow {
  const char* keyword;
  TExecutor executor;
};

// The executors in the order they are tried.
constexpr std::array<TExecutorRow, 18> kExecutors = {{
    {"Move", &TAIPlayer::CmdMove},
    {"Patrol", &TAIPlayer::CmdPatrol},
    {"SightingReaction", &TAIPlayer::CmdSightingReaction},
    {"CombatReaction", &TAIPlayer::CmdCombatReaction},
    {"Deactivate", &TAIPlayer::CmdDeactivate},
    {"Activate", &TAIPlayer::CmdActivate},
    {"Fire", &TAIPlayer::CmdFire},
    {"Opportunity Fire", &TAIPlayer::CmdOpportunityFire},
    {"Terrain Fire", &TAIPlayer::CmdTerrainFire},
    {"Hold", &TAIPlayer::CmdHold},
    {"Resupply", &TAIPlayer::CmdResupply},
    {"Lay", &TAIPlayer::CmdLay},
    {"Eat", &TAIPlayer::CmdEat},
    {"Explode", &TAIPlayer::CmdExplode},
    {"Shield On", &TAIPlayer::CmdShieldOn},
    {"Shield Off", &TAIPlayer::CmdShieldOff},
    {"Move Objective", &TAIPlayer::CmdMoveObjective},
    {"Release", &TAIPlayer::CmdRelease},
}};

TExecutor FindExecutor(const std::string& keyword) {
  for (const TExecutorRow& row : kExecutors) {
    if (keyword == row.keyword) return row.executor;
  }
  return nullptr;
}

// How many fields a command has and where its turn stands.
struct TCommandShape {
  std::size_t fields;
  std::size_t turnField;
};

TCommandShape ShapeOf(const std::string& keyword) {
  static const std::array<const char*, 3> kFireCommands = {"Fire", "Opportunity Fire", "Terrain Fire"};
  static const std::array<const char*, 8> kUnitCommands = {"Deactivate", "Activate", "Lay", "Eat",
                                                           "Explode", "Shield On", "Shield Off", "Release"};
  const auto is = [&keyword](const char* name) { return keyword == name; };
  if (std::any_of(kFireCommands.begin(), kFireCommands.end(), is)) return {5, 4};
  if (std::any_of(kUnitCommands.begin(), kUnitCommands.end(), is)) return {3, 2};
  return {4, 3};
}

// The whole part of a number equals the value; false for anything that is
// no finite number.
bool TruncatesTo(double number, int32_t value) {
  return std::isfinite(number) && std::trunc(number) == static_cast<double>(value);
}

bool HasKey(const std::string& field, const std::string& key) {
  return ContainsText(field, key) && ContainsText(field, "=");
}

// Whether the keyed field's value, truncated, is the number.
bool FilterMatches(const std::string& field, const std::string& key, int32_t value) {
  return TruncatesTo(StringToFloat(GetFieldValue(field, key)), value);
}

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += " | ";
    line += fields[i];
  }
  return line;
}

}  // namespace

std::string GetFieldValue(const std::string& field, const std::string& key) {
  std::string value = field;
  EraseText(value, key);
  EraseText(value, "=");
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : value.substr(first);
}

bool IsNumberText(const std::string& text) {
  // Texts that are no number read as 0, so only the two spellings of 0
  // stand for it. Infinities and "nan" are no numbers a script means.
  const double value = StringToFloat(text);
  if (!std::isfinite(value)) return false;
  return value != 0.0 || text == "0" || text == "0.0";
}

// --- the script ------------------------------------------------------------------------------

void TAIPlayer::RunInstructions(TBattleSession& battle) {
  reportedErrors_.clear();
  scriptDeployments_ = 0;
  for (const std::vector<std::string>& fields : SectionLines("Instructions")) {
    if (fields[0] == "Deploy") {
      ExecuteDeployLine(fields, battle);
    } else {
      ExecuteCommand(fields, battle);
    }
  }
}

void TAIPlayer::ExecuteCommand(const std::vector<std::string>& fields, TBattleSession& battle) {
  if (fields.empty()) return;
  const TCommandShape shape = ShapeOf(fields[0]);
  if (fields.size() != shape.fields) {
    ReportAIScriptError("Not enough fields in: %s", fields);
    return;
  }
  const std::string& turnField = fields[shape.turnField];
  if (!PassesTurnFilter(turnField, fields, battle)) return;
  ParseIdField(fields[1], fields);
  const int32_t group = FindGroup(GetFieldValue(fields[1], "id"));
  if (group < 0) return;
  const TExecutor executor = FindExecutor(fields[0]);
  // A copy: an executor may change the groups.
  std::vector<std::string> members;
  const TAIGroup& commanded = *groups_[static_cast<std::size_t>(group)];
  for (int32_t i = 0; i < commanded.GetMemberCount(); ++i) members.push_back(commanded.GetMember(i));
  for (const std::string& member : members) {
    const int32_t record = FindUnitById(member);
    if (record < 0) continue;
    if (FindStandingObject(battle, records_[static_cast<std::size_t>(record)]->UnitId()) == nullptr) continue;
    if (executor == nullptr) {
      ReportAIScriptError("AI Command Error: %s", fields);
      continue;
    }
    (this->*executor)(record, fields, battle);
  }
}

void TAIPlayer::ExecuteDeployLine(const std::vector<std::string>& fields, TBattleSession& battle) {
  // Type, id, position, level and turn must all be there before any is read.
  constexpr std::size_t kDeployFields = 6;
  if (fields.size() < kDeployFields) {
    ReportAIScriptError("Not enough fields in: %s", fields);
    return;
  }
  if (!PassesTurnFilter(fields[5], fields, battle)) return;
  ParseIdField(fields[2], fields);
  ParseDifficultyField(fields[4], fields);
  const int32_t level = GetDifficulty();
  const std::vector<std::string> levels = SplitString(GetFieldValue(fields[4], "level"), ",");
  const auto matches = [level](const std::string& item) { return TruncatesTo(StringToFloat(item), level); };
  if (std::none_of(levels.begin(), levels.end(), matches)) return;
  ParsePositionField(fields[3], fields);
  // An order of an unknown type would be carried through the turn and
  // refused at every step of it.
  if (!ParseUnitTypeField(fields[1], fields, battle)) return;
  // A mistyped number reads as 0, but no unit can stand at infinity, nor
  // land off the map or beyond the most units a side may land: the turn's
  // computation would leave such a unit out without a word.
  const TVector3 place = ParseVector3(fields[3]);
  if (!IsFinite(place)) {
    ReportAIScriptError("Position not finite: %s", fields);
  } else if (!battle.GetMap().ContainsPoint(place)) {
    ReportAIScriptError("Deployment off the map: %s", fields);
  } else if (scriptDeployments_ >= TServerBattle::kMaxDeployedUnits) {
    ReportAIScriptError("The script deploys more than " + IntToString(TServerBattle::kMaxDeployedUnits) +
                            " units; the lines after the last of them are left out",
                        fields);
  } else {
    // A line the landing rule refuses is told there, and still counts
    // towards the bound: the bound is on what the script asks for.
    ++scriptDeployments_;
    battle.GiveDeployOrder(fields[1], place);
  }
}

// A turn field that fails its check names no turn: the clock's own turn 0
// (before the first) must not run it.
bool TAIPlayer::PassesTurnFilter(const std::string& field, const std::vector<std::string>& fields,
                                 const TBattle& battle) {
  const bool valid = ParseTurnField(field, fields);
  return valid && FilterMatches(field, "turn", battle.GetTurnClock().GetTurn());
}

// --- the field checks ------------------------------------------------------------------------

bool TAIPlayer::ParseTurnField(const std::string& field, const std::vector<std::string>& fields) {
  if (HasKey(field, "turn")) {
    const std::string value = GetFieldValue(field, "turn");
    if (IsNumberText(value) && std::trunc(StringToFloat(value)) >= 1.0) return true;
  }
  ReportAIScriptError("Invalid Turn Info: %s", fields);
  return false;
}

bool TAIPlayer::ParseIdField(const std::string& field, const std::vector<std::string>& fields) {
  if (HasKey(field, "id") && !GetFieldValue(field, "id").empty()) return true;
  ReportAIScriptError("Invalid ID Info: %s", fields);
  return false;
}

bool TAIPlayer::ParsePositionField(const std::string& field, const std::vector<std::string>& fields) {
  const std::vector<std::string> parts = SplitString(field, ",");
  if (parts.size() == 2 && IsNumberText(parts[0]) && IsNumberText(parts[1])) return true;
  ReportAIScriptError("Invalid Position: %s", fields);
  return false;
}

bool TAIPlayer::ParseSightingCode(const std::string& field, const std::vector<std::string>& fields) {
  if (field == "continue" || field == "halt" || field == "retreat") return true;
  ReportAIScriptError("Invalid Sighting Code: %s", fields);
  return false;
}

bool TAIPlayer::ParseCombatCode(const std::string& field, const std::vector<std::string>& fields) {
  if (field == "FireAtWill" || field == "HoldFire") return true;
  ReportAIScriptError("Invalid Combat Code: %s", fields);
  return false;
}

bool TAIPlayer::ParseNumberField(const std::string& field, const std::vector<std::string>& fields) {
  if (IsNumberText(field)) return true;
  ReportAIScriptError("Invalid Number: %s", fields);
  return false;
}

bool TAIPlayer::ParseDifficultyField(const std::string& field, const std::vector<std::string>& fields) {
  constexpr std::size_t kLevels = 3;
  if (HasKey(field, "level")) {
    const std::vector<std::string> items = SplitString(GetFieldValue(field, "level"), ",");
    if (!items.empty() && items.size() <= kLevels && std::all_of(items.begin(), items.end(), IsNumberText)) {
      return true;
    }
  }
  ReportAIScriptError("Invalid Difficulty Level: %s", fields);
  return false;
}

bool TAIPlayer::ParseUnitTypeField(const std::string& field, const std::vector<std::string>& fields,
                                   const TBattle& battle) {
  std::string typeName = field;
  EraseText(typeName, "Corpse");
  if (battle.GetWorld().GetGameData().FindUnitType(typeName) != nullptr) return true;
  ReportAIScriptError("Invalid Unit Type: %s", fields);
  return false;
}

int32_t TAIPlayer::ParseCount(const std::string& field, const std::vector<std::string>& fields) {
  if (!ParseNumberField(field, fields)) return 0;
  const double count = std::trunc(StringToFloat(field));
  if (count > static_cast<double>(kMaxCommandCount)) {
    // A count this large would queue orders without end.
    ReportAIScriptError("Invalid Number: %s", fields);
    return kMaxCommandCount;
  }
  return count < 0.0 ? 0 : static_cast<int32_t>(count);
}

// --- errors ----------------------------------------------------------------------------------

void TAIPlayer::ReportAIScriptError(const std::string& message, const std::vector<std::string>& fields) {
  std::string text = message;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, JoinFields(fields));
  // The script is read anew each turn: an error is told once in the turn,
  // however many members of a group meet it.
  if (!reportedErrors_.insert(text).second) return;
  if (errorSink_) {
    errorSink_(text);
    return;
  }
  // Without a window nobody could close a message box.
  ShowMessageTextWhereSeen(text);
}
