// An open image file that closes itself, how many bytes it still holds, and
// the size a picture read from a file may have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace image_file {

struct TCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using THandle = std::unique_ptr<std::FILE, TCloser>;

// Opens a game path for reading; null when it cannot be opened.
THandle Open(std::string_view fileName);
// Bytes between the current position and the end of the file.
uint64_t Remaining(std::FILE* file);
// Reads exactly size bytes; false on a short read.
bool ReadExactly(std::FILE* file, void* buffer, std::size_t size);

// No picture of the game comes near these; a header asking for more is a
// crafted or broken file, refused before anything is allocated.
constexpr uint64_t kMaxSide = 16384;
constexpr uint64_t kMaxPixelBytes = 256ull << 20;
bool FitsTheLimits(uint64_t width, uint64_t height, uint64_t bytesPerPixel);

// Makes the block of `size` zero bytes; false (and an empty block) when the
// memory cannot be had, which then fails the load instead of the program.
bool AllocatePixels(std::vector<uint8_t>& pixels, uint64_t size);

}  // namespace image_file
