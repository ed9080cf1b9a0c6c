#include "app/window_placement.h"

#include <algorithm>

namespace {

struct TSpan {
  int32_t start;
  int32_t length;
};

// One axis: the length is cut to the area's, not below the least; then the
// start is moved in, the near edge winning when it still does not fit.
TSpan FitSpan(TSpan saved, int32_t areaStart, int32_t areaEnd, int32_t least) {
  const int32_t room = areaEnd - areaStart;
  TSpan fitted = saved;
  if (fitted.length > room) fitted.length = std::max(room, least);
  const int64_t end = int64_t{fitted.start} + fitted.length;
  if (end > areaEnd) fitted.start = static_cast<int32_t>(int64_t{areaEnd} - fitted.length);
  if (fitted.start < areaStart) fitted.start = areaStart;
  return fitted;
}

}  // namespace

TWindowPlacement FitWindowToScreen(const TWindowPlacement& saved, const TScreenArea& area, int32_t leastWidth,
                                   int32_t leastHeight) {
  if (area.right <= area.left || area.bottom <= area.top) return saved;
  const TSpan across = FitSpan({saved.x, saved.width}, area.left, area.right, leastWidth);
  const TSpan down = FitSpan({saved.y, saved.height}, area.top, area.bottom, leastHeight);
  return TWindowPlacement{across.start, down.start, across.length, down.length};
}
