/*
 * Converts an image file into a surface in the display's pixel layout and passes draws on to the
 * target. Load picks the decoder by file name, LoadImage creates the surface and sets its key,
 * CopyImage packs the pixels, ApplyShader recolours them, and KeepKeyedShape records which ones
 * show. Each step works on what the one before left in surface_, and a null surface_ stands for no
 * picture throughout. The target is a borrowed pointer and has to stay valid while the picture is
 * drawn or reloaded.
 */
#include "display/ddraw/direct_draw_surface.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/ddraw/direct_draw_canvas.h"
#include "display/ddraw/direct_draw_target.h"
#include "display/image/jpeg_image.h"
#include "display/image/png_image.h"
#include "display/image/tga_image.h"
#include "display/pixel_format.h"
#include "display/visuals/shape.h"

using platform::SurfaceLock;
using platform::SurfaceMemory;
using platform::SurfaceResult;

namespace {

// Turns the R, G, B bytes of a picture into pixels of one surface layout,
// with the shifts worked out once.
class TPixelPacker {
 public:
  // For a 5-6-5 layout the red mask 0xF800 gives a shift of 11 and a drop of 3: the low three bits
  // of the byte are cut, and the other five move up to bit 11.
  explicit TPixelPacker(const TPixelFormat& format) : format_(format) {
    const TPixelFormat::Channel channels[3] = {TPixelFormat::kRed, TPixelFormat::kGreen, TPixelFormat::kBlue};
    for (int i = 0; i < 3; ++i) {
      const uint32_t mask = format.GetMask(channels[i]);
      // One missing colour mask is enough to send all pixels through the format's own PackColour.
      masked_ = masked_ && mask != 0;
      shift_[i] = TPixelFormat::MaskShift(mask);
      // The width is capped at 8 so that the unsigned subtraction cannot wrap; a channel wider
      // than a byte drops nothing.
      drop_[i] = 8 - std::min<uint32_t>(TPixelFormat::MaskWidth(mask), 8);
    }
    wide_ = format.GetBitsPerPixel() == 32;
  }

  uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue) const {
    if (!masked_) {
      constexpr float kInverse = 1.0f / 255.0f;
      return format_.PackColour(TColour(red * kInverse, green * kInverse, blue * kInverse, 1.0f));
    }
    // With 32 bits a pixel, whole bytes are shifted into place and the drops are not used.
    if (wide_) return uint32_t{red} << shift_[0] | uint32_t{green} << shift_[1] | uint32_t{blue} << shift_[2];
    // Red 200 in 5-6-5 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800.
    return (uint32_t{red} >> drop_[0]) << shift_[0] | (uint32_t{green} >> drop_[1]) << shift_[1] |
           (uint32_t{blue} >> drop_[2]) << shift_[2];
  }

 private:
  TPixelFormat format_;
  uint32_t shift_[3] = {0, 0, 0};
  uint32_t drop_[3] = {0, 0, 0};
  bool masked_ = true;
  bool wide_ = true;
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

const TColour& TDirectDrawSurface::ColourKey() {
  static const TColour key(0.0f, 0.0f, 1.0f, 1.0f);
  return key;
}

TDirectDrawSurface::TDirectDrawSurface(const TSurfaceKey& key, TDirectDrawTarget* target) : target_(target) {
  Load(key);
}

TDirectDrawSurface::TDirectDrawSurface(int32_t width, int32_t height, TDirectDrawTarget* target) : target_(target) {
  // CreateSurface fails on a null target, so target_ needs no test of its own below.
  if (!CreateSurface(width, height, SurfaceMemory::kSystem)) return;
  if (target_->GetPixelFormat() != nullptr) {
    // The fill uses the same packed value that SetColourKey registers next, which is what makes
    // each pixel of the blank picture transparent.
    surface_->Fill(nullptr, target_->GetPixelFormat()->PackColour(ColourKey()));
  }
  SetColourKey(ColourKey());
}

TDirectDrawSurface::~TDirectDrawSurface() = default;

// The target reads pixels, size and key back from this object, so an empty picture is stopped
// here.
void TDirectDrawSurface::Draw(TShape* quad) {
  if (surface_ != nullptr && quad != nullptr && target_ != nullptr) target_->BlitQuadClipped(*quad, *this);
}

void TDirectDrawSurface::DrawFast(TShape* quad) {
  if (surface_ != nullptr && quad != nullptr && target_ != nullptr) target_->BlitQuadFast(*quad, *this);
}

int32_t TDirectDrawSurface::GetWidth() const { return surface_ ? surface_->GetWidth() : 0; }

int32_t TDirectDrawSurface::GetHeight() const { return surface_ ? surface_->GetHeight() : 0; }

// Drops the pixels only. The key and alpha flags stay until Load clears them.
void TDirectDrawSurface::Release() { surface_.reset(); }

void TDirectDrawSurface::Restore(const TSurfaceKey& key) { Load(key); }

void TDirectDrawSurface::SetColourKey(const TColour& colour) {
  // Without a surface there is nothing to hold the key, so a call made before the surface exists
  // has no effect.
  if (surface_ == nullptr || target_ == nullptr || target_->GetPixelFormat() == nullptr) return;
  const uint32_t pixel = target_->GetPixelFormat()->PackColour(colour);
  // The key is a range of pixel values; equal ends make it a single colour.
  surface_->SetColourKey(pixel, pixel);
  hasColourKey_ = true;
}

void TDirectDrawSurface::Load(const TSurfaceKey& key) {
  // A reload starts from nothing, so a picture that no longer loads does not
  // leave the old one (or its key) behind.
  Release();
  hasColourKey_ = false;
  hasAlpha_ = false;
  const std::string& fileName = key.GetFileName();
  // The match is case-sensitive and may fall anywhere in the name, with .tga tried first. A name
  // holding none of the three endings leaves the surface empty.
  if (Contains(fileName, ".tga")) {
    TTgaImage image;
    LoadImage(image, fileName, SurfaceMemory::kVideo, TKeying::kBlue);
  } else if (Contains(fileName, ".jpg")) {
    // No key is set for these pictures, so their blue pixels are drawn like any others.
    TJpegImage image;
    LoadImage(image, fileName, SurfaceMemory::kSystem, TKeying::kNone);
  } else if (Contains(fileName, ".png")) {
    TPngJpegImage image;
    LoadImage(image, fileName, SurfaceMemory::kVideo, TKeying::kBlue);
  }
  // Shading can turn a pixel into the key colour or away from it, so the shape is taken last, from
  // the final pixels. A key without a shader changes nothing here.
  ApplyShader(key.GetShader());
  KeepKeyedShape();
}

void TDirectDrawSurface::KeepKeyedShape() {
  // Comes before the early return, so it also runs for a picture that has no key or failed to
  // load.
  ForgetOpacity();
  if (surface_ == nullptr || !hasColourKey_) return;
  // The pixels the key leaves are the ones every draw of the picture puts on
  // the screen, whatever the picture was read from (alpha, a keyed sheet)
  // and however it was shaded since.
  const int32_t width = surface_->GetWidth();
  const int32_t height = surface_->GetHeight();
  std::vector<uint8_t> shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // One byte a pixel, 255 where the picture shows and 0 where the key hides it, in rows
      // without padding.
      shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] = surface_->KeyHides(x, y) ? 0 : 255;
    }
  }
  KeepShown(std::move(shown), width, height);
}

void TDirectDrawSurface::LoadImage(TImage& image, const std::string& fileName, SurfaceMemory memory,
                                   TKeying keying) {
  if (!image.Load(fileName)) return;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  // Surface sizes are signed, and a larger value would turn negative in the casts below.
  if (width > INT32_MAX || height > INT32_MAX) return;
  if (!CreateSurface(static_cast<int32_t>(width), static_cast<int32_t>(height), memory)) return;
  if (keying == TKeying::kBlue) {
    // Read before AlphaToColourKey is handed the image, so the flag describes the picture as it
    // was loaded.
    hasAlpha_ = image.GetBytesPerPixel() == 4;
    // Has to come before CopyImage, which takes only the colour bytes and leaves the alpha byte
    // behind.
    image.AlphaToColourKey();
    SetColourKey(ColourKey());
  }
  CopyImage(image);
}

bool TDirectDrawSurface::CreateSurface(int32_t width, int32_t height, SurfaceMemory memory) {
  platform::SoftSurfaceDevice* device = target_ != nullptr ? target_->GetSurfaceDevice() : nullptr;
  if (device == nullptr) return false;
  // Overwrites surface_ even when creation fails, leaving it null. Without a device the function
  // returns earlier and surface_ keeps its value.
  surface_ = device->CreateSurface(width, height, memory);
  return surface_ != nullptr;
}

void TDirectDrawSurface::CopyImage(const TImage& image) {
  // The picture's own pixel size sets the stride, so a 3-byte or grey
  // picture is never read as if it had 4 bytes a pixel.
  const uint32_t stride = image.GetBytesPerPixel();
  const uint8_t* pixels = image.GetPixels();
  if (stride == 0 || stride > 4 || pixels == nullptr) {
    Release();
    return;
  }
  // The layout is asked of the surface being written, not of the target.
  const TPixelPacker packer(PixelFormatOf(surface_->GetFormat()));
  SurfaceLock lock;
  if (surface_->Lock(lock) != SurfaceResult::kOk) {
    Release();
    return;
  }
  const int32_t width = surface_->GetWidth();
  const int32_t height = surface_->GetHeight();
  const uint32_t bytesPerPixel = surface_->GetBytesPerPixel();
  for (int32_t y = 0; y < height; ++y) {
    // Widened before multiplying, so that the offset of a large picture does not overflow an int.
    // Picture rows follow each other without padding.
    const uint8_t* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * stride;
    // Surface rows are pitch bytes apart, which can be more than their pixels take, so each row is
    // addressed afresh.
    uint8_t* row = lock.bits + static_cast<std::ptrdiff_t>(y) * lock.pitch;
    for (int32_t x = 0; x < width; ++x, source += stride, row += bytesPerPixel) {
      // Grey pictures give the one byte to all three channels.
      const bool colour = stride >= 3;
      // The bytes are read in the order red, green, blue. A picture of 2 bytes a pixel also counts
      // as grey: its first byte is used and the second skipped.
      const uint32_t pixel = packer.Pack(source[0], colour ? source[1] : source[0], colour ? source[2] : source[0]);
      if (bytesPerPixel == 2) {
        // Narrowed by value first, so the two bytes copied are the low half of the pixel whatever
        // the byte order.
        const auto narrow = static_cast<uint16_t>(pixel);
        std::memcpy(row, &narrow, 2);
      } else {
        std::memcpy(row, &pixel, 4);
      }
    }
  }
  surface_->Unlock();
}

void TDirectDrawSurface::ApplyShader(const TPixelShader* shader) {
  if (shader == nullptr || surface_ == nullptr) return;
  SurfaceLock lock;
  // A picture that cannot be recoloured would show the wrong colours; it is
  // dropped instead, as when it cannot be copied in.
  if (surface_->Lock(lock) != SurfaceResult::kOk) {
    Release();
    return;
  }
  const bool narrow = surface_->GetBytesPerPixel() == 2;
  for (int32_t y = 0; y < surface_->GetHeight(); ++y) {
    uint8_t* row = lock.bits + static_cast<std::ptrdiff_t>(y) * lock.pitch;
    // Key-coloured pixels are shaded like the rest; the key itself is not changed to follow them.
    for (int32_t x = 0; x < surface_->GetWidth(); ++x) {
      if (narrow) {
        uint16_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 2, 2);
        // The 16-bit shading takes pixels apart as 4-4-4-4, which would
        // scramble 5-6-5 pixels and the blue key with them.
        pixel = platform::NarrowToR5G6B5(shader->ShadePixel32(platform::WidenR5G6B5(pixel)));
        std::memcpy(row + static_cast<std::size_t>(x) * 2, &pixel, 2);
      } else {
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, 4);
        pixel = shader->ShadePixel32(pixel);
        std::memcpy(row + static_cast<std::size_t>(x) * 4, &pixel, 4);
      }
    }
  }
  surface_->Unlock();
}
