// The phase lines of the scripted tutorial opponent.
#include <cmath>
#include <limits>

#include "ai/player_input.h"
#include "ai/scripted_player.h"
#include "app/config_parser.h"
#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/reaction_manager.h"

namespace {

constexpr const char* kInstructionsSection = "Instructions";

// A field as a whole number, truncated toward zero; a number outside the
// int range (or none) gives a value no line can use.
int32_t FieldNumber(const std::string& field) {
  // "3.9" gives 3 and "-0.5" gives 0. The -1 for an unusable number is refused later: DigitKey
  // turns it into code 0, and LiveUnit finds no unit for it.
  const double value = std::trunc(StringToFloat(field));
  if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return -1;
  }
  return static_cast<int32_t>(value);
}

// The key of a digit; an invalid code for anything else, which the key map
// ignores.
int32_t DigitKey(int32_t n) { return n >= 0 && n <= 9 ? '0' + n : 0; }

std::string JoinedLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : " | ") + field;
  return line;
}

// How many fields each line needs, its name included; 0 for a line that
// does nothing.
std::size_t RequiredFields(const std::string& name) {
  // RunLine reads its fields without checking, so these numbers must cover what it uses. A name
  // listed here but not handled there would be run as "EndTurn"; one handled only there would
  // never run.
  if (name == "Choose") return 2;
  if (name == "Deploy" || name == "Move" || name == "Fire" || name == "CombatReaction" ||
      name == "SightingReaction") {
    return 3;
  }
  if (name == "EndTurn") return 1;
  return 0;
}

}  // namespace

std::vector<std::string> InstructionLines(const std::string& configText) {
  TConfigParser parser(configText);
  if (!parser.SelectSection(kInstructionsSection)) return {};
  return SplitString(parser.GetSectionBody(), "\n");
}

bool TScriptedPlayer::LoadInstructions(const std::string& path) {
  TTextBuffer text;
  const bool read = text.Load(path);
  if (!read) WriteLog("The scripted player cannot read " + ShownPath(path) + ": it plays at random.\n");
  SetInstructionsText(text.Text());
  return read;
}

void TScriptedPlayer::SetInstructionsText(const std::string& configText) {
  // Only the place in the script starts over; the race, deployment and turn flags keep their
  // values.
  lines_ = InstructionLines(configText);
  lineIndex_ = 0;
}

bool TScriptedPlayer::RunScriptLines(TBattleSession& battle) {
  while (lineIndex_ >= 0 && lineIndex_ < static_cast<int32_t>(lines_.size())) {
    const std::vector<std::string> fields = SplitString(lines_[static_cast<std::size_t>(lineIndex_)], "|");
    // Moved on before the line runs, so that a line that stops the run is not repeated. With
    // "Choose | 2", a "Deploy" line and "EndTurn", the first call runs only the choice and the
    // second runs the other two.
    ++lineIndex_;
    if (fields.empty()) continue;
    const std::size_t required = RequiredFields(fields[0]);
    if (fields.size() < required) {
      WriteLog("Scripted player: a field is missing, the line is skipped: " + JoinedLine(fields) + "\n");
      continue;
    }
    if (required > 0 && RunLine(fields, battle)) return true;
  }
  return false;
}

bool TScriptedPlayer::RunLine(const std::vector<std::string>& fields, TBattleSession& battle) {
  const std::string& name = fields[0];
  if (name == "Choose") {
    // A field that is no digit presses code 0, yet the race still counts as chosen and random play
    // will not pick one later.
    PressKey(DigitKey(FieldNumber(fields[1])));
    raceChosen_ = true;
    return true;
  }
  if (name == "Deploy") {
    PressKey(DigitKey(FieldNumber(fields[1])));
    *targetPoint_ = ParseVector3(fields[2]);
    CentreViewOn(*targetPoint_);
    MoveMouseToViewCentre();
    // The screen takes a frame between the aiming and the click, so that the click meets the view
    // and the piece just set.
    RunScreenFrame();
    ClickMouse('l');
    return false;
  }
  if (name == "Move" || name == "Fire") {
    OrderUnit(fields, battle, name == "Move" ? 'l' : 'r');
    return false;
  }
  if (name == "CombatReaction" || name == "SightingReaction") {
    SetReaction(fields, battle, name == "CombatReaction");
    return false;
  }
  // "EndTurn".
  EndScriptedTurn();
  // With points left, deployed_ stays false: no turn of orders starts, and once the lines are used
  // up, random play places the rest. With none left, the next Update starts the turn and takes on
  // the units.
  if (battle.GetScenarioForcePoints() <= 0) deployed_ = true;
  return true;
}

// The index counts the side's units in the order MakeUnits took them on. Before that the list is
// empty, so order and reaction lines do nothing.
TScriptedUnit* TScriptedPlayer::LiveUnit(int32_t index, const TBattle& battle) const {
  if (index < 0 || index >= UnitCount()) return nullptr;
  TScriptedUnit* unit = units_[static_cast<std::size_t>(index)].get();
  return unit->GetUnit(battle) != nullptr ? unit : nullptr;
}

void TScriptedPlayer::ClickAt(const TVector3& point, char button) {
  CentreViewOn(point);
  MoveMouseToViewCentre();
  ClickMouse(button);
}

void TScriptedPlayer::OrderUnit(const std::vector<std::string>& fields, TBattleSession& battle, char button) {
  const TScriptedUnit* unit = LiveUnit(FieldNumber(fields[1]), battle);
  if (unit == nullptr) return;
  // Selected before the click, because the click carries no unit of its own.
  battle.GetCombatantList().Select(unit->GetUnit(battle));
  targetId_ = -1;
  *targetPoint_ = ParseVector3(fields[2]);
  ClickAt(*targetPoint_, button);
}

void TScriptedPlayer::SetReaction(const std::vector<std::string>& fields, TBattleSession& battle, bool combat) {
  const TScriptedUnit* unit = LiveUnit(FieldNumber(fields[1]), battle);
  if (unit == nullptr) return;
  TReactionManager& reactions = battle.GetReactionManager();
  if (combat) {
    reactions.SetCombatReaction(unit->UnitId(), fields[2]);
  } else {
    // The position can be read without a null check here, since LiveUnit returns only units that
    // GetUnit finds.
    reactions.SetSightingReaction(unit->UnitId(), fields[2], unit->GetUnit(battle)->Position());
  }
}
