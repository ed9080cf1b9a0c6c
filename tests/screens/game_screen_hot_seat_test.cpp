// The game screen in a hot-seat game: the splash screen hands the seat to
// the game screen, and a finished turn is closed once, even when a message
// holds the screen for some frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle_screens.h"
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "sim/clock.h"
#include "sim/turn_simulator.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::ScreenHarness;

class GameScreenHotSeatTest : public ::testing::Test {
 protected:
  // Both sides deploy through the sessions (the deployment screen stands
  // elsewhere); the first turn is computed and the splash screen shown.
  void SetUp() override {
    harness_.Frame();
    auto mode = std::make_unique<THotSeatMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
    ASSERT_TRUE(driver_->StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
        << mode_->GetFailure();
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver_->Side(), side);
      hot_seat_game::GiveOrders(*driver_, 1);
      ASSERT_TRUE(driver_->SendOrders()) << driver_->Session().GetFailure();
    }
    ASSERT_EQ(mode_->GetFailure(), "");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
    ASSERT_TRUE(harness_.ClickElement("Continue"));
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
};

TEST_F(GameScreenHotSeatTest, TheSplashScreenLeadsToThePlaybackOfTheComputedTurn) {
  auto* screen = dynamic_cast<TGameScreen*>(&harness_.Screen());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetMode(), TGameScreen::kResults);
  EXPECT_EQ(driver_->Side(), 0);
  EXPECT_EQ(driver_->Session().GetTurnClock().GetTurn(), 1);
  EXPECT_EQ(driver_->Session().GetSimulator().GetMode(), TTurnSimulator::kPlayback);
  // The seated side finishes: the seat goes to the other side by the splash
  // screen.
  harness_.PressSendAndConfirm();
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Splash Screen");
  EXPECT_EQ(driver_->Side(), 1);
}

TEST_F(GameScreenHotSeatTest, AFinishHeldUpByAMessageClosesTheTurnOnceAndLeavesTheOtherSideItsOwn) {
  harness_.PressSendAndConfirm();
  const TDialoguePositions at =
      CentredDialoguePositions({-200, -110, 200, 30, -180, -90, 180, -10, 0, -10, 0, -6});
  harness_.Manager().ShowMessageDialogue("Hold on", at[0], at[1], at[2], at[3], at[4], at[5]);
  harness_.Frame(3);
  // Side 0's orders went; the switch waits for the message.
  EXPECT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  EXPECT_EQ(driver_->Side(), 1);
  EXPECT_FALSE(mode_->GetSideSession(1).HaveOrdersBeenSent());
  EXPECT_FALSE(fs::exists(fs::path(hot_seat_game::kFolder) / hot_seat_game::FileOf("results1", 2)));
  harness_.Manager().CloseMessageDialogue();
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), "Splash Screen");
  EXPECT_EQ(driver_->Side(), 1);
  EXPECT_FALSE(mode_->GetSideSession(1).HaveOrdersBeenSent());
}

}  // namespace
