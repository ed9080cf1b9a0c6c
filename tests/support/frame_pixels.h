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
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  TDisplay* display = TMapView::Instance()->GetDisplay();
  if (auto* display2D = dynamic_cast<TDirectDrawDisplay*>(display)) {
    const platform::SoftSurface* backBuffer = display2D->GetBackBuffer();
    // Read whole by the surface: a call per pixel from a test built without
    // optimisation cost the picking tests a tenth of their time.
    if (backBuffer->GetWidth() == width && backBuffer->GetHeight() == height) return backBuffer->ToX8R8G8B8();
    std::vector<uint32_t> pixels(count, 0u);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(y) * width + x] = backBuffer->GetPixelX8R8G8B8(x, y);
      }
    }
    return pixels;
  }
  auto* display3D = dynamic_cast<TDirect3D8Display*>(display);
  EXPECT_NE(display3D, nullptr) << "neither display";
  if (display3D == nullptr) return std::vector<uint32_t>(count, 0u);
  std::vector<uint32_t> back;
  int32_t backWidth = 0;
  int32_t backHeight = 0;
  EXPECT_TRUE(display3D->GetRenderDevice()->ReadBackBuffer(back, backWidth, backHeight));
  EXPECT_EQ(backWidth, width);
  EXPECT_EQ(backHeight, height);
  back.resize(count, 0u);
  for (uint32_t& pixel : back) pixel &= 0xFFFFFFu;
  return back;
}

}  // namespace testing_frames
