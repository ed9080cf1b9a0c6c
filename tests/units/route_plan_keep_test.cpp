// When the route search keeps its last route: a search asked again with the
// same start, goal, box and limit keeps it while nothing it read has changed
// (units near its points, the blockers and goo it tested, the map, the
// walker and its rights, whichever measure object asks), and searches afresh
// otherwise. Either way the route is the one a search
// made afresh would give.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "support/route_pairs.h"
#include "support/temp_folder.h"
#include "units/combatant_list.h"
#include "units/path_search.h"

namespace {

const TVector3 kStart(1.0f, 1.0f, 0.0f);
const TVector3 kGoal(3.0f, 2.0f, 0.0f);

class RoutePlanKeepTest : public ::testing::Test {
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

 public:
  // The first of the units standing beside the walker.
  Combatant& Other() { return *routes_->world.GetUnits().UnitAt(1); }

  TTempFolder folder_;
  std::unique_ptr<route_pairs::TRouteWorld> routes_;
};

TEST_F(RoutePlanKeepTest, ARepeatedSearchKeepsItsRouteOnlyWhileNothingItReadChanged) {
  struct TCase {
    const char* name;
    // Before the first search.
    std::function<void(RoutePlanKeepTest&)> before;
    // Between the two searches.
    std::function<void(RoutePlanKeepTest&, TPathSearch&)> change;
    bool kept;
    // The measure of the second search when it is built anew (walker's
    // goo and Regenerator rights, owner and door access).
    std::function<std::unique_ptr<TRoutePointMeasure>(RoutePlanKeepTest&)> rebuilt = nullptr;
  };
  const auto rebuiltMeasure = [](uint8_t goo, int32_t owner, const char* access) {
    return [goo, owner, access](RoutePlanKeepTest& test) {
      return std::make_unique<TRoutePointMeasure>(test.routes_->world,
                                                  &test.routes_->walker->GetLofVolume(), goo,
                                                  0, owner, access);
    };
  };
  const auto moveOther = [](const TVector3& to) {
    return [to](RoutePlanKeepTest& test, TPathSearch&) { test.Other().SetPosition(to); };
  };
  const auto none = [](RoutePlanKeepTest&) {};
  const auto blockersBeside = [](RoutePlanKeepTest& test) {
    test.Other().SetPosition(TVector3(2.0f, 3.5f, 0.0f));
    test.routes_->measure->CollectBlockers(kStart);
  };
  const std::vector<TCase> cases = {
      {"nothing changes", none, [](RoutePlanKeepTest&, TPathSearch&) {}, true},
      {"a unit far away moves", none, moveOther(TVector3(30.0f, 30.0f, 0.0f)), true},
      {"a unit steps onto the way", none, moveOther(TVector3(2.0f, 1.5f, 0.0f)), false},
      {"the map's cells change", none,
       [](RoutePlanKeepTest& test, TPathSearch&) { test.routes_->world.GetMap().ResetTileFlags(); }, false},
      {"a search box is set", none,
       [](RoutePlanKeepTest&, TPathSearch& search) { search.SetSearchBox(kStart, kGoal, 2.0f); }, false},
      {"a cost limit is set", none, [](RoutePlanKeepTest&, TPathSearch& search) { search.SetCostLimit(50.0f); },
       false},
      {"blockers are tested from now on", none,
       [](RoutePlanKeepTest& test, TPathSearch&) { test.routes_->measure->CollectBlockers(kStart); }, false},
      {"the blockers stand still", blockersBeside, [](RoutePlanKeepTest&, TPathSearch&) {}, true},
      {"a blocker moves", blockersBeside, moveOther(TVector3(2.0f, 3.25f, 0.0f)), false},
      {"the Regenerators are taken again", none,
       [](RoutePlanKeepTest& test, TPathSearch&) { test.routes_->measure->Refresh(); }, true},
      {"the same walker's measure is built anew", none, [](RoutePlanKeepTest&, TPathSearch&) {}, true,
       rebuiltMeasure(0, 0, "0")},
      {"a measure of another side", none, [](RoutePlanKeepTest&, TPathSearch&) {}, false, rebuiltMeasure(0, 1, "1")},
      {"a measure that walks through goo", none, [](RoutePlanKeepTest&, TPathSearch&) {}, false,
       rebuiltMeasure(1, 0, "0")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case.
    routes_ = std::make_unique<route_pairs::TRouteWorld>();
    TRoutePointMeasure& measure = *routes_->measure;
    c.before(*this);
    TPathSearch search;
    search.Run(kStart, kGoal, measure);
    ASSERT_GE(search.PointCount(), 2u);
    c.change(*this, search);
    const std::unique_ptr<TRoutePointMeasure> rebuilt = c.rebuilt ? c.rebuilt(*this) : nullptr;
    TRoutePointMeasure& second = rebuilt != nullptr ? *rebuilt : measure;
    search.Advance();
    search.Run(kStart, kGoal, second);
    EXPECT_EQ(search.KeptPlanCount(), c.kept ? 1u : 0u);
    EXPECT_EQ(search.Cursor(), 0u);

    TPathSearch fresh;
    fresh.SetPlanReuse(false);
    if (search.HasSearchBox()) fresh.SetSearchBox(kStart, kGoal, 2.0f);
    fresh.SetCostLimit(search.GetCostLimit());
    fresh.Run(kStart, kGoal, second);
    EXPECT_EQ(fresh.KeptPlanCount(), 0u);
    EXPECT_EQ(search.Points(), fresh.Points());
  }
}

TEST_F(RoutePlanKeepTest, AUnitMovingNearTheSearchedPointsKeepsThePlanOnlyWhileItCrowdsNoneOfThem) {
  // Lattice points lie half a unit apart and a unit crowds those within 0.2
  // of it: (2.25, 1.25) crowds none, (2.1, 1.1) crowds (2, 1).
  struct TCase {
    const char* name;
    TVector3 before;
    TVector3 after;
    bool kept;
  };
  const TVector3 away(30.0f, 30.0f, 0.0f);
  const std::vector<TCase> cases = {
      {"from far away to between the points", away, TVector3(2.25f, 1.25f, 0.0f), true},
      {"between the points, a little further", TVector3(2.25f, 1.25f, 0.0f), TVector3(2.25f, 1.3f, 0.0f), true},
      {"from far away onto a point", away, TVector3(2.0f, 1.5f, 0.0f), false},
      {"from far away to near a point", away, TVector3(2.1f, 1.1f, 0.0f), false},
      {"off a point to between the points", TVector3(2.0f, 1.5f, 0.0f), TVector3(2.25f, 1.25f, 0.0f), false},
      {"on a point, a little aside", TVector3(2.0f, 1.5f, 0.0f), TVector3(2.0f, 1.45f, 0.0f), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    routes_ = std::make_unique<route_pairs::TRouteWorld>();
    TRoutePointMeasure& measure = *routes_->measure;
    Other().SetPosition(c.before);
    TPathSearch search;
    search.Run(kStart, kGoal, measure);
    ASSERT_GE(search.PointCount(), 2u);
    Other().SetPosition(c.after);
    search.Run(kStart, kGoal, measure);
    EXPECT_EQ(search.KeptPlanCount(), c.kept ? 1u : 0u);
    EXPECT_EQ(search.KeptPastCrowdCount(), c.kept ? 1u : 0u);

    TPathSearch fresh;
    fresh.SetPlanReuse(false);
    fresh.Run(kStart, kGoal, measure);
    EXPECT_EQ(search.Points(), fresh.Points());
    // A kept plan now stands for the world as it is: asked again, the
    // cheap record alone keeps it.
    search.Run(kStart, kGoal, measure);
    EXPECT_EQ(search.KeptPlanCount(), c.kept ? 2u : 1u);
    EXPECT_EQ(search.KeptPastCrowdCount(), c.kept ? 1u : 0u);
  }
}

TEST_F(RoutePlanKeepTest, ASearchWithReuseSwitchedOffOrAnotherGoalRunsAgain) {
  TRoutePointMeasure& measure = *routes_->measure;
  TPathSearch search;
  search.SetPlanReuse(false);
  search.Run(kStart, kGoal, measure);
  search.Run(kStart, kGoal, measure);
  EXPECT_EQ(search.KeptPlanCount(), 0u);
  search.SetPlanReuse(true);
  search.Run(kStart, kGoal, measure);
  search.Run(kStart, TVector3(3.0f, 2.5f, 0.0f), measure);
  search.Run(TVector3(1.0f, 1.5f, 0.0f), TVector3(3.0f, 2.5f, 0.0f), measure);
  EXPECT_EQ(search.KeptPlanCount(), 0u);
  search.Run(TVector3(1.0f, 1.5f, 0.0f), TVector3(3.0f, 2.5f, 0.0f), measure);
  EXPECT_EQ(search.KeptPlanCount(), 1u);
}

TEST_F(RoutePlanKeepTest, TheLastFewPlansAreKeptAndTheOneUsedLongestAgoGoesFirst) {
  TRoutePointMeasure& measure = *routes_->measure;
  TPathSearch search;
  // Starts a unit blocked between places plans from in turn: the first
  // round searches, the later ones keep.
  std::vector<TVector3> starts;
  for (std::size_t i = 0; i <= TPathSearch::kKeptPlans; ++i) {
    starts.emplace_back(1.0f + 0.5f * static_cast<float>(i), 1.0f, 0.0f);
  }
  const auto runFrom = [&](std::size_t i) {
    search.Run(starts[i], kGoal, measure);
    TPathSearch fresh;
    fresh.SetPlanReuse(false);
    fresh.Run(starts[i], kGoal, measure);
    EXPECT_EQ(search.Points(), fresh.Points());
  };
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < TPathSearch::kKeptPlans; ++i) runFrom(i);
  }
  EXPECT_EQ(search.KeptPlanCount(), 2 * TPathSearch::kKeptPlans);
  // One plan more than are kept: the first start, used longest ago, must be
  // searched again; the others are still kept.
  runFrom(TPathSearch::kKeptPlans);
  runFrom(0);
  EXPECT_EQ(search.KeptPlanCount(), 2 * TPathSearch::kKeptPlans);
  runFrom(2);
  runFrom(3);
  EXPECT_EQ(search.KeptPlanCount(), 2 * TPathSearch::kKeptPlans + 2);
}

// A measure that cannot record what it reads: its searches always run.
class TLineMeasure : public TPathMeasure {
 public:
  bool IsStepAllowed(const TVector3&, const TVector3&, const TVector3&) override { return true; }
  float Distance(const TPathNode& node, const TVector3& point) override { return node.position.DistanceTo(point); }
  void Neighbours(const TVector3& point, std::vector<TVector3>& out) override {
    ++expansions;
    out.emplace_back(point.x + 1.0f, point.y, point.z);
  }
  float PointPenalty(const TVector3&) override { return 0.0f; }

  int32_t expansions = 0;
};

TEST(RoutePlanKeepMeasureTest, AMeasureThatRecordsNothingIsSearchedEveryTime) {
  TLineMeasure measure;
  TPathSearch search;
  search.Run(TVector3(0.0f, 0.0f, 0.0f), TVector3(3.0f, 0.0f, 0.0f), measure);
  const int32_t once = measure.expansions;
  ASSERT_GT(once, 0);
  search.Run(TVector3(0.0f, 0.0f, 0.0f), TVector3(3.0f, 0.0f, 0.0f), measure);
  EXPECT_EQ(measure.expansions, 2 * once);
  EXPECT_EQ(search.KeptPlanCount(), 0u);
  EXPECT_EQ(search.PointCount(), 4u);
}

}  // namespace
