#include "units/path_search_nodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// --- TNodePool -----------------------------------------------------------------------

TPathSearch::TSearchNode* TPathSearch::TNodePool::Make() {
  const std::size_t chunk = used_ / kChunk;
  if (chunk == chunks_.size()) chunks_.push_back(std::make_unique<TSearchNode[]>(kChunk));
  TSearchNode* node = &chunks_[chunk][used_ % kChunk];
  ++used_;
  *node = TSearchNode();
  return node;
}

// --- TOpenList -----------------------------------------------------------------------

namespace {

// The first of the keys that a node of the total goes before: whose excess
// over the total is not below the slack (a NaN excess included), four at a
// time where the processor compares so; `count` when there is none.
std::size_t FirstGoneBefore(const float* keys, std::size_t count, float total, float slack) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 totals = _mm_set1_ps(total);
  const __m128 slacks = _mm_set1_ps(slack);
  for (; i + 4 <= count; i += 4) {
    const __m128 excess = _mm_sub_ps(_mm_loadu_ps(keys + i), totals);
    const auto found = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpnlt_ps(excess, slacks)));
    if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  for (; i < count; ++i) {
    if (!(keys[i] - total < slack)) return i;
  }
  return count;
}

}  // namespace

float TPathSearch::TOpenList::KeyOf(const TSearchNode* node) {
  return std::isnan(node->total) ? std::numeric_limits<float>::infinity() : node->total;
}

void TPathSearch::TOpenList::Clear() {
  order_.clear();
  maxes_.clear();
  free_.clear();
  for (const std::unique_ptr<TBlock>& block : blocks_) free_.push_back(block.get());
}

TPathSearch::TOpenList::TBlock* TPathSearch::TOpenList::NewBlock() {
  if (free_.empty()) {
    blocks_.push_back(std::make_unique<TBlock>());
    blocks_.back()->id = static_cast<uint32_t>(blocks_.size() - 1);
    free_.push_back(blocks_.back().get());
  }
  TBlock* block = free_.back();
  free_.pop_back();
  block->head = 0;
  block->count = 0;
  return block;
}

void TPathSearch::TOpenList::RecomputeMax(TBlock& block) {
  const float* keys = block.keys.data() + block.head;
  float max = keys[0];
  for (uint32_t i = 1; i < block.count; ++i) max = std::max(max, keys[i]);
  block.maxKey = max;
}

void TPathSearch::TOpenList::SplitBlock(std::size_t rank) {
  TBlock& full = *order_[rank];
  // Only a block without room has to split, and that one starts at 0.
  TBlock* second = NewBlock();
  const uint32_t half = full.count / 2;
  second->count = full.count - half;
  std::copy(full.keys.begin() + half, full.keys.begin() + full.count, second->keys.begin());
  std::copy(full.nodes.begin() + half, full.nodes.begin() + full.count, second->nodes.begin());
  for (uint32_t i = 0; i < second->count; ++i) second->nodes[i]->block = second->id;
  full.count = half;
  RecomputeMax(full);
  RecomputeMax(*second);
  maxes_[rank] = full.maxKey;
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(rank) + 1, second);
  maxes_.insert(maxes_.begin() + static_cast<std::ptrdiff_t>(rank) + 1, second->maxKey);
}

void TPathSearch::TOpenList::InsertAt(std::size_t rank, uint32_t at, TSearchNode* node) {
  if (order_[rank]->count == kBlockSize) {
    SplitBlock(rank);
    const uint32_t half = order_[rank]->count;
    if (at > half) {
      ++rank;
      at -= half;
    }
  }
  TBlock& block = *order_[rank];
  // Most nodes land near the front of the first block, whose head has room
  // left by the nodes taken away: the fewer entries before the place move
  // into it rather than the many after.
  if (block.head > 0 && at < block.count - at) {
    const uint32_t first = block.head;
    std::copy(block.keys.begin() + first, block.keys.begin() + first + at, block.keys.begin() + first - 1);
    std::copy(block.nodes.begin() + first, block.nodes.begin() + first + at, block.nodes.begin() + first - 1);
    --block.head;
    Place(block, rank, block.head + at, node);
    return;
  }
  if (block.head + block.count == kBlockSize) {
    // No room behind the last entry: the entries move to the front.
    std::copy(block.keys.begin() + block.head, block.keys.end(), block.keys.begin());
    std::copy(block.nodes.begin() + block.head, block.nodes.end(), block.nodes.begin());
    block.head = 0;
  }
  const uint32_t place = block.head + at;
  const uint32_t end = block.head + block.count;
  std::copy_backward(block.keys.begin() + place, block.keys.begin() + end, block.keys.begin() + end + 1);
  std::copy_backward(block.nodes.begin() + place, block.nodes.begin() + end, block.nodes.begin() + end + 1);
  Place(block, rank, place, node);
}

void TPathSearch::TOpenList::Place(TBlock& block, std::size_t rank, uint32_t place, TSearchNode* node) {
  const float key = KeyOf(node);
  block.keys[place] = key;
  block.nodes[place] = node;
  ++block.count;
  node->block = block.id;
  if (block.count == 1 || key > block.maxKey) block.maxKey = key;
  maxes_[rank] = block.maxKey;
}

void TPathSearch::TOpenList::Insert(TSearchNode* node) {
  const float total = node->total;
  if (order_.empty()) {
    order_.push_back(NewBlock());
    maxes_.push_back(0.0f);
    InsertAt(0, 0, node);
    return;
  }
  // The first block holding a key the node goes before holds its place.
  const std::size_t rank = FirstGoneBefore(maxes_.data(), maxes_.size(), total, slack_);
  if (rank == maxes_.size()) {
    InsertAt(rank - 1, order_.back()->count, node);
    return;
  }
  const TBlock& block = *order_[rank];
  // The block's largest key is one of them.
  const auto at = static_cast<uint32_t>(FirstGoneBefore(block.keys.data() + block.head, block.count, total, slack_));
  InsertAt(rank, at, node);
}

std::size_t TPathSearch::TOpenList::RankOf(uint32_t blockId) const {
  std::size_t rank = 0;
  while (order_[rank]->id != blockId) ++rank;
  return rank;
}

void TPathSearch::TOpenList::Erase(TSearchNode* node) {
  const std::size_t rank = RankOf(node->block);
  TBlock& block = *order_[rank];
  uint32_t at = block.head;
  while (block.nodes[at] != node) ++at;
  const float key = block.keys[at];
  const uint32_t end = block.head + block.count;
  if (at == block.head) {
    ++block.head;
  } else {
    std::copy(block.keys.begin() + at + 1, block.keys.begin() + end, block.keys.begin() + at);
    std::copy(block.nodes.begin() + at + 1, block.nodes.begin() + end, block.nodes.begin() + at);
  }
  --block.count;
  if (block.count == 0) {
    free_.push_back(&block);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(rank));
    maxes_.erase(maxes_.begin() + static_cast<std::ptrdiff_t>(rank));
    return;
  }
  if (key == block.maxKey) {
    RecomputeMax(block);
    maxes_[rank] = block.maxKey;
  }
}

bool TPathSearch::TOpenList::Before(const TSearchNode* a, const TSearchNode* b) const {
  if (a == b) return false;
  if (a->block != b->block) return RankOf(a->block) < RankOf(b->block);
  const TBlock& block = *order_[RankOf(a->block)];
  for (uint32_t i = block.head; i < block.head + block.count; ++i) {
    if (block.nodes[i] == a) return true;
    if (block.nodes[i] == b) return false;
  }
  return false;
}

void TPathSearch::TOpenList::Collect(std::vector<TSearchNode*>& out) const {
  for (const TBlock* block : order_) {
    const auto first = block->nodes.begin() + block->head;
    out.insert(out.end(), first, first + block->count);
  }
}

// --- TPointIndex -----------------------------------------------------------------------

namespace {

// Whether the coordinate may lie within the search's tolerance of a whole
// multiple of 0.5: twice it within 0.001 of a whole number, five times
// the tolerance doubled (and every coordinate too large, or at no number,
// to tell).
bool MayBeNearLattice(float value) {
  const float doubled = value * 2.0f;
  if (!(std::fabs(doubled) < 1.0e6f)) return true;
  return std::fabs(doubled - std::nearbyint(doubled)) <= 0.001f;
}

}  // namespace

void TPathSearch::TPointIndex::Reset(int32_t width, int32_t height) {
  scattered_.clear();
  scatteredNearLattice_ = 0;
  const bool lattice = width > 0 && height > 0;
  const int32_t columns = lattice ? 2 * width + 2 * kBorder : 0;
  const int32_t rows = lattice ? 2 * height + 2 * kBorder : 0;
  // Searches over the map and over a node graph take turns on one index:
  // the slots are kept across layouts, and the new generation leaves every
  // slot of the old layout stale.
  columns_ = columns;
  rows_ = rows;
  const std::size_t needed = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  if (needed > slots_.size()) slots_.resize(needed, TSlot());
  if (++generation_ == 0) {
    std::fill(slots_.begin(), slots_.end(), TSlot());
    generation_ = 1;
  }
}

void TPathSearch::TPointIndex::Add(TSearchNode* node, TIndexPlace place) {
  if (place.slot < 0 || !place.exact) {
    scattered_.push_back(node);
    if (MayBeNearLattice(node->position.x) && MayBeNearLattice(node->position.y)) ++scatteredNearLattice_;
    return;
  }
  TSlot& slot = slots_[static_cast<std::size_t>(place.slot)];
  if (slot.stamp != generation_) {
    slot.stamp = generation_;
    slot.head = nullptr;
    slot.single = 1;
    slot.z = std::bit_cast<uint32_t>(node->position.z);
    slot.cost = node->costSoFar;
  } else {
    slot.single = 0;
  }
  node->nextAtPoint = slot.head;
  slot.head = node;
}
