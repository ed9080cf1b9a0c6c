/*
 * Remembers one picture's latest draw and answers whether it shows under a view pixel. A counter
 * shared by all pictures numbers the draws, and BeginFrame marks where the current frame starts,
 * so it must run before that frame's Note calls.
 */
#include "display/visuals/drawn_picture.h"

#include "display/surface.h"
#include "display/visuals/shape.h"

namespace {

// Every draw takes the next number; a frame starts past the last one.
uint64_t lastNumber = 0;
uint64_t frameStart = 0;

}  // namespace

void TDrawnPicture::BeginFrame() { frameStart = lastNumber; }

void TDrawnPicture::Note(const TSurface* surface, const TShape& shape, float left, float top, float width,
                         float height) {
  Note(surface, shape.GetU(0), shape.GetV(0), shape.GetU(3), shape.GetV(3), left, top, width, height, TFilterBox());
}

void TDrawnPicture::Note(const TSurface* surface, float u0, float v0, float u1, float v1, float left, float top,
                         float width, float height, const TFilterBox& filter) {
  surface_ = surface;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  u0_ = u0;
  v0_ = v0;
  u1_ = u1;
  v1_ = v1;
  filter_ = filter;
  number_ = ++lastNumber;
}

uint64_t TDrawnPicture::Over(int32_t x, int32_t y) const {
  // With frameStart at 7, draws numbered 7 or less are stale and the next one, 8, counts. A
  // picture never noted has number 0 and fails here too.
  if (number_ <= frameStart || surface_ == nullptr || !(width_ > 0.0f) || !(height_ > 0.0f)) return 0;
  // The half aims at the pixel's middle: with left 10 and width 4, x = 10 gives 0.125 and x = 14
  // gives 1.125, which is outside.
  const float across = (static_cast<float>(x) + 0.5f - left_) / width_;
  const float down = (static_cast<float>(y) + 0.5f - top_) / height_;
  if (!(across >= 0.0f && across < 1.0f && down >= 0.0f && down < 1.0f)) return 0;
  const float u = u0_ + (u1_ - u0_) * across;
  const float v = v0_ + (v1_ - v0_) * down;
  const bool shows = filter_.filtered
                         ? surface_->ShowsFiltered(u, v, filter_.left, filter_.top, filter_.right, filter_.bottom)
                         : surface_->ShowsTexel(u, v);
  return shows ? number_ : 0;
}
