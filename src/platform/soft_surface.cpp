/*
 * Keeps pictures in ordinary memory and fills, copies and shows them without a graphics device. A
 * SoftSurfaceDevice shares one SurfaceFaults record with the surfaces it makes, so raising the
 * loss count there makes its older video-memory surfaces lost until each is restored. Blt and
 * BltFast both end in Copy, which maps columns and rows separately with MapAxis and then picks a
 * row copier by pixel size and by whether the widths agree. Locking, filling, copying and
 * presenting first go through CheckUsable, so a lost or locked surface is refused before its
 * pixels are touched.
 */
#include "platform/soft_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/frame_presenter.h"

namespace platform {

// Held by shared_ptr in the device and in its surfaces, so a surface that outlives its device can
// still read it. The three failing counters run down by one for each call they refuse.
struct SurfaceFaults {
  // Only ever rises. A video-memory surface remembers the value it was made or last restored at
  // and is lost while that is smaller, so after two losses in a row one Restore is enough.
  uint64_t lossCount = 0;
  int32_t failingRestores = 0;
  int32_t failingCreates = 0;
  int32_t failingLocks = 0;
};

namespace {

constexpr int32_t kMaxSide = 16384;
// 64 Mi pixels, at most 256 MiB at 4 bytes each before padding. 16384 x 4096 just fits, while
// 16384 x 16384 passes the side limit and is refused here.
constexpr uint64_t kMaxPixels = uint64_t{64} << 20;
// Rows are padded past the 16-byte boundary so that code which takes the
// row width for the pitch goes wrong at once rather than on some sizes only.
constexpr int32_t kRowAlignment = 16;
constexpr int32_t kRowSlack = 16;

// Uses up one planned failure, if one is left. Callers ask only after their own checks have
// passed, so a call that would have been refused anyway does not consume a fault.
bool TakeFault(int32_t& counter) {
  if (counter <= 0) return false;
  --counter;
  return true;
}

// The bits that count when a pixel is compared with a colour key. In 32-bit pixels the top byte is
// left out, so 0xFF123456 and 0x00123456 match the same key.
uint32_t ColourMask(SurfaceFormat format) {
  return format == SurfaceFormat::kR5G6B5 ? 0xFFFFu : 0x00FFFFFFu;
}

template <typename TPixel>
TPixel Load(const uint8_t* at) {
  // Goes through memcpy because reading a TPixel through a cast byte pointer would break the
  // aliasing rules; for such small sizes it normally costs no more than a plain load.
  TPixel value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <typename TPixel>
void Store(uint8_t* at, TPixel value) {
  std::memcpy(at, &value, sizeof value);
}

// One axis of a copy: destination positions [first, last) of the requested
// destination span that land inside the destination surface, each with the
// source position it samples (-1 when that lies outside the source surface).
// A copy of equal spans, most of a frame's copies, samples one to one and
// keeps no table: a table per copy cost more than the copy's pixels.
struct TAxis {
  // Equal first and last mean that nothing is visible on this axis; the defaults stand for that,
  // and Copy stops there before any lookup.
  int32_t first = 0;
  int32_t last = 0;
  bool oneToOne = false;
  int64_t shift = 0;  // source position minus destination position, one to one
  int32_t sourceLimit = 0;
  // Entry 0 belongs to destination position `first`; stays empty when oneToOne is set.
  std::vector<int32_t> source;

  // destPosition must lie in [first, last): the table lookup is not checked. A result of -1 tells
  // the copier to leave that destination pixel as it is.
  int32_t At(int32_t destPosition) const {
    if (!oneToOne) return source[static_cast<std::size_t>(destPosition - first)];
    const int64_t position = destPosition + shift;
    return position >= 0 && position < sourceLimit ? static_cast<int32_t>(position) : -1;
  }
};

// Example: a span of 8 starting at -2 on a surface 4 wide, fed from 4 source pixels at 0. Offsets
// 2 to 5 are visible, so first is 0 and last is 4, and the table holds 1, 1, 2, 2. The offsets
// still count from the requested start, which is what keeps a clipped picture in place. destSpan
// must not be 0, as it is a divisor below.
TAxis MapAxis(int32_t destStart, int32_t destSpan, int32_t destLimit, int32_t sourceStart, int32_t sourceSpan,
              int32_t sourceLimit) {
  TAxis axis;
  // Offsets into the requested span, not surface positions. They are 64-bit because negating the
  // lowest int32_t, or subtracting it from the limit, would overflow.
  const int64_t from = std::max<int64_t>(0, -static_cast<int64_t>(destStart));
  const int64_t to = std::min<int64_t>(destSpan, static_cast<int64_t>(destLimit) - destStart);
  if (from >= to) return axis;
  axis.first = static_cast<int32_t>(destStart + from);
  axis.last = static_cast<int32_t>(destStart + to);
  axis.sourceLimit = sourceLimit;
  if (destSpan == sourceSpan) {
    // ((2i + 1) * span) / (2 * span) is i: the sample beside each position.
    axis.oneToOne = true;
    // With the destination at 10 and the source at 3 the shift is -7, so destination 12 reads
    // source 5.
    axis.shift = static_cast<int64_t>(sourceStart) - destStart;
    return axis;
  }
  axis.source.reserve(static_cast<std::size_t>(to - from));
  for (int64_t i = from; i < to; ++i) {
    // Since i is below destSpan, the offset stays below sourceSpan. Both spans fit in int32_t, so
    // the product fits in 64 bits.
    const int64_t offset = ((2 * i + 1) * sourceSpan) / (2 * static_cast<int64_t>(destSpan));
    const int64_t position = sourceStart + offset;
    axis.source.push_back(position >= 0 && position < sourceLimit ? static_cast<int32_t>(position) : -1);
  }
  return axis;
}

// A colour key made ready for a copy: the bounds are already masked, so only the pixel needs
// masking in the test.
struct TCopyKey {
  bool use = false;
  uint32_t mask = 0;
  uint32_t low = 0;
  uint32_t high = 0;
  // Both ends are inclusive, so low equal to high hides exactly one colour; a low above high hides
  // nothing.
  bool Skips(uint32_t pixel) const {
    const uint32_t value = pixel & mask;
    return use && value >= low && value <= high;
  }
};

TCopyKey MakeCopyKey(bool use, SurfaceFormat format, uint32_t low, uint32_t high) {
  TCopyKey key;
  key.use = use;
  key.mask = ColourMask(format);
  key.low = low & key.mask;
  key.high = high & key.mask;
  return key;
}

// The general copier for stretched widths: each pixel looks up its source column and is tested
// against the key on its own. Positions without a source pixel, and pixels the key skips, keep
// what the destination held.
template <typename TPixel>
void CopyRows(uint8_t* destBase, int32_t destPitch, const uint8_t* sourceBase, int32_t sourcePitch,
              const TAxis& columns, const TAxis& rows, const TCopyKey& key) {
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const int32_t sourceY = rows.At(y);
    if (sourceY < 0) continue;
    uint8_t* destRow = destBase + static_cast<std::ptrdiff_t>(y) * destPitch;
    const uint8_t* sourceRow = sourceBase + static_cast<std::ptrdiff_t>(sourceY) * sourcePitch;
    for (int32_t x = columns.first; x < columns.last; ++x) {
      const int32_t sourceX = columns.At(x);
      if (sourceX < 0) continue;
      const TPixel pixel = Load<TPixel>(sourceRow + static_cast<std::size_t>(sourceX) * sizeof(TPixel));
      if (key.Skips(pixel)) continue;
      Store<TPixel>(destRow + static_cast<std::size_t>(x) * sizeof(TPixel), pixel);
    }
  }
}

// The valid destination columns of an axis mapped one to one, which form a
// single run: [first, last) and the source column of `first`.
struct TRun {
  int32_t first = 0;
  int32_t last = 0;
  int32_t source = 0;
};

// Relies on the source column rising by one with each destination column, so that the valid ones
// are adjacent. With first 0, last 6, shift -2 and a source 3 wide, columns 2 to 4 are valid,
// giving the run [2, 5) from source column 0. If none is valid, first equals last.
TRun RunOf(const TAxis& columns) {
  TRun run;
  run.first = columns.first;
  while (run.first < columns.last && columns.At(run.first) < 0) {
    ++run.first;
  }
  run.last = run.first;
  while (run.last < columns.last && columns.At(run.last) >= 0) {
    ++run.last;
  }
  if (run.first < run.last) run.source = columns.At(run.first);
  return run;
}

// The common cases, copies of equal widths, row by row: whole rows moved at
// once without a key, a plain test per pixel with one.
template <typename TPixel>
void CopyRowsUnscaled(uint8_t* destBase, int32_t destPitch, const uint8_t* sourceBase, int32_t sourcePitch,
                      const TAxis& columns, const TAxis& rows, const TCopyKey& key) {
  // Only the widths have to be equal here. Rows still go through At, so a picture stretched in
  // height alone can use this copier too. The run is worked out once because the columns are the
  // same for every row.
  const TRun run = RunOf(columns);
  if (run.first >= run.last) return;
  const std::size_t count = static_cast<std::size_t>(run.last - run.first);
  for (int32_t y = rows.first; y < rows.last; ++y) {
    const int32_t sourceY = rows.At(y);
    if (sourceY < 0) continue;
    uint8_t* dest = destBase + static_cast<std::ptrdiff_t>(y) * destPitch +
                    static_cast<std::size_t>(run.first) * sizeof(TPixel);
    const uint8_t* source = sourceBase + static_cast<std::ptrdiff_t>(sourceY) * sourcePitch +
                            static_cast<std::size_t>(run.source) * sizeof(TPixel);
    if (!key.use) {
      std::memmove(dest, source, count * sizeof(TPixel));
      continue;
    }
    // The key's test written out: most of a drawn frame passes through here.
    const uint32_t mask = key.mask;
    const uint32_t low = key.low;
    const uint32_t high = key.high;
    for (std::size_t i = 0; i < count; ++i, dest += sizeof(TPixel), source += sizeof(TPixel)) {
      const TPixel pixel = Load<TPixel>(source);
      const uint32_t value = pixel & mask;
      // The opposite of TCopyKey::Skips with `use` known to be true; the two must stay in step, or
      // stretched and unstretched copies would treat the same key differently.
      if (value < low || value > high) Store<TPixel>(dest, pixel);
    }
  }
}

// Only reversed edges are refused. An empty rectangle, with left equal to right, passes and later
// ends as a successful call that changes nothing.
SurfaceResult CheckRect(const SurfaceRect& rect) {
  return rect.right < rect.left || rect.bottom < rect.top ? SurfaceResult::kInvalidRect : SurfaceResult::kOk;
}

SurfaceRect Whole(const SoftSurface& surface) { return {0, 0, surface.GetWidth(), surface.GetHeight()}; }

}  // namespace

SurfaceFormatInfo DescribeFormat(SurfaceFormat format) {
  if (format == SurfaceFormat::kR5G6B5) return {0xF800u, 0x07E0u, 0x001Fu, 0u, 16u};
  return {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u, 32u};
}

// Repeating the top bits makes the full range reach both ends: red 31 becomes 248 | 7 = 255 and 0
// stays 0, where a plain shift would stop at 248. A middle value of 16 becomes 132.
uint32_t WidenR5G6B5(uint32_t pixel) {
  const uint32_t red = (pixel >> 11) & 0x1Fu;
  const uint32_t green = (pixel >> 5) & 0x3Fu;
  const uint32_t blue = pixel & 0x1Fu;
  return ((red << 3 | red >> 2) << 16) | ((green << 2 | green >> 4) << 8) | (blue << 3 | blue >> 2);
}

// Drops the low 3, 2 and 3 bits of red, green and blue without rounding: 0x00FF8040 becomes
// 0xFC08. Because WidenR5G6B5 keeps the top bits, narrowing a widened pixel gives the original
// back.
uint16_t NarrowToR5G6B5(uint32_t pixel) {
  return static_cast<uint16_t>(((pixel >> 19) & 0x1Fu) << 11 | ((pixel >> 10) & 0x3Fu) << 5 | ((pixel >> 3) & 0x1Fu));
}

std::optional<SurfaceFormat> SurfaceFormatForBits(uint32_t bitsPerPixel) {
  if (bitsPerPixel == 32) return SurfaceFormat::kX8R8G8B8;
  if (bitsPerPixel == 16) return SurfaceFormat::kR5G6B5;
  return std::nullopt;
}

const char* SurfaceResultText(SurfaceResult result) {
  switch (result) {
    case SurfaceResult::kOk: return "no error";
    case SurfaceResult::kLost: return "the surface memory is gone";
    case SurfaceResult::kBusy: return "the surface is locked";
    case SurfaceResult::kNotLocked: return "the surface is not locked";
    case SurfaceResult::kInvalidRect: return "the rectangle is invalid";
    case SurfaceResult::kInvalidParams: return "a parameter is incorrect";
    case SurfaceResult::kOutOfMemory: return "not enough memory";
  }
  return "";
}

// faults_ is declared first in the class and so initialised first; lossCount_ reads through the
// member, since the parameter is empty after the move. Starting at the current count means that a
// surface made after a loss is not itself lost.
SoftSurface::SoftSurface(std::shared_ptr<SurfaceFaults> faults, int32_t width, int32_t height,
                         SurfaceFormat format, SurfaceMemory memory)
    : faults_(std::move(faults)),
      width_(width),
      height_(height),
      bytesPerPixel_(DescribeFormat(format).bitsPerPixel / 8),
      format_(format),
      memory_(memory),
      lossCount_(faults_->lossCount) {
  const int32_t rowBytes = width * static_cast<int32_t>(bytesPerPixel_);
  // Rounds up to 16 bytes and then adds the slack: 5 pixels of 16 bits are 10 bytes, rounded to
  // 16, for a pitch of 32. Every access to a row has to step by pitch_, not by the width.
  pitch_ = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment + kRowSlack;
  pixels_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0);
}

SoftSurface::~SoftSurface() = default;

bool SoftSurface::IsLost() const { return memory_ == SurfaceMemory::kVideo && lossCount_ < faults_->lossCount; }

// Loss is only a matter of counts, as the pixel memory stays allocated throughout. A planned
// failure returns before the count is updated, so the surface remains lost and can be tried again.
// The lock state is not touched.
SurfaceResult SoftSurface::Restore() {
  if (!IsLost()) return SurfaceResult::kOk;
  if (TakeFault(faults_->failingRestores)) return SurfaceResult::kLost;
  lossCount_ = faults_->lossCount;
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  return SurfaceResult::kOk;
}

// Loss is reported ahead of a lock, so a surface that is both gives kLost.
SurfaceResult SoftSurface::CheckUsable() const {
  if (IsLost()) return SurfaceResult::kLost;
  if (locked_) return SurfaceResult::kBusy;
  return SurfaceResult::kOk;
}

SurfaceResult SoftSurface::Lock(SurfaceLock& lock) {
  // Cleared first, so that a refused lock leaves the caller with null bits and a pitch of 0 rather
  // than values from an earlier lock.
  lock = SurfaceLock{};
  if (const SurfaceResult usable = CheckUsable(); usable != SurfaceResult::kOk) return usable;
  // A planned failure answers kBusy although locked_ stays false, so no Unlock is owed for it.
  if (TakeFault(faults_->failingLocks)) return SurfaceResult::kBusy;
  locked_ = true;
  lock.bits = pixels_.data();
  lock.pitch = pitch_;
  return SurfaceResult::kOk;
}

// Does not ask whether the surface is lost, so one that was lost while locked can still be
// unlocked.
SurfaceResult SoftSurface::Unlock() {
  if (!locked_) return SurfaceResult::kNotLocked;
  locked_ = false;
  return SurfaceResult::kOk;
}

// The bounds are stored as given and masked only when a TCopyKey is built from them.
void SoftSurface::SetColourKey(uint32_t low, uint32_t high) {
  hasKey_ = true;
  keyLow_ = low;
  keyHigh_ = high;
}

SurfaceResult SoftSurface::Fill(const SurfaceRect* rect, uint32_t value) {
  if (const SurfaceResult usable = CheckUsable(); usable != SurfaceResult::kOk) return usable;
  const SurfaceRect area = rect != nullptr ? *rect : Whole(*this);
  if (const SurfaceResult valid = CheckRect(area); valid != SurfaceResult::kOk) return valid;
  // Clips to the surface: left -5 and right 3 on a surface 10 wide fill columns 0 to 2.
  const int32_t left = std::max(area.left, 0);
  const int32_t top = std::max(area.top, 0);
  const int32_t right = std::min(area.right, width_);
  const int32_t bottom = std::min(area.bottom, height_);
  if (left >= right || top >= bottom) return SurfaceResult::kOk;
  // A frame is cleared every time it is drawn: one row filled pixel by
  // pixel, the others copied from it.
  const std::size_t start = static_cast<std::size_t>(left) * static_cast<std::size_t>(bytesPerPixel_);
  const std::size_t length = static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bytesPerPixel_);
  uint8_t* first = Row(top) + start;
  for (int32_t x = left; x < right; ++x) {
    uint8_t* at = first + static_cast<std::size_t>(x - left) * static_cast<std::size_t>(bytesPerPixel_);
    if (bytesPerPixel_ == 2) {
      Store<uint16_t>(at, static_cast<uint16_t>(value));
    } else {
      Store<uint32_t>(at, value);
    }
  }
  // Copies only the filled span, so the pixels beside the rectangle and the row padding keep their
  // contents.
  for (int32_t y = top + 1; y < bottom; ++y) std::memcpy(Row(y) + start, first, length);
  return SurfaceResult::kOk;
}

// Gives the destination the size of the source rectangle, so Copy always takes the unscaled path.
// The source rectangle is checked before either surface's state, so a reversed one is reported as
// such even on a lost surface.
SurfaceResult SoftSurface::BltFast(int32_t x, int32_t y, const SoftSurface& source, const SurfaceRect* sourceRect,
                                   SourceKey key) {
  const SurfaceRect from = sourceRect != nullptr ? *sourceRect : Whole(source);
  if (const SurfaceResult valid = CheckRect(from); valid != SurfaceResult::kOk) return valid;
  const int64_t right = static_cast<int64_t>(x) + (static_cast<int64_t>(from.right) - from.left);
  const int64_t bottom = static_cast<int64_t>(y) + (static_cast<int64_t>(from.bottom) - from.top);
  // Only the upper end needs a test: the width and height are not negative here, so right and
  // bottom cannot fall below x and y.
  if (right > INT32_MAX || bottom > INT32_MAX) return SurfaceResult::kInvalidRect;
  const SurfaceRect dest{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  return Copy(dest, source, from, key);
}

SurfaceResult SoftSurface::Blt(const SurfaceRect* destRect, const SoftSurface& source, const SurfaceRect* sourceRect,
                               SourceKey key) {
  const SurfaceRect dest = destRect != nullptr ? *destRect : Whole(*this);
  const SurfaceRect from = sourceRect != nullptr ? *sourceRect : Whole(source);
  return Copy(dest, source, from, key);
}

// Both surfaces must be neither lost nor locked, the source included although it is only read.
// Each refusal comes before the first pixel is written, so a failed copy leaves the destination
// unchanged.
SurfaceResult SoftSurface::Copy(const SurfaceRect& dest, const SoftSurface& source, const SurfaceRect& sourceRect,
                                SourceKey key) {
  if (const SurfaceResult usable = CheckUsable(); usable != SurfaceResult::kOk) return usable;
  if (const SurfaceResult usable = source.CheckUsable(); usable != SurfaceResult::kOk) return usable;
  if (CheckRect(dest) != SurfaceResult::kOk || CheckRect(sourceRect) != SurfaceResult::kOk) {
    return SurfaceResult::kInvalidRect;
  }
  // Surfaces of two formats cannot be copied between without conversion,
  // which the display never asks for.
  if (source.format_ != format_) return SurfaceResult::kInvalidParams;
  const int64_t destWidth = static_cast<int64_t>(dest.right) - dest.left;
  const int64_t destHeight = static_cast<int64_t>(dest.bottom) - dest.top;
  const int64_t sourceWidth = static_cast<int64_t>(sourceRect.right) - sourceRect.left;
  const int64_t sourceHeight = static_cast<int64_t>(sourceRect.bottom) - sourceRect.top;
  // Also keeps a zero span away from the division in MapAxis.
  if (destWidth == 0 || destHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return SurfaceResult::kOk;
  // Two int32_t edges can lie further apart than int32_t holds, and the spans are narrowed to it
  // below.
  if (destWidth > INT32_MAX || destHeight > INT32_MAX || sourceWidth > INT32_MAX || sourceHeight > INT32_MAX) {
    return SurfaceResult::kInvalidRect;
  }
  const TAxis columns = MapAxis(dest.left, static_cast<int32_t>(destWidth), width_, sourceRect.left,
                                static_cast<int32_t>(sourceWidth), source.width_);
  const TAxis rows = MapAxis(dest.top, static_cast<int32_t>(destHeight), height_, sourceRect.top,
                             static_cast<int32_t>(sourceHeight), source.height_);
  if (columns.first >= columns.last || rows.first >= rows.last) return SurfaceResult::kOk;

  // A copy within one surface reads from a snapshot, so overlapping
  // rectangles see the picture as it was before the copy.
  std::vector<uint8_t> snapshot;
  const uint8_t* sourceBase = source.pixels_.data();
  // The memmove in CopyRowsUnscaled covers overlap within one row only; without the snapshot, a
  // copy moved down by one row would read rows it had just overwritten. The whole buffer is
  // copied, so the source pitch still applies.
  if (&source == this) {
    snapshot = pixels_;
    sourceBase = snapshot.data();
  }
  // The key belongs to the source surface; one set on the destination has no effect. Asking for
  // the key on a source that has none gives a plain copy.
  const TCopyKey copyKey =
      MakeCopyKey(key == SourceKey::kUse && source.hasKey_, format_, source.keyLow_, source.keyHigh_);
  if (destWidth == sourceWidth && bytesPerPixel_ == 2) {
    CopyRowsUnscaled<uint16_t>(pixels_.data(), pitch_, sourceBase, source.pitch_, columns, rows, copyKey);
  } else if (destWidth == sourceWidth) {
    CopyRowsUnscaled<uint32_t>(pixels_.data(), pitch_, sourceBase, source.pitch_, columns, rows, copyKey);
  } else if (bytesPerPixel_ == 2) {
    CopyRows<uint16_t>(pixels_.data(), pitch_, sourceBase, source.pitch_, columns, rows, copyKey);
  } else {
    CopyRows<uint32_t>(pixels_.data(), pitch_, sourceBase, source.pitch_, columns, rows, copyKey);
  }
  return SurfaceResult::kOk;
}

// Builds its test with MakeCopyKey, as Copy does, so the two agree on each pixel. Without a key
// nothing is hidden.
bool SoftSurface::KeyHides(int32_t x, int32_t y) const {
  return MakeCopyKey(hasKey_, format_, keyLow_, keyHigh_).Skips(GetPixel(x, y));
}

uint32_t SoftSurface::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* at = Row(y) + static_cast<std::size_t>(x) * bytesPerPixel_;
  return bytesPerPixel_ == 2 ? Load<uint16_t>(at) : Load<uint32_t>(at);
}

uint32_t SoftSurface::GetPixelX8R8G8B8(int32_t x, int32_t y) const {
  const uint32_t pixel = GetPixel(x, y);
  return format_ == SurfaceFormat::kR5G6B5 ? WidenR5G6B5(pixel) : pixel & 0x00FFFFFFu;
}

std::vector<uint32_t> SoftSurface::ToX8R8G8B8() const {
  std::vector<uint32_t> frame(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      // Indexed by width alone: the result has no row padding, unlike pixels_.
      frame[static_cast<std::size_t>(y) * width_ + x] = GetPixelX8R8G8B8(x, y);
    }
  }
  return frame;
}

std::unique_ptr<SoftSurfaceDevice> SoftSurfaceDevice::Create(uint32_t bitsPerPixel) {
  const std::optional<SurfaceFormat> format = SurfaceFormatForBits(bitsPerPixel);
  if (!format) return nullptr;
  return std::make_unique<SoftSurfaceDevice>(*format);
}

SoftSurfaceDevice::SoftSurfaceDevice(SurfaceFormat format)
    : format_(format), faults_(std::make_shared<SurfaceFaults>()) {}

SoftSurfaceDevice::~SoftSurfaceDevice() = default;

std::unique_ptr<SoftSurface> SoftSurfaceDevice::CreateSurface(int32_t width, int32_t height, SurfaceMemory memory,
                                                              SurfaceResult* result) {
  SurfaceResult outcome = SurfaceResult::kOk;
  std::unique_ptr<SoftSurface> surface;
  // The sides are checked before the product, which also keeps the row size in the SoftSurface
  // constructor within int32_t.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels) {
    outcome = SurfaceResult::kInvalidParams;
  } else if (TakeFault(faults_->failingCreates)) {
    outcome = SurfaceResult::kOutOfMemory;
  } else {
    try {
      // Uses new directly because the constructor is private: the device is a friend, but
      // std::make_unique is not. A failed pixel allocation arrives as bad_alloc and becomes
      // kOutOfMemory with a null surface.
      surface.reset(new SoftSurface(faults_, width, height, format_, memory));
    } catch (const std::bad_alloc&) {
      outcome = SurfaceResult::kOutOfMemory;
    }
  }
  if (result != nullptr) *result = outcome;
  return surface;
}

// No list of surfaces is kept: each one notices the higher count the next time it is asked, and
// system-memory surfaces ignore it.
void SoftSurfaceDevice::LoseSurfaces() { ++faults_->lossCount; }

// Replaces what was left of an earlier count instead of adding to it; 0 or a negative number
// cancels the planned failures.
void SoftSurfaceDevice::FailRestores(int32_t count) { faults_->failingRestores = std::max(count, 0); }

void SoftSurfaceDevice::FailCreates(int32_t count) { faults_->failingCreates = std::max(count, 0); }

void SoftSurfaceDevice::FailLocks(int32_t count) { faults_->failingLocks = std::max(count, 0); }

SurfaceResult PresentSurface(FramePresenter& presenter, const SoftSurface& surface) {
  if (const SurfaceResult usable = surface.CheckUsable(); usable != SurfaceResult::kOk) return usable;
  if (surface.format_ == SurfaceFormat::kX8R8G8B8) {
    // 32-bit pixels are handed over in place with the padded pitch, so no copy is made here.
    presenter.Present(reinterpret_cast<const uint32_t*>(surface.pixels_.data()), surface.width_, surface.height_,
                      surface.pitch_);
  } else {
    // A 16-bit surface is widened into a temporary picture that lasts only until this block ends;
    // its rows are packed, hence a pitch of width times 4.
    const std::vector<uint32_t> frame = surface.ToX8R8G8B8();
    presenter.Present(frame.data(), surface.width_, surface.height_, surface.width_ * 4);
  }
  return SurfaceResult::kOk;
}

}  // namespace platform
