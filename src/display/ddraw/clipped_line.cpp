#include "display/ddraw/clipped_line.h"

#include <algorithm>
#include <cstdlib>

namespace clipped_line {

namespace {

// The stepper's walk along its long axis: every step moves one along it,
// and a diagonal step also moves one along the short axis. After k steps its
// error term is L - 2Sk + 2Lm, which it keeps within [1, 2L]; m, the number
// of diagonal steps, follows from that.
struct TWalk {
  int64_t longExtent = 0;
  int64_t shortExtent = 0;

  // Extents reach 2^32, so the products need more than 64 bits.
  int64_t DiagonalsAfter(int64_t steps) const {
    const __int128 numerator = 1 - __int128{longExtent} + 2 * __int128{shortExtent} * steps;
    if (numerator <= 0) return 0;
    return static_cast<int64_t>((numerator + 2 * __int128{longExtent} - 1) / (2 * __int128{longExtent}));
  }
  // The first step in [from, to) after which at least `diagonals` diagonal
  // steps were made; `to` when there is none.
  int64_t FirstStepWith(int64_t diagonals, int64_t from, int64_t to) const {
    while (from < to) {
      const int64_t middle = from + (to - from) / 2;
      if (DiagonalsAfter(middle) >= diagonals) {
        to = middle;
      } else {
        from = middle + 1;
      }
    }
    return from;
  }
};

}  // namespace

void Walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
          const std::function<void(int32_t x, int32_t y)>& visit) {
  if (width <= 0 || height <= 0) return;
  const int64_t extentX = std::llabs(int64_t{x1} - x0);
  const int64_t extentY = std::llabs(int64_t{y1} - y0);
  const int64_t stepX = x0 > x1 ? -1 : 1;
  const int64_t stepY = y0 <= y1 ? 1 : -1;
  const bool alongY = extentX < extentY;
  TWalk walk{alongY ? extentY : extentX, alongY ? extentX : extentY};
  if (walk.longExtent == 0) return;
  const int64_t longStart = alongY ? y0 : x0;
  const int64_t longStep = alongY ? stepY : stepX;
  const int64_t longSize = alongY ? height : width;
  const int64_t shortStart = alongY ? x0 : y0;
  const int64_t shortStep = alongY ? stepX : stepY;
  const int64_t shortSize = alongY ? width : height;

  // The steps whose long coordinate lies inside.
  int64_t first = longStep > 0 ? -longStart : longStart - longSize + 1;
  int64_t end = longStep > 0 ? longSize - longStart : longStart + 1;
  first = std::max<int64_t>(first, 0);
  end = std::min<int64_t>(end, walk.longExtent);
  if (first >= end) return;
  // Of those, the ones whose short coordinate lies inside: the diagonal
  // count only grows, so they are one run of steps.
  const int64_t fewestDiagonals = shortStep > 0 ? -shortStart : shortStart - shortSize + 1;
  const int64_t mostDiagonals = shortStep > 0 ? shortSize - 1 - shortStart : shortStart;
  if (mostDiagonals < 0 || fewestDiagonals > mostDiagonals) return;
  first = walk.FirstStepWith(fewestDiagonals, first, end);
  end = walk.FirstStepWith(mostDiagonals + 1, first, end);
  if (first >= end) return;

  // From the first point inside on, the stepper's own steps.
  int64_t diagonals = walk.DiagonalsAfter(first);
  auto error = static_cast<int64_t>(__int128{walk.longExtent} - 2 * __int128{walk.shortExtent} * first +
                                    2 * __int128{walk.longExtent} * diagonals);
  int64_t along = longStart + longStep * first;
  int64_t across = shortStart + shortStep * diagonals;
  for (int64_t step = first; step < end; ++step) {
    const int64_t x = alongY ? across : along;
    const int64_t y = alongY ? along : across;
    visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
    error -= 2 * walk.shortExtent;
    if (error < 1) {
      error += 2 * walk.longExtent;
      across += shortStep;
    }
    along += longStep;
  }
}

}  // namespace clipped_line
