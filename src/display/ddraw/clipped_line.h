// The grid points of a line, as the line stepper walks them from the start
// towards the end (the end itself not included), limited to the points that
// fall inside a rectangle. Unlike the stepper, which clamps extents beyond
// half a billion, it follows lines of any length of the 32-bit plane. The walk starts at the first point inside and
// stops after the last, so a line millions of pixels long costs no more than
// one that crosses the rectangle.
#pragma once

#include <cstdint>
#include <functional>

namespace clipped_line {

// Calls visit(x, y) for each point of the walk with 0 <= x < width and
// 0 <= y < height, in the walk's order.
void Walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
          const std::function<void(int32_t x, int32_t y)>& visit);

}  // namespace clipped_line
