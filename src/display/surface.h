// The image surfaces a display makes from image files, and the key they are
// made and cached by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/image/pixel_shader.h"

class TShape;

// An image file name and the optional pixel shader applied while loading.
// Copies clone the shader.
class TSurfaceKey {
 public:
  TSurfaceKey() = default;
  TSurfaceKey(std::string fileName, const TPixelShader* shader);
  TSurfaceKey(const TSurfaceKey& other);
  TSurfaceKey& operator=(const TSurfaceKey& other);
  TSurfaceKey(TSurfaceKey&&) noexcept = default;
  TSurfaceKey& operator=(TSurfaceKey&&) noexcept = default;
  ~TSurfaceKey() = default;

  const std::string& GetFileName() const { return fileName_; }
  const TPixelShader* GetShader() const { return shader_.get(); }

  // By file name as unsigned bytes, a proper prefix first; for equal names no
  // shader before any shader, shaders by their type names.
  bool operator<(const TSurfaceKey& other) const;

 private:
  std::string fileName_;
  std::unique_ptr<TPixelShader> shader_;
};

// A display's image surface (a texture or a 2D surface). Release gives up
// the device memory before a display rebuild; Restore loads it again from
// its key after it.
class TSurface {
 public:
  virtual ~TSurface() = default;
  virtual void Draw(TShape* quad) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void Release() = 0;
  virtual void Restore(const TSurfaceKey& key) = 0;

  // Whether a draw of the picture puts something on the screen at the
  // texel (u and v as a shape gives them, fractions of the surface's size):
  // a clear texel shows nothing, and neither does a point off the surface.
  // A picture that kept no mask shows everywhere on it.
  bool ShowsTexel(float u, float v) const;
  // The same for a draw that filters the texels linearly (the smooth draw
  // of a scaled picture): the texels around the point blend, held within
  // the columns [left, right) and rows [top, bottom).
  bool ShowsFiltered(float u, float v, int32_t left, int32_t top, int32_t right, int32_t bottom) const;

 protected:
  // Keeps the alpha of each texel of the surface (width by height, row by
  // row) as drawn, 0 where a draw puts nothing on the screen; a mask of
  // another size keeps none.
  void KeepShown(std::vector<uint8_t> alpha, int32_t width, int32_t height);
  void ForgetOpacity();

 private:
  std::vector<uint8_t> shown_;
  int32_t maskWidth_ = 0;
  int32_t maskHeight_ = 0;
};
