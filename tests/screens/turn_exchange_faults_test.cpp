// A hot-seat game whose turn cannot be computed, played on the game screen by
// keys: the screens go on drawing the sessions the failed exchange left
// (never those it let go), the players are told, and both sides give their
// orders again, the seat handed back to the first. A unit held by key past what an orders file takes keeps the
// orders the file takes, and the turn is computed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/log.h"
#include "battle_screens.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::ScreenHarness;

constexpr const char* kToldText = "The turn could not be computed: ";

// A hot-seat game whose turn can be made to fail: side 2's orders file is
// damaged on its way to the server code.
class TFailingMode : public THotSeatMode {
 public:
  TFailingMode() : THotSeatMode(1, "Games\\") {}
  bool RunServerCode(const std::vector<std::string>& names) override {
    if (failCompute && names.size() == 4) {
      ++failedComputes;
      TTextBuffer damaged;
      damaged.Append("no orders");
      EXPECT_TRUE(damaged.Save(names[2]));
    }
    return THotSeatMode::RunServerCode(names);
  }
  bool failCompute = false;
  int32_t failedComputes = 0;
};

class TurnExchangeFaultsTest : public ::testing::Test {
 protected:
  // Both sides deploy through the sessions (the deployment screen stands
  // elsewhere); the first turn is computed and the splash screen shown.
  void SetUp() override {
    harness_.Frame();
    auto mode = std::make_unique<TFailingMode>();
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
  }

  // From the splash screen to the seated side's game screen.
  void TakeSeat() {
    ASSERT_EQ(harness_.ScreenName(), "Splash Screen");
    ASSERT_TRUE(harness_.ClickElement("Continue"));
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
  }

  // The seated side finishes its turn by key.
  void Finish() {
    harness_.PressSendAndConfirm();
    harness_.Frame();
  }

  static std::string Log() {
    TTextBuffer log;
    return log.Load(GetLogPath()) ? log.Text() : std::string();
  }

  static constexpr const char* kGameScreenShown = "Screen shown: Game Screen\n";

  static std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

  static bool TurnComputed(int32_t turn) {
    return fs::exists(fs::path(hot_seat_game::kFolder) / hot_seat_game::FileOf("results1", turn)) &&
           fs::exists(fs::path(hot_seat_game::kFolder) / hot_seat_game::FileOf("results2", turn));
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
  TFailingMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
};

TEST_F(TurnExchangeFaultsTest, ATurnThatFailsLeavesTheScreensOnLiveSessionsAndTheTurnIsPlayedAgain) {
  TakeSeat();
  Finish();
  ASSERT_EQ(driver_->Side(), 1);
  TakeSeat();
  mode_->failCompute = true;
  const std::size_t gameScreensShown = CountOf(Log(), kGameScreenShown);
  Finish();
  ASSERT_EQ(mode_->failedComputes, 1);
  // Told, and the seat goes back to side 0 by the screen between the seats:
  // the second player is never left on the first one's orders.
  EXPECT_NE(mode_->GetFailure(), "");
  EXPECT_NE(Log().find(kToldText + mode_->GetFailure()), std::string::npos);
  EXPECT_EQ(driver_->Side(), 0);
  EXPECT_FALSE(TurnComputed(2));
  // The screen that showed the sessions the exchange let go is replaced
  // before any further frame draws it.
  EXPECT_EQ(CountOf(Log(), kGameScreenShown), gameScreensShown);
  EXPECT_EQ(harness_.ScreenName(), "Splash Screen");
  harness_.Frame(5);
  EXPECT_EQ(harness_.ScreenName(), "Splash Screen");
  // On the screen too, until the player answers.
  ASSERT_TRUE(harness_.Manager().IsQuestionShown());
  EXPECT_TRUE(harness_.Drew("The turn could not be computed"));
  harness_.Press(platform::VK_RETURN);
  harness_.Frame(2);
  EXPECT_FALSE(harness_.Manager().IsQuestionShown());
  // Both sides give their orders again, and this time the turn is computed.
  mode_->failCompute = false;
  TakeSeat();
  Finish();
  ASSERT_EQ(driver_->Side(), 1);
  TakeSeat();
  Finish();
  harness_.Frame();
  EXPECT_EQ(mode_->GetFailure(), "");
  EXPECT_TRUE(TurnComputed(2));
  EXPECT_EQ(mode_->failedComputes, 1);
}

// Holds pressed on one unit: the unit takes as many as an orders file holds
// for a unit (64) and no more, and the turn that follows is computed.
TEST_F(TurnExchangeFaultsTest, HoldsPressedPastWhatAnOrdersFileTakesAreNotGivenAndTheTurnIsComputed) {
  constexpr int32_t kPresses = 70;
  constexpr std::size_t kOrdersAUnitMayHave = 64;
  TakeSeat();
  harness_.Press('O');
  harness_.Frame(2);
  harness_.Press(platform::VK_TAB);
  harness_.Frame();
  const Combatant* unit = driver_->Session().GetWorld().GetUnits().GetSelected();
  ASSERT_NE(unit, nullptr);
  const int32_t id = unit->GetId();
  for (int32_t i = 0; i < kPresses; ++i) harness_.Press('H');
  harness_.Frame();
  std::size_t orders = 0;
  for (const TOrder* order : driver_->Session().GetOrderList().CollectOrders()) {
    if (order->GetUnitId() == id) ++orders;
  }
  EXPECT_EQ(orders, kOrdersAUnitMayHave);
  Finish();
  ASSERT_EQ(driver_->Side(), 1);
  TakeSeat();
  Finish();
  EXPECT_EQ(mode_->GetFailure(), "");
  EXPECT_TRUE(TurnComputed(2));
}

}  // namespace
