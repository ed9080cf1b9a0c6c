// Where a picture was drawn in the map view's last frame, kept so that a
// click finds the picture under the pointer: the screen rectangle, the part
// of the surface drawn into it, and the order it was drawn in, which tells
// the front-most of two pictures over one pixel.
#pragma once

#include <cstdint>

class TShape;
class TSurface;

class TDrawnPicture {
 public:
  // A new frame of the map view begins: what was drawn before it no longer
  // counts.
  static void BeginFrame();

  // The surface's part that the shape's corners 0 (top left) and 3 (bottom
  // right) name was drawn into the rectangle of view pixels.
  void Note(const TSurface* surface, const TShape& shape, float left, float top, float width, float height);
  // The same for the part of the surface from (u0, v0) to (u1, v1), drawn
  // texel by texel, or filtered (smooth) within the texel box given as
  // columns [left, right) and rows [top, bottom).
  struct TFilterBox {
    bool filtered = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };
  void Note(const TSurface* surface, float u0, float v0, float u1, float v1, float left, float top, float width,
            float height, const TFilterBox& filter);
  // The draw's number (later draws have larger ones) when, in the current
  // frame, a texel of the picture that shows lies under the middle of the
  // view pixel; 0 otherwise.
  uint64_t Over(int32_t x, int32_t y) const;

 private:
  const TSurface* surface_ = nullptr;
  float left_ = 0.0f;
  float top_ = 0.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  float u0_ = 0.0f;
  float v0_ = 0.0f;
  float u1_ = 0.0f;
  float v1_ = 0.0f;
  TFilterBox filter_;
  uint64_t number_ = 0;
};
