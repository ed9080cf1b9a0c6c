// A map made and saved by the designer is a map like any other: a hot-seat
// game is set up, deployed in its boxes and played on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "session/designer_map.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "session/map_designer_mode.h"
#include "support/hot_seat_driver.h"
#include "world/map.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

class MapDesignerGameTest : public designer_map::DesignerFixture {};

TEST_F(MapDesignerGameTest, AHotSeatGameIsPlayedOnTheDesignedMap) {
  ASSERT_TRUE(designer_map::Build(EnterDesigner()));
  TGame::Instance()->ExitDesigner();
  ASSERT_TRUE(TGame::Instance()->SetMode(1));
  auto* mode = dynamic_cast<THotSeatMode*>(TGame::Instance()->GetCurrentMode());
  ASSERT_NE(mode, nullptr);
  THotSeatDriver driver(*mode);
  ASSERT_TRUE(driver.StartGame(designer_map::kName, hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit))
      << mode->GetFailure();
  const TWorld& world = mode->GetServerBattle().GetWorld();
  EXPECT_EQ(world.GetMap().GetWidth(), designer_map::kSize);
  EXPECT_EQ(world.GetMap().Count(), designer_map::kSize * designer_map::kSize);

  // Two turns: the deployment in the designed boxes, then the script's
  // orders.
  for (int32_t turn = 1; turn <= 2; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver.Side(), side) << "turn " << turn;
      ASSERT_TRUE(driver.PlayUntilOrders()) << "side " << side + 1 << " turn " << turn;
      if (turn > 1) hot_seat_game::ExpectSeesWhatWasComputed(driver.Session(), mode->GetServerBattle(), turn - 1);
      hot_seat_game::GiveOrders(driver, turn);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
    }
    ASSERT_EQ(mode->GetFailure(), "") << "turn " << turn;
    EXPECT_TRUE(fs::exists(hot_seat_game::kFolder + hot_seat_game::FileOf("results2", turn))) << turn;
    if (turn == 1) {
      // Every unit was placed on its side's squares: all three of each side
      // are in the game.
      int32_t perSide[2] = {0, 0};
      for (const auto& unit : hot_seat_game::Units(mode->GetServerBattle().GetWorld())) ++perSide[std::get<0>(unit)];
      EXPECT_EQ(perSide[0], 3);
      EXPECT_EQ(perSide[1], 3);
    }
  }
}

}  // namespace
