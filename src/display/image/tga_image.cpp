/*
 * Reads, edits and writes true-colour TGA pictures. Load compares the first 12 bytes with the two
 * accepted headers, takes size and depth from the next six, and lets the matching reader fill the
 * pixels in R, G, B order. For saving, PrepareForSave puts the pixels into file order in place,
 * and Save then writes both headers and the pixels as they stand. The size fields have to agree
 * with the pixel block, because the editing methods compute their offsets from them.
 */
#include "display/image/tga_image.h"

#include <algorithm>
#include <cstring>

#include "app/files.h"
#include "app/message_box.h"
#include "display/image/image_file.h"
#include "platform/file_system.h"

namespace {

constexpr uint8_t kUncompressedBlock[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kRunLengthBlock[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint32_t kMaxPacketPixels = 128;

}  // namespace

bool TTgaImage::Load(const std::string& fileName) {
  const image_file::THandle file = image_file::Open(fileName);
  // The messages name the file as the player's system writes it.
  const std::string shown = ShownPath(fileName);
  if (!file) {
    ShowMessageBox("Unable to open file %s", shown.c_str());
    return false;
  }
  if (!image_file::ReadExactly(file.get(), headerBlock_, sizeof headerBlock_)) {
    ShowMessageBox("Could not read tga file header %s", shown.c_str());
    return false;
  }
  bool loaded;
  // All 12 bytes have to match, so a file of the right type with another value in any other byte
  // is refused.
  if (std::memcmp(headerBlock_, kUncompressedBlock, sizeof headerBlock_) == 0) {
    loaded = ReadUncompressed(file.get(), shown);
  } else if (std::memcmp(headerBlock_, kRunLengthBlock, sizeof headerBlock_) == 0) {
    loaded = ReadRunLength(file.get(), shown);
  } else {
    ShowMessageBox("InvalidImage: TGA file should be type 2 or type 10 %s", shown.c_str());
    return false;
  }
  // The flip leaves the top row first in memory. It runs after a failed read too, where FlipRows's
  // size check covers an emptied block.
  if (IsBottomUp()) FlipRows();
  return loaded;
}

bool TTgaImage::ReadImageInfo(std::FILE* file, const std::string& shownName) {
  if (!image_file::ReadExactly(file, info_, sizeof info_)) {
    // Clears everything the header gives, so no size from an earlier picture remains beside an
    // empty block.
    std::memset(info_, 0, sizeof info_);
    width_ = height_ = bytesPerPixel_ = 0;
    imageSize_ = 0;
    pixels_.clear();
    ShowMessageBox("Could not read tga image info header %s", shownName.c_str());
    return false;
  }
  // Low byte first: bytes 128 and 2 give 128 + 512 = 640.
  width_ = info_[0] + 256u * info_[1];
  height_ = info_[2] + 256u * info_[3];
  bitsPerPixel_ = info_[4];
  if (width_ == 0 || height_ == 0 || (bitsPerPixel_ != 24 && bitsPerPixel_ != 32)) {
    width_ = height_ = bytesPerPixel_ = 0;
    imageSize_ = 0;
    pixels_.clear();
    ShowMessageBox("Invalid tga image information %s", shownName.c_str());
    return false;
  }
  bytesPerPixel_ = bitsPerPixel_ / 8;
  // The limits are checked before any memory is asked for; the readers allocate only after this
  // method succeeds.
  if (!image_file::FitsTheLimits(width_, height_, bytesPerPixel_)) {
    width_ = height_ = bytesPerPixel_ = 0;
    imageSize_ = 0;
    pixels_.clear();
    ShowMessageBox("TGA image too large %s", shownName.c_str());
    return false;
  }
  imageSize_ = PixelCount() * bytesPerPixel_;
  return true;
}

bool TTgaImage::AllocatePixels(const std::string& shownName) {
  if (image_file::AllocatePixels(pixels_, imageSize_)) return true;
  // With height 0 the picture counts as empty, and code that walks its rows finds none.
  height_ = 0;
  ShowMessageBox("Could not allocate memory for tga image %s", shownName.c_str());
  return false;
}

// The pixel block is only made once the file is known to be long enough for
// it, so a lying header cannot ask for gigabytes.
bool TTgaImage::ReadUncompressed(std::FILE* file, const std::string& shownName) {
  if (!ReadImageInfo(file, shownName)) return false;
  if (image_file::Remaining(file) < imageSize_) {
    pixels_.clear();
    height_ = 0;
    ShowMessageBox("Could not read image data %s", shownName.c_str());
    return false;
  }
  if (!AllocatePixels(shownName)) return false;
  if (!image_file::ReadExactly(file, pixels_.data(), pixels_.size())) {
    ShowMessageBox("Could not read image data %s", shownName.c_str());
    return false;
  }
  image_pixels::SwapRedBlue(pixels_.data(), PixelCount(), bytesPerPixel_);
  return true;
}

bool TTgaImage::ReadRunLength(std::FILE* file, const std::string& shownName) {
  if (!ReadImageInfo(file, shownName)) return false;
  const uint64_t pixelCount = PixelCount();
  // The best a file can do is 128 pixels for a header and one pixel.
  const uint64_t packetBytes = 1 + bytesPerPixel_;
  // Bounds on the data: 1000 pixels of 3 bytes need at least 8 packets of 4 bytes, 32 in all, and
  // at most 1000 one-pixel packets, 4000 bytes. A file below the lower bound is refused before the
  // pixel block is made.
  const uint64_t leastBytes = (pixelCount + kMaxPacketPixels - 1) / kMaxPacketPixels * packetBytes;
  const uint64_t mostBytes = pixelCount * packetBytes;
  const uint64_t available = image_file::Remaining(file);
  if (available < leastBytes) {
    pixels_.clear();
    height_ = 0;
    ShowMessageBox("Could not read tga RLE header %s", shownName.c_str());
    return false;
  }
  if (!AllocatePixels(shownName)) return false;
  std::vector<uint8_t> data;
  // Anything past the upper bound cannot belong to the pixels, so it is not read.
  if (!image_file::AllocatePixels(data, std::min(available, mostBytes))) {
    pixels_.clear();
    height_ = 0;
    ShowMessageBox("Could not allocate memory for tga image %s", shownName.c_str());
    return false;
  }
  // Shrinks the buffer to what really arrived, so the checks below stop at the true end after a
  // short read.
  data.resize(std::fread(data.data(), 1, data.size(), file));

  std::size_t at = 0;
  uint64_t stored = 0;
  uint8_t* out = pixels_.data();
  // Turns the file's B, G, R into R, G, B and moves the output on by one pixel. It checks no
  // bounds itself; the callers do that first.
  auto storePixel = [&](const uint8_t* in) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if (bytesPerPixel_ == 4) out[3] = in[3];
    out += bytesPerPixel_;
  };
  while (stored < pixelCount) {
    if (at >= data.size()) {
      ShowMessageBox("Could not read tga RLE header %s", shownName.c_str());
      return false;
    }
    const uint8_t header = data[at++];
    const bool run = header >= 128;
    // Header 130 is a run: the next pixel repeated 130 - 127 = 3 times. Header 2 is followed by 2
    // + 1 = 3 separate pixels.
    const uint32_t count = run ? header - 127u : header + 1u;
    // Tested before the packet is stored, because a packet may claim more pixels than the block
    // has left.
    if (stored + count > pixelCount) {
      ShowMessageBox("Too many tga pixels read %s", shownName.c_str());
      return false;
    }
    if (run) {
      // The position never passes the size, so this unsigned subtraction cannot wrap.
      if (data.size() - at < bytesPerPixel_) {
        ShowMessageBox("Could not read from tga file %s", shownName.c_str());
        return false;
      }
      for (uint32_t i = 0; i < count; ++i) storePixel(&data[at]);
      at += bytesPerPixel_;
    } else {
      for (uint32_t i = 0; i < count; ++i, at += bytesPerPixel_) {
        if (data.size() - at < bytesPerPixel_) {
          ShowMessageBox("Could not read tga image data %s", shownName.c_str());
          return false;
        }
        storePixel(&data[at]);
      }
    }
    stored += count;
  }
  return true;
}

void TTgaImage::Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  std::memcpy(headerBlock_, kUncompressedBlock, sizeof headerBlock_);
  info_[0] = static_cast<uint8_t>(width & 0xFF);
  info_[1] = static_cast<uint8_t>((width >> 8) & 0xFF);
  info_[2] = static_cast<uint8_t>(height & 0xFF);
  info_[3] = static_cast<uint8_t>((height >> 8) & 0xFF);
  info_[4] = static_cast<uint8_t>(bitsPerPixel);
  // Marks the rows as bottom-up, the order in which PrepareForSave leaves them.
  info_[5] = 0;
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;
  bytesPerPixel_ = bitsPerPixel / 8;
  imageSize_ = PixelCount() * bytesPerPixel_;
  pixels_.assign(imageSize_, 0);
}

void TTgaImage::SetChannel(uint32_t x, uint32_t y, uint32_t channel, uint8_t value) {
  if (x >= width_ || y >= height_ || channel >= bytesPerPixel_) return;
  // Computed in 64 bits. With width 10 and 4 bytes per pixel, channel 3 of (2, 1) is byte (10 + 2)
  // * 4 + 3 = 51.
  pixels_[(static_cast<uint64_t>(width_) * y + x) * bytesPerPixel_ + channel] = value;
}

void TTgaImage::DropAlpha() {
  if (bitsPerPixel_ != 32) return;
  const uint64_t pixelCount = PixelCount();
  for (uint64_t i = 0; i < pixelCount; ++i) {
    // Packing forwards in place works because a pixel never moves past its source. The ranges can
    // overlap, as when pixel 1 goes from bytes 4-6 to 3-5, hence memmove.
    std::memmove(&pixels_[i * 3], &pixels_[i * 4], 3);
  }
  bitsPerPixel_ = 24;
  // The stored header has to follow the new depth, since Save writes it unchanged.
  info_[4] = 24;
  bytesPerPixel_ = 3;
  imageSize_ = pixelCount * 3;
  pixels_.resize(imageSize_);
}

// Call it once, just before Save: afterwards the pixels are no longer in the order the other
// methods use, and a second call would turn them back.
void TTgaImage::PrepareForSave() {
  FlipRows();
  // The lower bound of 1 avoids dividing by zero for a picture that was never loaded or created.
  image_pixels::SwapRedBlue(pixels_.data(), pixels_.size() / std::max<uint32_t>(bytesPerPixel_, 1), bytesPerPixel_);
}

bool TTgaImage::Save(const std::string& name) const {
  platform::AtomicFileWriter writer(name + ".tga");
  if (!writer.IsOpen()) return false;
  if (!writer.Write(headerBlock_, sizeof headerBlock_) || !writer.Write(info_, sizeof info_) ||
      !writer.Write(pixels_.data(), pixels_.size())) {
    return false;
  }
  // Reached only when all three writes succeeded; an earlier return leaves the new file
  // uncommitted.
  return writer.Commit();
}

void TTgaImage::FlipRows() {
  // A failed load can leave the size set while the block is empty; flipping would then run outside
  // it.
  if (pixels_.size() < imageSize_) return;
  image_pixels::FlipRows(pixels_.data(), width_, height_, bytesPerPixel_);
}
