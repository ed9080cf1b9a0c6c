// The rows of the map-view screens: each is in the game's table, binds to a
// screen of its kind (every map-view screen scrolls and zooms, only the race
// screen chooses a race) and is a command that does nothing elsewhere.
#include "screens/commands/map_view_screen_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "command_probe.h"
#include "screens/commands/game_command_table.h"

namespace {

const char* const kLines[] = {"ChooseRace | marn", "Scroll | Up", "ZoomIn", "ZoomOut", "StandardZoom"};

TEST(MapViewScreenRowsTest, EachRowIsInTheTableAndDoesNothingWithoutItsScreen) {
  TCommandRows rows;
  AddMapViewScreenRows(rows);
  EXPECT_EQ(rows.size(), std::size(kLines));
  const TCommandRows all = GameCommandRows();
  for (const char* line : kLines) {
    SCOPED_TRACE(line);
    const std::string name = std::string(line).substr(0, std::string(line).find(' '));
    EXPECT_EQ(rows.count(name), 1u);
    EXPECT_EQ(all.count(name), 1u);
    // Built for no screen: a command that does nothing.
    std::unique_ptr<TCommand> command = command_probe::Build(line);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->IsNull());
  }
}

}  // namespace
