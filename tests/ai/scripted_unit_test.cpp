#include "ai/scripted_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/random.h"

namespace {

// Over many draws a roam goal is either the unit's own (rounded) coordinate
// or on the far side of the map, always a whole tile within the map.
TEST(ScriptedUnitTest, RoamPointGoesToTheFarSideOrStays) {
  TRandom random;
  random.Seed(7);
  TScriptedUnit unit(3);
  const TVector3 position(12.7f, 80.2f, 2.0f);
  int32_t xMoved = 0;
  int32_t yMoved = 0;
  for (int i = 0; i < 60; ++i) {
    unit.PickRoamPoint(position, 100, 90, random);
    const TVector3& goal = unit.Goal();
    EXPECT_EQ(goal.z, 2.0f);
    EXPECT_EQ(goal.x, std::floor(goal.x));
    EXPECT_EQ(goal.y, std::floor(goal.y));
    EXPECT_TRUE(goal.x == 12.0f || (goal.x >= 89.0f && goal.x <= 99.0f)) << goal.x;
    EXPECT_TRUE(goal.y == 80.0f || (goal.y >= 1.0f && goal.y <= 9.0f)) << goal.y;
    xMoved += goal.x != 12.0f ? 1 : 0;
    yMoved += goal.y != 80.0f ? 1 : 0;
  }
  // Two draws in three move the coordinate.
  EXPECT_GT(xMoved, 25);
  EXPECT_LT(xMoved, 55);
  EXPECT_GT(yMoved, 25);
  EXPECT_LT(yMoved, 55);
}

TEST(ScriptedUnitTest, RoamPointStaysOnATinyMap) {
  TRandom random;
  random.Seed(1);
  TScriptedUnit unit(3);
  for (int i = 0; i < 20; ++i) {
    unit.PickRoamPoint(TVector3(0.5f, 0.5f, 0.0f), 4, 4, random);
    EXPECT_GE(unit.Goal().x, 1.0f);
    EXPECT_LE(unit.Goal().x, 3.0f);
    EXPECT_GE(unit.Goal().y, 1.0f);
    EXPECT_LE(unit.Goal().y, 3.0f);
  }
}

TEST(ScriptedUnitTest, ObjectNearTheGoalIsFoundAtTheGoal) {
  TRandom random;
  random.Seed(2);
  TScriptedUnit unit(3);
  // Whatever the goal, a unit less than 5 from it on each axis probes the goal itself.
  unit.PickRoamPoint(TVector3(50.0f, 50.0f, 0.0f), 100, 100, random);
  const TVector3 goal = unit.Goal();
  int32_t probes = 0;
  const int32_t id = unit.FindObjectTowardGoal(TVector3(goal.x + 3.0f, goal.y - 4.5f, 0.0f), 1.0f, 100, 100, random,
                                               [&](const TVector3& at) {
                                                 ++probes;
                                                 return at == TVector3(goal.x, goal.y, 0.0f) ? 44 : -1;
                                               });
  EXPECT_EQ(id, 44);
  EXPECT_EQ(probes, 1);
}

TEST(ScriptedUnitTest, FarGoalIsProbedTowardItTenTimes) {
  TRandom random;
  random.Seed(3);
  TScriptedUnit unit(3);
  const TVector3 from(10.0f, 10.0f, 1.0f);
  // With the unit at the near corner, a moved goal lies on the far side.
  while (unit.Goal().x < 80.0f || unit.Goal().y < 80.0f) unit.PickRoamPoint(from, 100, 100, random);
  std::vector<TVector3> probes;
  const int32_t id = unit.FindObjectTowardGoal(from, 2.0f, 100, 100, random, [&](const TVector3& at) {
    probes.push_back(at);
    return -1;
  });
  EXPECT_EQ(id, -1);
  ASSERT_EQ(probes.size(), 10u);
  for (const TVector3& at : probes) {
    EXPECT_GE(at.x, 9.0f);  // rounding down may take a step of under one back a tile
    EXPECT_LE(at.x, 24.0f);
    EXPECT_GE(at.y, 9.0f);
    EXPECT_LE(at.y, 24.0f);
    EXPECT_EQ(at.z, 1.0f);
  }
}

TEST(ScriptedUnitTest, NearestEnemyIsStrictlyWithinRangeAndTheFirstOfEquals) {
  const TScriptedUnitView self{1, 1, TVector3(0.0f, 0.0f, 0.0f)};
  struct TCase {
    const char* what;
    std::vector<TScriptedUnitView> units;
    int32_t expected;
  };
  for (const TCase& c : {
           TCase{"none", {}, -1},
           TCase{"own side only", {{2, 1, TVector3(1.0f, 0.0f, 0.0f)}}, -1},
           TCase{"at the range", {{2, 0, TVector3(20.0f, 0.0f, 0.0f)}}, -1},
           TCase{"nearest", {{2, 0, TVector3(9.0f, 0.0f, 0.0f)}, {3, 0, TVector3(0.0f, 4.0f, 0.0f)}}, 3},
           TCase{"equal", {{2, 2, TVector3(5.0f, 0.0f, 0.0f)}, {3, 0, TVector3(0.0f, 5.0f, 0.0f)}}, 2},
           TCase{"self skipped", {{1, 1, TVector3()}, {4, 0, TVector3(19.5f, 0.0f, 0.0f)}}, 4},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TScriptedUnit::FindNearestEnemy(self, c.units), c.expected);
  }
}

}  // namespace
