#include "display/surface.h"

#include <cmath>
#include <utility>

#include "display/image/image.h"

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
  if (other.shader_ == nullptr) return false;
  if (shader_ == nullptr) return true;
  return PixelShaderLess(*shader_, *other.shader_);
}

bool TSurface::ShowsTexel(float u, float v) const {
  if (!(u >= 0.0f && v >= 0.0f && u < 1.0f && v < 1.0f)) return false;
  if (shown_.empty()) return true;
  const float x = std::floor(u / coverU_ * static_cast<float>(maskWidth_));
  const float y = std::floor(v / coverV_ * static_cast<float>(maskHeight_));
  if (!(x < static_cast<float>(maskWidth_) && y < static_cast<float>(maskHeight_))) return false;
  return shown_[static_cast<std::size_t>(y) * static_cast<std::size_t>(maskWidth_) + static_cast<std::size_t>(x)];
}

void TSurface::KeepOpacity(const TImage& image, float coverU, float coverV) {
  ForgetOpacity();
  const uint8_t* pixels = image.GetPixels();
  if (image.GetBytesPerPixel() != 4 || pixels == nullptr || !(coverU > 0.0f) || !(coverV > 0.0f)) return;
  if (image.GetWidth() > INT32_MAX || image.GetHeight() > INT32_MAX) return;
  maskWidth_ = static_cast<int32_t>(image.GetWidth());
  maskHeight_ = static_cast<int32_t>(image.GetHeight());
  coverU_ = coverU;
  coverV_ = coverV;
  const std::size_t count = static_cast<std::size_t>(maskWidth_) * static_cast<std::size_t>(maskHeight_);
  shown_.resize(count);
  constexpr uint8_t kHalfAlpha = 128;
  for (std::size_t i = 0; i < count; ++i) shown_[i] = pixels[i * 4 + 3] >= kHalfAlpha;
}

void TSurface::ForgetOpacity() {
  shown_.clear();
  maskWidth_ = 0;
  maskHeight_ = 0;
  coverU_ = 1.0f;
  coverV_ = 1.0f;
}
