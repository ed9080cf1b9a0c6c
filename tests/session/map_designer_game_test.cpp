// A map made and saved by the designer is a map like any other: a hot-seat
// game is set up, deployed in its boxes and played on it.
#include <gtest/gtest.h>

#include "session/designer_map.h"
#include "session/game.h"
#include "session/map_designer_mode.h"

namespace {

class MapDesignerGameTest : public designer_map::DesignerFixture {};

TEST_F(MapDesignerGameTest, AHotSeatGameIsPlayedOnTheDesignedMap) {
  ASSERT_TRUE(designer_map::Build(EnterDesigner()));
  TGame::Instance()->ExitDesigner();
  designer_map::PlayHotSeat(designer_map::kName, designer_map::kSize * designer_map::kSize);
}

}  // namespace
