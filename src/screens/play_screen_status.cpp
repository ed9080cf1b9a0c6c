// A scenario's status at a difficulty, worked out afresh from its folder at
// every call: the menu asks for every row on every frame, and a game played
// since must show at once.
#include <cstdint>
#include <string>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "screens/play_screen.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/hot_seat_mode.h"
#include "session/single_player_mode.h"

namespace {

const std::string kGameId = THotSeatMode::kGameId;
constexpr const char* kTurnUnderWayText = "@3086";

std::string StatusFile(const std::string& gameFolder, int32_t turn) {
  return gameFolder + "status_G" + kGameId + "_T" + IntToString(turn) + ".dvx";
}

std::string ResultsFile(const std::string& gameFolder, int32_t turn) {
  return gameFolder + "results1_G" + kGameId + "_T" + IntToString(turn) + ".dvx";
}

// A file that is missing or does not read is an empty text.
std::string WholeText(const std::string& path) {
  TTextBuffer text;
  text.Load(path);
  return text.Text();
}

bool IsOver(const std::string& status) { return ContainsText(status, "gameover = t"); }

bool IsWonByPlayer(const std::string& status) { return IsOver(status) && ContainsText(status, "winner = 1"); }

// The scenario before in the campaign; empty for the first, and for a name
// that does not end in a scenario number (nothing comes before it).
std::string Predecessor(const std::string& scenarioFolder) {
  if (scenarioFolder.empty()) return std::string();
  const char last = scenarioFolder.back();
  if (last < '2' || last > '9') return std::string();
  std::string before = scenarioFolder;
  before.back() = static_cast<char>(last - 1);
  return before;
}

bool IsAlwaysPlayable(const std::string& scenarioFolder) {
  TConfigParser config;
  bool playable = false;
  if (TPlayScreen::ReadScenarioConfig(scenarioFolder, config) && config.SelectSection("Description")) {
    config.GetBool("Always Playable", playable);
  }
  return playable;
}

}  // namespace

bool TPlayScreen::ReadScenarioConfig(const std::string& scenarioFolder, TConfigParser& parser) {
  const std::string file = FindScenarioFile(scenarioFolder);
  if (file.empty()) return false;
  // A config that does not read still counts as found: the scenario is
  // listed, without a title.
  parser.SetText(ReadScenarioText(file));
  return true;
}

std::string TPlayScreen::GameFolder(const std::string& scenarioFolder, int32_t difficulty) {
  return scenarioFolder + "\\Level" + IntToString(difficulty) + "\\" + kGameId + "\\";
}

int32_t TPlayScreen::CurrentDifficulty() {
  const TGameMode* mode = TGame::Instance()->GetCurrentMode();
  return mode != nullptr ? mode->GetCurrentModeData() : 1;
}

std::string TPlayScreen::GetLevelStatus(std::string scenarioFolder) {
  return GetLevelStatusAt(scenarioFolder, CurrentDifficulty());
}

std::string TPlayScreen::GetLevelStatusAt(const std::string& scenarioFolder, int32_t difficulty) {
  const std::string gameFolder = GameFolder(scenarioFolder, difficulty);
  if (!FileExists(ResultsFile(gameFolder, 1))) {
    // Not a turn played at this difficulty.
    if (!scenarioFolder.empty() && scenarioFolder.back() == '1') return kStart;
    if (FileExists(gameFolder + "marker.dat")) return kStart;
    // Started and left before the first turn was sent.
    if (FileExists(ResultsFile(gameFolder, 0))) return kStart;
    const std::string before = Predecessor(scenarioFolder);
    if (!before.empty() && GetLevelStatusAt(before, difficulty) == kFinished) return kStart;
    return IsAlwaysPlayable(scenarioFolder) ? kStart : kUnable;
  }
  // The first gap in the status files ends the game as far as the menu knows.
  int32_t last = 1;
  while (FileExists(StatusFile(gameFolder, last + 1))) ++last;
  const std::string status = WholeText(StatusFile(gameFolder, last));
  if (!IsOver(status)) return kContinue;
  // A lost or drawn game is open again.
  return IsWonByPlayer(status) ? kFinished : kStart;
}

std::string TPlayScreen::MissionTitle(const std::string& scenarioFolder) {
  TConfigParser config;
  std::string title;
  if (ReadScenarioConfig(scenarioFolder, config) && config.SelectSection("Description")) {
    config.GetString("Title", title);
  }
  return GetStringTable()->TranslateIn(TSinglePlayerMode::kTextsSection, title);
}

int32_t TPlayScreen::TurnUnderWay(const std::string& scenarioFolder) {
  const std::string gameFolder = GameFolder(scenarioFolder, CurrentDifficulty());
  int32_t turn = 0;
  while (FileExists(ResultsFile(gameFolder, turn + 1))) ++turn;
  return turn;
}

std::string TPlayScreen::TurnUnderWayText(const std::string& scenarioFolder) {
  GetStringTable()->EnsureSection("Interface");
  return ReplaceAll(GetStringTable()->TranslateIn("Interface", kTurnUnderWayText), "%d",
                    IntToString(TurnUnderWay(scenarioFolder)));
}

bool TPlayScreen::IsLevelWon(const std::string& gameFolder) {
  int32_t count = 0;
  while (FileExists(StatusFile(gameFolder, count + 1))) ++count;
  if (count == 0) return false;
  return IsWonByPlayer(WholeText(StatusFile(gameFolder, count)));
}

void TPlayScreen::WriteUnlockMarkers() {
  // The last scenario opens nothing, and the first needs no marker.
  for (int32_t campaign = 1; campaign <= kCampaigns; ++campaign) {
    for (int32_t scenario = 1; scenario < kScenariosPerCampaign; ++scenario) {
      for (int32_t difficulty = 1; difficulty <= kDifficulties; ++difficulty) {
        if (!IsLevelWon(GameFolder(ScenarioFolder(campaign, scenario), difficulty))) continue;
        // No folder is made: a marker only stands in a game folder that
        // the next scenario already has. A failed save changes nothing.
        TDataStream marker;
        marker.Save(GameFolder(ScenarioFolder(campaign, scenario + 1), difficulty) + "marker.dat");
      }
    }
  }
}
