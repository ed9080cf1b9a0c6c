// The level's directions: one index walks the lines strictly in order. A
// "Dialogue Text" line opens its box when its turn is shown, a "Deploy"
// line gives its unit when the player sends the orders of its turn, and a
// line whose turn has not come (or of any other kind) holds back every line
// after it.
//
//   Dialogue Text | CentrePosX = x1, CentrePosY = y1 | CentrePosX = x2, CentrePosY = y2 | Text = t | turn = n
//   Deploy | unit type | x, y[, z] | level = 1, 2, 3 | turn = n
#include <cmath>
#include <limits>

#include "app/log.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "session/screen_host.h"
#include "session/single_player_mode.h"
#include "sim/clock.h"
#include "world/sides.h"

namespace {

constexpr const char* kDialogueKind = "Dialogue Text";
constexpr const char* kDeployKind = "Deploy";
constexpr std::size_t kDirectionFields = 5;
constexpr const char* kDeploymentScreen = "Deployment Screen";
constexpr const char* kGameScreen = "Game Screen";

// Fields at every "|", empty ones kept: a field's place says what it is.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find('|', start);
    fields.push_back(TrimText(line.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

bool IsTimedKind(const std::string& kind) { return kind == kDialogueKind || kind == kDeployKind; }

// A corner is "CentrePosX = x, CentrePosY = y": both parts are needed.
bool HasCorner(const std::string& field) {
  const std::vector<std::string> parts = SplitFields(ReplaceAll(field, ",", "|"));
  return parts.size() >= 2 && ContainsText(parts[0], "CentrePosX") && ContainsText(parts[1], "CentrePosY");
}

void ReadCorner(const std::string& field, int32_t& x, int32_t& y) {
  const std::vector<std::string> parts = SplitFields(ReplaceAll(field, ",", "|"));
  x = TSinglePlayerMode::GetKeyInteger(parts[0], "CentrePosX");
  y = TSinglePlayerMode::GetKeyInteger(parts[1], "CentrePosY");
}

// What keeps the fields of a timed line from being acted on; empty when
// nothing does.
std::string MissingFields(const std::vector<std::string>& fields) {
  if (fields.size() < kDirectionFields) {
    return "has " + IntToString(static_cast<int64_t>(fields.size())) + " of its " +
           IntToString(static_cast<int64_t>(kDirectionFields)) + " fields";
  }
  if (fields[0] == kDialogueKind && (!HasCorner(fields[1]) || !HasCorner(fields[2]))) {
    return "lacks a corner's CentrePosX or CentrePosY";
  }
  return std::string();
}

std::string Position(int32_t x, int32_t y) {
  return "CentrePosX = " + IntToString(x) + " , CentrePosY = " + IntToString(y);
}

}  // namespace

int32_t TSinglePlayerMode::FirstBlockedDirection(const std::vector<std::string>& lines) {
  // Where the running game stands when the line ahead was acted on: its
  // turn, and whether that turn's orders have been sent.
  int32_t turn = 1;
  bool sent = false;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::vector<std::string> fields = SplitFields(lines[index]);
    if (!IsTimedKind(fields[0]) || !MissingFields(fields).empty()) return static_cast<int32_t>(index);
    const int32_t due = GetKeyInteger(fields[4], "turn");
    const bool atSend = fields[0] == kDeployKind;
    if (due < turn || (due == turn && sent && !atSend)) return static_cast<int32_t>(index);
    turn = due;
    sent = atSend;
  }
  return -1;
}

// --- fields --------------------------------------------------------------------------------------

std::string TSinglePlayerMode::GetKeyValue(const std::string& field, const std::string& key) {
  std::string value = field;
  const std::size_t at = value.find(key);
  if (at != std::string::npos) value.erase(at, key.size());
  const std::size_t equals = value.find('=');
  if (equals != std::string::npos) value.erase(equals, 1);
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : value.substr(first);
}

int32_t TSinglePlayerMode::GetKeyInteger(const std::string& field, const std::string& key) {
  return TruncatedNumber(GetKeyValue(field, key));
}

int32_t TSinglePlayerMode::TruncatedNumber(const std::string& text) {
  const double number = StringToFloat(text);
  // Hand-written files may hold anything; a number beyond the range is no
  // turn or position that exists.
  if (!std::isfinite(number)) return 0;
  if (number >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (number <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(number);
}

std::vector<std::string> TSinglePlayerMode::DirectionFields(uint32_t index) const {
  return SplitFields(directions_.at(index));
}

int32_t TSinglePlayerMode::ViewedTurn() const { return GetViewSession().GetTurnClock().GetTurn(); }

bool TSinglePlayerMode::SkipIncomplete(const std::vector<std::string>& fields) {
  const std::string missing = MissingFields(fields);
  if (missing.empty()) return false;
  WriteLog("Single-player direction " + IntToString(directionIndex_ + 1) + " \"" + directions_[directionIndex_] +
           "\" " + missing + "; it is passed over\n");
  ++directionIndex_;
  return true;
}

// --- dialogues ------------------------------------------------------------------------------------

void TSinglePlayerMode::DeploymentDialogue() {
  const TScreenHost* host = GetScreenHost();
  if (host == nullptr) return;
  const std::string screen = host->GetScreenName();
  if (screen != kDeploymentScreen && screen != kGameScreen) return;
  if (GetLocalPlayer() != 0) return;
  if (IsDialogueOn(kDialogueElement)) RemoveDialogue();
  if (host->HasElement(kDialogueElement)) return;
  if (directionIndex_ >= directions_.size()) return;
  const std::vector<std::string> fields = DirectionFields(directionIndex_);
  if (fields[0] != kDialogueKind) return;
  if (SkipIncomplete(fields)) return;
  if (ViewedTurn() != GetKeyInteger(fields[4], "turn")) return;
  ++directionIndex_;
  BuildDialoguePanel(fields);
}

std::vector<std::string> TSinglePlayerMode::DialoguePanelLines(const std::vector<std::string>& fields) {
  if (fields.size() < kDirectionFields || !HasCorner(fields[1]) || !HasCorner(fields[2])) return {};
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  ReadCorner(fields[1], x1, y1);
  ReadCorner(fields[2], x2, y2);
  const std::string text = Translate(GetKeyValue(fields[3], "Text"));
  // Integer halves, toward zero, as the boxes were laid out by hand.
  const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(x1) + x2) / 2);
  return {
      "Dialogue Panel | " + fields[1] + " | " + fields[2] + " | ResizeBox",
      "Box Text | " + Position(x1 + 20, y1 + 20) + " | Text = " + text +
          " | Style = ^1 | Centred = false | Command0 = Null | " + Position(x2 - 20, y2 - 60),
      "Button | " + Position(middle, y2 - 40) + " | Centred_Button | Null | ID = " + kDialogueElement,
      "Text | " + Position(middle, y2 - 36) + " | Text = @64 | Style = ^3 | Centred = true",
  };
}

void TSinglePlayerMode::BuildDialoguePanel(const std::vector<std::string>& fields) {
  RemoveDialogue();
  if (fields.empty()) return;
  const std::vector<std::string> lines = DialoguePanelLines(fields);
  if (lines.empty()) {
    WriteLog("Single-player dialogue \"" + fields[0] + "\" lacks the fields of a box; none is shown\n");
    return;
  }
  // The button's caption is an interface text.
  GetStringTable()->EnsureSection("Interface");
  if (TScreenHost* host = GetScreenHost()) host->AddElementLines(kDialogueNode, lines);
}

void TSinglePlayerMode::RemoveDialogue() {
  if (TScreenHost* host = GetScreenHost()) host->RemoveElement(kDialogueNode);
}

bool TSinglePlayerMode::IsDialogueOn(const std::string& name) const {
  const TScreenHost* host = GetScreenHost();
  return host != nullptr && host->HasElement(name) && host->IsElementOn(name);
}

// --- deployments ----------------------------------------------------------------------------------

void TSinglePlayerMode::GiveDeployment(const std::vector<std::string>& fields) {
  for (const std::string& level : SplitString(GetKeyValue(fields[3], "level"), ",")) {
    if (TruncatedNumber(level) != difficulty_) continue;
    GetCurrentSession().GiveDeployOrder(fields[1], ParseVector3(fields[2]));
    return;
  }
}

void TSinglePlayerMode::StartDeployment() {
  if (TSides::Instance()->GetCurrentSide() != 0) return;
  while (directionIndex_ < directions_.size()) {
    const std::vector<std::string> fields = DirectionFields(directionIndex_);
    if (fields[0] != kDeployKind) return;
    if (SkipIncomplete(fields)) continue;
    if (ViewedTurn() != GetKeyInteger(fields[4], "turn")) return;
    GiveDeployment(fields);
    // A line whose level list leaves this difficulty out is done with too.
    ++directionIndex_;
  }
}

void TSinglePlayerMode::SkipDirections(int32_t turn) {
  while (directionIndex_ < directions_.size()) {
    const std::vector<std::string> fields = DirectionFields(directionIndex_);
    if (IsTimedKind(fields[0])) {
      if (SkipIncomplete(fields)) continue;
      if (turn < GetKeyInteger(fields[4], "turn")) return;
    }
    ++directionIndex_;
  }
}
