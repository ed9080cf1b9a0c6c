/*
 * Loads PNG pictures as RGBA and joins a PNG's alpha with the colour of a JPEG beside it. The
 * plain PNG load sets its members only once the whole read has succeeded, so a failure leaves an
 * empty picture. The combined load needs the PNG, treats the JPEG as optional and falls back to
 * the PNG's own pixels.
 */
#include "display/image/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "app/files.h"
#include "display/image/image_file.h"
#include "platform/log_file.h"

// libpng's simplified reader keeps its error recovery inside libpng and
// converts every colour type and depth to 8-bit RGBA.
bool TPngImage::Load(const std::string& fileName) {
  pixels_.reset();
  width_ = height_ = 0;
  const image_file::THandle file = image_file::Open(fileName);
  if (!file) {
    platform::PrintLine("couldn't open " + ShownPath(fileName));
    return false;
  }
  png_image image;
  // libpng expects a zeroed structure with its version set before the read begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&image, file.get()) == 0) return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension) {
    // From here on libpng holds memory for the read, so the early exits release it.
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // At most 8192 * 8192 * 4 bytes, which is 256 MiB.
  const std::size_t size = static_cast<std::size_t>(image.width) * image.height * 4;
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size]);
  if (!pixels) {
    png_image_free(&image);
    return false;
  }
  // A row stride of 0 means rows without gaps, as the size above assumes.
  if (png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  pixels_ = std::move(pixels);
  width_ = image.width;
  height_ = image.height;
  return true;
}

TPngJpegImage::TPngJpegImage() : jpeg_(std::make_unique<TJpegImage>()), png_(std::make_unique<TPngImage>()) {}

std::string TPngJpegImage::CompanionName(const std::string& pngName) {
  const std::size_t lastSeparator = pngName.find_last_of("\\/");
  const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  const std::size_t dot = pngName.find('.', nameStart);
  return pngName.substr(0, dot) + ".jpg";
}

bool TPngJpegImage::Load(const std::string& fileName) {
  merged_.reset();
  pngOnly_ = true;
  if (!png_->Load(fileName)) return false;
  const uint64_t pixelCount = static_cast<uint64_t>(png_->GetWidth()) * png_->GetHeight();
  // A companion of another size or without colour cannot be merged pixel for
  // pixel; the PNG alone is used then.
  if (!jpeg_->Load(CompanionName(fileName)) || jpeg_->GetWidth() != png_->GetWidth() ||
      jpeg_->GetHeight() != png_->GetHeight() || jpeg_->GetBytesPerPixel() != 4) {
    return true;
  }
  merged_ = std::make_unique<uint8_t[]>(pixelCount * 4);
  const uint8_t* colour = jpeg_->GetPixels();
  const uint8_t* alpha = png_->GetPixels();
  uint8_t* out = merged_.get();
  for (uint64_t i = 0; i < pixelCount; ++i, out += 4, colour += 4, alpha += 4) {
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    out[3] = alpha[3];
  }
  // Set last, so the getters turn to the merged block only when it is complete.
  pngOnly_ = false;
  return true;
}
