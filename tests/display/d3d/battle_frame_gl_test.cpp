// The real battle frame through the 3D display: the Foundry map with both
// armies, their orders' world bars and their units' bars and markers. On
// the software device the frame must be rich enough for a comparison to
// mean something; under Xvfb the OpenGL device must draw it as the software
// device does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "display/unit_visual_hooks.h"
#include "platform/render_device.h"
#include "platform/window.h"
#include "support/battle_frame_fixture.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "world/unit_visual_state.h"

namespace {

using battle_frame::TBattleFrame;
using battle_frame::TFrameDisplay;

// The back buffer's colour bits.
struct TFrame {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
};

TFrame ReadFrame(TBattleFrame& frame) {
  TFrame read;
  platform::RenderDevice* device = frame.Device();
  if (device == nullptr || !device->ReadBackBuffer(read.pixels, read.width, read.height)) return {};
  for (uint32_t& pixel : read.pixels) pixel &= 0x00FFFFFFu;
  return read;
}

// The frame drawn and read back before it is presented (a presented OpenGL
// back buffer need not keep its pixels).
TFrame DrawnFrame(TBattleFrame& frame) {
  frame.Draw();
  TFrame read = ReadFrame(frame);
  frame.Present();
  return read;
}

std::size_t DistinctColours(const TFrame& frame) {
  std::vector<uint32_t> colours(frame.pixels);
  std::sort(colours.begin(), colours.end());
  return static_cast<std::size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
}

std::size_t DifferingPixels(const TFrame& a, const TFrame& b) {
  if (a.pixels.size() != b.pixels.size()) return a.pixels.size() + b.pixels.size();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
  return differing;
}

int ChannelDifference(uint32_t p, uint32_t q) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xFFu) - static_cast<int>((q >> shift) & 0xFFu)));
  }
  return most;
}

// How the OpenGL frame differs from the software frame. A pixel differs
// "far" beyond the channel tolerance; a far pixel is "matched" when one of
// the software pixels within two of it is within the tolerance: the same
// picture, an edge or a texel boundary a pixel or two over (a half-resolution
// texture's texel covers two).
struct TComparison {
  std::size_t far = 0;
  std::size_t unmatched = 0;
  int worst = 0;
};

constexpr int kTolerance = 3;
constexpr int32_t kReach = 2;

TComparison Compare(const TFrame& expected, const TFrame& actual) {
  TComparison result;
  const int32_t w = expected.width;
  const int32_t h = expected.height;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t got = actual.pixels[static_cast<std::size_t>(y * w + x)];
      const int difference = ChannelDifference(expected.pixels[static_cast<std::size_t>(y * w + x)], got);
      result.worst = std::max(result.worst, difference);
      if (difference <= kTolerance) continue;
      ++result.far;
      bool matched = false;
      for (int32_t j = std::max(0, y - kReach); j <= std::min(h - 1, y + kReach) && !matched; ++j) {
        for (int32_t i = std::max(0, x - kReach); i <= std::min(w - 1, x + kReach) && !matched; ++i) {
          matched = ChannelDifference(expected.pixels[static_cast<std::size_t>(j * w + i)], got) <= kTolerance;
        }
      }
      if (!matched) ++result.unmatched;
    }
  }
  return result;
}

// The battle runs in a copy of the data set: the game writes logs beside it.
class TDataCopy {
 public:
  TDataCopy() { std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive); }

 private:
  TTempFolder folder_;
};

constexpr battle_frame::TBattleFrameOptions kSkirmish{true};

// Thresholds of a rich scene, below what the shipped art gives (about 1,600
// colours: the art's few flat colours each under many light levels, and the
// whole frame drawn) and far above the unlit frame of the bench (about 130).
constexpr std::size_t kRichColours = 1000;
constexpr double kDrawnShare = 0.6;

double DrawnShare(const TFrame& frame) {
  const auto drawn = std::count_if(frame.pixels.begin(), frame.pixels.end(), [](uint32_t p) { return p != 0u; });
  return static_cast<double>(drawn) / static_cast<double>(frame.pixels.size());
}

TEST(BattleFrameScene, TheSkirmishShowsBothArmiesAndTheirOrdersWorldBars) {
  TDataCopy data;
  TBattleFrame frame(battle_frame::MakeDisplay(TFrameDisplay::k3DSoftware), kSkirmish);
  ASSERT_TRUE(frame.IsReady());
  ASSERT_EQ(frame.Attackers().size(), static_cast<std::size_t>(battle_frame::kUnitsASide));
  ASSERT_EQ(frame.Defenders().size(), static_cast<std::size_t>(battle_frame::kUnitsASide));
  EXPECT_GE(frame.ShownOrderMarkers(), 6u) << "every fourth unit of each side attacks";
  const TFrame full = DrawnFrame(frame);
  ASSERT_EQ(full.width, battle_frame::kWidth);
  ASSERT_EQ(full.height, battle_frame::kHeight);
  EXPECT_GT(DistinctColours(full), kRichColours);
  EXPECT_GT(DrawnShare(full), kDrawnShare);

  // The frame again is the same frame: nothing in it depends on the clock.
  EXPECT_EQ(DifferingPixels(full, DrawnFrame(frame)), 0u);

  // An attack marker's four world bars span the gap between the armies.
  frame.ShowOrderMarkers(false);
  EXPECT_GT(DifferingPixels(full, DrawnFrame(frame)), 500u) << "the orders' world bars are in the frame";
  frame.ShowOrderMarkers(true);
  ASSERT_EQ(DifferingPixels(full, DrawnFrame(frame)), 0u);

  for (Combatant* unit : frame.Defenders()) HideVisual(unit->GetAnimator().GetVisual());
  EXPECT_GT(DifferingPixels(full, DrawnFrame(frame)), 5000u) << "the second side's units are in the frame";
}

TEST(OpenGLDeviceTest, DrawsTheBattleFrameOfTheSoftwareDevice) {
  if (platform::IsHeadless()) GTEST_SKIP() << "no display: the OpenGL device is compared under Xvfb";
  TDataCopy data;
  TFrame expected;
  {
    TBattleFrame frame(battle_frame::MakeDisplay(TFrameDisplay::k3DSoftware), kSkirmish);
    ASSERT_TRUE(frame.IsReady());
    expected = DrawnFrame(frame);
  }
  TBattleFrame frame(battle_frame::MakeDisplay(TFrameDisplay::k3DOpenGL), kSkirmish);
  ASSERT_TRUE(frame.IsReady()) << "the OpenGL device did not start";
  const TFrame actual = DrawnFrame(frame);
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  ASSERT_GT(DistinctColours(expected), kRichColours);

  const TComparison comparison = Compare(expected, actual);
  const auto pixels = static_cast<double>(expected.pixels.size());
  // llvmpipe and the software device agree within the tolerance except where
  // a triangle edge or a texel boundary falls exactly on a pixel centre, and
  // the iso tiles' corners and the wall sprites' rows put many there: the
  // two round those the other way, and the pixel shows its neighbour's
  // colour (measured: 0.57% of the frame, nearly all of it the software
  // picture one or two pixels over). Of those, a few pixels on the rows of
  // tile corners (every 16th row, 0.022% of the frame) take a border texel
  // from further along the tile's edge. The bounds are about twice that; a
  // fault of state, blending, filtering or alignment differs by far more.
  EXPECT_LT(static_cast<double>(comparison.far) / pixels, 0.01) << "largest difference " << comparison.worst;
  EXPECT_LT(static_cast<double>(comparison.unmatched) / pixels, 0.0005);
  ::testing::Test::RecordProperty("far_pixels", static_cast<int>(comparison.far));
  ::testing::Test::RecordProperty("unmatched_pixels", static_cast<int>(comparison.unmatched));
}

}  // namespace
