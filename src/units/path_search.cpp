#include "units/path_search.h"

#include "units/path_search_nodes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Points in the same place agree within this on every coordinate.
constexpr float kSameNode = 0.0001f;
// Totals closer than this keep their order of arrival.
constexpr float kTotalSlack = 0.001f;

bool IsBetween(const TVector3& point, const TVector3& low, const TVector3& high) {
  return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z &&
         point.z <= high.z;
}

// Whether the point lies nearer the goal than the arrival distance, as
// DistanceTo measures it: a squared distance above 0.25 squared is farther
// whatever the rounding of its square root.
bool HasArrived(const TVector3& point, const TVector3& goal) {
  const TVector3 gap(point.x - goal.x, point.y - goal.y, point.z - goal.z);
  if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z > 0.0625f) return false;
  return point.DistanceTo(goal) < TPathSearch::kArrivalDistance;
}

}  // namespace

// --- TPathMeasure --------------------------------------------------------------

void TPathMeasure::Neighbours(const TVector3& /*point*/, std::vector<TVector3>& /*out*/) {}

void TPathMeasure::Refresh() {}

void TPathMeasure::BeginSearch() {}

void TPathMeasure::EndSearch() {}

bool TPathMeasure::CostsNeverNegative() const { return false; }

bool TPathMeasure::DistanceIsOctile() const { return false; }

bool TPathMeasure::NeighboursAreLatticeRing() const { return false; }

bool TPathMeasure::LatticeSize(int32_t& /*width*/, int32_t& /*height*/) const { return false; }

bool TPathMeasure::RecordState(const TVector3& /*low*/, const TVector3& /*high*/,
                               std::vector<uint32_t>& /*out*/) const {
  return false;
}

bool TPathMeasure::RecordStateBesidesPenalties(std::vector<uint32_t>& /*out*/) const { return false; }

// --- TRoute --------------------------------------------------------------------

TRoute::TRoute(std::string markerKey) : markerKey_(std::move(markerKey)) {}

TRoute::~TRoute() = default;

const TVector3* TRoute::PointAt(std::size_t index) const {
  return index < points_.size() ? &points_[index] : nullptr;
}

const TVector3* TRoute::LastPoint() const { return points_.empty() ? nullptr : &points_.back(); }

void TRoute::SetSearchBox(const TVector3& a, const TVector3& b, float margin) {
  const TVector3 low(std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::min(a.z, b.z));
  const TVector3 high(std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin, std::max(a.z, b.z));
  searchBox_ = std::make_unique<TBoxVolume>(nullptr, TBoundingBox(low, high));
}

void TRoute::SetSearchBoxAlongRoute(float margin) {
  if (cursor_ >= points_.size()) return;
  TVector3 low = points_[cursor_];
  TVector3 high = low;
  for (std::size_t i = cursor_; i < points_.size(); ++i) {
    const TVector3& p = points_[i];
    low = TVector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = TVector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  low = TVector3(low.x - margin, low.y - margin, low.z - margin);
  high = TVector3(high.x + margin, high.y + margin, high.z + margin);
  searchBox_ = std::make_unique<TBoxVolume>(nullptr, TBoundingBox(low, high));
}

void TRoute::ClearSearchBox() { searchBox_.reset(); }

bool TRoute::AdmittedBounds(TVector3& low, TVector3& high) const {
  if (searchBox_ == nullptr) return false;
  const TVector3 boxLow = searchBox_->WorldMin();
  const TVector3 boxHigh = searchBox_->WorldMax();
  low = TVector3(boxLow.x - kSameNode, boxLow.y - kSameNode, boxLow.z - kSameNode);
  high = TVector3(boxHigh.x + kSameNode, boxHigh.y + kSameNode, boxHigh.z + kSameNode);
  return true;
}

bool TRoute::SearchBoxAdmits(const TVector3& point) const {
  TVector3 low;
  TVector3 high;
  if (!AdmittedBounds(low, high)) return true;
  return IsBetween(point, low, high);
}

bool TRoute::HasCostLimit() const { return std::fabs(costLimit_) > kSameNode; }

float TRoute::Length() const {
  float length = 0.0f;
  for (std::size_t i = 1; i < points_.size(); ++i) length += points_[i - 1].DistanceTo(points_[i]);
  return length;
}

namespace {

// The time a unit of the speed takes from one route point to the next.
float SegmentTime(const TVector3& from, const TVector3& to, float speed) {
  const float segment = from.DistanceTo(to);
  if (segment >= TRoute::kJumpLength) return TRoute::kJumpTime;
  if (speed > 0.0f) return segment / speed;
  return segment > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
}

}  // namespace

float TRoute::TravelTime(float speed) const {
  float time = 0.0f;
  for (std::size_t i = 1; i < points_.size(); ++i) time += SegmentTime(points_[i - 1], points_[i], speed);
  return time;
}

std::optional<TVector3> TRoute::PointAfter(float speed, float elapsed) const {
  if (points_.empty()) return std::nullopt;
  float time = 0.0f;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const TVector3& from = points_[i - 1];
    const TVector3& to = points_[i];
    const float segment = SegmentTime(from, to, speed);
    if (elapsed < time + segment) {
      // A jump lands only at its end.
      if (from.DistanceTo(to) >= kJumpLength) return from;
      const float share = (elapsed - time) / segment;
      return TVector3(from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share,
                      from.z + (to.z - from.z) * share);
    }
    time += segment;
  }
  return points_.back();
}

void TRoute::Clear() {
  points_.clear();
  Rewind();
}

void TRoute::Rewind() {
  markers_.clear();
  cursor_ = 0;
}

void TRoute::ShowMarkers(bool show) {
  markersShown_ = show;
  for (std::size_t i = cursor_; i < markers_.size(); ++i) SetMapVisualShown(markers_[i].get(), show);
}

void TRoute::DrawMarkers() const {
  for (const TMapVisualPtr& marker : markers_) RenderMapVisual(marker.get());
}

TVisual* TRoute::MarkerAt(std::size_t segment) const {
  return segment < markers_.size() ? markers_[segment].get() : nullptr;
}

void TRoute::BuildMarkers() {
  markers_.clear();
  if (markerKey_.empty()) return;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    TMapVisualPtr marker = BuildRouteMarker(markerKey_, points_[i - 1], points_[i]);
    // Without a map view no segment gets one, and then none is kept.
    if (marker == nullptr) {
      markers_.clear();
      return;
    }
    SetMapVisualShown(marker.get(), markersShown_);
    markers_.push_back(std::move(marker));
  }
}

// --- TPathSearch -----------------------------------------------------------------

TPathSearch::TPathSearch(std::string markerKey) : TRoute(std::move(markerKey)) {}

TPathSearch::~TPathSearch() = default;

std::shared_ptr<TPathSearch::TScratch> TPathSearch::MakeScratch() {
  return std::make_shared<TScratch>(kTotalSlack);
}

void TPathSearch::SetPlanReuse(bool on) {
  reuse_ = on;
  for (TPlanMemo& memo : memos_) memo.valid = false;
}

void TPathSearch::Run(const TVector3& start, const TVector3& goal, TPathMeasure& measure) {
  if (reuse_) {
    RecordInputs(start, goal);
    if (KeepPlan(measure)) {
      ++keptPlans_;
      return;
    }
  }
  Search(start, goal, measure);
  if (reuse_) RememberPlan(measure);
}

namespace {

void PushBits(std::vector<uint32_t>& out, const TVector3& point) {
  out.push_back(std::bit_cast<uint32_t>(point.x));
  out.push_back(std::bit_cast<uint32_t>(point.y));
  out.push_back(std::bit_cast<uint32_t>(point.z));
}

// Equal bit for bit (a negative zero is not a zero; a NaN is itself).
bool SameBits(const std::deque<TVector3>& a, const std::deque<TVector3>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<uint32_t>(a[i].x) != std::bit_cast<uint32_t>(b[i].x) ||
        std::bit_cast<uint32_t>(a[i].y) != std::bit_cast<uint32_t>(b[i].y) ||
        std::bit_cast<uint32_t>(a[i].z) != std::bit_cast<uint32_t>(b[i].z)) {
      return false;
    }
  }
  return true;
}

bool IsFinite(const TVector3& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

}  // namespace

void TPathSearch::RecordInputs(const TVector3& start, const TVector3& goal) {
  std::vector<uint32_t>& inputs = memoScratch_;
  inputs.clear();
  PushBits(inputs, start);
  PushBits(inputs, goal);
  TVector3 low;
  TVector3 high;
  const bool boxed = AdmittedBounds(low, high);
  inputs.push_back(boxed ? 1u : 0u);
  if (boxed) {
    PushBits(inputs, low);
    PushBits(inputs, high);
  }
  inputs.push_back(HasCostLimit() ? 1u : 0u);
  inputs.push_back(std::bit_cast<uint32_t>(GetCostLimit()));
  // The measure itself is not an input: its record of the world holds all
  // a search reads of it (the walker, its rights, the map), so a measure
  // built anew for the same unit, as a rewound order builds one, keeps the
  // plans of the one before.
}

TPathSearch::TPlanMemo* TPathSearch::FindMemo() {
  for (TPlanMemo& memo : memos_) {
    if (memo.valid && memo.inputs == memoScratch_) return &memo;
  }
  return nullptr;
}

bool TPathSearch::KeepPlan(TPathMeasure& measure) {
  TPlanMemo* memo = FindMemo();
  if (memo == nullptr) return false;
  stateScratch_.clear();
  if (!measure.RecordState(memo->low, memo->high, stateScratch_)) return false;
  if (stateScratch_ != memo->state) {
    if (!PenaltiesStand(*memo, measure)) return false;
    ++keptPastCrowd_;
  }
  memo->lastUse = ++memoUses_;
  // The route as the search would leave it: the same points, the cursor at
  // the start and the markers built anew. A unit that keeps its plan tick
  // after tick holds those points already.
  if (SameBits(Points(), memo->points)) {
    Rewind();
  } else {
    Clear();
    MutablePoints() = memo->points;
  }
  BuildMarkers();
  return true;
}

bool TPathSearch::PenaltiesStand(TPlanMemo& memo, TPathMeasure& measure) {
  if (memo.penalties.empty()) return false;
  std::vector<uint32_t> besides;
  if (!measure.RecordStateBesidesPenalties(besides) || besides != memo.stateBesidesPenalties) return false;
  // The penalties as a search weighs them: between its brackets.
  measure.BeginSearch();
  struct TEndSearch {
    TPathMeasure& measure;
    ~TEndSearch() { measure.EndSearch(); }
  } ending{measure};
  for (std::size_t i = 0; i < memo.penalties.size(); i += 4) {
    const TVector3 point(std::bit_cast<float>(memo.penalties[i]), std::bit_cast<float>(memo.penalties[i + 1]),
                         std::bit_cast<float>(memo.penalties[i + 2]));
    if (std::bit_cast<uint32_t>(measure.PointPenalty(point)) != memo.penalties[i + 3]) return false;
  }
  // What a search run now would have recorded (it would have been this very
  // search), so that the next ask compares with the world as it is now.
  memo.state = stateScratch_;
  return true;
}

void TPathSearch::RecordPenalties(TPlanMemo& memo, const TPathMeasure& measure) const {
  memo.penalties.clear();
  memo.stateBesidesPenalties.clear();
  if (!measure.RecordStateBesidesPenalties(memo.stateBesidesPenalties)) {
    memo.stateBesidesPenalties.clear();
    return;
  }
  // Every point the search asked the penalty of is the point of a node it
  // made, each asked once, when the node was made.
  memo.penalties.resize(4 * nodes_->Count());
  uint32_t* out = memo.penalties.data();
  for (std::size_t i = 0; i < nodes_->Count(); ++i, out += 4) {
    const TSearchNode& node = nodes_->At(i);
    const TVector3& point = &node == arrived_ ? arrivedAt_ : node.position;
    out[0] = std::bit_cast<uint32_t>(point.x);
    out[1] = std::bit_cast<uint32_t>(point.y);
    out[2] = std::bit_cast<uint32_t>(point.z);
    out[3] = std::bit_cast<uint32_t>(node.penalty);
  }
}

void TPathSearch::RememberPlan(TPathMeasure& measure) {
  // The plan of the same inputs is replaced; else the one used longest ago.
  TPlanMemo* memo = FindMemo();
  if (memo == nullptr) {
    memo = &memos_.front();
    for (TPlanMemo& candidate : memos_) {
      if (!candidate.valid || candidate.lastUse < memo->lastUse) memo = &candidate;
      if (!candidate.valid) break;
    }
  }
  memo->valid = false;
  // A search whose points lie at no number or at infinity has no box to
  // record the world over.
  if (!IsFinite(seenLow_) || !IsFinite(seenHigh_)) return;
  memo->state.clear();
  if (!measure.RecordState(seenLow_, seenHigh_, memo->state)) return;
  RecordPenalties(*memo, measure);
  memo->inputs = memoScratch_;
  memo->low = seenLow_;
  memo->high = seenHigh_;
  memo->points = Points();
  memo->lastUse = ++memoUses_;
  memo->valid = true;
}

void TPathSearch::Widen(const TVector3& point) {
  seenLow_ = TVector3(std::min(seenLow_.x, point.x), std::min(seenLow_.y, point.y), std::min(seenLow_.z, point.z));
  seenHigh_ =
      TVector3(std::max(seenHigh_.x, point.x), std::max(seenHigh_.y, point.y), std::max(seenHigh_.z, point.z));
}

void TPathSearch::Search(const TVector3& start, const TVector3& goal, TPathMeasure& measure) {
  Clear();
  if (scratch_ == nullptr) scratch_ = MakeScratch();
  nodes_ = &scratch_->nodes;
  open_ = &scratch_->open;
  index_ = &scratch_->index;
  nodes_->Reset();
  open_->Clear();
  scratch_->closed.clear();
  closings_ = 0;
  arrived_ = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  if (!measure.LatticeSize(width, height)) width = height = 0;
  index_->Reset(width, height);
  goal_ = goal;
  boxed_ = AdmittedBounds(admitLow_, admitHigh_);
  limited_ = HasCostLimit();
  limit_ = GetCostLimit();
  measure_ = &measure;
  // Only the points of nodes are weighed for their crowd: they make the box.
  seenLow_ = start;
  seenHigh_ = start;
  measure.BeginSearch();
  // The measure holds the map's step answers while it searches: a search
  // that ends by an exception must let go of them too.
  struct TEndSearch {
    TPathMeasure& measure;
    ~TEndSearch() { measure.EndSearch(); }
  } ending{measure};
  costsNeverNegative_ = measure.CostsNeverNegative();
  octile_ = measure.DistanceIsOctile();
  latticeRing_ = measure.NeighboursAreLatticeRing();
  open_->Insert(MakeNode(start, nullptr, index_->Locate(start)));

  TSearchNode* current = nullptr;
  for (int32_t expansions = 0; !open_->Empty();) {
    TSearchNode* first = open_->Front();
    current = first;
    if (HasArrived(first->position, goal_)) {
      arrived_ = first;
      arrivedAt_ = first->position;
      first->position = goal_;
      break;
    }
    // Out of the open list while it is expanded; closed behind the others
    // after.
    open_->Erase(first);
    first->open = 0;
    expanding_ = first;
    Expand(*first);
    expanding_ = nullptr;
    Close(*first);
    ++expansions;
    if (expansions >= kMaxExpansions) break;
  }

  const TPathNode* end = current;
  if (current != nullptr && current->open == 0) end = PickNext();
  BuildRoute(end);
  open_->Clear();
  measure_ = nullptr;
  BuildMarkers();
}

TPathSearch::TSearchNode* TPathSearch::MakeNode(const TVector3& position, TSearchNode* parent,
                                                 TIndexPlace place) {
  TSearchNode* node = nodes_->Make();
  Widen(position);
  node->position = position;
  node->penalty = measure_->PointPenalty(position);
  node->goalDistance = StepDistance(*node, goal_);
  Reparent(*node, parent);
  index_->Add(node, place);
  return node;
}

void TPathSearch::Reparent(TSearchNode& node, TSearchNode* parent) {
  node.parent = parent;
  node.costSoFar =
      parent == nullptr ? 0.0f : parent->costSoFar + StepDistance(node, parent->position) + node.penalty;
  node.total = node.Total();
}

void TPathSearch::Close(TSearchNode& node) {
  node.open = 0;
  node.closeNumber = ++closings_;
  scratch_->closed.emplace_back(&node, node.closeNumber);
}

namespace {

// Below this in size a multiple of 0.5 plus or minus 0.5 is exact.
constexpr float kRingLimit = 1048576.0f;

// A whole multiple of 0.5 that is not a negative zero: the lattice's
// rounding gives it back unchanged.
bool IsLatticeCoordinate(float value) {
  const float doubled = value * 2.0f;
  return std::fabs(value) < kRingLimit && static_cast<float>(static_cast<int32_t>(doubled)) == doubled &&
         std::bit_cast<uint32_t>(value) != 0x80000000u;
}

bool IsLatticePoint(const TVector3& point) {
  return IsLatticeCoordinate(point.x) && IsLatticeCoordinate(point.y) && IsLatticeCoordinate(point.z);
}

// The measure's octile distances of the lattice steps around a lattice
// point: its coordinate differences are 0 and 0.5 exactly.
const float kStraightStep = TVector3().OctileDistance(TVector3(0.5f, 0.0f, 0.0f));
const float kDiagonalStep = TVector3().OctileDistance(TVector3(0.5f, 0.5f, 0.0f));

}  // namespace

void TPathSearch::Expand(TSearchNode& current) {
  // The ring of a lattice point is written in place; other points ask the
  // measure.
  std::array<TVector3, 8> ringPoints;
  const TVector3* neighbours = ringPoints.data();
  std::size_t neighbourCount = ringPoints.size();
  const bool ring = latticeRing_ && IsLatticePoint(current.position);
  std::array<TIndexPlace, 8> ringPlaces;
  bool ringPlaced = false;
  if (ring) {
    const TVector3& at = current.position;
    std::size_t k = 0;
    for (int32_t dx = -1; dx <= 1; ++dx) {
      for (int32_t dy = -1; dy <= 1; ++dy) {
        if (dx != 0 || dy != 0) {
          ringPoints[k++] =
              TVector3(at.x + static_cast<float>(dx) * 0.5f, at.y + static_cast<float>(dy) * 0.5f, at.z);
        }
      }
    }
    ringPlaced = index_->LocateRing(at, ringPlaces);
  } else {
    std::vector<TVector3>& asked = scratch_->neighbours;
    asked.clear();
    measure_->Neighbours(current.position, asked);
    neighbours = asked.data();
    neighbourCount = asked.size();
  }
  // Ring order: the straight steps are the second, fourth, fifth and seventh.
  constexpr uint32_t kStraightRing = 0b01011010u;
  const bool ringSteps = ring && octile_;
  for (std::size_t i = 0; i < neighbourCount; ++i) {
    const TVector3& neighbour = neighbours[i];
    if (boxed_ && !IsBetween(neighbour, admitLow_, admitHigh_)) continue;
    const float step = !ringSteps                      ? StepDistance(current, neighbour)
                       : ((kStraightRing >> i) & 1u) != 0 ? kStraightStep
                                                          : kDiagonalStep;
    const float cost = step + current.costSoFar;
    if (limited_ && cost > limit_) continue;
    // A point that already has its node is only worth the step test when
    // this way would re-parent it.
    const TIndexPlace place = ringPlaced ? ringPlaces[i] : index_->Locate(neighbour);
    if (index_->HoldsNoDearerThan(place, neighbour, cost, expanding_)) continue;
    TSearchNode* entry = FindEntry(neighbour, place);
    if (entry != nullptr &&
        !(cost < entry->costSoFar && (costsNeverNegative_ || !LeadsBackTo(current, *entry)))) {
      continue;
    }
    if (!measure_->IsStepAllowed(current.position, neighbour, goal_)) continue;

    if (entry == nullptr) {
      open_->Insert(MakeNode(neighbour, &current, place));
    } else {
      if (entry->open != 0) open_->Erase(entry);
      Reparent(*entry, &current);
      index_->Recost(*entry, place);
      entry->open = 1;
      open_->Insert(entry);
    }
  }
}

TPathSearch::TSearchNode* TPathSearch::FindEntry(const TVector3& point, TIndexPlace place) const {
  TSearchNode* found = nullptr;
  index_->ForEachNear(place, [&](TSearchNode* node) {
    if (node == expanding_ || !node->position.IsWithin(point, kSameNode)) return;
    if (found == nullptr || ComesBefore(*node, *found)) found = node;
  });
  return found;
}

bool TPathSearch::ComesBefore(const TSearchNode& a, const TSearchNode& b) const {
  if (a.open != b.open) return a.open != 0;
  if (a.open == 0) return a.closeNumber < b.closeNumber;
  return open_->Before(&a, &b);
}

TPathSearch::TSearchNode* TPathSearch::PickNext() const {
  std::vector<TSearchNode*> order;
  open_->Collect(order);
  for (const auto& [node, number] : scratch_->closed) {
    if (node->open == 0 && node->closeNumber == number) order.push_back(node);
  }
  TSearchNode* best = nullptr;
  float bestDistance = 0.0f;
  for (TSearchNode* entry : order) {
    const float distance = entry->goalDistance;
    if (best == nullptr || distance < bestDistance || (distance == bestDistance && entry->Total() < best->Total())) {
      best = entry;
      bestDistance = distance;
    }
  }
  return best;
}

bool TPathSearch::LeadsBackTo(const TPathNode& from, const TPathNode& node) {
  for (const TPathNode* step = &from; step != nullptr; step = step->parent) {
    if (step == &node) return true;
  }
  return false;
}

void TPathSearch::BuildRoute(const TPathNode* end) {
  // Parent links never close a loop (LeadsBackTo), but a route can never be
  // longer than the nodes of its search either.
  std::deque<TVector3>& points = MutablePoints();
  std::size_t left = nodes_->Count();
  for (const TPathNode* node = end; node != nullptr && left > 0; node = node->parent, --left) {
    points.push_front(node->position);
  }
}
