// The bookkeeping of the route search, private to it: the nodes of a search
// (pooled and reused from search to search), the open list (kept in the
// order the search's rules give it, found in logarithmic time), and the
// index from a point to the node standing there.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "units/path_search.h"

struct TPathSearch::TSearchNode : TPathNode {
  // Total() when the node was last opened.
  float total = 0.0f;
  // The open list's block holding the node while it is open.
  uint32_t block = 0;
  // The next node on the same lattice point of the index.
  TSearchNode* nextAtPoint = nullptr;
  // Which closing of the search closed the node last.
  uint32_t closeNumber = 0;
};

// Nodes in chunks that keep their addresses; Reset makes them all free again.
class TPathSearch::TNodePool {
 public:
  TSearchNode* Make();
  void Reset() { used_ = 0; }
  std::size_t Count() const { return used_; }
  // The nodes made since the last reset, in the order they were made.
  const TSearchNode& At(std::size_t index) const { return chunks_[index / kChunk][index % kChunk]; }

 private:
  static constexpr std::size_t kChunk = 512;
  std::vector<std::unique_ptr<TSearchNode[]>> chunks_;
  std::size_t used_ = 0;
};

// The open nodes in the order of the search's rule: a node goes before the
// first open node whose total exceeds its own by at least the slack, so that
// nearly equal totals keep their order of arrival. Whether a node goes before
// another grows with the other's total, so the place is found through the
// largest total of each block of the sequence, then within the one block:
// short scans of packed totals instead of a walk through a tree.
class TPathSearch::TOpenList {
 public:
  explicit TOpenList(float slack) : slack_(slack) {}

  void Clear();
  bool Empty() const { return order_.empty(); }
  TSearchNode* Front() const { return order_.front()->nodes[order_.front()->head]; }
  void Insert(TSearchNode* node);
  void Erase(TSearchNode* node);
  // Whether a stands before b (both open).
  bool Before(const TSearchNode* a, const TSearchNode* b) const;
  // The open nodes in order.
  void Collect(std::vector<TSearchNode*>& out) const;

 private:
  static constexpr uint32_t kBlockSize = 32;
  // A run of the sequence. Keys are the totals with a NaN as +infinity,
  // which stops the search for a place alike.
  // The entries stand at [head, head + count): the first is taken away
  // without moving the others.
  struct TBlock {
    uint32_t id = 0;
    uint32_t head = 0;
    uint32_t count = 0;
    float maxKey = 0.0f;
    std::array<float, kBlockSize> keys{};
    std::array<TSearchNode*, kBlockSize> nodes{};
  };

  static float KeyOf(const TSearchNode* node);
  TBlock* NewBlock();
  // Splits a full block in two halves, the second placed after it.
  void SplitBlock(std::size_t rank);
  void InsertAt(std::size_t rank, uint32_t at, TSearchNode* node);
  // Writes the node into the free entry at the place, the block's entries
  // already moved apart around it.
  void Place(TBlock& block, std::size_t rank, uint32_t place, TSearchNode* node);
  std::size_t RankOf(uint32_t blockId) const;
  static void RecomputeMax(TBlock& block);

  float slack_;
  // The blocks in the order of the sequence, none of them empty, and the
  // largest key of each.
  std::vector<TBlock*> order_;
  std::vector<float> maxes_;
  // Every block made so far (reused from search to search) and those free.
  std::vector<std::unique_ptr<TBlock>> blocks_;
  std::vector<TBlock*> free_;
};

// From a point to the nodes standing there: a dense array over the map's
// half-unit lattice whose slots belong to a search by its generation stamp,
// and a list of the few nodes off the lattice (the start, Regenerator entry
// points, every node of a measure without a lattice).
class TPathSearch::TPointIndex {
 public:
  // Starts a search over a lattice of the size (both 0: none).
  void Reset(int32_t width, int32_t height);
  TIndexPlace Locate(const TVector3& point) const {
    TIndexPlace place;
    if (columns_ == 0) return place;
    const float dx = point.x * 2.0f;
    const float dy = point.y * 2.0f;
    if (!(std::fabs(dx) < 1.0e6f) || !(std::fabs(dy) < 1.0e6f)) return place;
    int32_t rx = 0;
    int32_t ry = 0;
    // Both roundings must run: each writes its coordinate.
    const bool exactX = RoundedHalfAway(dx, rx);
    const bool exactY = RoundedHalfAway(dy, ry);
    place.exact = exactX && exactY;
    const int32_t column = rx + kBorder;
    const int32_t row = ry + kBorder;
    if (column >= 0 && column < columns_ && row >= 0 && row < rows_) place.slot = row * columns_ + column;
    return place;
  }
  // The places of the eight lattice points around a lattice point (twice
  // each coordinate whole), x offsets outermost, each from -0.5 to +0.5:
  // Locate of each, without its roundings; false (nothing written) when
  // they lie beyond what this tells.
  bool LocateRing(const TVector3& centre, std::array<TIndexPlace, 8>& out) const {
    const float dx = centre.x * 2.0f;
    const float dy = centre.y * 2.0f;
    // One lattice step further must still lie within Locate's reach.
    if (columns_ == 0 || !(std::fabs(dx) < kRingReach) || !(std::fabs(dy) < kRingReach)) return false;
    const int32_t column = static_cast<int32_t>(dx) + kBorder;
    const int32_t row = static_cast<int32_t>(dy) + kBorder;
    std::size_t i = 0;
    for (int32_t ox = -1; ox <= 1; ++ox) {
      for (int32_t oy = -1; oy <= 1; ++oy) {
        if (ox == 0 && oy == 0) continue;
        TIndexPlace& place = out[i++];
        place.exact = true;
        const int32_t c = column + ox;
        const int32_t r = row + oy;
        place.slot = c >= 0 && c < columns_ && r >= 0 && r < rows_ ? r * columns_ + c : -1;
      }
    }
    return true;
  }
  // The node at its place (Locate of its position).
  void Add(TSearchNode* node, TIndexPlace place);
  // Visits the nodes that may stand within the tolerance of the located
  // point. An off-lattice node far from every lattice point (a unit's own
  // position as a start) is never near a lattice point asked about.
  template <class TVisit>
  void ForEachNear(TIndexPlace place, TVisit visit) const {
    if (place.slot >= 0) {
      const TSlot& slot = slots_[static_cast<std::size_t>(place.slot)];
      if (slot.stamp == generation_) {
        for (TSearchNode* node = slot.head; node != nullptr; node = node->nextAtPoint) visit(node);
      }
    }
    if (place.exact && scatteredNearLattice_ == 0) return;
    for (TSearchNode* node : scattered_) visit(node);
  }
  // Whether the place alone shows that the point has one node, not the one
  // given, whose cost so far is no more than the cost: a way of that cost
  // never re-parents it. False whenever the nodes must be looked at.
  bool HoldsNoDearerThan(TIndexPlace place, const TVector3& point, float cost, const TSearchNode* other) const {
    if (!place.exact || place.slot < 0 || scatteredNearLattice_ != 0) return false;
    const TSlot& slot = slots_[static_cast<std::size_t>(place.slot)];
    return slot.stamp == generation_ && slot.single != 0 && slot.head != other &&
           slot.z == std::bit_cast<uint32_t>(point.z) && !(cost < slot.cost);
  }
  // The node's cost so far has changed (Locate of its position).
  void Recost(const TSearchNode& node, TIndexPlace place) {
    if (place.slot < 0 || !place.exact) return;
    TSlot& slot = slots_[static_cast<std::size_t>(place.slot)];
    if (slot.stamp == generation_ && slot.head == &node) slot.cost = node.costSoFar;
  }

 private:
  // The lattice reaches half a unit beyond the map on every side, and the
  // array a little further.
  static constexpr int32_t kBorder = 2;
  static constexpr float kRingReach = 999990.0f;

  // std::round of a value below 1e6 in size, as a whole number, and whether
  // the value was whole already. The truncation and the fraction left are
  // exact there (the value and its truncation share their sign and are
  // whole multiples of the value's spacing), so no library call is needed.
  static bool RoundedHalfAway(float value, int32_t& rounded) {
    const auto whole = static_cast<int32_t>(value);
    const float fraction = value - static_cast<float>(whole);
    rounded = fraction >= 0.5f ? whole + 1 : fraction <= -0.5f ? whole - 1 : whole;
    return fraction == 0.0f;
  }

  // The nodes of a lattice point belong to the search of the stamp. While
  // it holds a single node, its height (bit by bit) and cost so far stand
  // beside it.
  struct TSlot {
    uint32_t stamp = 0;
    uint32_t single = 0;
    uint32_t z = 0;
    float cost = 0.0f;
    TSearchNode* head = nullptr;
  };

  int32_t columns_ = 0;
  int32_t rows_ = 0;
  uint32_t generation_ = 0;
  std::vector<TSlot> slots_;
  std::vector<TSearchNode*> scattered_;
  // How many of them may lie within the tolerance of a lattice point.
  uint32_t scatteredNearLattice_ = 0;
};

struct TPathSearch::TScratch {
  explicit TScratch(float slack) : open(slack) {}

  TNodePool nodes;
  TOpenList open;
  TPointIndex index;
  // Nodes in the order they closed; a node re-opened since (or closed
  // again later) is passed over by its close number.
  std::vector<std::pair<TSearchNode*, uint32_t>> closed;
  std::vector<TVector3> neighbours;
};
