/*
 * Checks software surfaces by the raw pixel values they hold after creation, locking, filling,
 * copying, stretching, loss and presenting. A device fixes the pixel format and makes the
 * surfaces, so most of the copy checks run once for 32-bit and once for 16-bit pixels. Copy tests
 * usually take a source from Numbered, draw it on a fresh target that starts as zeros, and compare
 * through NumberOf or ExpectPixels, which work out the source pixel each target pixel should show.
 * Failures are set up on the device beforehand, either by losing its surfaces or by having it
 * refuse the next few calls.
 */
#include "platform/soft_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/frame_presenter.h"

namespace platform {
namespace {

// A surface whose pixel (x, y) holds 0x100 * (y + 1) + x + 1, so that every
// pixel says where it came from and none is 0.
std::unique_ptr<SoftSurface> Numbered(SoftSurfaceDevice& device, int32_t width, int32_t height) {
  // Works for both formats as long as width and height stay below 255: x + 1 then fits the low
  // byte and y + 1 the next, so the number fits 16 bits and no two pixels share one. Pixel (1, 2)
  // holds 0x302.
  auto surface = device.CreateSurface(width, height, SurfaceMemory::kSystem);
  SurfaceLock lock;
  EXPECT_EQ(surface->Lock(lock), SurfaceResult::kOk);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t value = 0x100u * static_cast<uint32_t>(y + 1) + static_cast<uint32_t>(x + 1);
      // Rows are stepped by the pitch and not by width times pixel size, because rows carry
      // padding. The pitch counts bytes, as does the x offset.
      uint8_t* at = lock.bits + static_cast<std::ptrdiff_t>(y) * lock.pitch + x * surface->GetBytesPerPixel();
      if (surface->GetBytesPerPixel() == 2) {
        // The number is narrowed first so that exactly two bytes are written; copying four would
        // run into the next pixel and, at the end of a row, into the padding or beyond.
        const auto small = static_cast<uint16_t>(value);
        std::memcpy(at, &small, 2);
      } else {
        std::memcpy(at, &value, 4);
      }
    }
  }
  // The lock has to be released before the surface is handed out, since a copy from a locked
  // surface is refused with kBusy.
  EXPECT_EQ(surface->Unlock(), SurfaceResult::kOk);
  return surface;
}

// Must stay the same formula as in Numbered. GetPixel gives the raw stored value, so one expected
// number serves both formats.
uint32_t NumberOf(int32_t x, int32_t y) { return 0x100u * static_cast<uint32_t>(y + 1) + static_cast<uint32_t>(x + 1); }

// Every pixel of the target: the numbered source pixel it should hold, or 0.
void ExpectPixels(const SoftSurface& target, const std::function<std::optional<std::pair<int, int>>(int, int)>& from,
                  const std::string& what) {
  // The assertion ends only this helper at the first wrong pixel; the calling test goes on with
  // its next case, which is why the message names the case.
  for (int32_t y = 0; y < target.GetHeight(); ++y) {
    for (int32_t x = 0; x < target.GetWidth(); ++x) {
      const auto source = from(x, y);
      // A new surface is all zeros and no numbered pixel is 0, so a 0 here demands that the copy
      // left this pixel alone, while a number demands that it was drawn from the right place.
      const uint32_t expected = source ? NumberOf(source->first, source->second) : 0u;
      ASSERT_EQ(target.GetPixel(x, y), expected) << what << " at (" << x << ", " << y << ")";
    }
  }
}

TEST(SoftSurfaceDevice, OnlySixteenAndThirtyTwoBitsAreMade) {
  // An unsupported depth gives no device at all; 15 and 24 are listed because they lie close to
  // the depths that are accepted.
  for (uint32_t bits : {0u, 1u, 8u, 15u, 24u, 64u}) EXPECT_EQ(SoftSurfaceDevice::Create(bits), nullptr) << bits;
  auto wide = SoftSurfaceDevice::Create(32);
  auto narrow = SoftSurfaceDevice::Create(16);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(wide->GetFormat(), SurfaceFormat::kX8R8G8B8);
  EXPECT_EQ(narrow->GetFormat(), SurfaceFormat::kR5G6B5);
  const SurfaceFormatInfo x888 = DescribeFormat(SurfaceFormat::kX8R8G8B8);
  EXPECT_EQ(x888.redMask, 0x00FF0000u);
  EXPECT_EQ(x888.alphaMask, 0u);
  EXPECT_EQ(x888.bitsPerPixel, 32u);
  const SurfaceFormatInfo r565 = DescribeFormat(SurfaceFormat::kR5G6B5);
  // Together the three masks cover all 16 bits, so this format has no spare bits, unlike the
  // 32-bit one, whose top byte belongs to no channel.
  EXPECT_EQ(r565.redMask | r565.greenMask | r565.blueMask, 0xFFFFu);
  EXPECT_EQ(r565.greenMask, 0x07E0u);
  EXPECT_EQ(r565.bitsPerPixel, 16u);
}

TEST(SoftSurfaceDevice, RefusesSizesItCannotHold) {
  SoftSurfaceDevice device(SurfaceFormat::kX8R8G8B8);
  struct Case {
    int32_t width, height;
  };
  // The limit is 16384 a side, so 16385 fails by one in either direction. The last case keeps both
  // sides within the limit and is refused all the same: it would be 2^28 pixels, or 1 GiB at four
  // bytes each.
  for (const Case c : {Case{0, 5}, Case{5, 0}, Case{-1, 5}, Case{5, -7}, Case{16385, 1}, Case{1, 16385},
                       Case{16384, 16384}}) {
    // Starts as kOk so that the check below passes only if the failed call writes its result.
    SurfaceResult result = SurfaceResult::kOk;
    EXPECT_EQ(device.CreateSurface(c.width, c.height, SurfaceMemory::kVideo, &result), nullptr)
        << c.width << " x " << c.height;
    EXPECT_EQ(result, SurfaceResult::kInvalidParams);
  }
  // Starts as a failure for the opposite reason: success has to be written too, not just implied
  // by the returned surface.
  SurfaceResult result = SurfaceResult::kLost;
  auto surface = device.CreateSurface(16384, 1, SurfaceMemory::kVideo, &result);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(result, SurfaceResult::kOk);
  // Reading the last pixel of the widest row shows that the whole row is there and that new
  // surfaces start as zeros.
  EXPECT_EQ(surface->GetPixel(16383, 0), 0u);
}

TEST(SoftSurface, LockGivesRowsByThePitch) {
  for (SurfaceFormat format : {SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5}) {
    SoftSurfaceDevice device(format);
    auto surface = Numbered(device, 5, 3);
    SurfaceLock lock;
    ASSERT_EQ(surface->Lock(lock), SurfaceResult::kOk);
    // The pitch is wider than a row, so a reader that ignores it goes wrong.
    EXPECT_GT(lock.pitch, 5 * static_cast<int32_t>(surface->GetBytesPerPixel()));
    EXPECT_EQ(lock.pitch % 4, 0);
    // Cleared beforehand because only two bytes are copied in for the 16-bit format; on a
    // little-endian machine they land in the low half and the upper half must be 0 for the
    // comparison.
    uint32_t second = 0;
    std::memcpy(&second, lock.bits + 2 * lock.pitch + surface->GetBytesPerPixel(), surface->GetBytesPerPixel());
    EXPECT_EQ(second, NumberOf(1, 2));
    // GetPixel is used while the lock is still held: a lock blocks drawing, not this kind of
    // reading.
    EXPECT_EQ(surface->GetPixel(4, 2), NumberOf(4, 2));
    // Coordinates outside the surface read as 0 instead of failing, here one past the last column
    // and one before the first.
    EXPECT_EQ(surface->GetPixel(5, 2), 0u);
    EXPECT_EQ(surface->GetPixel(-1, 0), 0u);
    ASSERT_EQ(surface->Unlock(), SurfaceResult::kOk);
  }
}

TEST(SoftSurface, LockedSurfacesRefuseDrawing) {
  SoftSurfaceDevice device(SurfaceFormat::kX8R8G8B8);
  auto target = device.CreateSurface(4, 4, SurfaceMemory::kVideo);
  auto source = Numbered(device, 2, 2);
  SurfaceLock lock;
  ASSERT_EQ(target->Lock(lock), SurfaceResult::kOk);
  SurfaceLock again;
  // Locks do not nest. The refused second call leaves its own SurfaceLock without a pointer, so a
  // caller cannot write through it by mistake.
  EXPECT_EQ(target->Lock(again), SurfaceResult::kBusy);
  EXPECT_EQ(again.bits, nullptr);
  EXPECT_EQ(target->Fill(nullptr, 7), SurfaceResult::kBusy);
  EXPECT_EQ(target->BltFast(0, 0, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kBusy);
  EXPECT_EQ(target->Unlock(), SurfaceResult::kOk);
  // The refused lock above was not counted, so a single Unlock released the surface and this one
  // finds nothing to release.
  EXPECT_EQ(target->Unlock(), SurfaceResult::kNotLocked);
  // Now the source is locked and the target free: a copy needs both of its surfaces unlocked.
  ASSERT_EQ(source->Lock(lock), SurfaceResult::kOk);
  EXPECT_EQ(target->Blt(nullptr, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kBusy);
  // None of the refused calls may have drawn anything before returning.
  EXPECT_EQ(target->GetPixel(0, 0), 0u);
}

TEST(SoftSurface, FillsClipToTheSurface) {
  struct Case {
    const char* what;
    SurfaceRect rect;
    int32_t left, top, right, bottom;  // what is filled
  };
  // Expected areas are half-open like the rectangles, on a 6 x 4 surface. "Over the right and
  // bottom" asks for 4..50 by 2..50 and keeps 4..6 by 2..4. The two cases that fill nothing expect
  // 0, 0, 0, 0, an area that holds no pixel, and still return kOk.
  const Case cases[] = {
      {"inside", {1, 1, 3, 2}, 1, 1, 3, 2},
      {"over the left and top", {-5, -5, 2, 2}, 0, 0, 2, 2},
      {"over the right and bottom", {4, 2, 50, 50}, 4, 2, 6, 4},
      {"wholly outside", {6, 0, 9, 4}, 0, 0, 0, 0},
      {"empty", {2, 2, 2, 3}, 0, 0, 0, 0},
  };
  for (SurfaceFormat format : {SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5}) {
    SoftSurfaceDevice device(format);
    for (const Case& c : cases) {
      auto surface = device.CreateSurface(6, 4, SurfaceMemory::kVideo);
      ASSERT_EQ(surface->Fill(&c.rect, 0x12345678u), SurfaceResult::kOk) << c.what;
      // A fill takes a raw pixel value and not a colour to convert: 16-bit pixels keep its low
      // half, while 32-bit pixels keep all of it, the unused top byte included.
      const uint32_t value = format == SurfaceFormat::kR5G6B5 ? 0x5678u : 0x12345678u;
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
          const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
          ASSERT_EQ(surface->GetPixel(x, y), inside ? value : 0u) << c.what << " at " << x << ", " << y;
        }
      }
    }
    auto surface = device.CreateSurface(6, 4, SurfaceMemory::kVideo);
    // Right less than left is an error, whereas right equal to left, as in the "empty" case above,
    // is a valid rectangle that draws nothing.
    const SurfaceRect inverted{3, 0, 1, 2};
    EXPECT_EQ(surface->Fill(&inverted, 1), SurfaceResult::kInvalidRect);
    // A null rectangle means the whole surface, so the far corner must be filled.
    EXPECT_EQ(surface->Fill(nullptr, 9), SurfaceResult::kOk);
    EXPECT_EQ(surface->GetPixel(5, 3), 9u);
  }
}

// x and y say where the top-left corner of the source rectangle lands on the target, and may be
// negative. BltFast takes no destination size, since it never stretches.
struct FastCase {
  const char* what;
  int32_t x, y;
  SurfaceRect source;
};

class FastCopy : public ::testing::TestWithParam<SurfaceFormat> {};

TEST_P(FastCopy, ClipsAtEveryEdgeOfBothSurfaces) {
  SoftSurfaceDevice device(GetParam());
  auto source = Numbered(device, 5, 4);
  // The target is 8 x 6. At x = -2 the first two source columns fall off, so target column 0 shows
  // source column 2. In the case beyond the source, the rectangle starts at (-2, -1), so source
  // pixel (0, 0) lands on target (2, 1): clipping must not slide the picture to the corner.
  const FastCase cases[] = {
      {"inside", 2, 1, {0, 0, 5, 4}},
      {"over the left", -2, 1, {0, 0, 5, 4}},
      {"over the top", 1, -3, {0, 0, 5, 4}},
      {"over the right", 6, 2, {0, 0, 5, 4}},
      {"over the bottom", 0, 4, {0, 0, 5, 4}},
      {"over every edge", -1, -1, {0, 0, 5, 4}},
      {"part of the source", 3, 3, {1, 1, 4, 3}},
      {"source rectangle beyond the source", 0, 0, {-2, -1, 7, 6}},
      {"wholly outside", 8, 0, {0, 0, 5, 4}},
  };
  for (const FastCase& c : cases) {
    auto target = device.CreateSurface(8, 6, SurfaceMemory::kVideo);
    ASSERT_EQ(target->BltFast(c.x, c.y, *source, &c.source, SourceKey::kIgnore), SurfaceResult::kOk) << c.what;
    ExpectPixels(
        *target,
        [&c](int x, int y) -> std::optional<std::pair<int, int>> {
          // Works backwards from the target pixel to the source pixel, independently of how the
          // copy clips: for x = 0 with c.x = -2 and source left 0 this gives column 2.
          const int sx = x - c.x + c.source.left;
          const int sy = y - c.y + c.source.top;
          const bool inRect = sx >= c.source.left && sx < c.source.right && sy >= c.source.top && sy < c.source.bottom;
          // 5 and 4 are the size of the numbered source made at the top of this test and must
          // change with it.
          const bool inSource = sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
          if (inRect && inSource) return std::make_pair(sx, sy);
          return std::nullopt;
        },
        c.what);
  }
}

TEST_P(FastCopy, SourceKeyLeavesTheTargetShowing) {
  SoftSurfaceDevice device(GetParam());
  auto source = Numbered(device, 3, 2);
  // Key the pixels (1, 0) and (2, 0) by a range; (0, 1) is just above it.
  source->SetColourKey(NumberOf(1, 0), NumberOf(2, 0));
  auto target = device.CreateSurface(3, 2, SurfaceMemory::kVideo);
  // The background 0x77 is below the smallest numbered pixel, 0x101, so a pixel that was skipped
  // cannot be mistaken for one that was copied.
  ASSERT_EQ(target->Fill(nullptr, 0x77u), SurfaceResult::kOk);
  ASSERT_EQ(target->BltFast(0, 0, *source, nullptr, SourceKey::kUse), SurfaceResult::kOk);
  EXPECT_EQ(target->GetPixel(0, 0), NumberOf(0, 0));
  // The key range includes both its ends: 0x102 and 0x103 are skipped, while 0x101 before it and
  // 0x201 in the next row are copied.
  EXPECT_EQ(target->GetPixel(1, 0), 0x77u);
  EXPECT_EQ(target->GetPixel(2, 0), 0x77u);
  EXPECT_EQ(target->GetPixel(0, 1), NumberOf(0, 1));
  // Without the flag the key is not looked at.
  ASSERT_EQ(target->BltFast(0, 0, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kOk);
  EXPECT_EQ(target->GetPixel(1, 0), NumberOf(1, 0));
  // A keyed stretch skips the same pixels.
  ASSERT_EQ(target->Fill(nullptr, 0x77u), SurfaceResult::kOk);
  // The same size as the source, so Blt maps pixels one to one and the expected numbers stay those
  // of the plain copy.
  const SurfaceRect whole{0, 0, 3, 2};
  ASSERT_EQ(target->Blt(&whole, *source, nullptr, SourceKey::kUse), SurfaceResult::kOk);
  EXPECT_EQ(target->GetPixel(2, 0), 0x77u);
  EXPECT_EQ(target->GetPixel(2, 1), NumberOf(2, 1));
}

INSTANTIATE_TEST_SUITE_P(Formats, FastCopy, ::testing::Values(SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5));

TEST(SoftSurface, KeyIgnoresTheUnusedTopByte) {
  SoftSurfaceDevice device(SurfaceFormat::kX8R8G8B8);
  auto source = device.CreateSurface(2, 1, SurfaceMemory::kSystem);
  const SurfaceRect first{0, 0, 1, 1};
  // The stored pixel differs from the key only in its top byte, 0xFF against 0x00, which no
  // channel uses, so it must still count as keyed.
  ASSERT_EQ(source->Fill(&first, 0xFF0000FFu), SurfaceResult::kOk);
  source->SetColourKey(0x000000FFu, 0x000000FFu);
  auto target = device.CreateSurface(2, 1, SurfaceMemory::kSystem);
  ASSERT_EQ(target->Fill(nullptr, 0x00123456u), SurfaceResult::kOk);
  ASSERT_EQ(target->BltFast(0, 0, *source, nullptr, SourceKey::kUse), SurfaceResult::kOk);
  EXPECT_EQ(target->GetPixel(0, 0), 0x00123456u);
  // The second source pixel was never filled and is 0. That is outside the key, so it is copied
  // over the background.
  EXPECT_EQ(target->GetPixel(1, 0), 0u);
}

TEST(SoftSurface, StretchSamplesUnderPixelCentres) {
  struct Case {
    const char* what;
    int32_t sourceWidth, destWidth;
    std::vector<int32_t> columns;  // the source column each destination column shows
  };
  // Destination column d shows source column (2d + 1) * source / (2 * dest), rounded down. Halving
  // 8 to 4 gives 8/8 = 1 and then 24/8 = 3, so the odd columns are kept; three onto five gives
  // 3/10, 9/10, 15/10, 21/10 and 27/10, hence 0, 0, 1, 2, 2.
  const Case cases[] = {
      {"doubled", 4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {"halved", 8, 4, {1, 3, 5, 7}},
      {"three onto five", 3, 5, {0, 0, 1, 2, 2}},
      {"five onto three", 5, 3, {0, 2, 4}},
      {"equal", 4, 4, {0, 1, 2, 3}},
  };
  for (SurfaceFormat format : {SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5}) {
    SoftSurfaceDevice device(format);
    for (const Case& c : cases) {
      // Both surfaces are square so that the one column table can be used for the rows as well.
      auto source = Numbered(device, c.sourceWidth, c.sourceWidth);
      auto target = device.CreateSurface(c.destWidth, c.destWidth, SurfaceMemory::kVideo);
      ASSERT_EQ(target->Blt(nullptr, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kOk) << c.what;
      for (int32_t y = 0; y < c.destWidth; ++y) {
        for (int32_t x = 0; x < c.destWidth; ++x) {
          // Rows follow the same sampling as columns.
          ASSERT_EQ(target->GetPixel(x, y), NumberOf(c.columns[static_cast<std::size_t>(x)],
                                                     c.columns[static_cast<std::size_t>(y)]))
              << c.what << " at " << x << ", " << y << " in " << static_cast<int>(format);
        }
      }
    }
  }
}

TEST(SoftSurface, ClippedStretchKeepsItsPicture) {
  // The same stretch drawn whole on a large target and clipped at each edge
  // of a small one: every pixel the small target gets is the large one's.
  SoftSurfaceDevice device(SurfaceFormat::kR5G6B5);
  auto source = Numbered(device, 6, 5);
  // Placed on the 10 x 9 target these run over the left and bottom, the top and right, the right
  // and bottom, and all four edges.
  const SurfaceRect places[] = {{-7, 2, 8, 12}, {3, -6, 14, 7}, {5, 4, 16, 15}, {-4, -4, 15, 15}};
  const SurfaceRect sourceRect{1, 0, 6, 5};
  for (const SurfaceRect& place : places) {
    auto large = device.CreateSurface(40, 40, SurfaceMemory::kVideo);
    // Moving each place by 20 keeps it wholly inside the 40 x 40 surface, since the coordinates
    // run from 13 to 36, so nothing is clipped there and it can serve as the reference.
    const SurfaceRect shifted{place.left + 20, place.top + 20, place.right + 20, place.bottom + 20};
    ASSERT_EQ(large->Blt(&shifted, *source, &sourceRect, SourceKey::kIgnore), SurfaceResult::kOk);
    auto small = device.CreateSurface(10, 9, SurfaceMemory::kVideo);
    ASSERT_EQ(small->Blt(&place, *source, &sourceRect, SourceKey::kIgnore), SurfaceResult::kOk);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 10; ++x) {
        // Sampling must be worked out from the unclipped rectangle; stretching the source over
        // just the visible part would shift or rescale the picture and fail here.
        ASSERT_EQ(small->GetPixel(x, y), large->GetPixel(x + 20, y + 20)) << place.left << "," << place.top;
        drawn += small->GetPixel(x, y) != 0 ? 1 : 0;
      }
    }
    // Two blank surfaces would also compare equal, so at least one pixel has to have been drawn.
    EXPECT_GT(drawn, 0);
  }
}

// A copy stretched along one axis only: the other axis is copied one to one,
// clipped at both surfaces' edges like a plain copy.
TEST(SoftSurface, AStretchAlongOneAxisCopiesTheOtherOneToOne) {
  struct Case {
    const char* what;
    SurfaceRect dest;
    SurfaceRect source;
  };
  // The numbered source is 5 x 4; the target 8 x 6.
  const Case cases[] = {
      {"rows doubled", {1, 0, 4, 6}, {0, 1, 3, 4}},
      {"rows doubled over the left and bottom edges", {-2, 2, 3, 10}, {0, 0, 5, 4}},
      {"columns halved", {0, 1, 2, 5}, {1, 0, 5, 4}},
      {"columns tripled over the right edge, rows beyond the source", {5, -1, 14, 5}, {2, -1, 5, 5}},
  };
  for (SurfaceFormat format : {SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5}) {
    SoftSurfaceDevice device(format);
    auto source = Numbered(device, 5, 4);
    for (const Case& c : cases) {
      auto target = device.CreateSurface(8, 6, SurfaceMemory::kVideo);
      ASSERT_EQ(target->Blt(&c.dest, *source, &c.source, SourceKey::kIgnore), SurfaceResult::kOk) << c.what;
      // The source position under each destination pixel's centre.
      const auto sample = [](int dest, int destStart, int destSpan, int sourceStart, int sourceSpan) {
        // Rounding down relies on dest not being before destStart, which the caller checks first.
        // The source start is added after the division, so a negative one does not disturb the
        // rounding. With rows doubled, destination row 3 gives 1 + 7 * 3 / 12 = 2.
        return sourceStart + ((2 * (dest - destStart) + 1) * sourceSpan) / (2 * destSpan);
      };
      ExpectPixels(
          *target,
          [&c, &sample](int x, int y) -> std::optional<std::pair<int, int>> {
            if (x < c.dest.left || x >= c.dest.right || y < c.dest.top || y >= c.dest.bottom) return std::nullopt;
            const int sx = sample(x, c.dest.left, c.dest.right - c.dest.left, c.source.left,
                                  c.source.right - c.source.left);
            const int sy = sample(y, c.dest.top, c.dest.bottom - c.dest.top, c.source.top,
                                  c.source.bottom - c.source.top);
            // A source rectangle may reach beyond the source, and the target stays untouched
            // there. In the last case destination row 4 samples source row -1 + 11 * 6 / 12 = 4,
            // one past the end, so it keeps its zeros.
            if (sx < 0 || sx >= 5 || sy < 0 || sy >= 4) return std::nullopt;
            return std::make_pair(sx, sy);
          },
          c.what);
    }
  }
}

TEST(SoftSurface, InvalidAndEmptyRectangles) {
  SoftSurfaceDevice device(SurfaceFormat::kX8R8G8B8);
  auto source = Numbered(device, 4, 4);
  auto target = device.CreateSurface(4, 4, SurfaceMemory::kVideo);
  const SurfaceRect inverted{3, 0, 1, 4};
  const SurfaceRect empty{1, 1, 1, 3};
  EXPECT_EQ(target->Blt(&inverted, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kInvalidRect);
  EXPECT_EQ(target->Blt(nullptr, *source, &inverted, SourceKey::kIgnore), SurfaceResult::kInvalidRect);
  EXPECT_EQ(target->BltFast(0, 0, *source, &inverted, SourceKey::kIgnore), SurfaceResult::kInvalidRect);
  EXPECT_EQ(target->Blt(&empty, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kOk);
  // The position is itself representable, but adding the width of 4 would overflow 32 bits; the
  // call is refused instead of wrapping round.
  EXPECT_EQ(target->BltFast(INT32_MAX - 1, 0, *source, nullptr, SourceKey::kIgnore), SurfaceResult::kInvalidRect);
  // Checked once for all the calls above: neither the refused ones nor the empty one may have
  // touched the target.
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(target->GetPixel(x, y), 0u);
  }
  // Surfaces of different formats are not copied between.
  SoftSurfaceDevice other(SurfaceFormat::kR5G6B5);
  // The sizes match, so the formats are the only reason left for the refusal.
  auto narrow = Numbered(other, 4, 4);
  EXPECT_EQ(target->BltFast(0, 0, *narrow, nullptr, SourceKey::kIgnore), SurfaceResult::kInvalidParams);
}

TEST(SoftSurface, CopyWithinOneSurfaceReadsThePictureBeforeIt) {
  SoftSurfaceDevice device(SurfaceFormat::kX8R8G8B8);
  auto surface = Numbered(device, 5, 1);
  const SurfaceRect first4{0, 0, 4, 1};
  // Source and destination overlap, one pixel apart. Copying left to right in place would read
  // pixels already overwritten and spread pixel 0 along the whole row.
  ASSERT_EQ(surface->BltFast(1, 0, *surface, &first4, SourceKey::kIgnore), SurfaceResult::kOk);
  const uint32_t expected[] = {NumberOf(0, 0), NumberOf(0, 0), NumberOf(1, 0), NumberOf(2, 0), NumberOf(3, 0)};
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(surface->GetPixel(x, 0), expected[x]) << x;
}

TEST(SoftSurface, SixteenBitPixelsWidenByRepeatingTopBits) {
  struct Case {
    uint32_t pixel, wide;
  };
  SoftSurfaceDevice device(SurfaceFormat::kR5G6B5);
  auto surface = device.CreateSurface(1, 1, SurfaceMemory::kSystem);
  // Each channel is shifted up to eight bits and its top bits fill the gap, so full stays 0xFF and
  // zero stays 0. In 0x8410 red and blue are 16, giving 128 + 4 = 0x84, while the six-bit green is
  // 32, giving 128 + 2 = 0x82.
  for (const Case c : {Case{0xF800u, 0xFF0000u}, Case{0x07E0u, 0x00FF00u}, Case{0x001Fu, 0x0000FFu},
                       Case{0xFFFFu, 0xFFFFFFu}, Case{0x0000u, 0u}, Case{0x8410u, 0x848284u},
                       Case{0xFC08u, 0xFF8242u}}) {
    ASSERT_EQ(surface->Fill(nullptr, c.pixel), SurfaceResult::kOk);
    EXPECT_EQ(surface->GetPixelX8R8G8B8(0, 0), c.wide) << std::hex << c.pixel;
  }
}

class LostSurface : public ::testing::TestWithParam<SurfaceFormat> {};

TEST_P(LostSurface, RefusesWorkUntilRestored) {
  SoftSurfaceDevice device(GetParam());
  auto video = device.CreateSurface(3, 3, SurfaceMemory::kVideo);
  auto system = Numbered(device, 3, 3);
  ASSERT_EQ(video->Fill(nullptr, 5), SurfaceResult::kOk);
  // Only surfaces in video memory are lost; system memory keeps its picture, which is what makes
  // the redraw further down possible.
  device.LoseSurfaces();
  EXPECT_TRUE(video->IsLost());
  EXPECT_FALSE(system->IsLost());
  SurfaceLock lock;
  EXPECT_EQ(video->Lock(lock), SurfaceResult::kLost);
  EXPECT_EQ(video->Fill(nullptr, 1), SurfaceResult::kLost);
  EXPECT_EQ(video->BltFast(0, 0, *system, nullptr, SourceKey::kIgnore), SurfaceResult::kLost);
  // A lost source stops a copy just as a lost target does.
  EXPECT_EQ(system->BltFast(0, 0, *video, nullptr, SourceKey::kIgnore), SurfaceResult::kLost);

  // The next two restores fail and leave the surface lost, so a caller has to be ready to try
  // again; the third one succeeds.
  device.FailRestores(2);
  EXPECT_EQ(video->Restore(), SurfaceResult::kLost);
  EXPECT_EQ(video->Restore(), SurfaceResult::kLost);
  EXPECT_TRUE(video->IsLost());
  EXPECT_EQ(video->Restore(), SurfaceResult::kOk);
  EXPECT_FALSE(video->IsLost());
  // Its memory came back empty: the picture has to be drawn again.
  EXPECT_EQ(video->GetPixel(1, 1), 0u);
  EXPECT_EQ(video->BltFast(0, 0, *system, nullptr, SourceKey::kIgnore), SurfaceResult::kOk);
  EXPECT_EQ(video->GetPixel(2, 2), NumberOf(2, 2));
  // A surface made after the loss is not lost, and restoring a sound one
  // changes nothing.
  auto later = device.CreateSurface(1, 1, SurfaceMemory::kVideo);
  EXPECT_FALSE(later->IsLost());
  EXPECT_EQ(system->Restore(), SurfaceResult::kOk);
  EXPECT_EQ(system->GetPixel(2, 2), NumberOf(2, 2));
}

INSTANTIATE_TEST_SUITE_P(Formats, LostSurface, ::testing::Values(SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5));

TEST(SoftSurfaceDevice, InjectedCreateAndLockFailures) {
  SoftSurfaceDevice device(SurfaceFormat::kR5G6B5);
  // The count is used up by the failed call, so the creation that follows works without any reset.
  device.FailCreates(1);
  SurfaceResult result = SurfaceResult::kOk;
  EXPECT_EQ(device.CreateSurface(2, 2, SurfaceMemory::kVideo, &result), nullptr);
  EXPECT_EQ(result, SurfaceResult::kOutOfMemory);
  auto surface = device.CreateSurface(2, 2, SurfaceMemory::kVideo, &result);
  ASSERT_NE(surface, nullptr);
  device.FailLocks(1);
  SurfaceLock lock;
  // An injected failure reports kBusy although nobody holds the surface, and it must not leave the
  // surface marked as locked, or the retry would fail as well.
  EXPECT_EQ(surface->Lock(lock), SurfaceResult::kBusy);
  EXPECT_FALSE(surface->IsLocked());
  EXPECT_EQ(surface->Lock(lock), SurfaceResult::kOk);
  EXPECT_EQ(surface->Unlock(), SurfaceResult::kOk);
}

TEST(PresentSurface, FramesReachThePresenterAsX8R8G8B8) {
  for (SurfaceFormat format : {SurfaceFormat::kX8R8G8B8, SurfaceFormat::kR5G6B5}) {
    SoftSurfaceDevice device(format);
    auto buffer = device.CreateSurface(3, 2, SurfaceMemory::kVideo);
    // Covers just the last pixel, (2, 1), which is index 1 * 3 + 2 = 5 of the frame. A frame that
    // took over the row padding or swapped width and height would show it elsewhere.
    const SurfaceRect corner{2, 1, 3, 2};
    // The same red in each format's own bits; 0xF800 widens to 0xFF0000, so one expected frame
    // serves both.
    const uint32_t red = format == SurfaceFormat::kR5G6B5 ? 0xF800u : 0x00FF0000u;
    ASSERT_EQ(buffer->Fill(&corner, red), SurfaceResult::kOk);
    FramePresenter presenter;  // never opened: frames stay in memory
    ASSERT_EQ(PresentSurface(presenter, *buffer), SurfaceResult::kOk);
    ASSERT_EQ(presenter.LastWidth(), 3);
    ASSERT_EQ(presenter.LastHeight(), 2);
    const std::vector<uint32_t> expected = {0, 0, 0, 0, 0, 0x00FF0000u};
    EXPECT_EQ(presenter.LastFrame(), expected);
    EXPECT_EQ(buffer->ToX8R8G8B8(), expected);

    device.LoseSurfaces();
    // A new presenter is needed because the first one still holds the earlier frame; here an empty
    // last frame shows that nothing of the lost surface was passed on.
    FramePresenter fresh;
    EXPECT_EQ(PresentSurface(fresh, *buffer), SurfaceResult::kLost);
    EXPECT_TRUE(fresh.LastFrame().empty());
  }
}

}  // namespace
}  // namespace platform
