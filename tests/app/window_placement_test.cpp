// Where the first window opens: the saved place and size brought onto the
// usable part of the screen it opens on.
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace {

// One row: the saved window, the usable area and the window expected from them. The text names the
// row when a check fails.
struct TCase {
  const char* what;
  TWindowPlacement saved;
  TScreenArea area;
  TWindowPlacement expected;
};

TEST(WindowPlacementTest, TheWindowOpensWhollyOnTheScreen) {
  const TScreenArea small{0, 0, 1024, 768};
  const TScreenArea large{0, 0, 1920, 1080};
  // An area holds its edges, not its size: the rows from 28 to 768 leave a height of 740.
  const TScreenArea withPanel{0, 28, 1024, 768};
  // The left edge need not be 0. This area runs from 1920 to 3200, so a window 1024 wide can start
  // at 2176 at the latest.
  const TScreenArea right{1920, 0, 3200, 1024};
  // The size is cut to the area first, then the place is moved inside. With 800 x 600 on the large
  // screen the last fitting place is 1920 - 800 = 1120 and 1080 - 600 = 480.
  const TCase cases[] = {
      {"the shipped place on a screen of the window's size", {64, 48, 1024, 768}, small, {0, 0, 1024, 768}},
      {"the shipped place on a larger screen", {64, 48, 1024, 768}, large, {64, 48, 1024, 768}},
      {"a top panel takes its rows", {64, 48, 1024, 768}, withPanel, {0, 28, 1024, 740}},
      {"a place past the right and bottom edges", {3000, 2000, 800, 600}, large, {1120, 480, 800, 600}},
      {"a place before the left and top edges", {-500, -300, 800, 600}, large, {0, 0, 800, 600}},
      {"a window larger than a small screen", {10, 10, 1280, 1024}, {0, 0, 800, 600}, {0, 0, 800, 600}},
      {"never below the least size", {0, 0, 1024, 768}, {0, 0, 600, 400}, {0, 0, 640, 480}},
      {"on a second screen at its right", {2000, 100, 1024, 768}, right, {2000, 100, 1024, 768}},
      {"half off a second screen", {2800, 100, 1024, 768}, right, {2176, 100, 1024, 768}},
      {"an area of no size changes nothing", {64, 48, 1024, 768}, {0, 0, 0, 0}, {64, 48, 1024, 768}},
  };
  for (const TCase& c : cases) {
    // 640 x 480 is the least size and wins over the area: on 600 x 400 the window stays larger
    // than the screen.
    const TWindowPlacement placed = FitWindowToScreen(c.saved, c.area, 640, 480);
    EXPECT_EQ(placed.x, c.expected.x) << c.what;
    EXPECT_EQ(placed.y, c.expected.y) << c.what;
    EXPECT_EQ(placed.width, c.expected.width) << c.what;
    EXPECT_EQ(placed.height, c.expected.height) << c.what;
  }
}

}  // namespace
