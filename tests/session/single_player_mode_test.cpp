// A campaign level under the single-player mode, in a copy of the data set
// with screens that stand in for the real ones: the set-up text a level's
// "Description" gives at each difficulty, a level that cannot start, a new
// game up to the player's deployment with the level's deployments added
// when it is sent, and a level continued from its turn files.
#include "session/single_player_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/string_table.h"
#include "hot_seat_game.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/player_controller.h"
#include "session/server_battle.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "single_player_screens.h"
#include "support/game_folder_test.h"
#include "support/hot_seat_driver.h"
#include "world/sides.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScenarioFolder = "SinglePlayer\\Trial\\Scenario1";
constexpr const char* kScenarioFile = "SinglePlayer/Trial/Scenario1/scenario1.cfg";

std::string Description(const std::string& lines) {
  return "# a level of the tests\n[Description]\nScenario = WipeOut\nMap = Map\\Foundry\nTurn Limit = 12\n"
         "Player Race = marn\n" +
         lines;
}

std::string LevelDialogueLine(const std::string& text, int32_t turn) {
  return "Dialogue Text | CentrePosX = 0, CentrePosY = 0 | CentrePosX = 200, CentrePosY = 150 | Text = " + text +
         " | turn = " + std::to_string(turn) + "\n";
}

std::string GameFolder(int32_t difficulty) {
  return "SinglePlayer/Trial/Scenario1/Level" + std::to_string(difficulty) + "/00000001/";
}

class SinglePlayerModeTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    TSides::Free();
    folder_.Write("Languages/ENG/SinglePlayer_ENG.cfg",
                  "# texts of the tests\n[1]\nFirst Landing\n[2]\nAnna\n[3]\nBors\n[4]\nTwo\nlines\n");
    DestroyStringTable();
    GetStringTable()->SetLanguage("ENG");
    auto screens = std::make_unique<TSinglePlayerStandInScreens>();
    screens_ = screens.get();
    // Not the game screen: the mode itself closes each played-back turn.
    screens_->screen = "Splash Screen";
    InstallScreenHost(std::move(screens));
    // Side 1 is played here by the tests, not by a computer opponent.
    InstallPlayerControllerFactory(nullptr);
  }
  void TearDown() override {
    GameFolderTest::TearDown();
    InstallScreenHost(nullptr);
    TSides::Free();
    DestroyStringTable();
  }

  // A new single-player mode as the program's mode, at the difficulty.
  TSinglePlayerMode& Enter(int32_t difficulty) {
    std::unique_ptr<TGameMode> made = CreateGameMode(kSinglePlayerMode);
    auto* mode = dynamic_cast<TSinglePlayerMode*>(made.get());
    if (mode == nullptr) std::abort();
    TGame::Instance()->AdoptMode(std::move(made));
    mode->SetDifficulty(difficulty);
    return *mode;
  }

  void WriteLevel(const std::string& description, const std::string& directions = std::string()) {
    folder_.Write(kScenarioFile, description + (directions.empty() ? "" : "\n[Directions]\n" + directions));
  }

  TSinglePlayerStandInScreens* screens_ = nullptr;
};

TEST_F(SinglePlayerModeTest, TheFactoryMakesModeSixAtTheFirstDifficulty) {
  TSinglePlayerMode& mode = Enter(1);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 6);
  EXPECT_TRUE(mode.IsDifficulty(1));
  mode.SetDifficulty(3);
  EXPECT_TRUE(mode.IsDifficulty(3));
  EXPECT_FALSE(mode.IsDifficulty(1));
  // The computer opponent reads its difficulty here.
  EXPECT_EQ(TGame::Instance()->GetCurrentMode()->GetCurrentModeData(), 3);
  EXPECT_FALSE(mode.HasLevelConfig());
  EXPECT_EQ(mode.LevelFolder(kScenarioFolder), std::string(kScenarioFolder) + "\\Level3\\");
}

// Each line of the set-up text from the "Description" at the difficulty.
TEST_F(SinglePlayerModeTest, TheSetUpTextFollowsTheDescriptionAtTheDifficulty) {
  const std::string head = "[GameStart]\nscenario = WipeOut\nmap = Map\\Foundry\n";
  struct TCase {
    std::string lines;
    int32_t difficulty;
    std::string expected;
  };
  const std::vector<TCase> cases = {
      {"Force Points = 20,15,10\nMaxFPPerUnit = 7\nTitle = @1\nPlayer Name = @2\nAI Name = @3\n", 2,
       head + "player1 = Anna\nplayer2 = Bors\nforcePoints1 = 12\nforcePoints2 = 1000\nmaxFPPerUnit1 = 7\n"
              "maxFPPerUnit2 = 4\nturnLimit = 12\nscenarioName = First Landing\n"},
      // No title, no points a unit, no names: the hot-seat names.
      {"Force Points = 20,15,10\nTitle =\n", 3,
       head + "player1 = Player 1\nplayer2 = Player 2\nforcePoints1 = 10\nforcePoints2 = 1000\n"
              "maxFPPerUnit1 = 4\nmaxFPPerUnit2 = 4\nturnLimit = 12\n"},
      // A text of two lines keeps to its line.
      {"Force Points = 20\nTitle = @4\nPlayer Name = Cid\n", 1,
       head + "player1 = Cid\nplayer2 = Player 2\nforcePoints1 = 20\nforcePoints2 = 1000\nmaxFPPerUnit1 = 4\n"
              "maxFPPerUnit2 = 4\nturnLimit = 12\nscenarioName = Two lines\n"},
      // Too few force points: no text.
      {"Force Points = 20,15\n", 3, ""},
      {"Force Points =\n", 1, ""},
      {"Force Points = 20,15,10\n", 0, ""},
      // A longer list gives no fourth level.
      {"Force Points = 20,15,10,5\n", 4, ""},
  };
  TSinglePlayerMode& mode = Enter(1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.lines + " at " + std::to_string(c.difficulty));
    WriteLevel(Description(c.lines));
    mode.LoadScenarioConfig(TSinglePlayerMode::FindScenarioFile(kScenarioFolder));
    mode.SetDifficulty(c.difficulty);
    std::string problem;
    EXPECT_EQ(mode.BuildSetupText(problem), c.expected);
    EXPECT_EQ(problem.empty(), !c.expected.empty()) << problem;
  }
}

// The player lands with every listed point at Easy and Hard, and with four
// fifths of them, rounded, at Normal; a value the set-up refuses stays.
TEST_F(SinglePlayerModeTest, ThePlayerLandsFourFifthsOfTheListedPointsAtNormal) {
  struct TCase {
    std::string listed;
    int32_t difficulty;
    std::string landed;
  };
  const std::vector<TCase> cases = {
      {"40,32,28", 1, "40"}, {"40,32,28", 2, "26"}, {"40,32,28", 3, "28"}, {"24,16,12", 2, "13"},
      {"48,40,32", 2, "32"}, {"18,14,14", 2, "11"}, {"1,1,1", 2, "1"},     {"5,2000,5", 2, "2000"},
  };
  TSinglePlayerMode& mode = Enter(1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.listed + " at " + std::to_string(c.difficulty));
    WriteLevel(Description("Force Points = " + c.listed + "\n"));
    mode.LoadScenarioConfig(TSinglePlayerMode::FindScenarioFile(kScenarioFolder));
    mode.SetDifficulty(c.difficulty);
    std::string problem;
    const std::string text = mode.BuildSetupText(problem);
    EXPECT_NE(text.find("\nforcePoints1 = " + c.landed + "\n"), std::string::npos) << text << problem;
  }
}

// The configuration is found by name in the folder, as text or stream.
TEST_F(SinglePlayerModeTest, TheScenarioConfigurationIsTheFirstScenarioEntryOfItsFolder) {
  EXPECT_EQ(TSinglePlayerMode::FindScenarioFile("SinglePlayer\\Campaign1\\Scenario1"),
            "SinglePlayer\\Campaign1\\Scenario1\\scenario1.cfg");
  EXPECT_EQ(TSinglePlayerMode::FindScenarioFile("SinglePlayer\\Campaign1"), "");
  TSinglePlayerMode& mode = Enter(1);
  // A text that does not read still makes a level, without settings; a
  // stream that does not read makes none.
  mode.LoadScenarioConfig("SinglePlayer\\Nowhere\\scenario.cfg");
  EXPECT_TRUE(mode.HasLevelConfig());
  EXPECT_EQ(mode.GetPlayerName(), "Player 1");
  mode.LoadScenarioConfig("SinglePlayer\\Nowhere\\scenario.dat");
  EXPECT_FALSE(mode.HasLevelConfig());
  mode.LoadScenarioConfig("SinglePlayer\\Nowhere\\readme.txt");
  EXPECT_FALSE(mode.HasLevelConfig());
}

// A level whose force points list nothing for the difficulty is refused
// before anything of the last game goes: no game starts.
TEST_F(SinglePlayerModeTest, ALevelWithoutForcePointsForTheDifficultyIsRefused) {
  WriteLevel(Description("Force Points = 20,15\n"));
  folder_.Write(GameFolder(3) + "results1_G00000001_T0.dvx", "the last game");
  TSinglePlayerMode& mode = Enter(3);
  EXPECT_FALSE(mode.LoadLevel(kScenarioFolder));
  EXPECT_NE(mode.GetFailure().find("difficulty 3"), std::string::npos) << mode.GetFailure();
  EXPECT_TRUE(fs::exists(GameFolder(3) + "results1_G00000001_T0.dvx"));
  EXPECT_FALSE(fs::exists("start_00000001.dvx"));
  EXPECT_EQ(screens_->requested, "");
  EXPECT_EQ(mode.GetSessionCount(), 2);
  EXPECT_EQ(mode.GetCurrentSession().GetTurnClock().GetTurn(), 0);
}

// A new game of the level: the old game's files go, the set-up text is
// written and computed in the level's game folder, and the player lands on
// the deployment screen with the level's race and hidden map.
TEST_F(SinglePlayerModeTest, ANewLevelReachesTheDeploymentWithItsSetUpWritten) {
  WriteLevel(Description("Force Points = 20,15,10\nMaxFPPerUnit = 8\nTitle = @1\nPlayer Name = @2\nAI Name = @3\n"
                         "Hidden Map = YES\nDebug Mode = YES\n"));
  folder_.Write(GameFolder(2) + "results1_G00000001_T7.dvx", "the last game");
  TSinglePlayerMode& mode = Enter(2);
  ASSERT_TRUE(mode.LoadLevel(kScenarioFolder)) << mode.GetFailure();
  const std::string expected =
      "[GameStart]\nscenario = WipeOut\nmap = Map\\Foundry\nplayer1 = Anna\nplayer2 = Bors\nforcePoints1 = 12\n"
      "forcePoints2 = 1000\nmaxFPPerUnit1 = 8\nmaxFPPerUnit2 = 4\nturnLimit = 12\nscenarioName = First Landing\n";
  EXPECT_EQ(mode.GetSetupText(), expected);
  // With the level's game files, not in the program's folder.
  EXPECT_EQ(folder_.Read(GameFolder(2) + "start_00000001.dvx"), expected);
  EXPECT_FALSE(fs::exists("start_00000001.dvx"));
  EXPECT_EQ(screens_->requested, "Deployment Screen");
  EXPECT_EQ(mode.GetRequestedScreen(), "Deployment Screen");
  EXPECT_FALSE(fs::exists(GameFolder(2) + "results1_G00000001_T7.dvx"));
  EXPECT_TRUE(fs::exists(GameFolder(2) + "results1_G00000001_T0.dvx"));
  EXPECT_TRUE(fs::exists(GameFolder(2) + "results2_G00000001_T0.dvx"));
  EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
  const TGameRecord& record = mode.GetSideSession(0).GetGameRecord();
  EXPECT_EQ(record.GetRace(), "marn");
  EXPECT_EQ(record.GetPlayerName(), "Anna");
  EXPECT_EQ(mode.GetSideSession(1).GetGameRecord().GetPlayerName(), "Bors");
  EXPECT_EQ(mode.GetServerBattle().GetRevealMode(), TServerBattle::kRevealSecondSide);
  EXPECT_TRUE(mode.IsDebugMode());
  EXPECT_EQ(mode.GetFailure(), "");
}

// The level's deployments of the turn join the player's when the orders
// go: only lines of this difficulty give a unit, every line of the turn is
// done with, a line without its fields is passed over, and a line after a
// dialogue of a later turn waits behind it for ever.
TEST_F(SinglePlayerModeTest, TheLevelsDeploymentsOfTheTurnAreGivenInOrder) {
  WriteLevel(Description("Force Points = 20,15,10\n"),
             "Deploy | Grunt | 4, 18 | level = 1, 3 | turn = 1\n"
             "Deploy | Grunt | 8, 18 | level = 2 | turn = 1\n"
             "Deploy | Grunt | turn = 1\n"
             "Deploy | Grenadier | 6, 18 | level = 3, 2 | turn = 1\n" +
                 LevelDialogueLine("x", 2) +
             "Deploy | Grunt | 10, 18 | level = 1, 2, 3 | turn = 1\n");
  TSinglePlayerMode& mode = Enter(2);
  ASSERT_TRUE(mode.LoadLevel(kScenarioFolder)) << mode.GetFailure();
  ASSERT_EQ(mode.GetDirections().size(), 6U);
  TBattleSession& session = mode.GetCurrentSession();
  ASSERT_EQ(session.GetTurnClock().GetTurn(), 1);
  const auto own = [&session] { return hot_seat_game::Units(session.GetWorld(), 0); };
  ASSERT_TRUE(own().empty());

  mode.StartDeployment();
  const std::vector<hot_seat_game::TUnitView> landed = own();
  ASSERT_EQ(landed.size(), 2U);
  EXPECT_EQ(std::get<1>(landed[0]), "Grenadier");
  EXPECT_EQ(std::get<2>(landed[0]), 600);
  EXPECT_EQ(std::get<1>(landed[1]), "Grunt");
  EXPECT_EQ(std::get<2>(landed[1]), 800);
  EXPECT_EQ(mode.GetDirectionIndex(), 4U);

  // The computer's sends give nothing of the player's.
  TSides::Instance()->SetCurrentSide(1);
  mode.StartDeployment();
  TSides::Instance()->SetCurrentSide(0);
  EXPECT_EQ(mode.GetDirectionIndex(), 4U);

  // Turn 2: the dialogue opens; the deployment of turn 1 behind it has
  // passed and holds.
  session.GetTurnClock().SetTurn(2);
  screens_->screen = "Game Screen";
  mode.DeploymentDialogue();
  EXPECT_EQ(screens_->added.size(), 1U);
  EXPECT_EQ(mode.GetDirectionIndex(), 5U);
  mode.StartDeployment();
  EXPECT_EQ(mode.GetDirectionIndex(), 5U);
  EXPECT_EQ(own().size(), 2U);
}

// A level left after three computed turns is taken up at the fourth: both
// sides hold the third turn's results, the directions already due are
// skipped, and the sides' names are the level's.
TEST_F(SinglePlayerModeTest, AContinuedLevelTakesUpItsLastComputedTurn) {
  WriteLevel(Description("Force Points = 30,30,30\nMaxFPPerUnit = 8\nPlayer Name = @2\nAI Name = @3\n"),
             LevelDialogueLine("x", 2) + "Deploy | Grunt | 4, 18 | level = 1 | turn = 5\n");
  std::vector<hot_seat_game::TUnitView> seen[2];
  {
    TSinglePlayerMode& mode = Enter(1);
    ASSERT_TRUE(mode.LoadLevel(kScenarioFolder)) << mode.GetFailure();
    THotSeatDriver driver(mode);
    for (int32_t turn = 1; turn <= 3; ++turn) {
      for (int32_t side = 0; side < 2; ++side) {
        ASSERT_EQ(driver.Side(), side) << "turn " << turn;
        ASSERT_TRUE(driver.PlayUntilOrders()) << "turn " << turn;
        hot_seat_game::GiveOrders(driver, turn);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
      }
      ASSERT_EQ(mode.GetFailure(), "") << "turn " << turn;
    }
    for (int32_t side = 0; side < 2; ++side) seen[side] = hot_seat_game::Units(mode.GetSideSession(side).GetWorld());
  }
  ASSERT_TRUE(fs::exists(GameFolder(1) + "results1_G00000001_T3.dvx"));
  ASSERT_FALSE(fs::exists(GameFolder(1) + "results1_G00000001_T4.dvx"));

  TSinglePlayerMode& mode = Enter(1);
  mode.Reset();
  screens_->requested.clear();
  ASSERT_TRUE(mode.ContinueLevel(kScenarioFolder)) << mode.GetFailure();
  EXPECT_EQ(mode.GetServerBattle().GetTurnClock().GetTurn(), 4);
  EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
  EXPECT_EQ(screens_->requested, "Game Screen");
  EXPECT_EQ(mode.GetDirectionIndex(), 1U);
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const TBattleSession& session = mode.GetSideSession(side);
    EXPECT_EQ(session.GetTurn(), 3);
    EXPECT_EQ(session.GetGameRecord().GetPlayerName(), side == 0 ? "Anna" : "Bors");
    EXPECT_EQ(hot_seat_game::Units(session.GetWorld()), seen[side]);
  }
  // The game goes on from there: both sides' next orders compute turn 4.
  THotSeatDriver driver(mode);
  for (int32_t side = 0; side < 2; ++side) {
    ASSERT_TRUE(driver.PlayUntilOrders());
    hot_seat_game::GiveOrders(driver, 4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
  }
  EXPECT_EQ(mode.GetFailure(), "");
  EXPECT_TRUE(fs::exists(GameFolder(1) + "results1_G00000001_T4.dvx"));
}

// A level never started is taken up at its beginning: no results of turn 1
// or after, so turn 0's, and no direction is skipped but turn 0's.
TEST_F(SinglePlayerModeTest, ALevelContinuedBeforeItsFirstTurnTakesUpTheStart) {
  WriteLevel(Description("Force Points = 30\nHidden Map = YES\n"),
             LevelDialogueLine("x", 0) + LevelDialogueLine("y", 1));
  {
    TSinglePlayerMode& mode = Enter(1);
    ASSERT_TRUE(mode.LoadLevel(kScenarioFolder)) << mode.GetFailure();
  }
  TSinglePlayerMode& mode = Enter(1);
  ASSERT_TRUE(mode.ContinueLevel(kScenarioFolder)) << mode.GetFailure();
  EXPECT_EQ(mode.GetServerBattle().GetTurnClock().GetTurn(), 1);
  EXPECT_EQ(mode.GetDirectionIndex(), 1U);
  EXPECT_EQ(mode.GetSideSession(0).GetTurn(), 0);
  // The fresh program computes the next turn with the level's hidden map.
  EXPECT_EQ(mode.GetServerBattle().GetRevealMode(), TServerBattle::kRevealSecondSide);
  // Without even those files the sides cannot load.
  DeleteFolderFiles(GameFolder(1));
  TSinglePlayerMode& empty = Enter(1);
  EXPECT_FALSE(empty.ContinueLevel(kScenarioFolder));
  EXPECT_NE(empty.GetFailure(), "");
}

// A level whose saved files were cut short (a full disk, a killed program)
// is refused as damaged, not as missing: the player learns the file is
// there but broken.
TEST_F(SinglePlayerModeTest, ALevelWhoseSavedFilesAreCutShortIsRefusedAsDamaged) {
  WriteLevel(Description("Force Points = 30,30,30\nMaxFPPerUnit = 8\n"), LevelDialogueLine("x", 2));
  {
    TSinglePlayerMode& mode = Enter(1);
    ASSERT_TRUE(mode.LoadLevel(kScenarioFolder)) << mode.GetFailure();
    THotSeatDriver driver(mode);
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_TRUE(driver.PlayUntilOrders());
      hot_seat_game::GiveOrders(driver, 1);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
    }
    ASSERT_EQ(mode.GetFailure(), "");
  }
  // Player 1's results of the turn and the events its side has played.
  for (const std::string name : {"results1_G00000001_T1.dvx", "events1_G00000001"}) {
    SCOPED_TRACE(name);
    const std::string path = GameFolder(1) + name;
    const std::string whole = folder_.Read(path);
    ASSERT_GT(whole.size(), 16U);
    folder_.Write(path, whole.substr(0, whole.size() / 2));
    TSinglePlayerMode& mode = Enter(1);
    EXPECT_FALSE(mode.ContinueLevel(kScenarioFolder));
    EXPECT_NE(mode.GetFailure().find(name + " is damaged"), std::string::npos) << mode.GetFailure();
    EXPECT_EQ(mode.GetFailure().find("Unable to open"), std::string::npos) << mode.GetFailure();
    folder_.Write(path, whole);
  }
}

}  // namespace
