// The modes by number, and where each sends the player once he has sent his
// deployment or a turn's orders.
#include "session/game_mode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hot_seat_game.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/map_designer_mode.h"
#include "session/received_game_mode.h"
#include "session/server_mode.h"
#include "session/single_player_mode.h"
#include "session/tutorial_mode.h"

namespace {

class GameModeTest : public hot_seat_game::HotSeatFixture {};

// Turns a type check into a plain function pointer, so that each row of a table can carry its own.
// The cast is on a pointer, so a mismatch gives null instead of throwing. A class derived from
// Mode passes too, which is why the mode number is compared separately.
template <typename Mode>
bool Is(const TGameMode& mode) {
  return dynamic_cast<const Mode*>(&mode) != nullptr;
}

TEST_F(GameModeTest, EachNumberMakesItsModeAndNamesTheScreensThatFollowSending) {
  struct Case {
    int number;
    bool (*isItsClass)(const TGameMode&);
    const char* afterDeployment;
    const char* afterOrders;
    bool sentFromOrdersScreen;
  };
  // Modes 1 and 2 have screens of their own, and the other five share one pair. Only mode 2 sends
  // from the orders screen.
  const Case cases[] = {
      {0, Is<TIntroMode>, "Choose Race Screen", "Game Screen", false},
      {1, Is<THotSeatMode>, "MidDeploySplash Screen", "Splash Screen", false},
      {2, Is<TReceivedGameMode>, "Send Orders Screen", "Send Orders Screen", true},
      {3, Is<TMapDesignerMode>, "Choose Race Screen", "Game Screen", false},
      {4, Is<TTutorialMode>, "Choose Race Screen", "Game Screen", false},
      {5, Is<TServerMode>, "Choose Race Screen", "Game Screen", false},
      {6, Is<TSinglePlayerMode>, "Choose Race Screen", "Game Screen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_TRUE(IsGameModeAvailable(c.number));
    const std::unique_ptr<TGameMode> mode = CreateGameMode(c.number);
    // Stops the test here on null, since the checks below dereference the mode.
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(c.isItsClass(*mode));
    EXPECT_EQ(mode->GetModeNumber(), c.number);
    EXPECT_EQ(mode->ScreenAfterDeployment(), c.afterDeployment);
    EXPECT_EQ(mode->ScreenAfterOrders(), c.afterOrders);
    EXPECT_EQ(mode->SendsOrdersFromOrdersScreen(), c.sentFromOrdersScreen);
  }
}

TEST_F(GameModeTest, NumbersOutsideTheModesMakeNone) {
  // -1 and 7 are the nearest numbers on either side of the valid range 0 to 6.
  for (const int number : {-1, 7, 8, 100}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(IsGameModeAvailable(number));
    EXPECT_EQ(CreateGameMode(number), nullptr);
  }
}

// The number that means "no switch pending" is never a mode the game may
// be asked to enter.
TEST_F(GameModeTest, NoPendingSwitchIsNoMode) {
  // Pins the value just past the last mode, 6, so a new mode numbered 7 would collide with it.
  EXPECT_EQ(static_cast<int>(kNoPendingMode), 7);
  EXPECT_FALSE(IsGameModeAvailable(kNoPendingMode));
  TGame* game = TGame::Instance();
  EXPECT_FALSE(game->SetMode(kNoPendingMode));
  // The refused switch leaves the mode number at 0 and does not store 7.
  EXPECT_EQ(game->GetModeNumber(), 0);
}

}  // namespace
