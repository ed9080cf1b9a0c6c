// The rules of the route search that its speed must not bend: routes over a
// map with walls are as short as a plain A* finds them, and nearly equal
// totals are expanded in their order of arrival while a total cheaper by the
// slack goes first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "support/reference_route.h"
#include "support/route_pairs.h"
#include "support/temp_folder.h"
#include "units/path_search.h"

namespace {

// What the measure charges for the route: each step and the penalty of each
// point stepped onto.
float CostOf(const TRoute& route, TPathMeasure& measure) {
  float cost = 0.0f;
  for (std::size_t i = 1; i < route.PointCount(); ++i) {
    TPathNode node;
    node.position = *route.PointAt(i - 1);
    cost += measure.Distance(node, *route.PointAt(i)) + measure.PointPenalty(*route.PointAt(i));
  }
  return cost;
}

class PathSearchOptimalityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    DestroyGameDataConfig();
    routes_ = std::make_unique<route_pairs::TRouteWorld>();
  }
  void TearDown() override {
    routes_.reset();
    DestroyGameDataConfig();
  }

  TTempFolder folder_;
  std::unique_ptr<route_pairs::TRouteWorld> routes_;
};

TEST_F(PathSearchOptimalityTest, RoutesRoundTheWallsAreAsShortAsAPlainAStarFinds) {
  TRoutePointMeasure& measure = *routes_->measure;
  TPathSearch search;
  int32_t compared = 0;
  int32_t detours = 0;
  for (const auto& [from, to] : route_pairs::Pairs(routes_->world.GetMap().GetWidth())) {
    // Pairs the expansion cap leaves alone: the reference answers within a
    // tenth of it.
    measure.CollectBlockers(from);
    const reference_route::TResult best = reference_route::Search(from, to, measure, TPathSearch::kMaxExpansions / 10);
    if (!best.reached) continue;
    search.Run(from, to, measure);
    ASSERT_NE(search.LastPoint(), nullptr);
    SCOPED_TRACE(testing::Message() << "from " << from.x << "," << from.y << " to " << to.x << "," << to.y);
    EXPECT_TRUE(search.LastPoint()->IsWithin(to, 1e-4f));
    EXPECT_NEAR(CostOf(search, measure), best.cost, 0.01f);
    ++compared;
    if (best.cost > from.OctileDistance(to) + 0.5f) ++detours;
  }
  // Enough routes, and enough of them bent by walls, to mean something.
  EXPECT_GE(compared, 40);
  EXPECT_GE(detours, 5);
}

// A measure over named places that records the order of expansion; the goal
// is out of reach, so every place is expanded.
class TRecordingMeasure : public TPathMeasure {
 public:
  struct TPlace {
    TVector3 at;
    float fromStart;
    float toGoal;
  };
  explicit TRecordingMeasure(std::vector<TPlace> places) : places_(std::move(places)) {}

  bool IsStepAllowed(const TVector3&, const TVector3&, const TVector3&) override { return true; }
  float Distance(const TPathNode& node, const TVector3& point) override {
    const TPlace* here = Find(node.position);
    const TPlace* there = Find(point);
    if (here != nullptr && point.IsWithin(kStart, 1e-4f)) return here->fromStart;
    if (there != nullptr) return there->fromStart;
    return here != nullptr ? here->toGoal : 0.0f;
  }
  void Neighbours(const TVector3& point, std::vector<TVector3>& out) override {
    expanded.push_back(point);
    if (!point.IsWithin(kStart, 1e-4f)) return;
    for (const TPlace& place : places_) out.push_back(place.at);
  }
  float PointPenalty(const TVector3&) override { return 0.0f; }

  static inline const TVector3 kStart{0.0f, 0.0f, 0.0f};
  std::vector<TVector3> expanded;

 private:
  const TPlace* Find(const TVector3& point) const {
    for (const TPlace& place : places_) {
      if (place.at.IsWithin(point, 1e-4f)) return &place;
    }
    return nullptr;
  }
  std::vector<TPlace> places_;
};

TEST(PathSearchOrderTest, NearlyEqualTotalsKeepTheirArrivalAndACheaperOneByTheSlackGoesFirst) {
  // Totals: a 2.0, b 1.9995 (within the slack of a: after it), c 2.0 (equal:
  // after both), d 1.5 (cheaper by more than the slack: before all).
  const TVector3 a(1, 0, 0), b(2, 0, 0), c(3, 0, 0), d(4, 0, 0);
  TRecordingMeasure measure({{a, 1.0f, 1.0f}, {b, 0.9995f, 1.0f}, {c, 1.0f, 1.0f}, {d, 0.5f, 1.0f}});
  TPathSearch search;
  search.Run(TRecordingMeasure::kStart, TVector3(50, 50, 0), measure);
  EXPECT_EQ(measure.expanded, (std::vector<TVector3>{TRecordingMeasure::kStart, d, a, b, c}));
}

// Many nodes with totals that crowd within the slack of each other: the
// expansions follow the list that the rule builds one arrival at a time.
TEST(PathSearchOrderTest, ManyCrowdedTotalsAreExpandedInTheOrderTheRuleBuilds) {
  constexpr float kSlack = 0.001f;
  std::vector<TRecordingMeasure::TPlace> places;
  uint32_t seed = 12345u;
  for (int32_t i = 0; i < 300; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float fromStart = 1.0f + static_cast<float>((seed >> 16) % 40u) * 0.0004f;
    places.push_back({TVector3(static_cast<float>(i + 1), 0, 0), fromStart, 1.0f});
  }
  // The rule, written out: before the first node whose total exceeds the
  // new one's by the slack or more, else last.
  std::vector<std::pair<float, TVector3>> order;
  for (const TRecordingMeasure::TPlace& place : places) {
    const float total = place.toGoal + ((0.0f + place.fromStart) + 0.0f);
    auto at = order.begin();
    while (at != order.end() && at->first - total < kSlack) ++at;
    order.insert(at, {total, place.at});
  }
  std::vector<TVector3> expected{TRecordingMeasure::kStart};
  for (const auto& entry : order) expected.push_back(entry.second);
  // The crowding must shuffle the arrivals for the test to tell anything.
  ASSERT_NE(expected[1], places[0].at);

  TRecordingMeasure measure(places);
  TPathSearch search;
  search.Run(TRecordingMeasure::kStart, TVector3(500, 500, 0), measure);
  EXPECT_EQ(measure.expanded, expected);
}

}  // namespace

// A tree of places, each reached only from its parent, with totals that crowd
// within a few slacks: expanding one puts its children among the open
// nodes near the front, where the list has taken nodes away, so the
// expansions show every way of placing a node in the list.
class TTreeMeasure : public TPathMeasure {
 public:
  struct TPlace {
    TVector3 at;
    int32_t parent;  // -1: the start
    float step;
    float toGoal;
  };
  explicit TTreeMeasure(std::vector<TPlace> places) : places_(std::move(places)) {}

  bool IsStepAllowed(const TVector3&, const TVector3&, const TVector3&) override { return true; }
  float Distance(const TPathNode& node, const TVector3& point) override {
    const int32_t here = Find(node.position);
    const int32_t there = Find(point);
    if (there >= 0 && ParentAt(there, node.position)) return places_[static_cast<std::size_t>(there)].step;
    if (here >= 0 && ParentAt(here, point)) return places_[static_cast<std::size_t>(here)].step;
    // The goal, out of reach.
    return here >= 0 ? places_[static_cast<std::size_t>(here)].toGoal : 0.0f;
  }
  void Neighbours(const TVector3& point, std::vector<TVector3>& out) override {
    const int32_t here = Find(point);
    expanded.push_back(here);
    for (const TPlace& place : places_) {
      if (place.parent == here) out.push_back(place.at);
    }
  }
  float PointPenalty(const TVector3&) override { return 0.0f; }

  std::vector<int32_t> expanded;

 private:
  int32_t Find(const TVector3& point) const {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      if (places_[i].at.IsWithin(point, 1e-4f)) return static_cast<int32_t>(i);
    }
    return -1;
  }
  bool ParentAt(int32_t child, const TVector3& point) const {
    const int32_t parent = places_[static_cast<std::size_t>(child)].parent;
    return parent < 0 ? point.IsWithin(TVector3(), 1e-4f) : places_[static_cast<std::size_t>(parent)].at.IsWithin(point, 1e-4f);
  }
  std::vector<TPlace> places_;
};

TEST(PathSearchOrderTest, ExpandingAmongCrowdedTotalsFollowsTheRuleArrivalByArrival) {
  constexpr float kSlack = 0.001f;
  constexpr int32_t kPlaces = 900;
  std::vector<TTreeMeasure::TPlace> places;
  std::vector<float> costs;
  uint32_t seed = 987654u;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 16) % range;
  };
  for (int32_t i = 0; i < kPlaces; ++i) {
    // The first dozen hang from the start, the others from an earlier place.
    const int32_t parent = i < 12 ? -1 : static_cast<int32_t>(next(static_cast<uint32_t>(i)));
    const float parentCost = parent < 0 ? 0.0f : costs[static_cast<std::size_t>(parent)];
    const float step = 0.01f + static_cast<float>(next(4)) * 0.0003f;
    const float cost = (parentCost + step) + 0.0f;
    // Totals near 10, a few slacks apart at most.
    const float toGoal = 10.0f - cost + static_cast<float>(next(12)) * 0.0004f;
    places.push_back({TVector3(static_cast<float>(i + 1), 3.0f, 0.0f), parent, step, toGoal});
    costs.push_back(cost);
  }
  // The rule, written out over a plain sequence: the front is expanded, and
  // each child goes before the first open node whose total exceeds its own
  // by the slack or more, else last.
  std::vector<std::pair<float, int32_t>> open;
  std::vector<int32_t> expected{-1};
  const auto openChildren = [&](int32_t parent) {
    for (int32_t i = 0; i < kPlaces; ++i) {
      const TTreeMeasure::TPlace& place = places[static_cast<std::size_t>(i)];
      if (place.parent != parent) continue;
      const float total = place.toGoal + costs[static_cast<std::size_t>(i)];
      auto at = open.begin();
      while (at != open.end() && at->first - total < kSlack) ++at;
      open.insert(at, {total, i});
    }
  };
  openChildren(-1);
  while (!open.empty()) {
    const int32_t front = open.front().second;
    open.erase(open.begin());
    expected.push_back(front);
    openChildren(front);
  }
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kPlaces + 1));

  TTreeMeasure measure(places);
  TPathSearch search;
  search.Run(TVector3(), TVector3(5000, 5000, 0), measure);
  EXPECT_EQ(measure.expanded, expected);
}
