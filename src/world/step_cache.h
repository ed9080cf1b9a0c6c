// Remembered answers of the map's step test for steps between neighbouring
// points of the half-unit lattice. The answer of a step depends only on its
// two ends, the mover's shape, its door access name, the point whose
// blockers it may ignore (the goal of a route search) and what stands on the
// map; the answers are kept per combination of the last four and dropped as
// soon as the map's grid changes. Route searches that run again and again
// toward the same goal (a unit re-planning as it walks) then ask the map once
// per step.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/vector3.h"

class TCompoundVolume;
class TMap;
class TTerrainObject;

// A box around a shape, for a quick test before the exact one. Only boxes
// and spheres give one (their LocalBounds); along an axis where the shape
// lies too far from the origin for both tests' rounding to stay far below
// kApart, the box reaches without end.
struct TShapeBox {
  // Beyond this in size a coordinate is left to the exact test. Below it a
  // float's spacing is under 0.001, and a few roundings stay under 0.01.
  static constexpr float kBoxedLimit = 4096.0f;
  // Boxes that lie this far apart on an axis hold shapes that no exact test
  // of boxes and spheres finds touching: those allow a slack of 0.0001 (on a
  // distance, or on a squared distance, which then exceeds the squared
  // reach by more than kApart squared).
  static constexpr float kApart = 0.05f;

  // The box of the members where they stand now, or around the origin when
  // `local`; unbounded when a member has none.
  static TShapeBox Of(const TCompoundVolume& volume, bool local);
  // This box (around the origin) moved to the point.
  TShapeBox PlacedAt(const TVector3& at) const;
  // The box holding both (unbounded when either is).
  TShapeBox With(const TShapeBox& other) const;
  bool IsApartFrom(const TShapeBox& other) const {
    if (!bounded || !other.bounded) return false;
    for (int i = 0; i < 3; ++i) {
      if (low[i] > other.high[i] + kApart || other.low[i] > high[i] + kApart) return true;
    }
    return false;
  }

  bool bounded = false;
  float low[3] = {0.0f, 0.0f, 0.0f};
  float high[3] = {0.0f, 0.0f, 0.0f};
};

// The tiles of each cell of a map that may hold a mover back (those whose
// movement is not empty), in the cell's own order, with whether each is a
// wall, the one kind indexed in more than one cell, and the box around
// them all. The step test reads these instead of every tile of the cells
// it looks at; the index is made again whenever the map's grid changes (a
// tile keeps its place and shape while the grid does, as the remembered
// step answers rely on too).
class TBlockingCells {
 public:
  struct TEntry {
    TTerrainObject* tile = nullptr;
    bool wall = false;
    // The box of the tile's shape around its position, with the shape it
    // was taken from and its member count: a shape replaced since, or one
    // whose members follow another position, has none.
    TShapeBox local;
    const TCompoundVolume* shape = nullptr;
    std::size_t members = 0;
  };
  // The box of the entry's tile where it stands now (unbounded when it has
  // none).
  static TShapeBox WorldBox(const TEntry& entry);

  // Brings the index up to the map's grid; nothing is done when the grid is
  // the one it was made for.
  void Refresh(const TMap& map);
  // The box around every entry of the cell (unbounded when one has none);
  // none outside the map.
  const TShapeBox& CellBox(int32_t cx, int32_t cy) const {
    static const TShapeBox kNone;
    if (cx < 0 || cy < 0 || cx >= width_ || cy >= height_) return kNone;
    return cellBoxes_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cx)];
  }
  // Trims a range of cells at its ends to the columns and rows whose boxes
  // may come near the box: a cell of a column or row that lies well apart
  // from it along that axis holds only tiles lying well apart from it.
  void Narrow(const TShapeBox& box, int32_t& xFrom, int32_t& xTo, int32_t& yFrom, int32_t& yTo) const;
  // None outside the map.
  std::span<const TEntry> Cell(int32_t cx, int32_t cy) const {
    if (cx < 0 || cy < 0 || cx >= width_ || cy >= height_) return {};
    const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cx);
    return {entries_.data() + start_[c], entries_.data() + start_[c + 1]};
  }

 private:
  bool built_ = false;
  uint32_t gridChanges_ = 0;
  int32_t tileCount_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Cell c's entries are [start[c], start[c+1]).
  std::vector<int32_t> start_;
  std::vector<TEntry> entries_;
  std::vector<TShapeBox> cellBoxes_;
  // The span along x of each column's cell boxes, and along y of each row's
  // (infinite where a box is unbounded).
  struct TSpan {
    float low;
    float high;
  };
  void BuildSpans();
  bool IsApartAlong(const std::vector<TSpan>& spans, int32_t at, const TShapeBox& box, int axis) const;
  std::vector<TSpan> columnSpans_;
  std::vector<TSpan> rowSpans_;
};

class TStepCache {
 public:
  enum class EAnswer : uint8_t { kUnknown = 0, kFree = 1, kBlocked = 2 };

  // Most combinations kept at once; the one used longest ago goes first.
  static constexpr std::size_t kMaxLayers = 64;

  TStepCache();
  ~TStepCache();
  TStepCache(const TStepCache&) = delete;
  TStepCache& operator=(const TStepCache&) = delete;

  // Finds the slot of a step, making its layer when needed; false (and no
  // slot) for a step that is not between lattice neighbours on the map of
  // the size, or a shape whose members are of no known kind. `gridChanges`
  // is the map's change count: a different one drops every answer.
  bool Find(const TVector3& from, const TVector3& to, const TCompoundVolume& volume, const std::string& access,
            const TVector3* via, int32_t width, int32_t height, uint32_t gridChanges);
  // The answer in the slot Find found.
  EAnswer Answer() const { return *slot_; }
  void Remember(bool free) { *slot_ = free ? EAnswer::kFree : EAnswer::kBlocked; }

  std::size_t LayerCount() const { return layers_.size(); }

  // The blocking tiles of the map's cells, brought up to its grid.
  const TBlockingCells& BlockingCellsOf(const TMap& map) {
    blockingCells_.Refresh(map);
    return blockingCells_;
  }

  // Between Hold and Release (which nest) the caller vouches that no shape
  // asked about changes: a step asked for with the same shape object, access
  // name and ignored point (bit by bit) at the same height as the step
  // before finds its layer again without building and comparing the shape's
  // key. A route search asks thousands of steps so.
  void Hold() { ++holds_; }
  void Release();

 private:
  // Lattice points in a block of answers, per side.
  static constexpr int32_t kBlockSide = 8;
  static constexpr int32_t kDirections = 8;
  using TBlock = std::array<EAnswer, static_cast<std::size_t>(kBlockSide * kBlockSide * kDirections)>;

  struct TLayer {
    // The shape, access name, ignored point and height of the steps, bit by bit.
    std::vector<uint32_t> key;
    std::string access;
    uint64_t lastUse = 0;
    std::vector<std::unique_ptr<TBlock>> blocks;
  };

  // The key of the combination into keyScratch_; false for a shape with a
  // member of no known kind.
  bool MakeKey(const TCompoundVolume& volume, const TVector3* via, float z);
  TLayer& LayerFor(const std::string& access);
  void Reset(int32_t width, int32_t height, uint32_t gridChanges);

  // The layer of the last step asked while held, and what it was asked
  // with; null when there is none to reuse.
  struct TRecent {
    TLayer* layer = nullptr;
    const TCompoundVolume* volume = nullptr;
    std::string access;
    bool hasVia = false;
    std::array<uint32_t, 4> bits{};
  };
  static std::array<uint32_t, 4> RecentBits(const TVector3* via, float z);
  TLayer* RecentLayer(const TCompoundVolume& volume, const std::string& access, const TVector3* via, float z) const;

  std::vector<std::unique_ptr<TLayer>> layers_;
  TRecent recent_;
  uint32_t holds_ = 0;
  std::vector<uint32_t> keyScratch_;
  TLayer* last_ = nullptr;
  EAnswer* slot_ = nullptr;
  uint64_t uses_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t blockColumns_ = 0;
  int32_t blockRows_ = 0;
  uint32_t gridChanges_ = 0;
  bool started_ = false;
  TBlockingCells blockingCells_;
};
