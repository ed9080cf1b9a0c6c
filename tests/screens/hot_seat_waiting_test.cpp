// What the player sees while a local game's turns are worked out: the
// "please wait" dialogue while a game starts, and the thinking screen while
// the turn is computed or a computer side plays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"

namespace {

using testing_screens::ScreenHarness;

constexpr const char* kWaitText = "Please wait while the turn is computed.";
constexpr const char* kThinkingText = "The other player is thinking...";

// A local game that looks at the screen while the server code runs, and
// whose side 1 may be played by a controller.
class TWatchedMode : public THotSeatMode {
 public:
  TWatchedMode() : THotSeatMode(1, "Games\\") {}
  bool RunServerCode(const std::vector<std::string>& names) override {
    if (onCompute) onCompute();
    return failCompute ? false : THotSeatMode::RunServerCode(names);
  }
  bool HasSideController() const override { return controlled; }
  void SkipThinkingPanel() { skipThinkingPanel_ = true; }
  void SetMessageLines(std::vector<std::string> lines) { messageLines_ = std::move(lines); }

  std::function<void()> onCompute;
  bool failCompute = false;
  bool controlled = false;
};

class HotSeatWaitingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_.Frame();
    auto mode = std::make_unique<TWatchedMode>();
    mode_ = mode.get();
    TGame::Instance()->AdoptMode(std::move(mode));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
  }

  bool StartGame() { return driver_->StartGame("Foundry", hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit); }
  bool WaitShown() { return harness_.Screen().FindByName("WaitID") != nullptr; }

  // Side 0 finishes its first orders: the seat goes to side 1.
  void HandSeatOn() {
    ASSERT_TRUE(StartGame()) << mode_->GetFailure();
    hot_seat_game::GiveOrders(*driver_, 1);
    ASSERT_TRUE(driver_->SendOrders());
    ASSERT_EQ(driver_->Side(), 1);
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
  TWatchedMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
};

TEST_F(HotSeatWaitingTest, TheWaitDialogueIsOnShowWhileTheGameStartsAndGoesAfter) {
  bool shownDuringCompute = false;
  bool drawnBeforeCompute = false;
  mode_->onCompute = [&] {
    shownDuringCompute = WaitShown();
    drawnBeforeCompute = harness_.Drew(kWaitText);
  };
  ASSERT_FALSE(harness_.Drew(kWaitText));
  ASSERT_TRUE(StartGame()) << mode_->GetFailure();
  EXPECT_TRUE(shownDuringCompute);
  EXPECT_TRUE(drawnBeforeCompute);
  EXPECT_FALSE(WaitShown());
  harness_.Frame(2);
  EXPECT_EQ(harness_.ScreenName(), "Choose Race Screen");
  EXPECT_FALSE(harness_.Drew(kWaitText));
}

TEST_F(HotSeatWaitingTest, AGameThatCannotStartLeavesNoWaitDialogueBehind) {
  const std::string before = harness_.ScreenName();
  mode_->failCompute = true;
  bool shownDuringCompute = false;
  mode_->onCompute = [&] { shownDuringCompute = WaitShown(); };
  EXPECT_FALSE(StartGame());
  EXPECT_TRUE(shownDuringCompute);
  EXPECT_FALSE(WaitShown());
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), before);
  EXPECT_FALSE(harness_.Drew(kWaitText));
}

TEST_F(HotSeatWaitingTest, InAHotSeatGameTheSeatChangesHandsWithoutAThinkingScreen) {
  HandSeatOn();
  EXPECT_TRUE(mode_->IsDrawEnabled());
  EXPECT_FALSE(harness_.Drew(kThinkingText));
}

TEST_F(HotSeatWaitingTest, AControlledSideThinksBehindThePanelUntilTheTurnIsComputed) {
  mode_->controlled = true;
  mode_->SetMessageLines({"Mind the bridge."});
  HandSeatOn();
  EXPECT_FALSE(mode_->IsDrawEnabled());
  EXPECT_TRUE(harness_.Drew(kThinkingText));
  EXPECT_TRUE(harness_.Drew("Mind the bridge."));
  // The frames that follow leave the panel on the screen.
  harness_.Frame();
  EXPECT_FALSE(harness_.Drew(kThinkingText));
  EXPECT_FALSE(mode_->IsDrawEnabled());
  // The controller's orders: the turn is computed behind the thinking
  // screen, and then the screens are drawn again.
  bool thinkingDrawnBeforeCompute = false;
  mode_->onCompute = [&] { thinkingDrawnBeforeCompute = harness_.Drew(kThinkingText); };
  hot_seat_game::GiveOrders(*driver_, 1);
  ASSERT_TRUE(driver_->SendOrders());
  EXPECT_TRUE(thinkingDrawnBeforeCompute);
  EXPECT_EQ(driver_->Side(), 0);
  EXPECT_TRUE(mode_->IsDrawEnabled());
}

TEST_F(HotSeatWaitingTest, TheDebugSwitchSkipsTheThinkingPanel) {
  mode_->controlled = true;
  mode_->SkipThinkingPanel();
  HandSeatOn();
  EXPECT_TRUE(mode_->IsDrawEnabled());
  EXPECT_FALSE(harness_.Drew(kThinkingText));
}

}  // namespace
