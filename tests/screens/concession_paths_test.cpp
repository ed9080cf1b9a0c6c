// A concession at one machine, against a second player or the computer, by
// the battle's menu as a player gives it. Taken back at its question, the
// battle goes on: the orders sent next carry no concession and the turn is
// computed as any other. Given, it ends the game with the opponent the
// winner, in a mission as in a hot-seat game.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "battle_screens.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "screens/play_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "support/local_game_files.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/game_mode_number.h"
#include "world/sides.h"

namespace {

namespace fs = std::filesystem;
using hot_seat_screens::Seated;
using testing_screens::ScreenHarness;

class ConcessionPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { h_.Frame(); }

  // Escape, "Concede", then the concession question's answer: 0 concedes,
  // 1 goes back to the battle.
  void AnswerConcession(std::size_t answer) {
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_TRUE(h_.Drew("Concede"));
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(1));
    ASSERT_TRUE(h_.Drew("Concede the battle?"));
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(answer));
    h_.Frame(2);
  }

  // A walk for the unit Tab selects, a few steps east.
  void GiveAWalk() {
    h_.Press(platform::VK_TAB);
    h_.Frame();
    const Combatant* walker = Seated().GetCombatantList().GetSelected();
    ASSERT_NE(walker, nullptr);
    const TVector3 from = walker->Position();
    h_.ClickWorld(TVector3(from.x + 2.5f, from.y + 0.5f, 0.0f));
    h_.Frame();
    ASSERT_TRUE(Seated().GetOrderList().HasOrders(walker->GetId()));
  }

  // The first turn of the mission played back to its end, then its orders.
  void OpenMissionOrders() {
    ASSERT_TRUE(h_.ClickElement("Play"));
    h_.Frame();
    for (int32_t frame = 0; frame < 3000 && !Seated().GetTurnClock().IsPaused(); ++frame) h_.Frame();
    ASSERT_TRUE(Seated().GetTurnClock().IsPaused()) << "the playback never ended";
    h_.Frame(2);
    h_.Press('O');
    h_.Frame(2);
    ASSERT_TRUE(Seated().IsOnOrdersTurn());
  }

  // The mission's game folder: the only one the first mission's start made.
  static fs::path MissionGameFolder() {
    for (const auto& entry : fs::recursive_directory_iterator("SinglePlayer")) {
      if (entry.is_directory() && entry.path().filename() == "00000001") return entry.path();
    }
    return fs::path();
  }

  // The status text the game folder holds for the turn; empty without one.
  static std::string StatusOf(const fs::path& folder, int32_t turn) {
    return battle_screens::ReadText(folder / ("status_G00000001_T" + std::to_string(turn) + ".dvx"));
  }

  ScreenHarness h_{battle_screens::ShippedInterface()};
  hot_seat_screens::TSeats seats_{h_};
};

TEST_F(ConcessionPathsTest, AHotSeatConcessionTakenBackLeavesTheBattleToGoOn) {
  ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
  ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
  ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
  ASSERT_NO_FATAL_FAILURE(AnswerConcession(1));
  ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
  ASSERT_NO_FATAL_FAILURE(GiveAWalk());
  h_.PressSendAndConfirm();
  h_.Frame(2);
  ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
  ASSERT_EQ(TSides::Instance()->GetCurrentSide(), 1);
  h_.PressSendAndConfirm();
  h_.Frame(3);

  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  EXPECT_NE(local_game::OrdersBody(1, 2).find("conceded = false"), std::string::npos);
  const std::string status = StatusOf(local_game::kGameFolder, 2);
  EXPECT_NE(status.find("gameover = f\n"), std::string::npos) << status;
  EXPECT_EQ(h_.ScreenName(), "Splash Screen");
}

TEST_F(ConcessionPathsTest, AMissionConcessionTakenBackLeavesTheBattleToGoOn) {
  ASSERT_NO_FATAL_FAILURE(seats_.DeployFirstMission());
  ASSERT_NO_FATAL_FAILURE(OpenMissionOrders());
  ASSERT_NO_FATAL_FAILURE(AnswerConcession(1));
  ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
  ASSERT_NO_FATAL_FAILURE(GiveAWalk());
  h_.Press('S');
  h_.Frame();
  ASSERT_TRUE(h_.ClickElement("ConfirmFinish"));
  h_.Frame();
  // The computer gives its orders and the turn is computed.
  for (int32_t frame = 0; frame < 3000 && TSides::Instance()->GetCurrentSide() != 0; ++frame) h_.Frame();
  for (int32_t frame = 0; frame < 3000 && StatusOf(MissionGameFolder(), 2).empty(); ++frame) h_.Frame();
  h_.Frame(2);

  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  const std::string status = StatusOf(MissionGameFolder(), 2);
  EXPECT_NE(status.find("gameover = f\n"), std::string::npos) << status;
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->IsGameOver());
  EXPECT_FALSE(record->IsConceded());
}

// The question said the opponent wins: in a mission the computer wins, at
// once, and the mission is over, not left under way.
TEST_F(ConcessionPathsTest, AMissionConcededEndsWithTheComputerTheWinner) {
  ASSERT_NO_FATAL_FAILURE(seats_.DeployFirstMission());
  ASSERT_NO_FATAL_FAILURE(OpenMissionOrders());
  ASSERT_NO_FATAL_FAILURE(GiveAWalk());
  ASSERT_NO_FATAL_FAILURE(AnswerConcession(0));
  h_.Frame(2);

  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  ASSERT_EQ(h_.ScreenName(), "Game Over Screen");
  h_.Frame();
  EXPECT_TRUE(h_.Drew("The defeated side conceded the game.")) << h_.DrawnJoined();
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->IsGameOver());
  EXPECT_EQ(record->GetWinner(), 1);
  const std::string status = StatusOf(MissionGameFolder(), 2);
  EXPECT_NE(status.find("gameover = t\n"), std::string::npos) << status;
  EXPECT_NE(status.find("winner = 2\n"), std::string::npos) << status;
  // Its button leads back to the campaign menu.
  ASSERT_TRUE(h_.ClickElement("MainMenu"));
  ASSERT_TRUE(seats_.FramesUntil(TPlayScreen::kScreenName, 10)) << h_.ScreenName();
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kSinglePlayerMode);
}

}  // namespace
