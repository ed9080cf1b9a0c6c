// One run of the program taking the modes in another order than a new user
// would: whatever way a mode is left (the game over screen, a battle left
// for later, a lesson or a mission left, the designer's main menu), the
// next mode starts as it does from a fresh start and its first screen
// answers its own buttons and keys. Played by clicks and keys alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/play_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "world/game_mode_number.h"
#include "world/sides.h"

namespace {

using hot_seat_screens::Seated;
using testing_screens::ScreenHarness;

class ModeHandoverTest : public ::testing::Test {
 protected:
  ScreenHarness h_{battle_screens::ShippedInterface()};
  hot_seat_screens::TSeats seats_{h_};

  void SetUp() override { h_.Frame(); }

  // Frames until the screen of that name is on show; false after the
  // frames (a mode that never hands the screen over).
  bool FramesUntil(const std::string& screen, int32_t frames = 600) {
    for (int32_t i = 0; i < frames; ++i) {
      if (h_.ScreenName() == screen && !h_.Manager().IsSwitchPending()) return true;
      h_.Frame();
    }
    return false;
  }

  // A hot-seat game given up by the first seat on its first orders, both
  // seats through its last playback to the game over screen, then its main
  // menu.
  void HotSeatToGameOver() {
    ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(1));
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    ASSERT_EQ(TGame::Instance()->GetModeFailure(), "");
    for (int32_t seat = 0; seat < 2; ++seat) {
      ASSERT_NO_FATAL_FAILURE(seats_.OpenPlayback());
      h_.Press('O');
      h_.Frame(3);
    }
    ASSERT_EQ(h_.ScreenName(), "Game Over Screen");
    ASSERT_TRUE(h_.ClickElement("MainMenu"));
    h_.Frame(3);
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
  }

  // A hot-seat game whose second seat, at its first orders, leaves the
  // battle for later: the game is kept, the front end shows.
  void HotSeatLeftOnSecondSeat() {
    ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    h_.Press('S');
    h_.Frame(2);
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    ASSERT_EQ(TSides::Instance()->GetCurrentSide(), 1);
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
  }

  // The tutorial menu by the intro screen's button, and each lesson by its
  // key: the lesson's battle starts on its race choice, and Escape leaves it
  // for the menu again. Then the menu's Main Menu button.
  void TutorialAnswersItsKeys() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h_.ClickElement("TutorialMenu"));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), "Tutorial Menu");
    for (const uint32_t key : {'1', '2', '3', '4'}) {
      SCOPED_TRACE(std::string("lesson ") + static_cast<char>(key));
      h_.Press(key);
      ASSERT_TRUE(FramesUntil("Choose Race Screen", 20)) << h_.ScreenName();
      EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
      h_.Press(platform::VK_ESCAPE);
      h_.Frame();
      ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
      ASSERT_TRUE(FramesUntil("Tutorial Menu", 5)) << h_.ScreenName();
    }
    ASSERT_TRUE(h_.ClickElement("MainMenu"));
    ASSERT_TRUE(FramesUntil("Intro Screen", 5)) << h_.ScreenName();
    EXPECT_EQ(TGame::Instance()->GetModeNumber(), kFrontEndMode);
  }

  // "Single Player", the first mission of the first campaign: it lands on
  // its deployment screen; its force placed and sent, the computer plans its
  // turn and the player's first turn plays back on the game screen.
  void MissionDeploysAndPlays() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("PlayMenu"));
    ASSERT_TRUE(FramesUntil(TPlayScreen::kScreenName, 5)) << h_.ScreenName();
    TButton* first = hot_seat_screens::FirstMissionButton(h_.Screen());
    ASSERT_NE(first, nullptr);
    h_.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
    ASSERT_TRUE(FramesUntil(TDeploymentScreen::kScreenName, 5)) << h_.ScreenName();
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
    // The mission's note on its landing, closed by its button.
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("Dialogue"));
    h_.Frame();
    // Grunts on square after square until the points are spent: the
    // deployment goes only then.
    h_.Press('1');
    h_.Frame();
    for (const TVector3& square : battle_screens::SpacedDeployPoints(Seated())) {
      if (Seated().GetScenarioForcePoints() == 0) break;
      const TVector3 at(square.x + 0.1f, square.y + 0.1f, 0.0f);
      h_.MoveMouseToWorld(at);
      h_.Frame();
      h_.ClickWorld(at);
      h_.Frame();
    }
    ASSERT_EQ(Seated().GetScenarioForcePoints(), 0);
    h_.Press('D');
    ASSERT_TRUE(FramesUntil(TGameScreen::kScreenName, 3000)) << h_.ScreenName();
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
    EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  }

  // "Hot Seat" with the game left for later: the players are asked, and
  // "Continue" brings the second seat back to the orders it had not sent.
  void HotSeatContinuesTheKeptGame() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h_.ClickElement("HotseatGame"));
    h_.Frame(2);
    ASSERT_TRUE(seats_.QuestionShown()) << "the kept hot-seat game is not offered; on " << h_.ScreenName();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    ASSERT_EQ(TGame::Instance()->GetModeFailure(), "");
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 1);
    EXPECT_EQ(Seated().GetTurnClock().GetTurn(), 2);
  }

  // Escape on the game screen, "Leave the battle", and the mission's way
  // home to the intro screen.
  void LeaveMissionForTheIntro() {
    ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    if (h_.ScreenName() == TPlayScreen::kScreenName) {
      h_.Press(platform::VK_ESCAPE);
      h_.Frame(3);
    }
    ASSERT_TRUE(FramesUntil("Intro Screen", 5)) << h_.ScreenName();
  }
};

TEST_F(ModeHandoverTest, AfterAHotSeatGameOverTheTutorialMenuAnswersItsLessonKeys) {
  ASSERT_NO_FATAL_FAILURE(HotSeatToGameOver());
  ASSERT_NO_FATAL_FAILURE(TutorialAnswersItsKeys());
}

TEST_F(ModeHandoverTest, AfterABattleLeftOnTheSecondSeatAMissionDeploysAndPlays) {
  ASSERT_NO_FATAL_FAILURE(HotSeatLeftOnSecondSeat());
  ASSERT_NO_FATAL_FAILURE(MissionDeploysAndPlays());
}

// The lessons and the missions play in folders of their own: a hot-seat
// game left for later is still there to continue after either.
TEST_F(ModeHandoverTest, AHotSeatGameLeftForLaterOutlivesTheLessons) {
  ASSERT_NO_FATAL_FAILURE(HotSeatLeftOnSecondSeat());
  ASSERT_NO_FATAL_FAILURE(TutorialAnswersItsKeys());
  ASSERT_NO_FATAL_FAILURE(HotSeatContinuesTheKeptGame());
}

TEST_F(ModeHandoverTest, AHotSeatGameLeftForLaterOutlivesAMission) {
  ASSERT_NO_FATAL_FAILURE(HotSeatLeftOnSecondSeat());
  ASSERT_NO_FATAL_FAILURE(MissionDeploysAndPlays());
  ASSERT_NO_FATAL_FAILURE(LeaveMissionForTheIntro());
  ASSERT_NO_FATAL_FAILURE(HotSeatContinuesTheKeptGame());
}

}  // namespace
