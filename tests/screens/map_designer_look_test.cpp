// The map designer as a player sees it: the shipped visuals on the 2D
// display's surfaces and the 3D display's software rasteriser, the marks the
// designer places drawn where they were placed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/mouse.h"
#include "display/visuals/visual.h"
#include "screens/designer_screens.h"
#include "screens/map_designer_screen.h"
#include "session/map_designer_mode.h"
#include "support/frame_pixels.h"
#include "support/screen_harness.h"

namespace {

using designer_screens::Mode;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

using designer_screens::ShippedLook;

class MapDesignerLookTest : public ::testing::TestWithParam<const char*>, protected designer_screens::TDesignerDriver {
 protected:
  MapDesignerLookTest() : TDesignerDriver(ShippedLook(GetParam())) {}

  std::vector<uint32_t> DrawnFrame() {
    harness_.Frame();
    return testing_frames::LastFrame(kWidth, kHeight);
  }
};

TEST_P(MapDesignerLookTest, TheLargeHotPointsRingIsDrawnWhereItWasPlaced) {
  harness_.Frame();
  ASSERT_NO_FATAL_FAILURE(CreateMap("lookfield", 40, "city"));
  // The points tool, then its kinds in turn to the large hot point.
  Key('P');
  Key('P');
  Key('P');
  ASSERT_EQ(screen_->GetTool(), TMapDesignerScreen::kPoints);
  ASSERT_EQ(screen_->GetPointKind(), TMapDesignerMode::kLargeHotPoint);
  // Placed well inside the map view: the bottom strip's text drawn over a
  // ring at the view's edge would take pixels off one side of it.
  ClickAt(20.0f, 20.0f, 160);
  ASSERT_EQ(Mode().CountMapPoints(TMapDesignerMode::kLargeHotPoint), 1);
  TVisual* ring = Mode().GetMapPointVisual(TMapDesignerMode::kLargeHotPoint, 0);
  ASSERT_NE(ring, nullptr);
  const int32_t mouseX = GetMouse()->GetX();
  const int32_t mouseY = GetMouse()->GetY();
  // The cursor out of the way, far from the ring and from the window's
  // edges, where it would scroll the map between the frames compared; one
  // frame draws it there, or the first frame compared would still show it
  // over the ring.
  harness_.MoveMouse(kWidth / 2, kHeight / 2);
  harness_.Frame();
  // The ring's own pixels: drawn, not drawn, drawn again.
  const std::vector<uint32_t> shown = DrawnFrame();
  ring->Hide();
  const std::vector<uint32_t> hidden = DrawnFrame();
  ring->Show();
  const std::vector<uint32_t> again = DrawnFrame();
  int64_t count = 0;
  int64_t sumX = 0;
  int64_t sumY = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
      if (shown[i] != again[i] || shown[i] == hidden[i]) continue;
      ++count;
      sumX += x;
      sumY += y;
    }
  }
  ASSERT_GT(count, 100) << "the ring is not drawn";
  // Centred on the point the mouse placed it at.
  EXPECT_NEAR(static_cast<double>(sumX) / static_cast<double>(count), mouseX, 6.0);
  EXPECT_NEAR(static_cast<double>(sumY) / static_cast<double>(count), mouseY, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Displays, MapDesignerLookTest, ::testing::Values("DIRECTDRAW_2D", "DD8_3D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "DD8_3D" ? std::string("Software3D")
                                                                      : std::string("Surfaces2D");
                         });

}  // namespace
