/*
 * Copies and orders the keys of image surfaces, and answers from a kept alpha mask whether a point
 * of a picture shows. KeepShown and ForgetOpacity change the mask and its two sizes together, so a
 * mask that is not empty holds exactly width times height entries. Both lookups rely on that when
 * they index it.
 */
#include "display/surface.h"

#include <cmath>
#include <utility>

#include "platform/render_device_raster.h"

TSurfaceKey::TSurfaceKey(std::string fileName, const TPixelShader* shader)
    : fileName_(std::move(fileName)), shader_(ClonePixelShader(shader)) {}

TSurfaceKey::TSurfaceKey(const TSurfaceKey& other)
    : fileName_(other.fileName_), shader_(ClonePixelShader(other.shader_.get())) {}

TSurfaceKey& TSurfaceKey::operator=(const TSurfaceKey& other) {
  if (this != &other) {
    fileName_ = other.fileName_;
    shader_ = ClonePixelShader(other.shader_.get());
  }
  return *this;
}

bool TSurfaceKey::operator<(const TSurfaceKey& other) const {
  // std::string compares char_traits<char>, which orders as unsigned bytes.
  const int byName = fileName_.compare(other.fileName_);
  if (byName != 0) return byName < 0;
  // Nothing sorts before a key without a shader, another such key included. The two null tests
  // must come before PixelShaderLess, which is given both shaders by reference.
  if (other.shader_ == nullptr) return false;
  if (shader_ == nullptr) return true;
  return PixelShaderLess(*shader_, *other.shader_);
}

bool TSurface::ShowsTexel(float u, float v) const {
  // Written as a negated test so that NaN, which fails every comparison, counts as off the
  // surface.
  if (!(u >= 0.0f && v >= 0.0f && u < 1.0f && v < 1.0f)) return false;
  if (shown_.empty()) return true;
  const float x = std::floor(u * static_cast<float>(maskWidth_));
  const float y = std::floor(v * static_cast<float>(maskHeight_));
  if (!(x < static_cast<float>(maskWidth_) && y < static_cast<float>(maskHeight_))) return false;
  // Row times width plus column: in a mask 4 wide and 2 high, u and v of 0.5 give column 2 of row
  // 1, entry 6.
  return shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(maskWidth_) + static_cast<std::size_t>(x)] != 0;
}

bool TSurface::ShowsFiltered(float u, float v, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (!(u >= 0.0f && v >= 0.0f && u < 1.0f && v < 1.0f)) return false;
  if (shown_.empty()) return true;
  const platform::LinearTaps taps =
      platform::LinearTapsAt(u, v, maskWidth_, maskHeight_, false, false, left, top, right, bottom);
  uint64_t sum = 0;
  for (int k = 0; k < 4; ++k) {
    // The high bit of k picks the row and the low bit the column, so the weights are taken in the
    // order top pair, then bottom pair.
    const std::size_t at = static_cast<std::size_t>(taps.y[k >> 1]) * static_cast<std::size_t>(maskWidth_) +
                           static_cast<std::size_t>(taps.x[k & 1]);
    sum += uint64_t{taps.weight[k]} * shown_[at];
  }
  return platform::FilteredAlpha(sum) != 0;
}

void TSurface::KeepShown(std::vector<uint8_t> shown, int32_t width, int32_t height) {
  // The old mask goes first, so a rejected one leaves the surface with none rather than with a
  // stale one. The signs are tested before the casts, which would turn a negative size into a huge
  // one.
  ForgetOpacity();
  if (width <= 0 || height <= 0 ||
      shown.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  shown_ = std::move(shown);
  maskWidth_ = width;
  maskHeight_ = height;
}

void TSurface::ForgetOpacity() {
  shown_.clear();
  maskWidth_ = 0;
  maskHeight_ = 0;
}
