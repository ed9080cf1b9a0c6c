// The tile the map designer draws at the pointer never hides what a click
// just did to the map, and stands only where a click could lay it: read
// from the frames the shipped visuals draw, on both displays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/mouse.h"
#include "display/map_view.h"
#include "screens/designer_screens.h"
#include "screens/map_designer_screen.h"
#include "support/frame_pixels.h"
#include "support/screen_harness.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

using designer_screens::ShippedLook;

// A box of the frame, held inside it.
struct TBox {
  int32_t left, top, right, bottom;
};

TBox About(int32_t x, int32_t y, int32_t side, int32_t above, int32_t below) {
  return {std::max(0, x - side), std::max(0, y - above), std::min(kWidth, x + side), std::min(kHeight, y + below)};
}

// The pointer's marks (the bobbing arrow and the ring about the cell) are
// drawn in shades of one yellow: they move between any two frames.
bool IsPointerShade(uint32_t pixel) {
  const auto r = static_cast<float>((pixel >> 16) & 0xFFu);
  const auto g = static_cast<float>((pixel >> 8) & 0xFFu);
  const auto b = static_cast<float>(pixel & 0xFFu);
  return r >= 16.0f && g >= 0.8f * r && g <= 0.95f * r && b >= 0.15f * r && b <= 0.35f * r;
}

// How many pixels of the box differ between the frames, beyond the
// pointer's own marks.
int32_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const TBox& box) {
  int32_t count = 0;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
      count += a[i] != b[i] && !IsPointerShade(a[i]) && !IsPointerShade(b[i]) ? 1 : 0;
    }
  }
  return count;
}

// Where the frames differ within the box, as the player would look for it.
std::string DifferingBox(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const TBox& box) {
  TBox found{kWidth, kHeight, -1, -1};
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
      if (a[i] == b[i] || IsPointerShade(a[i]) || IsPointerShade(b[i])) continue;
      found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x), std::max(found.bottom, y)};
    }
  }
  return "(" + std::to_string(found.left) + ", " + std::to_string(found.top) + ")-(" + std::to_string(found.right) +
         ", " + std::to_string(found.bottom) + ")";
}

class DesignerPreviewTest : public ::testing::TestWithParam<const char*>, protected designer_screens::TDesignerDriver {
 protected:
  DesignerPreviewTest() : TDesignerDriver(ShippedLook(GetParam())) {}

  std::vector<uint32_t> DrawnFrame() {
    harness_.Frame();
    return testing_frames::LastFrame(kWidth, kHeight);
  }

  // The wall list's tile of that name in hand.
  void TakeWallTile(const std::string& name) {
    ChooseTiles("WallTiles");
    for (int i = 0; i < 10; ++i) Key('Q');
    for (int i = 0; i < 40 && Tile() != name; ++i) Key('S');
    ASSERT_EQ(Tile(), name);
  }
};

// With the tile in hand, a right click erases the tile of its kind from the
// cell under the pointer: the cell shows at once what the click left, with
// the pointer still resting on it.
TEST_P(DesignerPreviewTest, AnEraseShowsAtOnceWithThePointerStillOnTheCell) {
  harness_.Frame();
  ASSERT_NO_FATAL_FAILURE(CreateMap("preview", 40, "city"));
  for (const char* tile : {"Door", "Wall"}) {
    SCOPED_TRACE(tile);
    ASSERT_NO_FATAL_FAILURE(TakeWallTile(tile));
    ClickAt(20.0f, 20.0f, 160);
    const auto [x, y] = std::pair{GetMouse()->GetX(), GetMouse()->GetY()};
    const TBox cell = About(x, y, 64, 96, 48);
    const std::vector<uint32_t> laid = DrawnFrame();
    harness_.RightClick();
    harness_.Frame();
    const std::vector<uint32_t> erased = DrawnFrame();
    // The wall piece is tens of pixels high: far more than the cursor's
    // own marks, which stand still between the two frames.
    EXPECT_GT(Differing(laid, erased, cell), 200) << "the erased " << tile << " still shows under the pointer";
    // The pointer off the cell and back: the tile in hand shows there
    // again, for the next click.
    harness_.MoveMouse(x + 160, y);
    harness_.Frame(2);
    harness_.MoveMouse(x, y);
    harness_.Frame();
    const std::vector<uint32_t> back = DrawnFrame();
    EXPECT_GT(Differing(erased, back, cell), 200) << "the tile in hand is not drawn over the emptied cell";
  }
}

// Over the bottom strip and beyond the map's edge no click edits the map:
// the tile in hand is drawn nowhere, whichever tile it is.
TEST_P(DesignerPreviewTest, NoTileIsDrawnWhereNoClickCouldLayIt) {
  harness_.Frame();
  ASSERT_NO_FATAL_FAILURE(CreateMap("nowhere", 40, "city"));
  ASSERT_NO_FATAL_FAILURE(TakeWallTile("Door"));
  // The map's corner well inside the view, open black ground beyond it.
  MoveTo(0.0f, 0.0f, 200);
  harness_.Frame();
  const auto [cornerX, cornerY] = testing_screens::ScreenHarness::DisplayPointOf(TVector3(0.0f, 0.0f, 0.0f));
  // What the map view shows above the bottom strip (its top a little
  // over the strip's own top edge).
  const int32_t viewBottom = kHeight - 140;
  const TBox view{0, 40, kWidth, viewBottom};
  struct TPlace {
    const char* name;
    int32_t x;
    int32_t y;
  };
  const TPlace places[] = {
      {"over the bottom strip", kWidth / 2, kHeight - 20},
      {"beyond the map's edge", std::max(8, cornerX - 120), std::max(48, cornerY - 80)},
  };
  for (const TPlace& place : places) {
    SCOPED_TRACE(place.name);
    harness_.MoveMouse(place.x, place.y);
    harness_.Frame(2);
    const std::vector<uint32_t> door = DrawnFrame();
    // Another tile in hand: were it drawn, the view would change with it.
    Key('S');
    harness_.Frame();
    const std::vector<uint32_t> other = DrawnFrame();
    Key('W');
    // The 3D display smooths the bobbing arrow's edge into a few dozen
    // shades of its own; a tile drawn is hundreds of pixels.
    EXPECT_LT(Differing(door, other, view), 100)
        << "a tile in hand is drawn " << place.name << ", within " << DifferingBox(door, other, view);
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, DesignerPreviewTest, ::testing::Values("DIRECTDRAW_2D", "DD8_3D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "DD8_3D" ? std::string("Software3D")
                                                                      : std::string("Surfaces2D");
                         });

}  // namespace
