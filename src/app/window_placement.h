// Where the first window opens: the saved place and size, brought onto the
// screen it opens on. A window saved on a larger screen, or at a place that
// a smaller screen does not reach, would otherwise open with its lower and
// right parts (the panels of the game) out of sight.
#pragma once

#include <cstdint>

struct TWindowPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The usable area of the screen, left and top inclusive, right and bottom
// exclusive.
struct TScreenArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// A window that lies wholly in the area stays as it is. A larger one is
// made as large as the area, though never smaller than the least size; then
// the window is moved the least way that brings it into the area, or to
// the area's left and top edges when it is still larger.
TWindowPlacement FitWindowToScreen(const TWindowPlacement& saved, const TScreenArea& area, int32_t leastWidth,
                                   int32_t leastHeight);
