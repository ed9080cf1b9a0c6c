/*
 * Bounds what a picture file can cost: measures its unread bytes, reads in full or fails, and
 * reports oversized or unaffordable pixel blocks as false.
 */
#include "display/image/image_file.h"

#include <sys/types.h>

#include <new>
#include <stdexcept>

#include "platform/file_system.h"

namespace image_file {

THandle Open(std::string_view fileName) { return THandle(platform::OpenForReading(fileName)); }

// Seeks to the end and back, so the position is unchanged on success; a failed call gives 0.
uint64_t Remaining(std::FILE* file) {
  const off_t here = ftello(file);
  if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
  if (fseeko(file, here, SEEK_SET) != 0 || end < here) return 0;
  return static_cast<uint64_t>(end - here);
}

bool ReadExactly(std::FILE* file, void* buffer, std::size_t size) {
  return size == 0 || std::fread(buffer, 1, size, file) == size;
}

// 16384 x 16384 passes at 1 byte per pixel, exactly 256 MiB, and fails at 4.
bool FitsTheLimits(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
  return width <= kMaxSide && height <= kMaxSide && width * height * bytesPerPixel <= kMaxPixelBytes;
}

bool AllocatePixels(std::vector<uint8_t>& pixels, uint64_t size) {
  try {
    if (size > pixels.max_size()) throw std::length_error("pixel block");
    pixels.assign(static_cast<std::size_t>(size), 0);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // The swap also gives back capacity, which clear() would keep.
  std::vector<uint8_t>().swap(pixels);
  return false;
}

}  // namespace image_file
