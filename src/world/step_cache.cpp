/*
 * Supplies reusable answer slots for single half-unit steps of a shape over the map, and boxes
 * that tell which cells a shape cannot touch. Find turns the step's ends into a lattice index and
 * a direction, picks a layer by shape, access, via point and height, and leaves slot_ pointing at
 * one answer. A changed grid count or map size drops the layers. Separately, TShapeBox bounds a
 * compound volume, and TBlockingCells gathers tiles per cell, joins their boxes into column and
 * row spans, and lets Narrow trim a cell range with them.
 */
#include "world/step_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "world/map.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"
#include "world/volume.h"

namespace {

// The lattice reaches half a unit beyond the map on every side, and the
// covered area a little further.
constexpr int32_t kBorder = 2;
// Beyond this no doubled coordinate names a lattice point of any map.
constexpr float kDoubledLimit = 1.0e6f;

// The shape's own tags (AppendShapeKey) follow these.
enum EKeyTag : uint32_t { kNoVia = 0, kVia = 1 };

// Keys compare bit patterns, not values: 0.0 and -0.0 make different keys, while a NaN matches
// another with the same bits.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

void PushPoint(std::vector<uint32_t>& key, const TVector3& point) {
  key.push_back(Bits(point.x));
  key.push_back(Bits(point.y));
  key.push_back(Bits(point.z));
}

// The lattice index of a coordinate (twice it, when whole); false off the
// lattice.
bool LatticeIndex(float value, int32_t& index) {
  const float doubled = value * 2.0f;
  // Written as a negated less-than so that NaN and infinity fail here too, before the cast to
  // int32_t, which is undefined for them.
  if (!(std::fabs(doubled) < kDoubledLimit)) return false;
  // Below the limit the truncation is exact: the value is whole when it
  // equals its truncation (what comparing it with its rounding tells too).
  const auto whole = static_cast<int32_t>(doubled);
  if (static_cast<float>(whole) != doubled) return false;
  // The shift keeps points just off the map at non-negative indices: -0.5 doubles to -1 and gives
  // 1, and 1.5 gives 5, while 0.3 doubles to 0.6 and was refused above.
  index = whole + kBorder;
  return true;
}

// 0..7 for the eight neighbours; -1 for anything else.
int32_t DirectionIndex(int32_t dx, int32_t dy) {
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) return -1;
  // Numbers the 3 by 3 neighbourhood row by row, then closes the gap left by the centre, 4: (-1,
  // -1) gives 0, (1, 0) gives 5 and so 4, (1, 1) gives 8 and so 7.
  const int32_t index = (dy + 1) * 3 + (dx + 1);
  return index > 4 ? index - 1 : index;
}

}  // namespace

TStepCache::TStepCache() = default;

TStepCache::~TStepCache() = default;

// Leaves the key in keyScratch_, where LayerFor reads it, so it must run first. The leading tag
// separates keys with a via point from those without. Find gives up when AppendShapeKey returns
// false.
bool TStepCache::MakeKey(const TCompoundVolume& volume, const TVector3* via, float z) {
  std::vector<uint32_t>& key = keyScratch_;
  key.clear();
  key.push_back(via != nullptr ? kVia : kNoVia);
  if (via != nullptr) PushPoint(key, *via);
  key.push_back(Bits(z));
  return AppendShapeKey(volume, key);
}

// The remembered layer goes with the last hold, because it is recognised by the volume's address,
// which may mean another shape later. An extra call leaves the count at 0.
void TStepCache::Release() {
  if (holds_ > 0) --holds_;
  if (holds_ == 0) recent_.layer = nullptr;
}

// A missing via point gives the same three zero words as one at the origin, so RecentLayer has to
// compare hasVia as well.
std::array<uint32_t, 4> TStepCache::RecentBits(const TVector3* via, float z) {
  if (via == nullptr) return {0, 0, 0, Bits(z)};
  return {Bits(via->x), Bits(via->y), Bits(via->z), Bits(z)};
}

// Shortcut that spares building the shape key. The volume is recognised by address alone, so its
// shape must not change while a hold lasts. On null, Find takes the full path through MakeKey and
// LayerFor.
TStepCache::TLayer* TStepCache::RecentLayer(const TCompoundVolume& volume, const std::string& access,
                                            const TVector3* via, float z) const {
  if (holds_ == 0 || recent_.layer == nullptr || recent_.volume != &volume || recent_.hasVia != (via != nullptr)) {
    return nullptr;
  }
  // Element by element: the library's comparisons call memcmp, which costs
  // more than these few words.
  const std::array<uint32_t, 4> bits = RecentBits(via, z);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] != recent_.bits[i]) return nullptr;
  }
  if (access.size() != recent_.access.size()) return nullptr;
  for (std::size_t i = 0; i < access.size(); ++i) {
    if (access[i] != recent_.access[i]) return nullptr;
  }
  return recent_.layer;
}

// Both raw pointers into layers_ are cleared along with it. A width of 10 gives 24 columns, for
// coordinates -1 to 10.5 in halves; the block counts round up so that a partly used block at the
// edge has its place.
void TStepCache::Reset(int32_t width, int32_t height, uint32_t gridChanges) {
  layers_.clear();
  last_ = nullptr;
  recent_.layer = nullptr;
  columns_ = 2 * width + 2 * kBorder;
  rows_ = 2 * height + 2 * kBorder;
  blockColumns_ = (columns_ + kBlockSide - 1) / kBlockSide;
  blockRows_ = (rows_ + kBlockSide - 1) / kBlockSide;
  gridChanges_ = gridChanges;
  started_ = true;
}

// Looks for the layer matching keyScratch_ and access, trying the last used one first, then the
// whole list, and makes one when none matches. At kMaxLayers the least recently used layer is
// dropped first. Layers are held by pointer, so the returned reference survives growth of the
// list, but not eviction or Reset.
TStepCache::TLayer& TStepCache::LayerFor(const std::string& access) {
  ++uses_;
  const auto matches = [this, &access](const TLayer& layer) {
    return layer.key == keyScratch_ && layer.access == access;
  };
  if (last_ == nullptr || !matches(*last_)) {
    last_ = nullptr;
    for (const auto& layer : layers_) {
      if (matches(*layer)) {
        last_ = layer.get();
        break;
      }
    }
  }
  if (last_ == nullptr) {
    if (layers_.size() >= kMaxLayers) {
      const auto oldest = std::min_element(layers_.begin(), layers_.end(),
                                           [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
      // The layer about to be erased may be the one remembered for a hold; RecentLayer would
      // otherwise return a dangling pointer.
      if (oldest->get() == recent_.layer) recent_.layer = nullptr;
      layers_.erase(oldest);
    }
    auto layer = std::make_unique<TLayer>();
    layer->key = keyScratch_;
    layer->access = access;
    layer->blocks.resize(static_cast<std::size_t>(blockColumns_) * static_cast<std::size_t>(blockRows_));
    last_ = layer.get();
    layers_.push_back(std::move(layer));
  }
  last_->lastUse = uses_;
  return *last_;
}

// On false slot_ is null: an end is off the lattice, the heights differ in their bits, the ends
// are not neighbours, the start is outside the array, or the shape gave no key.
bool TStepCache::Find(const TVector3& from, const TVector3& to, const TCompoundVolume& volume,
                      const std::string& access, const TVector3* via, int32_t width, int32_t height,
                      uint32_t gridChanges) {
  slot_ = nullptr;
  int32_t column = 0;
  int32_t row = 0;
  int32_t toColumn = 0;
  int32_t toRow = 0;
  if (!LatticeIndex(from.x, column) || !LatticeIndex(from.y, row) || !LatticeIndex(to.x, toColumn) ||
      !LatticeIndex(to.y, toRow) || Bits(from.z) != Bits(to.z)) {
    return false;
  }
  const int32_t direction = DirectionIndex(toColumn - column, toRow - row);
  if (direction < 0) return false;
  // This has to precede the range check and the layer lookup, since both rely on dimensions and
  // layers that belong to the current grid.
  if (!started_ || gridChanges != gridChanges_ || columns_ != 2 * width + 2 * kBorder ||
      rows_ != 2 * height + 2 * kBorder) {
    Reset(width, height, gridChanges);
  }
  // Only the start is checked, because the answer is stored under the start; the target enters
  // through its direction alone.
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return false;
  TLayer* held = RecentLayer(volume, access, via, from.z);
  if (held != nullptr) {
    held->lastUse = ++uses_;
  } else {
    if (!MakeKey(volume, via, from.z)) return false;
    held = &LayerFor(access);
    if (holds_ > 0) {
      recent_.layer = held;
      recent_.volume = &volume;
      recent_.access = access;
      recent_.hasVia = via != nullptr;
      recent_.bits = RecentBits(via, from.z);
    }
  }
  TLayer& layer = *held;
  // Both lie on the lattice's array by now: never below zero.
  const auto blockRow = static_cast<uint32_t>(row) / kBlockSide;
  const auto blockColumn = static_cast<uint32_t>(column) / kBlockSide;
  const auto blockIndex =
      static_cast<std::size_t>(blockRow) * static_cast<std::size_t>(blockColumns_) + static_cast<std::size_t>(blockColumn);
  std::unique_ptr<TBlock>& block = layer.blocks[blockIndex];
  // Blocks are made on first touch, so a layer spends memory only on regions that were asked
  // about.
  if (block == nullptr) {
    block = std::make_unique<TBlock>();
    block->fill(EAnswer::kUnknown);
  }
  const uint32_t inBlock =
      (static_cast<uint32_t>(row) % kBlockSide) * kBlockSide + static_cast<uint32_t>(column) % kBlockSide;
  // Each lattice point owns kDirections consecutive answers in its block. The pointer is good only
  // until the layer is evicted or Reset.
  slot_ = &(*block)[static_cast<std::size_t>(inBlock * kDirections + static_cast<uint32_t>(direction))];
  return true;
}

// --- TShapeBox ----------------------------------------------------------------------

namespace {

float Axis(const TVector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// NaN is never small.
bool IsSmall(float value) { return std::fabs(value) < TShapeBox::kBoxedLimit; }

// The bounds of an axis that tells nothing: no box lies apart along it.
constexpr float kUnknown = std::numeric_limits<float>::infinity();

// Grows the box by a member's own box around the origin; false when the
// member has none that can stand in for it.
bool Extend(TShapeBox& box, const TVolume& member, const TVector3& origin) {
  TVector3 low;
  TVector3 high;
  float round = 0.0f;
  if (!member.LocalBounds(low, high, round)) return false;
  for (int i = 0; i < 3; ++i) {
    const float o = Axis(origin, i);
    const float l = Axis(low, i);
    const float h = Axis(high, i);
    // The infinite bounds set here survive the min and max of later members, so the axis stays
    // open whatever they add.
    if (!IsSmall(o) || !IsSmall(l) || !IsSmall(h) || !(l <= h)) {
      // This axis tells nothing; the others still do.
      box.low[i] = -kUnknown;
      box.high[i] = kUnknown;
      continue;
    }
    box.low[i] = std::min(box.low[i], o + l);
    box.high[i] = std::max(box.high[i], o + h);
  }
  return true;
}

}  // namespace

// Joins the members' boxes, starting from inverted bounds that the first usable member replaces.
// With local set, member positions are ignored so that PlacedAt can add one later. An empty
// volume, or a single member without bounds, gives a box not marked bounded.
TShapeBox TShapeBox::Of(const TCompoundVolume& volume, bool local) {
  TShapeBox box;
  if (volume.IsEmpty()) return box;
  for (int i = 0; i < 3; ++i) {
    box.low[i] = kBoxedLimit;
    box.high[i] = -kBoxedLimit;
  }
  for (std::size_t m = 0; m < volume.Count(); ++m) {
    const TVolume& member = *volume.At(m);
    const TVector3* at = member.PositionRef();
    const TVector3 origin = local || at == nullptr ? TVector3() : *at;
    if (!Extend(box, member, origin)) return TShapeBox();
  }
  box.bounded = true;
  return box;
}

// Shifts each axis: bounds -0.5..0.5 placed at 3 become 2.5..3.5. When the position or a bound is
// not small the axis opens to infinity, so it cannot show two boxes to be apart.
TShapeBox TShapeBox::PlacedAt(const TVector3& at) const {
  TShapeBox box;
  if (!bounded) return box;
  for (int i = 0; i < 3; ++i) {
    const float o = Axis(at, i);
    const bool known = IsSmall(o) && IsSmall(low[i]) && IsSmall(high[i]);
    box.low[i] = known ? low[i] + o : -kUnknown;
    box.high[i] = known ? high[i] + o : kUnknown;
  }
  box.bounded = true;
  return box;
}

// The union has to cover both boxes, so one without known bounds makes the result unbounded too.
TShapeBox TShapeBox::With(const TShapeBox& other) const {
  TShapeBox box;
  if (!bounded || !other.bounded) return box;
  for (int i = 0; i < 3; ++i) {
    box.low[i] = std::min(low[i], other.low[i]);
    box.high[i] = std::max(high[i], other.high[i]);
  }
  box.bounded = true;
  return box;
}

// --- TBlockingCells ----------------------------------------------------------------

namespace {

// The local box is filled only when every member refers to the tile's own position, compared by
// address. WorldBox adds that one position later, which would misplace a member anchored
// elsewhere.
TBlockingCells::TEntry EntryOf(TTerrainObject* tile) {
  TBlockingCells::TEntry entry;
  entry.tile = tile;
  entry.wall = tile->IsWall();
  const TCompoundVolume& shape = tile->GetLofVolume();
  entry.shape = &shape;
  entry.members = shape.Count();
  for (std::size_t m = 0; m < shape.Count(); ++m) {
    if (shape.At(m)->PositionRef() != &tile->Position()) return entry;
  }
  entry.local = TShapeBox::Of(shape, true);
  return entry;
}

// A box around nothing: any box joined with it is that box.
TShapeBox EmptyBox() {
  TShapeBox box;
  box.bounded = true;
  for (int i = 0; i < 3; ++i) {
    box.low[i] = TShapeBox::kBoxedLimit;
    box.high[i] = -TShapeBox::kBoxedLimit;
  }
  return box;
}

}  // namespace

// Uses the tile's present position, so the recorded box follows a moved tile. If the shape object
// or its member count differs from the entry, the recorded box no longer describes it and an
// unbounded one is returned.
TShapeBox TBlockingCells::WorldBox(const TEntry& entry) {
  const TCompoundVolume& shape = entry.tile->GetLofVolume();
  if (&shape != entry.shape || shape.Count() != entry.members) return TShapeBox();
  // A shape of no member touches nothing.
  if (entry.members == 0) return EmptyBox();
  return entry.local.PlacedAt(entry.tile->Position());
}

// Entries lie cell by cell in one array, those of cell c from start_[c] up to start_[c + 1]: cells
// with 2, 0 and 3 entries give starts 0, 2, 2, 5.
void TBlockingCells::Refresh(const TMap& map) {
  if (built_ && gridChanges_ == map.GridChangeCount() && tileCount_ == map.Count() && width_ == map.GetWidth() &&
      height_ == map.GetHeight()) {
    return;
  }
  built_ = true;
  gridChanges_ = map.GridChangeCount();
  tileCount_ = map.Count();
  // A negative size would become a huge cell count in the cast to size_t below.
  width_ = std::max(map.GetWidth(), 0);
  height_ = std::max(map.GetHeight(), 0);
  const std::size_t cells = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  start_.assign(cells + 1, 0);
  entries_.clear();
  cellBoxes_.assign(cells, TShapeBox());
  std::size_t c = 0;
  for (int32_t cy = 0; cy < height_; ++cy) {
    for (int32_t cx = 0; cx < width_; ++cx, ++c) {
      start_[c] = static_cast<int32_t>(entries_.size());
      TShapeBox box = EmptyBox();
      for (TTerrainObject* tile : map.CellAt(cx, cy)) {
        if (tile->MovementType() == kTerrainMovementEmpty) continue;
        entries_.push_back(EntryOf(tile));
        box = box.With(WorldBox(entries_.back()));
      }
      cellBoxes_[c] = box;
    }
  }
  start_[c] = static_cast<int32_t>(entries_.size());
  // Must come last, as the spans are joined from the finished cellBoxes_.
  BuildSpans();
}

namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();

void Widen(float& low, float& high, const TShapeBox& box, int axis) {
  const float boxLow = box.low[axis];
  const float boxHigh = box.high[axis];
  // NaN needs its own test: std::min and std::max would keep the old bound, and the span would
  // claim to be narrower than is known.
  if (!box.bounded || std::isnan(boxLow) || std::isnan(boxHigh)) {
    low = -kInfinite;
    high = kInfinite;
    return;
  }
  low = std::min(low, boxLow);
  high = std::max(high, boxHigh);
}

}  // namespace

// Joins the cell boxes along x for each column and along y for each row, so that one comparison
// can rule out a whole column or row.
void TBlockingCells::BuildSpans() {
  // An empty cell's box lies apart from everything; so does a span of such.
  const TSpan empty{TShapeBox::kBoxedLimit, -TShapeBox::kBoxedLimit};
  columnSpans_.assign(static_cast<std::size_t>(width_), empty);
  rowSpans_.assign(static_cast<std::size_t>(height_), empty);
  std::size_t c = 0;
  for (int32_t cy = 0; cy < height_; ++cy) {
    TSpan& row = rowSpans_[static_cast<std::size_t>(cy)];
    for (int32_t cx = 0; cx < width_; ++cx, ++c) {
      TSpan& column = columnSpans_[static_cast<std::size_t>(cx)];
      Widen(column.low, column.high, cellBoxes_[c], 0);
      Widen(row.low, row.high, cellBoxes_[c], 1);
    }
  }
}

// An index outside the spans counts as not apart, so Narrow stops there instead of trimming cells
// it knows nothing about.
bool TBlockingCells::IsApartAlong(const std::vector<TSpan>& spans, int32_t at, const TShapeBox& box,
                                  int axis) const {
  if (at < 0 || static_cast<std::size_t>(at) >= spans.size()) return false;
  const TSpan& span = spans[static_cast<std::size_t>(at)];
  // The test of TShapeBox::IsApartFrom along the one axis.
  return span.low > box.high[axis] + TShapeBox::kApart || box.low[axis] > span.high + TShapeBox::kApart;
}

// Trims inward from each end and stops at the first column or row that is not apart: with only 3
// and 5 near the box, 2..6 becomes 3..5, and 4 stays. If all are apart, the range ends up empty,
// with from one past to. An unbounded box trims nothing.
void TBlockingCells::Narrow(const TShapeBox& box, int32_t& xFrom, int32_t& xTo, int32_t& yFrom,
                            int32_t& yTo) const {
  if (!box.bounded) return;
  while (xFrom <= xTo && IsApartAlong(columnSpans_, xFrom, box, 0)) ++xFrom;
  while (xTo >= xFrom && IsApartAlong(columnSpans_, xTo, box, 0)) --xTo;
  while (yFrom <= yTo && IsApartAlong(rowSpans_, yFrom, box, 1)) ++yFrom;
  while (yTo >= yFrom && IsApartAlong(rowSpans_, yTo, box, 1)) --yTo;
}
