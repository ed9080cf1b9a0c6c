// The pixels of the frame the map view's display drew last, on the 2D
// display's surfaces or the 3D display's device, for tests that look at
// what a player sees.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/d3d/d3d_display.h"
#include "display/direct_draw_display.h"
#include "display/map_view.h"
#include "platform/render_device.h"
#include "platform/soft_surface.h"

namespace testing_frames {

// X8R8G8B8 rows, top first, without the unused byte; the display must be
// width x height.
inline std::vector<uint32_t> LastFrame(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  TDisplay* display = TMapView::Instance()->GetDisplay();
  if (auto* display2D = dynamic_cast<TDirectDrawDisplay*>(display)) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(y) * width + x] = display2D->GetBackBuffer()->GetPixelX8R8G8B8(x, y) & 0xFFFFFFu;
      }
    }
    return pixels;
  }
  auto* display3D = dynamic_cast<TDirect3D8Display*>(display);
  EXPECT_NE(display3D, nullptr) << "neither display";
  if (display3D == nullptr) return pixels;
  std::vector<uint32_t> back;
  int32_t backWidth = 0;
  int32_t backHeight = 0;
  EXPECT_TRUE(display3D->GetRenderDevice()->ReadBackBuffer(back, backWidth, backHeight));
  EXPECT_EQ(backWidth, width);
  EXPECT_EQ(backHeight, height);
  for (std::size_t i = 0; i < pixels.size() && i < back.size(); ++i) pixels[i] = back[i] & 0xFFFFFFu;
  return pixels;
}

}  // namespace testing_frames
