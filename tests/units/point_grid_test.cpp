// The grid of round things on the map plane lists, for a circle, every thing
// whose circle meets it, in ascending key order, and leaves out things far
// away; things at no number are listed for every question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "units/point_grid.h"

namespace {

struct TThing {
  int32_t key;
  float x;
  float y;
  float radius;
};

std::vector<int32_t> Ask(const TPointGrid& grid, float x, float y, float radius) {
  std::vector<int32_t> keys;
  grid.Query(x, y, radius, keys);
  TPointGrid::SortKeys(keys);
  return keys;
}

bool Lists(const std::vector<int32_t>& keys, int32_t key) { return std::binary_search(keys.begin(), keys.end(), key); }

TEST(PointGridTest, AnswersNameTheThingsNearAndLeaveOutTheFarOnes) {
  TPointGrid grid(2.0f);
  const std::vector<TThing> things = {
      {0, 0.0f, 0.0f, 0.5f}, {1, 3.0f, 0.0f, 0.5f}, {2, 10.0f, 10.0f, 0.5f}, {3, 39.0f, 39.0f, 1.0f},
      {4, 20.0f, 0.0f, 6.0f},
  };
  for (const TThing& thing : things) grid.Add(thing.key, thing.x, thing.y, thing.radius);
  grid.Build();
  struct TCase {
    float x, y, radius;
    std::vector<int32_t> mustList;
    std::vector<int32_t> mustLeaveOut;
  };
  const TCase cases[] = {
      // The two at 3 apart meet a circle of 1 around the middle between them.
      {1.5f, 0.0f, 1.0f, {0, 1}, {3}},
      // A circle around the far corner reaches only the thing there.
      {38.0f, 38.0f, 1.0f, {3}, {0, 1}},
      // A thing's own radius counts: the one of radius 6 is 5.5 from here.
      {14.5f, 0.0f, 0.0f, {4}, {3}},
      // A circle over the whole field lists all.
      {20.0f, 20.0f, 40.0f, {0, 1, 2, 3, 4}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " r " + std::to_string(c.radius));
    const std::vector<int32_t> keys = Ask(grid, c.x, c.y, c.radius);
    for (const int32_t key : c.mustList) EXPECT_TRUE(Lists(keys, key)) << key;
    for (const int32_t key : c.mustLeaveOut) EXPECT_FALSE(Lists(keys, key)) << key;
  }
}

TEST(PointGridTest, EveryThingWithinReachIsListedOnceInKeyOrder) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-50.0f, 150.0f);
  std::uniform_real_distribution<float> size(0.0f, 3.0f);
  TPointGrid grid(2.0f);
  std::vector<TThing> things;
  for (int32_t key = 0; key < 400; ++key) {
    things.push_back({key, place(random), place(random), size(random)});
    // Some things share a place: each is still listed once.
    if (key % 50 == 0) things.push_back({key + 1000, things.back().x, things.back().y, 0.0f});
  }
  for (const TThing& thing : things) grid.Add(thing.key, thing.x, thing.y, thing.radius);
  grid.Build();
  EXPECT_EQ(grid.Count(), static_cast<int32_t>(things.size()));
  std::size_t listedInAll = 0;
  for (int32_t question = 0; question < 300; ++question) {
    const float x = place(random);
    const float y = place(random);
    const float radius = size(random) * 3.0f;
    const std::vector<int32_t> keys = Ask(grid, x, y, radius);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    for (const TThing& thing : things) {
      if (std::hypot(thing.x - x, thing.y - y) <= radius + thing.radius) {
        EXPECT_TRUE(Lists(keys, thing.key)) << "question " << question << " thing " << thing.key;
      }
    }
    listedInAll += keys.size();
  }
  // A grid that listed everything every time would be no grid.
  EXPECT_LT(listedInAll, things.size() * 300 / 10);
}

TEST(PointGridTest, ThingsAndQuestionsAtNoNumberAreNeverLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TPointGrid grid(2.0f);
  grid.Add(0, 0.0f, 0.0f, 0.5f);
  grid.Add(1, nan, 5.0f, 0.5f);
  grid.Add(2, 5.0f, 5.0f, inf);
  grid.Add(3, 100.0f, 100.0f, 0.5f);
  grid.Build();
  const std::vector<int32_t> near = Ask(grid, 0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(Lists(near, 0));
  EXPECT_TRUE(Lists(near, 1));
  EXPECT_TRUE(Lists(near, 2));
  EXPECT_FALSE(Lists(near, 3));
  EXPECT_EQ(Ask(grid, nan, 0.0f, 1.0f), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Ask(grid, 0.0f, 0.0f, inf), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(PointGridTest, AnEmptyOrClearedGridListsNothing) {
  TPointGrid grid;
  grid.Build();
  EXPECT_TRUE(Ask(grid, 0.0f, 0.0f, 100.0f).empty());
  grid.Add(4, 1.0f, 1.0f, 1.0f);
  grid.Build();
  EXPECT_EQ(Ask(grid, 1.0f, 1.0f, 0.0f), (std::vector<int32_t>{4}));
  grid.Clear();
  grid.Build();
  EXPECT_TRUE(Ask(grid, 1.0f, 1.0f, 100.0f).empty());
  EXPECT_EQ(grid.Count(), 0);
}

TEST(PointGridTest, ThingsSpreadFarApartStillFitAFewCells) {
  // Two things a million apart must not make a million cells a side; the
  // cells widen instead and every question still finds what is near.
  TPointGrid grid(1.0f);
  grid.Add(0, -1.0e6f, -1.0e6f, 0.0f);
  grid.Add(1, 1.0e6f, 1.0e6f, 0.0f);
  grid.Build();
  EXPECT_EQ(Ask(grid, -1.0e6f, -1.0e6f, 0.5f), (std::vector<int32_t>{0}));
  EXPECT_EQ(Ask(grid, 1.0e6f, 1.0e6f, 0.5f), (std::vector<int32_t>{1}));
}

}  // namespace
