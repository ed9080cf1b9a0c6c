/*
 * Loads picture files into device textures and draws them through the host display.
 * LoadTextureFile drops the old texture, chooses a loader by file name, and each loader reads the
 * image, checks its size, creates the texture and uploads the texels, in that order. The shader
 * and the opacity map follow, since both work on the uploaded texels. JPEG pictures become
 * system-memory textures copied to the back buffer; the other kinds are managed textures drawn as
 * blended quads. The host is held by reference and must outlive the texture.
 */
#include "display/d3d/d3d_texture.h"

#include <vector>

#include "app/files.h"
#include "app/message_box.h"
#include "display/d3d/texture_convert.h"
#include "display/image/bmp_image.h"
#include "display/image/jpeg_image.h"
#include "display/image/png_image.h"
#include "display/image/tga_image.h"
#include "display/pixel_format.h"

namespace {

// Locks the device texels for the time of one pass; a failed lock has shown
// its message and leaves the area empty.
class TTexelLock {
 public:
  explicit TTexelLock(platform::RenderTexture& texture) : texture_(texture) {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (!platform::Succeeded(texture_.Lock(bits, pitch))) {
      ShowMessageText("Failed to lock surface.");
      return;
    }
    area_ = {bits, pitch, texture_.Width(), texture_.Height()};
  }
  // Unlocks on every way out of the scope, and just when the lock gave texels. Two of these must
  // not overlap on one texture, so each pass takes its own and ends it before the next.
  ~TTexelLock() {
    if (area_.bits != nullptr) texture_.Unlock();
  }
  TTexelLock(const TTexelLock&) = delete;
  TTexelLock& operator=(const TTexelLock&) = delete;

  bool IsLocked() const { return area_.bits != nullptr; }
  const texture_convert::TTexelArea& Area() const { return area_; }

 private:
  platform::RenderTexture& texture_;
  texture_convert::TTexelArea area_;
};

// Used on sizes that have passed FitsDevice, whose limit comes from an int32, so no value is cut.
int32_t Narrow(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// Loading failures do not throw: the surface then has no texture, answers 0 for its size and draws
// nothing.
TD3D8Texture::TD3D8Texture(TTextureHost& host, const TSurfaceKey& key) : host_(host) { LoadTextureFile(key); }

TD3D8Texture::~TD3D8Texture() = default;

// A copied texture replaces the pixels below it, a bound one is blended over them; the flag was
// set while loading.
void TD3D8Texture::Draw(TShape* quad) {
  if (texture_ == nullptr || quad == nullptr) return;
  if (copyToBackBuffer_) {
    host_.CopyToBackBuffer(quad, this);
  } else {
    host_.DrawTexturedQuad(quad, this);
  }
}

int32_t TD3D8Texture::GetWidth() const { return texture_ != nullptr ? texture_->Width() : 0; }

// The height of the texels, not their width: a texture that is not square
// answers its own height.
int32_t TD3D8Texture::GetHeight() const { return texture_ != nullptr ? texture_->Height() : 0; }

void TD3D8Texture::Release() {
  // A texture still bound on the device must not be left there dangling.
  if (texture_ != nullptr) host_.SetTexture(nullptr);
  texture_.reset();
}

// Reads the file again from the start, which replaces texels, shader result and opacity map alike.
void TD3D8Texture::Restore(const TSurfaceKey& key) { LoadTextureFile(key); }

void TD3D8Texture::Bind() { host_.SetTexture(this); }

void TD3D8Texture::LoadTextureFile(const TSurfaceKey& key) {
  // Everything kept from an earlier picture is cleared first, so a failed load cannot leave its
  // size, copy flag or opacity behind.
  Release();
  copyToBackBuffer_ = false;
  imageWidth_ = 0;
  imageHeight_ = 0;
  ForgetOpacity();
  const std::string& name = key.GetFileName();
  bool shade = true;
  // The test is case-sensitive and matches anywhere in the name, the first hit deciding. A name
  // with none of the four endings leaves the surface without a texture.
  if (name.find(".jpg") != std::string::npos) {
    LoadJpeg(name);
  } else if (name.find(".png") != std::string::npos) {
    TPngJpegImage image;
    LoadWithAlpha(image, name);
  } else if (name.find(".tga") != std::string::npos) {
    TTgaImage image;
    LoadWithAlpha(image, name);
  } else if (name.find(".bmp") != std::string::npos) {
    shade = LoadBmp(name);
  } else {
    shade = false;
  }
  if (shade) ApplyShader(key.GetShader());
  // Copied textures cover their whole rectangle whatever their alpha, so they get no opacity map.
  if (!copyToBackBuffer_) KeepTexelShape();
}

void TD3D8Texture::KeepTexelShape() {
  ForgetOpacity();
  if (texture_ == nullptr) return;
  // A texel of alpha 0 leaves the pixel under it as it was; any other puts
  // something of the picture there. The alphas are the ones drawn, as
  // uploaded (halved, narrowed to 16 bits) and shaded.
  const int32_t width = texture_->Width();
  const int32_t height = texture_->Height();
  std::vector<uint8_t> shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The map is stored row by row: in a texture 4 wide, texel (1, 2) has index 2 * 4 + 1 = 9.
      // The shift keeps the alpha, so 0x80FF0000 gives 128.
      shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] = static_cast<uint8_t>(texture_->ArgbAt(x, y) >> 24);
    }
  }
  KeepShown(std::move(shown), width, height);
}

bool TD3D8Texture::LoadJpeg(const std::string& fileName) {
  TJpegImage image;
  // The order of the chain matters: the size is known after Load, and Create must have made the
  // texture and set the copy flag before Upload fills it. JPEG pictures keep full size whatever
  // the resolution setting.
  const bool loaded = image.Load(fileName) && FitsDevice(image.GetWidth(), image.GetHeight(), fileName) &&
                      Create(Narrow(image.GetWidth()), Narrow(image.GetHeight()), true) &&
                      Upload(image, false, true);
  if (!loaded) texture_.reset();
  return loaded;
}

bool TD3D8Texture::LoadWithAlpha(TImage& image, const std::string& fileName) {
  // The limit is tested on the image's full size, before any halving.
  if (!image.Load(fileName) || !FitsDevice(image.GetWidth(), image.GetHeight(), fileName)) {
    texture_.reset();
    return false;
  }
  const bool full = host_.IsHighTextureResolution();
  // At low resolution both sides are halved, rounding down: 65 x 64 becomes 32 x 32. Upload gets
  // the same flag, so the texels are reduced to match.
  const uint32_t width = full ? image.GetWidth() : image.GetWidth() / 2;
  const uint32_t height = full ? image.GetHeight() : image.GetHeight() / 2;
  const bool loaded = Create(Narrow(width), Narrow(height), false) && Upload(image, true, full);
  if (!loaded) texture_.reset();
  return loaded;
}

bool TD3D8Texture::LoadBmp(const std::string& fileName) {
  TBmpImage image;
  const bool loaded = image.Load(fileName) && FitsDevice(image.GetWidth(), image.GetHeight(), fileName) &&
                      Create(Narrow(image.GetWidth()), Narrow(image.GetHeight()), false) &&
                      Upload(image, false, true);
  if (loaded) {
    // Bitmaps carry no transparency: they draw opaque whatever their fourth byte.
    const TTexelLock lock(*texture_);
    if (lock.IsLocked()) {
      texture_convert::MakeOpaque(host_.GetTexturePixelFormat()->GetMask(TPixelFormat::kAlpha),
                                  platform::BytesPerTexel(texture_->Format()), lock.Area());
    }
  }
  if (!loaded) {
    texture_.reset();
    ShowMessageBox("Couldn't load texture:%s", ShownPath(fileName).c_str());
  }
  // The result decides whether LoadTextureFile applies the shader.
  return loaded;
}

// Holds width and height to the one limit the device reports, its maximum width. A negative limit
// counts as 0. Without a device it refuses silently; an oversized picture shows a message.
bool TD3D8Texture::FitsDevice(uint32_t width, uint32_t height, const std::string& fileName) const {
  const platform::RenderDevice* device = host_.GetRenderDevice();
  if (device == nullptr) return false;
  const auto limit = static_cast<uint32_t>(device->MaxTextureWidth() > 0 ? device->MaxTextureWidth() : 0);
  if (width <= limit && height <= limit) return true;
  ShowMessageBox("Texture too large for the device: %s (%u x %u, at most %u)", ShownPath(fileName).c_str(), width,
                 height, limit);
  return false;
}

bool TD3D8Texture::Create(int32_t width, int32_t height, bool copy) {
  platform::RenderDevice* device = host_.GetRenderDevice();
  const TPixelFormat* pixelFormat = host_.GetTexturePixelFormat();
  if (device == nullptr || pixelFormat == nullptr) return false;
  platform::TextureFormat format = pixelFormat->GetBitsPerPixel() == 32 ? platform::TextureFormat::kA8R8G8B8
                                                                         : platform::TextureFormat::kA4R4G4B4;
  platform::TexturePool pool = platform::TexturePool::kManaged;
  if (copy) {
    // Set before creation because Upload chooses its 16-bit filler by this flag. The format
    // follows the back buffer since the texels are copied there as they are.
    copyToBackBuffer_ = true;
    format = host_.GetBackBufferFormat();
    pool = platform::TexturePool::kSystemMemory;
  }
  if (platform::Succeeded(device->CreateTexture(width, height, format, pool, texture_))) return true;
  // The exact size was refused, so the picture's own size is kept for mapping u and v while the
  // texture takes the retry size. Both stay 0 when the first attempt succeeds.
  imageWidth_ = width;
  imageHeight_ = height;
  const int32_t retryWidth = texture_convert::RetrySize(width);
  const int32_t retryHeight = texture_convert::RetrySize(height);
  // The retry size can exceed the limit even though the picture itself passed FitsDevice.
  if (retryWidth > device->MaxTextureWidth() || retryHeight > device->MaxTextureWidth()) return false;
  return platform::Succeeded(device->CreateTexture(retryWidth, retryHeight, format, pool, texture_)) &&
         texture_ != nullptr;
}

// Fills the texture made by Create. The filler depends on the display's depth, the bytes per texel
// and whether the picture is halved; the masks give the place of each channel in a texel.
bool TD3D8Texture::Upload(const TImage& image, bool withAlpha, bool fullResolution) {
  if (texture_ == nullptr) return false;
  const TTexelLock lock(*texture_);
  if (!lock.IsLocked()) return false;
  const TPixelFormat& pixelFormat = *host_.GetTexturePixelFormat();
  const texture_convert::TChannelMasks masks = texture_convert::MasksOf(pixelFormat);
  const int32_t texelBytes = platform::BytesPerTexel(texture_->Format());
  if (pixelFormat.GetBitsPerPixel() == 16 && texelBytes == 2) {
    if (copyToBackBuffer_) {
      // A 16-bit back buffer may be laid out differently from the display's texture masks, so the
      // copy is packed by the texture's own format.
      texture_convert::FillCopyTexture16(image, texture_->Format(), lock.Area());
    } else if (fullResolution) {
      texture_convert::FillTexture16(image, masks, withAlpha, lock.Area());
    } else {
      texture_convert::FillTexture16Half(image, masks, withAlpha, lock.Area());
    }
  } else if (pixelFormat.GetBitsPerPixel() == 32 && texelBytes == 4) {
    if (fullResolution) {
      texture_convert::FillTexture32(image, masks, withAlpha, lock.Area());
    } else {
      texture_convert::FillTexture32Half(image, masks, withAlpha, lock.Area());
    }
  }
  return true;
}

// Without a shader the texels stay as loaded. It changes them in place, so it must run once per
// load, after Upload has given up its lock.
void TD3D8Texture::ApplyShader(const TPixelShader* shader) {
  if (shader == nullptr || texture_ == nullptr) return;
  const TTexelLock lock(*texture_);
  if (lock.IsLocked()) texture_convert::ShadeTexels(*shader, texture_->Format(), lock.Area());
}
