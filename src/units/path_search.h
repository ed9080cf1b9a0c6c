// Routes for walking units: a best-first search over candidate points that a
// pluggable measure proposes and judges. TRoutePointMeasure walks a half-unit
// lattice over the map (the map's step tests, nearby objects as obstacles,
// jumps between the player's own Regenerators); the computer opponent's node
// graph brings a measure of its own (ai/). The route keeps the points
// found, a cursor the walking order advances, an optional search box and an
// optional cost limit.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "display/visual_registry.h"
#include "world/volume.h"

class TGameObject;
class TWorld;

// One candidate of a search. Cost so far = parent's cost so far + the
// measure's distance from here to the parent + penalty (0 without a parent).
struct TPathNode {
  TVector3 position;
  TPathNode* parent = nullptr;
  uint8_t open = 1;
  float costSoFar = 0.0f;
  // The measure's penalty of the position, fixed at creation.
  float penalty = 0.0f;
  // The measure's distance from the position to the goal; it does not change
  // while a search runs, so it is taken once.
  float goalDistance = 0.0f;

  float Total() const { return goalDistance + costSoFar; }
};

// What a search asks of the ground it walks over.
class TPathMeasure {
 public:
  virtual ~TPathMeasure() = default;

  virtual bool IsStepAllowed(const TVector3& from, const TVector3& to, const TVector3& goal) = 0;
  // The cost from the node's position to the point.
  virtual float Distance(const TPathNode& node, const TVector3& point) = 0;
  // Appends the points reachable in one step.
  virtual void Neighbours(const TVector3& point, std::vector<TVector3>& out);
  // Rebuilds cached world data before a search.
  virtual void Refresh();
  // Brackets one search: nothing in the world moves in between, so a
  // measure may take what it reads of the world once.
  virtual void BeginSearch();
  virtual void EndSearch();
  // No distance or penalty is ever negative: a node's cost so far then never
  // falls below its parent's (a NaN cost never compares cheaper), and
  // re-parenting a node more cheaply can never close a loop.
  virtual bool CostsNeverNegative() const;
  // Whether Distance is the octile distance from the node's position to the
  // point, until the search ends: the search then measures steps itself
  // rather than through a call for each.
  virtual bool DistanceIsOctile() const;
  // Whether, until the search ends, the neighbours of a point on the
  // half-unit lattice (each coordinate a whole multiple of 0.5 below 2^20
  // in size, none a negative zero) are the eight lattice points around it
  // at its height, x offsets outermost, each offset from -0.5 to +0.5: the
  // search then lists them itself rather than through a call.
  virtual bool NeighboursAreLatticeRing() const;
  virtual float PointPenalty(const TVector3& point) = 0;
  // Whether the measure's points lie on the half-unit lattice over a map of
  // the size given; the search then finds its nodes through a dense index.
  // Points off the lattice or off the map are still allowed.
  virtual bool LatticeSize(int32_t& width, int32_t& height) const;
  // Appends to `out` all that the measure's answers read besides the points
  // asked about, for a search that asks the penalty only of points within
  // the box low..high (its nodes): two equal records answer every such
  // search alike, so a search may keep its route while the record stays the
  // same. False when the measure cannot tell (its routes are then always
  // searched afresh).
  virtual bool RecordState(const TVector3& low, const TVector3& high, std::vector<uint32_t>& out) const;
  // Appends what RecordState records apart from what PointPenalty reads:
  // two equal records, with the same penalty at every point a search asked
  // about, answer that search alike. False when the measure cannot tell
  // its penalties apart from the rest of what it reads.
  virtual bool RecordStateBesidesPenalties(std::vector<uint32_t>& out) const;
};

// The points of a found route from the start to its end, with the cursor of
// the walker, and the markers that draw it: one "Interface" visual of the
// marker key per segment, built through the map view (none without one, and
// none for an empty key).
class TRoute {
 public:
  explicit TRoute(std::string markerKey);
  virtual ~TRoute();
  TRoute(const TRoute&) = delete;
  TRoute& operator=(const TRoute&) = delete;

  // Searches from start to goal over the measure and leaves the route in the
  // points.
  virtual void Run(const TVector3& start, const TVector3& goal, TPathMeasure& measure) = 0;

  // Null past the end.
  const TVector3* PointAt(std::size_t index) const;
  // Null when the route is empty.
  const TVector3* LastPoint() const;
  std::size_t PointCount() const { return points_.size(); }
  const std::deque<TVector3>& Points() const { return points_; }

  void Advance() { ++cursor_; }
  uint32_t Cursor() const { return cursor_; }
  // Back to the first point, with the markers shown.
  void Restart() {
    cursor_ = 0;
    ShowMarkers(true);
  }
  // Shows or hides the markers from the cursor on.
  void ShowMarkers(bool show);
  bool AreMarkersShown() const { return markersShown_; }
  // Draws the markers that are shown.
  void DrawMarkers() const;
  std::size_t MarkerCount() const { return markers_.size(); }
  // Null past the last segment.
  TVisual* MarkerAt(std::size_t segment) const;

  // The box spanned by a and b, widened by the margin in x and y on both
  // sides; candidates outside it are not considered.
  void SetSearchBox(const TVector3& a, const TVector3& b, float margin);
  // The box spanned by the points from the cursor to the end, each widened
  // by the margin in x, y and z; nothing changes when no point is left.
  void SetSearchBoxAlongRoute(float margin);
  void ClearSearchBox();
  bool HasSearchBox() const { return searchBox_ != nullptr; }
  // Whether the point may be a candidate (always without a box).
  bool SearchBoxAdmits(const TVector3& point) const;

  // Candidates that cost more than the limit are not considered; 0 means no
  // limit.
  void SetCostLimit(float value) { costLimit_ = value; }
  float GetCostLimit() const { return costLimit_; }
  bool HasCostLimit() const;

  // Sum of the straight distances between successive points.
  float Length() const;
  // A segment shorter than 1.1 is walked at the speed; a longer one is a
  // jump between Regenerators and takes 1.0. A unit that cannot move
  // (speed 0 or less) never finishes a walking segment.
  float TravelTime(float speed) const;
  // Where a unit of the speed stands the time after it set out on the route
  // (by the same reckoning), the last point once it is through; none for an
  // empty route.
  std::optional<TVector3> PointAfter(float speed, float elapsed) const;
  // Drops the points and the markers; the cursor returns to 0.
  void Clear();

  const std::string& MarkerKey() const { return markerKey_; }

  // Segments at least this long are Regenerator jumps.
  static constexpr float kJumpLength = 1.1f;
  static constexpr float kJumpTime = 1.0f;

 protected:
  std::deque<TVector3>& MutablePoints() { return points_; }
  // Drops the markers and returns the cursor to 0; the points stay.
  void Rewind();
  // One marker per segment of the points, shown or hidden as the route is.
  void BuildMarkers();
  // The bounds SearchBoxAdmits compares with (the box widened by the
  // tolerance of a place); false without a box.
  bool AdmittedBounds(TVector3& low, TVector3& high) const;

 private:
  std::deque<TVector3> points_;
  uint32_t cursor_ = 0;
  bool markersShown_ = true;
  std::unique_ptr<TBoxVolume> searchBox_;
  float costLimit_ = 0.0f;
  std::string markerKey_;
  std::vector<TMapVisualPtr> markers_;
};

class TPathSearch : public TRoute {
 public:
  // A node nearer the goal than this (straight distance) has arrived.
  static constexpr float kArrivalDistance = 0.2499f;
  // Expansions of one search at most.
  static constexpr int32_t kMaxExpansions = 1001;

  explicit TPathSearch(std::string markerKey = std::string());
  ~TPathSearch() override;

  // A repeated search (the same start, goal, search box and cost limit as
  // one of the last few) keeps the route that one found while the
  // measure's record of the world it read stays the same; on by default.
  // Off, every search runs. (A unit blocked between two places plans from
  // each in turn.)
  static constexpr std::size_t kKeptPlans = 4;
  void SetPlanReuse(bool on);
  bool HasPlanReuse() const { return reuse_; }
  // How many searches kept the last route instead of running.
  uint32_t KeptPlanCount() const { return keptPlans_; }
  // How many of those kept it although a unit had moved near the searched
  // points: none of them stood on or left any point the search weighed.
  uint32_t KeptPastCrowdCount() const { return keptPastCrowd_; }

  void Run(const TVector3& start, const TVector3& goal, TPathMeasure& measure) override;

  // What a search works in (its nodes, open list and point index), kept from
  // search to search so that their arrays are grown once. Searches that
  // never run at once, such as those of the orders of one simulator, may
  // share one; a search without one makes its own at its first run.
  struct TScratch;
  static std::shared_ptr<TScratch> MakeScratch();
  void ShareScratch(std::shared_ptr<TScratch> scratch) { scratch_ = std::move(scratch); }

 private:
  // The inputs of a search, its route, and the record of what the measure
  // read (over the box of the search's nodes).
  struct TPlanMemo {
    bool valid = false;
    uint64_t lastUse = 0;
    std::vector<uint32_t> inputs;
    std::vector<uint32_t> state;
    // The record besides the penalties, and every point the search asked
    // the penalty of with the answer, bit by bit (empty when the measure
    // cannot record so).
    std::vector<uint32_t> stateBesidesPenalties;
    std::vector<uint32_t> penalties;
    TVector3 low;
    TVector3 high;
    std::deque<TVector3> points;
  };
  // The search's own inputs, bit by bit, into memoScratch_.
  void RecordInputs(const TVector3& start, const TVector3& goal);
  // The kept plan of the inputs in memoScratch_, or null.
  TPlanMemo* FindMemo();
  // Whether a kept route holds for the inputs in memoScratch_; puts it back
  // as the route when it does.
  bool KeepPlan(TPathMeasure& measure);
  // Whether every penalty the memo's search read is still the same, with
  // the rest of what it read; the memo's record is then brought up to now.
  bool PenaltiesStand(TPlanMemo& memo, TPathMeasure& measure);
  void RememberPlan(TPathMeasure& measure);
  void RecordPenalties(TPlanMemo& memo, const TPathMeasure& measure) const;
  void Search(const TVector3& start, const TVector3& goal, TPathMeasure& measure);
  void Widen(const TVector3& point);

  struct TSearchNode;
  class TNodePool;
  class TOpenList;
  class TPointIndex;
  // Where the point index keeps a point: the slot of the nearest lattice
  // point (-1 off the index's array) and whether the point is that one.
  struct TIndexPlace {
    int32_t slot = -1;
    bool exact = false;
  };

  void Expand(TSearchNode& current);
  // The entry at the point (the first in the order of the candidates: the
  // open ones by total, then the closed ones by when they closed); null
  // when there is none.
  TSearchNode* FindEntry(const TVector3& point, TIndexPlace place) const;
  TSearchNode* MakeNode(const TVector3& position, TSearchNode* parent, TIndexPlace place);
  void Reparent(TSearchNode& node, TSearchNode* parent);
  void Close(TSearchNode& node);
  // The measure's distance from the node's position to the point.
  float StepDistance(const TPathNode& node, const TVector3& point) const {
    return octile_ ? node.position.OctileDistance(point) : measure_->Distance(node, point);
  }
  // Whether a comes before b in the order of the candidates.
  bool ComesBefore(const TSearchNode& a, const TSearchNode& b) const;
  // The entry nearest the goal by the measure, for a search that missed it.
  TSearchNode* PickNext() const;
  // Whether the parent chain from `from` passes `node`: re-parenting the
  // node to `from` would close a loop, which costs that are not positive
  // both ways (a crafted node graph) can offer.
  static bool LeadsBackTo(const TPathNode& from, const TPathNode& node);
  void BuildRoute(const TPathNode* end);

  std::shared_ptr<TScratch> scratch_;
  // The parts of the scratch, while a search runs.
  TNodePool* nodes_ = nullptr;
  TOpenList* open_ = nullptr;
  TPointIndex* index_ = nullptr;
  uint32_t closings_ = 0;
  // The node that arrived, moved onto the goal, and where it was made.
  const TSearchNode* arrived_ = nullptr;
  TVector3 arrivedAt_;
  // The node being expanded is out of the candidates meanwhile.
  TSearchNode* expanding_ = nullptr;
  TVector3 goal_;
  // The search box and the cost limit, taken once per search.
  bool boxed_ = false;
  TVector3 admitLow_;
  TVector3 admitHigh_;
  bool limited_ = false;
  float limit_ = 0.0f;
  TPathMeasure* measure_ = nullptr;
  bool costsNeverNegative_ = false;
  bool octile_ = false;
  bool latticeRing_ = false;
  // The box of the points of the running search's nodes (those it asks the
  // measure's penalty of).
  TVector3 seenLow_;
  TVector3 seenHigh_;
  bool reuse_ = true;
  uint32_t keptPlans_ = 0;
  uint32_t keptPastCrowd_ = 0;
  std::array<TPlanMemo, kKeptPlans> memos_;
  uint64_t memoUses_ = 0;
  std::vector<uint32_t> memoScratch_;
  std::vector<uint32_t> stateScratch_;
};

// The half-unit lattice over the map of a world.
class TRoutePointMeasure final : public TPathMeasure {
 public:
  // The volume is the walking unit's line-of-fire volume (null: a unit of no
  // size). The access name is handed to the map's step test, which compares
  // it with the door key of each terrain type.
  TRoutePointMeasure(TWorld& world, TCompoundVolume* volume, uint8_t walkThroughGoo, uint8_t useRegenerators,
                     int32_t owner, std::string access);
  ~TRoutePointMeasure() override;

  bool IsStepAllowed(const TVector3& from, const TVector3& to, const TVector3& goal) override;
  float Distance(const TPathNode& node, const TVector3& point) override;
  void Neighbours(const TVector3& point, std::vector<TVector3>& out) override;
  // Records the Regenerators of the world anew.
  void Refresh() override;
  // Takes where the units stand for the crowd penalty.
  void BeginSearch() override;
  void EndSearch() override;
  bool CostsNeverNegative() const override { return true; }
  // Without jumps a distance is the walk over the lattice alone.
  bool DistanceIsOctile() const override { return !JumpsPossible(); }
  // Without jumps a neighbour is only ever a lattice step.
  bool NeighboursAreLatticeRing() const override { return !JumpsPossible(); }
  float PointPenalty(const TVector3& point) override;
  bool LatticeSize(int32_t& width, int32_t& height) const override;
  // The map's change count and size, the walker's shape and rights, the
  // Regenerators as recorded, the blockers and goo when they are tested, and
  // every unit standing near enough to the box to crowd a point in it.
  bool RecordState(const TVector3& low, const TVector3& high, std::vector<uint32_t>& out) const override;
  // All of that but the units near the box: they only crowd points.
  bool RecordStateBesidesPenalties(std::vector<uint32_t>& out) const override;

  // Units, ammunition dumps and eggs within this distance of the point
  // become obstacles, and the obstacle and goo tests are switched on.
  static constexpr float kBlockerRadius = 3.0f;
  void CollectBlockers(const TVector3& point);
  void SetCheckBlockers(bool flag) { checkBlockers_ = flag ? 1 : 0; }
  bool ChecksBlockers() const { return checkBlockers_ != 0; }
  const std::vector<TGameObject*>& GetBlockers() const { return blockers_; }

  // --- Regenerators (public for the orders that jump) -------------------------
  std::size_t RegeneratorCount() const { return regeneratorPositions_.size(); }
  // The measure owner's Regenerator nearest the point (the first of equals);
  // -1 when the owner has none.
  int32_t NearestRegenerator(const TVector3& point) const;
  // Distance of a Regenerator's entry points from its position.
  float EntrySpacing() const;
  // The four entry points of the Regenerator: +x, -x, +y, -y.
  std::vector<TVector3> EntryPoints(int32_t regenerator) const;
  // The entry point of the Regenerator nearest the point; false when none
  // lies within 1000.
  bool EntryPointFor(int32_t regenerator, const TVector3& point, TVector3& out) const;
  // The point is the entry point of its nearest own Regenerator, which is
  // written to `regenerator`.
  bool IsEntryPoint(const TVector3& point, int32_t& regenerator) const;

  // The point on the half-unit lattice nearest it (halves away from zero).
  static TVector3 SnapToLattice(const TVector3& point);

 private:
  // A jump needs two of the owner's Regenerators: with fewer, the nearest
  // one to any two points is the same one (or none), so no distance takes a
  // jump and no step or neighbour is a jump.
  bool JumpsPossible() const { return useRegenerators_ != 0 && ownRegenerators_ > 1; }

  TWorld& world_;
  TCompoundVolume* volume_;
  // Stands in for the walking unit when there is none.
  TCompoundVolume noVolume_;
  uint8_t walkThroughGoo_;
  uint8_t useRegenerators_;
  int32_t owner_;
  std::string access_;
  uint8_t checkBlockers_ = 0;
  std::vector<TGameObject*> blockers_;
  // Where the units stand while a search runs.
  // Sorted by x; those far from the origin (or at no number) apart.
  std::vector<TVector3> unitPositions_;
  std::vector<TVector3> farUnitPositions_;
  bool searching_ = false;
  // Parallel: where each Regenerator stands and whose it is; the volumes
  // follow the positions.
  std::vector<std::unique_ptr<TVector3>> regeneratorPositions_;
  std::vector<int32_t> regeneratorOwners_;
  int32_t ownRegenerators_ = 0;
  TCompoundVolume regeneratorVolumes_;
};


