// The campaigns played through the screens, side 1 by the computer
// opponent and side 0 by scripted input that lands a whole force and goes
// at the enemy: every mission of the first campaign is played, each
// difficulty is won and lost,
// the game-over screen leads back to the campaign menu, whose rows then
// show the level won (and the next one opened, with its marker) or open
// again after a loss; a mission opened by the menu starts on its
// deployment screen. A level left after turn 2 and continued in a fresh
// program gives the same files as the game that was played on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ai/player_input.h"
#include "app/files.h"
#include "app/mouse.h"
#include "program/mission_runner.h"
#include "screens/play_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "mission_folder_test.h"
#include "program_window.h"
#include "support/sanitizer_sample.h"
#include "ui/button.h"
#include "ui/switches.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kScenarios = 5;

std::string Scenario(int32_t campaign, int32_t scenario) {
  return "SinglePlayer\\Campaign" + std::to_string(campaign) + "\\Scenario" + std::to_string(scenario);
}

std::string GameFolder(int32_t campaign, int32_t scenario, int32_t level) {
  return "SinglePlayer/Campaign" + std::to_string(campaign) + "/Scenario" + std::to_string(scenario) + "/Level" +
         std::to_string(level) + "/00000001/";
}

// The rows of the campaign menu on the screen: each one's state and its
// button, in the order of the scenarios.
struct TMenuRow {
  int32_t state = -1;
  TButton* button = nullptr;
};

std::vector<TMenuRow> MenuRows() {
  std::vector<TMenuRow> rows;
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return rows;
  TScreen& screen = TScreenManager::Instance()->GetCurrentScreen();
  for (std::size_t i = 0; i < screen.ChildCount(); ++i) {
    if (auto* item = dynamic_cast<TSwitchItem*>(screen.ChildAt(i))) rows.push_back({item->GetIndex(), nullptr});
    auto* button = dynamic_cast<TButton*>(screen.ChildAt(i));
    if (button != nullptr && !rows.empty() && rows.back().button == nullptr) rows.back().button = button;
  }
  return rows;
}

using program_window::CurrentScreenName;

class CampaignMissionsTest : public MissionFolderTest {};

struct TMissionCase {
  int32_t campaign;
  int32_t scenario;
  int32_t level;
  int32_t winner;
  uint32_t seed = 1;
};

std::ostream& operator<<(std::ostream& out, const TMissionCase& c) {
  return out << "campaign " << c.campaign << " scenario " << c.scenario << " level " << c.level << " seed " << c.seed
             << " won by side " << c.winner;
}

class CampaignMissionTest : public CampaignMissionsTest, public ::testing::WithParamInterface<TMissionCase> {};

TEST_P(CampaignMissionTest, TheGameEndsAsExpectedAndTheMenuFollowsIt) {
  const TMissionCase& mission = GetParam();
  const bool hasNext = mission.scenario < kScenarios;
  const std::string next = GameFolder(mission.campaign, mission.scenario + 1, mission.level);
  // The next scenario's game folder stands (it was played before at
  // another time): a win leaves its marker there.
  if (hasNext) fs::create_directories(folder_.Path(next));

  TMissionSetup setup;
  setup.scenarioFolder = Scenario(mission.campaign, mission.scenario);
  setup.level = mission.level;
  setup.seed = mission.seed;
  setup.sideZero = TMissionSetup::ESideZero::kAttacking;
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  const TMissionOutcome outcome = runner.Run();
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.over);
  EXPECT_EQ(outcome.winner, mission.winner);
  EXPECT_GE(outcome.turns, 2);

  ASSERT_TRUE(runner.ReturnToMenu()) << runner.GetFailure();
  // Both campaigns' rows, the first campaign's first.
  const std::vector<TMenuRow> rows = MenuRows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(2 * kScenarios));
  const auto row = [&rows, &mission](int32_t scenario) {
    return rows[static_cast<std::size_t>((mission.campaign - 1) * kScenarios + scenario - 1)];
  };
  const bool won = mission.winner == 0;
  EXPECT_EQ(row(mission.scenario).state, won ? TPlayScreen::kStateFinished : TPlayScreen::kStateStart);
  if (!hasNext) return;
  EXPECT_EQ(FileExists(next + "marker.dat"), won);
  EXPECT_EQ(row(mission.scenario + 1).state, won ? TPlayScreen::kStateStart : TPlayScreen::kStateUnable);
  if (!won) return;

  // The opened mission starts from its row's button.
  TButton* button = row(mission.scenario + 1).button;
  ASSERT_NE(button, nullptr);
  GetMouse()->SetPosition(static_cast<int32_t>(button->ScreenPosition().x) + 2,
                          static_cast<int32_t>(button->ScreenPosition().y) + 2, 0, 0);
  ClickMouse('l');
  for (int32_t frame = 0; frame < 50 && CurrentScreenName() != "Deployment Screen"; ++frame) runner.ProgramFrame();
  EXPECT_EQ(CurrentScreenName(), "Deployment Screen");
  EXPECT_TRUE(FileExists(next + "results1_G00000001_T0.dvx"));
}

// Every mission of the first campaign, two of the second; at each
// difficulty a win and a loss. (The scripted marines win no mission of the
// first campaign at the highest level; the second campaign's machines do,
// on the seventh seed of the Refinery.)
const TMissionCase kMissions[] = {
    {1, 1, 1, 0}, {1, 1, 3, 1}, {1, 2, 2, 1}, {1, 3, 2, 0, 5}, {1, 4, 1, 1, 2},
    {1, 5, 1, 1, 3}, {2, 1, 2, 1}, {2, 1, 3, 1}, {2, 3, 3, 0, 7},
};

std::vector<TMissionCase> SampledMissions() {
  std::vector<TMissionCase> kept;
  for (const TMissionCase& mission : kMissions) {
    // Under the sanitizers the two short games of the first mission.
    if (sanitizer_sample::Runs(mission.campaign == 1 && mission.scenario == 1)) kept.push_back(mission);
  }
  return kept;
}

INSTANTIATE_TEST_SUITE_P(Campaigns, CampaignMissionTest, ::testing::ValuesIn(SampledMissions()));

std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The player gives no orders, so both games see the same input; after the
// deployment only the computer draws. Left after turn 2, the computer's
// units still follow their instructions; from turn 4 on some plan for
// themselves, drawing as they do.
class ContinuedLevelTest : public CampaignMissionsTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ContinuedLevelTest, GivesTheFilesOfTheGamePlayedOn) {
  const int32_t leftAfter = GetParam();
  TMissionSetup setup;
  setup.level = 2;
  // A game of six turns: it outlasts the turn it is left after.
  setup.seed = 2;
  const std::string game = GameFolder(1, 1, 2);
  std::map<std::string, std::string> playedOn;
  {
    TMissionRunner runner(setup);
    ASSERT_TRUE(runner.Start()) << runner.GetFailure();
    const TMissionOutcome outcome = runner.Run();
    ASSERT_EQ(outcome.failure, "");
    ASSERT_TRUE(outcome.over);
    ASSERT_GT(outcome.turns, leftAfter + 1);
    playedOn = FilesOf(folder_.Path(game));
  }
  {
    // The program is closed while the computer would think over the next
    // turn.
    TMissionRunner runner(setup);
    ASSERT_TRUE(runner.Start()) << runner.GetFailure();
    ASSERT_EQ(runner.Run(leftAfter + 1).failure, "");
  }
  GameFolderTest::ResetGame();
  setup.continueLevel = true;
  // A fresh program's generator starts elsewhere (from the clock).
  setup.seed = 99;
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  EXPECT_EQ(runner.Turn(), leftAfter + 1);
  const TMissionOutcome outcome = runner.Run();
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.over);
  const std::map<std::string, std::string> continued = FilesOf(folder_.Path(game));
  for (const auto& [name, bytes] : playedOn) {
    const auto found = continued.find(name);
    if (found == continued.end()) {
      ADD_FAILURE() << name << " is missing";
    } else {
      EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
  }
  EXPECT_EQ(continued.size(), playedOn.size());
}

// Under the sanitizers the later one, which meets both the loaded battle
// and the computer's draws.
std::vector<int32_t> LeftAfterTurns() {
  std::vector<int32_t> turns;
  for (const int32_t turn : {2, 3}) {
    if (sanitizer_sample::Runs(turn == 3)) turns.push_back(turn);
  }
  return turns;
}

INSTANTIATE_TEST_SUITE_P(LeftAfterTurn, ContinuedLevelTest, ::testing::ValuesIn(LeftAfterTurns()));

}  // namespace
