/*
 * Checks how a segment is cut into grid cells and what the sight resolver concludes about terrain,
 * units and shields along it. The first tests drive a cell walker alone and compare the cells it
 * reports. The later ones place objects in a fresh battle world and question the resolver about
 * the same positions. Several of them place further objects between two questions, so the order of
 * placing and asking decides what each expectation proves. Cases that differ only in numbers are
 * tables fed to one test body.
 */
#include "units/sight_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "units/cell_walker.h"
#include "units/combatant.h"
#include "units/sight_test_world.h"
#include "world/terrain_object.h"
#include "world/volume.h"
#include "world/weapon.h"

namespace {

using sight_test::SightWorldTest;
using TCell = std::array<int32_t, 3>;

// Records the start cell before the first Step, so a segment inside one cell still gives one
// entry. The bound of 100000 cells ends the loop even if Step never returned false, turning an
// endless walk into a failed comparison.
std::vector<TCell> Walk(const TVector3& from, const TVector3& to) {
  TCellWalker walker;
  walker.Start(from, to);
  std::vector<TCell> cells;
  do {
    cells.push_back({walker.GetX(), walker.GetY(), walker.GetZ()});
  } while (walker.Step() && cells.size() < 100000);
  return cells;
}

// --- the cell walk ---------------------------------------------------------------------

struct WalkCase {
  const char* name;
  TVector3 from;
  TVector3 to;
  std::vector<TCell> cells;
};

class CellWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(CellWalkTest, VisitsEveryCellTheSegmentCrossesInOrder) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(Walk(c.from, c.to), c.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, CellWalkTest,
    ::testing::Values(
        WalkCase{"OneCell", {2.1f, 3.2f, 0.4f}, {2.3f, 2.8f, 0.2f}, {{2, 3, 0}}},
        WalkCase{"AlongX", {0.0f, 0.0f, 0.0f}, {3.0f, 0.2f, 0.0f}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        WalkCase{"Backwards", {2.2f, 0.0f, 0.0f}, {-0.2f, 0.0f, 0.0f}, {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
        // Borders at fractions 0.25 (x), 0.5 (y), 0.75 (x).
        WalkCase{"Diagonal", {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}},
        WalkCase{"Upwards", {4.0f, 4.0f, 0.1f}, {4.0f, 4.0f, 2.0f}, {{4, 4, 0}, {4, 4, 1}, {4, 4, 2}}},
        // Cells are centred on whole numbers: 0.49 still lies in cell 0.
        WalkCase{"CentredCells", {0.49f, 0.0f, 0.0f}, {0.51f, 0.0f, 0.0f}, {{0, 0, 0}, {1, 0, 0}}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// The ends round to (0, 0, 1) and (38, 48, 0), so at least 38 + 48 + 1 = 87 steps lie between
// them. Over such a length small rounding errors could add up, which is why the last cell is
// checked exactly.
TEST(CellWalkerTest, EndsInTheEndCellEvenOnSteepLongSegments) {
  const TVector3 from(0.3f, 0.1f, 1.1f);
  const TVector3 to(37.7f, 48.2f, 0.05f);
  const std::vector<TCell> cells = Walk(from, to);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.front(), (TCell{0, 0, 1}));
  EXPECT_EQ(cells.back(), (TCell{38, 48, 0}));
  // Each step enters a neighbouring cell across one face.
  for (std::size_t i = 1; i < cells.size(); ++i) {
    // The sum of the three differences is 0 for a repeated cell and 2 or more for a jump across an
    // edge or corner, so 1 admits only a move through a face.
    const int32_t moved = std::abs(cells[i][0] - cells[i - 1][0]) + std::abs(cells[i][1] - cells[i - 1][1]) +
                          std::abs(cells[i][2] - cells[i - 1][2]);
    EXPECT_EQ(moved, 1) << "step " << i;
  }
}

// Both ends lie far outside what an int32_t cell number can hold, so the walk has to run from
// -kCellLimit to kCellLimit, with the cell 0 between them adding the 1 to the count. Walk stops at
// 100000 cells, so this expectation can only hold while kCellLimit is below 50000.
TEST(CellWalkerTest, CraftedFarPositionsGiveABoundedWalk) {
  const std::vector<TCell> cells = Walk(TVector3(-1e30f, 0.0f, 0.0f), TVector3(1e30f, 0.0f, 0.0f));
  EXPECT_EQ(cells.front()[0], -TCellWalker::kCellLimit);
  EXPECT_EQ(cells.back()[0], TCellWalker::kCellLimit);
  EXPECT_EQ(cells.size(), static_cast<std::size_t>(2 * TCellWalker::kCellLimit + 1));
}

TEST(CellWalkerTest, StartsOnTheSegmentVolumesWorldEnds) {
  const TVector3 origin(10.0f, 0.0f, 0.0f);
  // The segment's ends are relative to the origin: (0, 2, 0) and (2, 2, 0) become (10, 2, 0) and
  // (12, 2, 0) in the world. A walker that read the local ends would start at x = 0.
  TSegmentVolume segment(&origin, TVector3(0.0f, 2.0f, 0.0f), TVector3(2.0f, 2.0f, 0.0f));
  TCellWalker walker;
  walker.Start(segment);
  EXPECT_EQ(walker.GetX(), 10);
  EXPECT_EQ(walker.GetY(), 2);
  ASSERT_TRUE(walker.Step());
  ASSERT_TRUE(walker.Step());
  EXPECT_EQ(walker.GetX(), 12);
  EXPECT_FALSE(walker.Step());
}

TEST(CellWalkerTest, StepColumnPassesOverStepsInHeight) {
  // Cells (0,0,0) (0,0,1) (1,0,1) (1,0,2) (2,0,2): the columns are x = 0, 1, 2.
  TCellWalker walker;
  // The line climbs slightly faster than it advances, so no two borders tie. Height crosses 0.5 at
  // 0.5 / 2.2 = 0.23 of the way, before x does at 0.25, and 1.5 at 0.68, before x does at 0.75.
  walker.Start(TVector3(0.0f, 0.0f, 0.0f), TVector3(2.0f, 0.0f, 2.2f));
  std::vector<int32_t> columns{walker.GetX()};
  while (walker.StepColumn()) columns.push_back(walker.GetX());
  EXPECT_EQ(columns, (std::vector<int32_t>{0, 1, 2}));
}

// --- terrain on a line -------------------------------------------------------------------

TEST_F(SightWorldTest, TheWalkThroughAWallFindsTheWall) {
  // Floor all along the line is ground and never blocks.
  for (int x = 1; x <= 12; ++x) PlaceTile("Floor", static_cast<float>(x), 5.0f);
  const TTerrainObject* wall = PlaceTile("Wall", 6.5f, 5.5f);
  const TVector3 from(2.0f, 5.3f, 1.0f);
  const TVector3 to(11.0f, 5.3f, 1.0f);
  // The last argument picks the shape that is tested: true for the line of fire, false for sight.
  // Asking once each way, with the ends swapped as well, shows that the wall has both shapes and
  // is found from either side.
  EXPECT_EQ(sight_->FirstTerrainHit(from, to, true), wall);
  EXPECT_EQ(sight_->FirstTerrainHit(to, from, false), wall);
  // Above the wall's top the line is free.
  EXPECT_EQ(sight_->FirstTerrainHit(TVector3(2.0f, 5.3f, 2.5f), TVector3(11.0f, 5.3f, 2.5f), true), nullptr);
  // Ends that coincide meet nothing, even inside the wall.
  EXPECT_EQ(sight_->FirstTerrainHit(TVector3(6.5f, 5.5f, 1.0f), TVector3(6.5f, 5.5f, 1.00005f), true), nullptr);
}

// The segments are 200000 long while the map is only 40 cells wide. The wall must be found from
// both directions, so limiting the walk to the map may neither lose a hit nor change the order
// along the line.
TEST_F(SightWorldTest, ASegmentReachingFarOffTheMapIsWalkedOverTheMapOnly) {
  TTerrainObject* wall = PlaceTile("Wall", 6.5f, 5.5f);
  EXPECT_EQ(sight_->FirstTerrainHit(TVector3(-1e5f, 5.3f, 1.0f), TVector3(1e5f, 5.3f, 1.0f), true), wall);
  EXPECT_EQ(sight_->FirstTerrainHit(TVector3(1e5f, 5.3f, 1.0f), TVector3(-1e5f, 5.3f, 1.0f), true), wall);
  // Wholly beside the map: nothing to meet.
  EXPECT_EQ(sight_->FirstTerrainHit(TVector3(-50.0f, -50.0f, 1.0f), TVector3(-50.0f, 90.0f, 1.0f), true), nullptr);
  std::vector<TGameObject*> met;
  sight_->CollectAlongSegment(TVector3(-1e5f, 5.3f, 1.0f), TVector3(1e5f, 5.3f, 1.0f), met);
  EXPECT_EQ(met, (std::vector<TGameObject*>{wall}));
}

struct NearestCase {
  const char* name;
  bool forwards;
  // The expected tile is given by its type name, because the tiles themselves exist only once the
  // test body has placed them.
  const char* expected;
};

// The world fixture is already a gtest Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class NearestTerrainTest : public SightWorldTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(NearestTerrainTest, TheHitNearestTheStartWins) {
  const NearestCase& c = GetParam();
  // The crate and the wall share cell (5, 5); the wall also stands in cell
  // (6, 5), which a walk from the east enters first.
  TTerrainObject* crate = PlaceTile("Crate", 5.0f, 5.0f);
  TTerrainObject* wall = PlaceTile("Wall", 5.5f, 5.5f);
  // Along x the crate's position is 3 from the western start and the wall's 3.5, so the crate wins
  // although both are met in the same cell. From the east the wall is 3.5 away and the crate 4.
  const TVector3 west(2.0f, 5.2f, 0.5f);
  const TVector3 east(9.0f, 5.2f, 0.5f);
  const TTerrainObject* hit = c.forwards ? sight_->FirstTerrainHit(west, east, true)
                                         : sight_->FirstTerrainHit(east, west, true);
  EXPECT_EQ(hit, std::string(c.expected) == "Crate" ? crate : wall);
}

INSTANTIATE_TEST_SUITE_P(Directions, NearestTerrainTest,
                         ::testing::Values(NearestCase{"FromTheWest", true, "Crate"},
                                           NearestCase{"FromTheEast", false, "Wall"}),
                         [](const ::testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });

TEST_F(SightWorldTest, LowShapesBlockShotsButNotSight) {
  // Rubble has only a line-of-fire shape, 0.3 high.
  const TTerrainObject* rubble = PlaceTile("Rubble", 5.0f, 5.0f);
  // The height of 0.2 has to stay below the rubble's top at 0.3. Any higher and both questions
  // would answer nullptr, and the two kinds of shape could not be told apart.
  const TVector3 from(2.0f, 5.0f, 0.2f);
  const TVector3 to(8.0f, 5.0f, 0.2f);
  EXPECT_EQ(sight_->FirstTerrainHit(from, to, true), rubble);
  EXPECT_EQ(sight_->FirstTerrainHit(from, to, false), nullptr);
}

// The target unit stands on its own line and does not block it, since units are not terrain. A
// terrain target does count here, unlike in IsPathClear, which leaves its target out.
TEST_F(SightWorldTest, LineClearTestsTerrainOnlyAndCountsATerrainTarget) {
  const Combatant* shooter = PlaceUnit(2.0f, 5.3f);
  const Combatant* target = PlaceUnit(10.0f, 5.3f, 1);
  EXPECT_TRUE(sight_->IsLineClear(*shooter, *target));
  EXPECT_TRUE(sight_->IsLineClearToPoint(*shooter, TVector3(10.0f, 5.3f, 1.0f)));

  // The crate is placed beyond the target and before the wall. It is therefore the only thing that
  // can make the line to it unclear, and it cannot affect the line to the target at x = 10.
  const TTerrainObject* crate = PlaceTile("Crate", 12.0f, 5.3f);
  // The crate itself is terrain on the line to it.
  EXPECT_FALSE(sight_->IsLineClear(*shooter, *crate));

  PlaceTile("Wall", 6.5f, 5.5f);
  EXPECT_FALSE(sight_->IsLineClear(*shooter, *target));
  EXPECT_FALSE(sight_->IsLineClearToPoint(*shooter, TVector3(10.0f, 5.3f, 1.0f)));
  // Over the wall.
  EXPECT_TRUE(sight_->IsLineClearToPoint(*shooter, TVector3(3.0f, 5.3f, 3.0f)));
}

// --- the line of fire ----------------------------------------------------------------------

struct BlockerCase {
  const char* name;
  float x;
  float y;
  // The shooter is of side 0 and the target of side 1, so 0 makes the third unit a friend, 1 an
  // enemy and 2 a unit of neither side.
  int32_t owner;
  bool clear;
};

class PathBlockerTest : public SightWorldTest, public ::testing::WithParamInterface<BlockerCase> {};

TEST_P(PathBlockerTest, OnlyOwnUnitsNoFartherThanTheTargetBlock) {
  const BlockerCase& c = GetParam();
  const Combatant* shooter = PlaceUnit(2.0f, 5.0f, 0);
  Combatant* target = PlaceUnit(8.0f, 5.0f, 1);
  PlaceUnit(c.x, c.y, c.owner);
  EXPECT_EQ(sight_->IsPathClear(*shooter, *target), c.clear);
}

// The target is 6 from the shooter. A friend at x = 9 is 7 away and does not block, while one at x
// = 8 is exactly 6 away and does, so the comparison includes equality. The friend at x = 0.5 is
// only 1.5 away but clear, because being near is not enough: the unit must also be met by the
// line. Sideways, 0.3 off the line still blocks and 1.0 does not.
INSTANTIATE_TEST_SUITE_P(
    Blockers, PathBlockerTest,
    ::testing::Values(BlockerCase{"FriendBetween", 5.0f, 5.0f, 0, false},
                      BlockerCase{"FriendBesideTheLine", 5.0f, 5.3f, 0, false},
                      BlockerCase{"FriendOffTheLine", 5.0f, 6.0f, 0, true},
                      BlockerCase{"FriendBehindTheTarget", 9.0f, 5.0f, 0, true},
                      BlockerCase{"FriendExactlyAsFar", 8.0f, 5.0f, 0, false},
                      BlockerCase{"FriendBehindTheShooter", 0.5f, 5.0f, 0, true},
                      BlockerCase{"EnemyBetween", 5.0f, 5.0f, 1, true},
                      BlockerCase{"ThirdSideBetween", 5.0f, 5.0f, 2, true}),
    [](const ::testing::TestParamInfo<BlockerCase>& info) { return std::string(info.param.name); });

TEST_F(SightWorldTest, AShooterAtTheTargetsAimPointIsDecidedByObjectsAlone) {
  // Same type, same spot: the firing point is the target's aim point.
  const Combatant* shooter = PlaceUnit(5.0f, 5.0f, 0);
  Combatant* target = PlaceUnit(5.0f, 5.0f, 1);
  // This equality is the premise of the test: if the points differed, the line would have a length
  // and could meet the wall. The lambda is there because GetAimPoint hands its result back through
  // a parameter.
  ASSERT_EQ(shooter->GetFiringPoint(), [&] {
    TVector3 aim;
    target->GetAimPoint(aim);
    return aim;
  }());
  // A wall around the spot is not met by a line without length, and a
  // friend on the spot has no line to stand on.
  PlaceTile("Wall", 5.0f, 5.0f);
  PlaceUnit(5.0f, 5.0f, 0);
  EXPECT_TRUE(sight_->IsPathClear(*shooter, *target));
}

TEST_F(SightWorldTest, TerrainBlocksThePathUnlessItIsTheTarget) {
  const Combatant* shooter = PlaceUnit(2.0f, 5.3f, 0);
  TTerrainObject* wall = PlaceTile("Wall", 7.5f, 5.5f);
  // Asked before the second unit exists, with the wall itself as the target. The same wall then
  // blocks the path to a unit behind it, so the exemption belongs to the target and not to the
  // kind of object.
  EXPECT_TRUE(sight_->IsPathClear(*shooter, *wall));
  Combatant* target = PlaceUnit(10.0f, 5.3f, 1);
  EXPECT_FALSE(sight_->IsPathClear(*shooter, *target));
}

struct ShieldCase {
  const char* name;
  float x;  // of the shield's unit; the shooter stands at (2, 5)
  float y;
  int32_t owner;
  bool clear;
};

class ShieldPathTest : public SightWorldTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(ShieldPathTest, AnOwnShieldBlocksOnlyAShooterOutsideIt) {
  const ShieldCase& c = GetParam();
  const Combatant* shooter = PlaceUnit(2.0f, 5.0f, 0);
  Combatant* target = PlaceUnit(12.0f, 5.0f, 1);
  // The shield's unit stands 2 off the line: the unit itself never blocks.
  Combatant* bearer = PlaceUnit(c.x, c.y, c.owner);
  PlaceShield(*bearer);
  EXPECT_EQ(sight_->IsPathClear(*shooter, *target), c.clear);
}

// Seen from above, the bearer at (3, 7) is about 2.24 from the shooter at (2, 5), who counts as
// inside the shield and may fire out. At (7, 7) the distance is about 5.39, so the shooter is
// outside, and the line passing 2 from the bearer is blocked. At (7, 9) the line passes 4 away and
// misses the shield.
INSTANTIATE_TEST_SUITE_P(Shields, ShieldPathTest,
                         ::testing::Values(ShieldCase{"OwnShieldAroundTheShooter", 3.0f, 7.0f, 0, true},
                                           ShieldCase{"OwnShieldAhead", 7.0f, 7.0f, 0, false},
                                           ShieldCase{"OwnShieldFarOffTheLine", 7.0f, 9.0f, 0, true},
                                           ShieldCase{"EnemyShieldAhead", 7.0f, 7.0f, 1, true}),
                         [](const ::testing::TestParamInfo<ShieldCase>& info) { return std::string(info.param.name); });

// --- thrown shots --------------------------------------------------------------------------

struct ShotCase {
  const char* name;
  // The unit type decides the weapon and with it the flight: the Grenadier's shot is affected by
  // gravity, the Grunt's is not.
  const char* unitType;
  bool wall;
  bool highArc;
  bool clear;
};

class ShotPathTest : public SightWorldTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotPathTest, AShotIsRefusedWhenItStrikesTerrainInFlight) {
  const ShotCase& c = GetParam();
  const Combatant* unit = PlaceUnit(2.0f, 5.3f, 0, c.unitType);
  // The weapon is dereferenced below to choose the target height, so a unit without one must end
  // the test here.
  ASSERT_NE(unit->GetWeapon(), nullptr);
  // A wall 2 high halfway to the target point.
  if (c.wall) PlaceTile("Wall", 5.5f, 5.5f);
  // A lobbed shot goes for the ground, a straight one for a unit's height.
  const float height = unit->GetWeapon()->IsAffectedByGravity() ? 0.0f : 1.1f;
  EXPECT_EQ(sight_->IsShotPathClear(*unit, TVector3(10.0f, 5.3f, height), c.highArc), c.clear);
}

// The two lobbed cases with a wall differ only in highArc, so the change from refused to clear
// comes from the arc alone. The open-ground cases show that the target points can be reached when
// nothing stands in the way.
INSTANTIATE_TEST_SUITE_P(
    Shots, ShotPathTest,
    ::testing::Values(ShotCase{"LobbedOpenGround", "Grenadier", false, false, true},
                      ShotCase{"LobbedLowArcIntoTheWall", "Grenadier", true, false, false},
                      ShotCase{"LobbedHighArcOverTheWall", "Grenadier", true, true, true},
                      ShotCase{"StraightOpenGround", "Grunt", false, false, true},
                      ShotCase{"StraightIntoTheWall", "Grunt", true, false, false}),
    [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

TEST_F(SightWorldTest, AShotThatStrikesTerrainOnlyAsItComesDownIsClear) {
  const Combatant* unit = PlaceUnit(2.0f, 5.3f, 0, "Grenadier");
  // The second piece of the low arc to (7.5, 5.3) runs from about
  // (2.5, 1.1) to below the ground at about (8.0, -0.2): it meets the wall
  // low, with a sample that has come down.
  const TTerrainObject* wall = PlaceTile("Wall", 6.5f, 5.5f);
  // Makes sure that the wall really is on this piece of the arc; otherwise a clear answer could
  // simply mean a miss. At x = 6.5 the line has dropped 1.3 * 4 / 5.5 = 0.95 from 1.1, so it
  // passes about 0.15 above the ground, far below the wall's top.
  ASSERT_EQ(sight_->FirstTerrainHit(TVector3(2.5f, 5.3f, 1.1f), TVector3(8.0f, 5.3f, -0.2f), true), wall);
  EXPECT_TRUE(sight_->IsShotPathClear(*unit, TVector3(7.5f, 5.3f, 0.0f), false));
  // Aimed further, the same arc is still high over the wall's ground and
  // the shot strikes it in flight.
  EXPECT_FALSE(sight_->IsShotPathClear(*unit, TVector3(10.0f, 5.3f, 0.0f), false));
}

// --- objects on a line -----------------------------------------------------------------------

TEST_F(SightWorldTest, CollectAlongSegmentGivesEachObjectOnceNearestFirst) {
  Combatant* unit = PlaceUnit(4.0f, 5.2f, 1);
  TTerrainObject* wall = PlaceTile("Wall", 6.5f, 5.5f);
  TTerrainObject* crate = PlaceTile("Crate", 9.0f, 5.0f);
  // The shield's unit stands 2.8 off the segment, so only the shield reaches the line and the unit
  // must not appear in the list.
  Shield* shield = PlaceShield(*PlaceUnit(12.0f, 8.0f, 0));
  PlaceUnit(4.0f, 8.0f, 1);  // off the segment
  PlaceTile("Floor", 7.0f, 5.0f);  // below it

  std::vector<TGameObject*> met;
  // Along x the objects' positions lie 3, 5.5, 8 and 11 from the start, which gives the expected
  // order. A tile can stand in several cells, as the wall does, so a walk from cell to cell has to
  // drop repeated meetings.
  sight_->CollectAlongSegment(TVector3(1.0f, 5.2f, 0.5f), TVector3(14.0f, 5.2f, 0.5f), met);
  EXPECT_EQ(met, (std::vector<TGameObject*>{unit, wall, crate, shield}));

  // The list is passed again still holding the first result. The expectation has only four
  // entries, so the call must replace old contents and not append to them.
  sight_->CollectAlongSegment(TVector3(14.0f, 5.2f, 0.5f), TVector3(1.0f, 5.2f, 0.5f), met);
  EXPECT_EQ(met, (std::vector<TGameObject*>{shield, crate, wall, unit}));
}

TEST_F(SightWorldTest, FirstHitSkipsTheExcludedObjectAndPlacesTheImpact) {
  Combatant* shooter = PlaceUnit(2.0f, 5.0f, 0);
  Combatant* near = PlaceUnit(6.0f, 5.0f, 1);
  TTerrainObject* wall = PlaceTile("Wall", 9.5f, 5.5f);
  const TVector3 from = shooter->GetFiringPoint();
  const TVector3 to(14.0f, 5.0f, from.z);
  TVector3 impact;

  EXPECT_EQ(sight_->FirstHit(shooter, from, to, impact), near);
  TVector3 centre;
  near->GetLofVolume().Centre(centre);
  // The impact is placed on the segment at the distance of the hit object's centre from the start,
  // not where the line enters its shape. As the segment runs along x, that distance is simply
  // added to from.x.
  EXPECT_NEAR(impact.x, from.x + from.DistanceTo(centre), 1e-4f);
  EXPECT_NEAR(impact.y, from.y, 1e-4f);

  // With the other unit excluded, the shooter itself is the first hit: its own firing point
  // touches its shape. A caller that fires from there therefore has to exclude the shooter.
  EXPECT_EQ(sight_->FirstHit(near, from, to, impact), shooter);
  EXPECT_EQ(sight_->FirstHit(shooter, TVector3(7.0f, 5.3f, 1.0f), TVector3(14.0f, 5.3f, 1.0f), impact), wall);

  // Nothing stands on the row y = 2. The impact is written on a miss too and becomes the end of
  // the segment, so it cannot be used to tell a hit from a miss.
  EXPECT_EQ(sight_->FirstHit(shooter, TVector3(2.0f, 2.0f, 1.0f), TVector3(14.0f, 2.0f, 1.0f), impact), nullptr);
  EXPECT_EQ(impact, TVector3(14.0f, 2.0f, 1.0f));
}

TEST_F(SightWorldTest, FirstHitWithAVolumeSweepsItAlongTheSegment) {
  Combatant* shooter = PlaceUnit(2.0f, 5.0f, 0);
  // 0.8 off the line: the bare segment passes the unit's 0.4 sphere.
  Combatant* beside = PlaceUnit(6.0f, 5.8f, 1);
  const TVector3 from(3.0f, 5.0f, 0.8f);
  const TVector3 to(10.0f, 5.0f, 0.8f);
  TVector3 impact;
  EXPECT_EQ(sight_->FirstHit(shooter, from, to, impact), nullptr);

  TCompoundVolume wide;
  // The swept radius of 0.5 and the unit's 0.4 reach 0.9 together, more than the gap of 0.8. The
  // bare segment has only the unit's 0.4 and passes by.
  wide.Add(std::make_unique<TSphereVolume>(nullptr, TVector3(), 0.5f));
  EXPECT_EQ(sight_->FirstHit(shooter, from, to, impact, &wide), beside);
}

// --- visibility ----------------------------------------------------------------------------------

TEST_F(SightWorldTest, VisibilityFactorFollowsShieldsAndWarpJumps) {
  Combatant* open = PlaceUnit(20.0f, 20.0f, 0);
  EXPECT_FLOAT_EQ(sight_->VisibilityFactor(*open), 1.0f);

  Combatant* covered = PlaceUnit(5.0f, 5.0f, 0, "Scanner");
  const Shield* shield = PlaceShield(*covered);
  // Were the cover value 1, the next expectation would hold even if the shield were ignored.
  ASSERT_LT(shield->CoverValue(), 1.0f);
  EXPECT_FLOAT_EQ(sight_->VisibilityFactor(*covered), shield->CoverValue());

  Combatant* jumper = PlaceUnit(30.0f, 30.0f, 1);
  // The jump begins at time 1.0. The factor is still 1 after the update to 1.3 and falls to 0 at
  // 1.5, so having started a jump does not hide a unit; being in the middle of it does.
  jumper->MoveToward(TVector3(34.0f, 30.0f, 0.0f), 1.0f);
  ASSERT_TRUE(jumper->IsWarping());
  jumper->Update(1.3f);
  EXPECT_FLOAT_EQ(sight_->VisibilityFactor(*jumper), 1.0f);
  jumper->Update(1.5f);
  EXPECT_FLOAT_EQ(sight_->VisibilityFactor(*jumper), 0.0f);
}

}  // namespace
