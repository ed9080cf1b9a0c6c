/*
 * Checks how a map keeps terrain objects on a grid and answers questions about them: which cells
 * hold an object, what lies at a point or in an area, and whether a mover may stand or step
 * somewhere. Tests lay tiles on the fixture's 10 x 10 map and then query it, mostly after paving
 * it, because a cell without ground is not a free place. Movers lend the map a volume tied to
 * their own position, which the place and step tests must give back unchanged. Destroyed objects
 * leave in two stages: HandleDestroyedAll makes their successors while the objects are still
 * listed, and RemoveDestroyed then takes them out.
 */
#include "world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/bounding_box.h"
#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/map_fixtures.h"
#include "world/object_ref.h"
#include "world/surrogate.h"
#include "world/volume.h"

namespace {

using map_test::MakeTestGameData;
using map_test::TypeNamesOf;
using Cell = std::pair<int32_t, int32_t>;
using Names = std::vector<std::string>;

class MapTest : public ::testing::Test {
 protected:
  // The pointer returned refers to an object the map holds, so it must not be used once that
  // object has been removed or the map resized.
  TTerrainObject* Place(const std::string& type, float x, float y, float time = 0.0f) {
    return map_test::PlaceTile(map_, *data_, type, x, y, time);
  }

  // Floor on every cell.
  void Pave() {
    // Floors go down row by row, which fixes their order in the map's list; some tests below
    // expect that order. Paving first also makes the floor the first object of its cell, and so
    // its ground.
    for (int32_t y = 0; y < map_.GetHeight(); ++y) {
      for (int32_t x = 0; x < map_.GetWidth(); ++x) Place("Floor", static_cast<float>(x), static_cast<float>(y));
    }
  }

  // The cells of the map that hold the object.
  std::vector<Cell> CellsHolding(const TGameObject* object) const {
    // The grid itself is searched, not the object's position. Cells come out row by row, so
    // expected lists must be ordered by y and then x.
    std::vector<Cell> cells;
    for (int32_t y = 0; y < map_.GetHeight(); ++y) {
      for (int32_t x = 0; x < map_.GetWidth(); ++x) {
        const auto& cell = map_.CellAt(x, y);
        if (std::find(cell.begin(), cell.end(), object) != cell.end()) cells.emplace_back(x, y);
      }
    }
    return cells;
  }

  TTempFolder folder_;
  std::unique_ptr<TGameData> data_ = MakeTestGameData();
  map_test::TNoEffectMakers noEffects_;
  // Declared last and so destroyed first, while the terrain data and the effect makers still
  // exist.
  TMap map_{10, 10};
};

// A volume of its own position, as a mover has.
struct TMover {
  // The sphere keeps the address of `position`, with its centre 0.5 above it, so assigning to
  // `position` moves the volume. A TMover must not be copied or moved: the sphere would go on
  // pointing at the old object's position.
  explicit TMover(float radius) { volume.Add(std::make_unique<TSphereVolume>(&position, TVector3(0, 0, 0.5f), radius)); }
  TVector3 position;
  TCompoundVolume volume;
};

// --- indexing ------------------------------------------------------------------

TEST_F(MapTest, WallBelongsToTheFourCellsAroundItsCorner) {
  // A wall's coordinates are cut down to a whole cell, and it belongs to that cell and the next
  // one on each axis: (3.5, 4.5) gives x 3 and 4, y 4 and 5. Cells off the grid are dropped, so
  // (9, 9) leaves a single cell, and x = 9.5 leaves only column 9.
  const struct {
    float x, y;
    std::vector<Cell> cells;
  } cases[] = {
      {3.0f, 4.0f, {{3, 4}, {4, 4}, {3, 5}, {4, 5}}},
      {3.5f, 4.5f, {{3, 4}, {4, 4}, {3, 5}, {4, 5}}},
      {9.0f, 9.0f, {{9, 9}}},
      {9.5f, 2.5f, {{9, 2}, {9, 3}}},
  };
  for (const auto& c : cases) {
    const TTerrainObject* wall = Place("Wall", c.x, c.y);
    EXPECT_EQ(CellsHolding(wall), c.cells) << c.x << ", " << c.y;
  }
  // At the same point as the first wall, a post belongs to just the one cell.
  const TTerrainObject* post = Place("Post", 3.0f, 4.0f);
  EXPECT_EQ(CellsHolding(post), (std::vector<Cell>{{3, 4}}));
}

// Such an object is in the list but in no cell, and Remove must cope with having no cell to clear.
TEST_F(MapTest, ObjectsOutsideTheGridAreKeptButNotIndexed) {
  const TTerrainObject* post = Place("Post", -3.0f, 12.0f);
  EXPECT_EQ(map_.Count(), 1);
  EXPECT_TRUE(CellsHolding(post).empty());
  map_.Remove(post);
  EXPECT_EQ(map_.Count(), 0);
}

TEST_F(MapTest, AddingAndRemovingMarkTheMapChangedAndGrowTheExtent) {
  EXPECT_FALSE(map_.IsChanged());
  Place("Post", 2.0f, 3.0f);
  EXPECT_TRUE(map_.IsChanged());
  EXPECT_EQ(map_.GetExtent().Min(), TVector3(2.0f, 3.0f, 0.0f));
  EXPECT_EQ(map_.GetExtent().Max(), TVector3(2.0f, 3.0f, 0.0f));
  // The extent grows on each axis by itself. Its first point was (2, 3), not the origin; with (7,
  // 1) added, the minimum takes x from the first post and y from the second.
  TTerrainObject* other = Place("Post", 7.0f, 1.0f);
  EXPECT_EQ(map_.GetExtent().Min(), TVector3(2.0f, 1.0f, 0.0f));
  EXPECT_EQ(map_.GetExtent().Max(), TVector3(7.0f, 3.0f, 0.0f));
  // The mark is still set from the two additions, so it has to be cleared before the removal can
  // show that it sets it too.
  map_.ClearChanged();
  map_.Remove(other);
  EXPECT_TRUE(map_.IsChanged());
}

// An object of another kind is dropped quietly: Add reports nothing and the count stays at 0.
TEST_F(MapTest, OnlyTerrainObjectsAreTaken) {
  map_.Add(std::make_unique<map_test::TTestEffect>("Smoke", TVector3(1, 1, 0), 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(map_.Count(), 0);
}

// Pairing happens as each door is added, and a paired door is no longer on offer. The third door
// is one cell from the first, at 1.5 against 2.5, but the first already has a partner, so the
// third stays single.
TEST_F(MapTest, DoorsOneApartPairUpAndPartnersReturnWhenOneGoes) {
  TTerrainObject* first = Place("Door", 2.5f, 3.5f);
  TTerrainObject* second = Place("Door", 3.5f, 3.5f);
  TTerrainObject* third = Place("Door", 1.5f, 3.5f);
  ASSERT_EQ(map_.GetDoubleDoors().size(), 1u);
  EXPECT_EQ(map_.GetDoubleDoors()[0], std::make_pair(first, second));
  EXPECT_EQ(map_.GetSingleDoors(), std::vector<TTerrainObject*>{third});

  map_.Remove(second);
  EXPECT_TRUE(map_.GetDoubleDoors().empty());
  // The door left behind goes to the end of the single doors, after the third, which was there
  // before it.
  EXPECT_EQ(map_.GetSingleDoors(), (std::vector<TTerrainObject*>{third, first}));
}

TEST_F(MapTest, OnlyDoorsOneCellApartPair) {
  // The tolerance around a distance of 1 is less than 0.002, since 0.998 and 1.002 both fail. A
  // diagonal neighbour is 1.414 away and does not pair either.
  const struct {
    float dx, dy;
    bool paired;
  } cases[] = {
      {1.0f, 0.0f, true},      {0.0f, 1.0f, true},    {1.0f, 1.0f, false},
      {1.4f, 0.0f, false},     {1.4142f, 0.0f, false}, {0.998f, 0.0f, false},
      {1.002f, 0.0f, false},   {2.0f, 0.0f, false},
  };
  for (const auto& c : cases) {
    TMap map(10, 10);
    map_test::PlaceTile(map, *data_, "Door", 2.5f, 3.5f);
    map_test::PlaceTile(map, *data_, "Door", 2.5f + c.dx, 3.5f + c.dy);
    EXPECT_EQ(map.GetDoubleDoors().size(), c.paired ? 1u : 0u) << c.dx << ", " << c.dy;
    EXPECT_EQ(map.GetSingleDoors().size(), c.paired ? 0u : 2u) << c.dx << ", " << c.dy;
  }
}

TEST_F(MapTest, DestroyedDoorFindsNoPartner) {
  TTerrainObject* first = Place("Door", 2.5f, 3.5f);
  // A pending name makes the door count as destroyed. It must be set before the second door is
  // placed, because that is when a partner is looked for.
  first->SetPendingName("Open_Door");
  Place("Door", 3.5f, 3.5f);
  EXPECT_TRUE(map_.GetDoubleDoors().empty());
  EXPECT_EQ(map_.GetSingleDoors().size(), 2u);
}

// Posts in both states are registered, in the order they were added, while an ordinary post is
// not.
TEST_F(MapTest, RelayPostsAreRegistered) {
  TTerrainObject* off = Place("relay_post_off_1", 2.0f, 2.0f);
  TTerrainObject* on = Place("relay_post_on_1", 6.0f, 2.0f);
  Place("Post", 4.0f, 2.0f);
  EXPECT_EQ(map_.GetRelayPosts(), (std::vector<TTerrainObject*>{off, on}));
  map_.Remove(off);
  EXPECT_EQ(map_.GetRelayPosts(), std::vector<TTerrainObject*>{on});
}

// --- points ----------------------------------------------------------------------

TEST_F(MapTest, PointsRoundToTheirCell) {
  Pave();
  // Each axis goes to the nearest whole number, with halves going up: 2.5 belongs to cell 3. So
  // -0.4 still lies in cell 0, while -0.6 rounds to -1 and 9.5 to 10, both off the grid.
  const struct {
    TVector3 point;
    bool found;
    Cell cell;
  } cases[] = {
      {TVector3(-0.4f, 2.6f, 0.0f), true, {0, 3}},
      {TVector3(-0.6f, 2.4f, 0.0f), false, {}},
      {TVector3(2.5f, 2.5f, 0.0f), true, {3, 3}},
      {TVector3(9.49f, 0.0f, 0.0f), true, {9, 0}},
      {TVector3(9.5f, 0.0f, 0.0f), false, {}},
  };
  for (const auto& c : cases) {
    const TTerrainObject* ground = map_.ObjectAtPoint(c.point);
    const TTerrainObject* top = map_.TopObjectAt(c.point);
    ASSERT_EQ(ground != nullptr, c.found) << c.point.x << ", " << c.point.y;
    // With nothing but floors laid, the top object is the ground itself, and both are null off the
    // grid.
    EXPECT_EQ(top, ground);
    if (ground != nullptr) {
      EXPECT_EQ(ground->Position(), TVector3(static_cast<float>(c.cell.first), static_cast<float>(c.cell.second), 0));
    }
  }
}

TEST_F(MapTest, TopObjectIsTheLastNearOneOfTheCell) {
  Pave();
  Place("Post", 4.0f, 4.0f);
  TTerrainObject* rubble = Place("Rubble", 4.0f, 4.0f);
  TTerrainObject* wall = Place("Wall", 4.5f, 4.5f);
  // Post and rubble share the spot, and the rubble was added later, so it is on top. The wall came
  // later still and is listed in this cell too, but at 0.707 it is too far away.
  EXPECT_EQ(map_.TopObjectAt(TVector3(4.0f, 4.0f, 0.0f)), rubble);
  // Here the wall is only about 0.22 away, and as the last object added it wins over the rubble.
  EXPECT_EQ(map_.TopObjectAt(TVector3(4.3f, 4.4f, 0.0f)), wall);
  // The wall stands 0.707 from the tile centre: too far to be its top object.
  EXPECT_EQ(map_.TopObjectAt(TVector3(5.0f, 5.0f, 0.0f)), map_.ObjectAtPoint(TVector3(5.0f, 5.0f, 0.0f)));
}

TEST_F(MapTest, TopObjectMustStandWithinHalfACellOfThePoint) {
  Pave();
  // Off the cell's centre, so that points on either side of it round to its cell.
  TTerrainObject* post = Place("Post", 2.4f, 2.0f);
  const TTerrainObject* ground = map_.ObjectAtPoint(TVector3(2.0f, 2.0f, 0.0f));
  ASSERT_NE(ground, nullptr);
  const struct {
    float x;
    // The post is at x = 2.4. The point 1.905 is 0.495 from it and finds it; 1.89 is 0.51 away and
    // gets the floor. All six points round to cell 2, so the distance alone decides.
    bool onPost;
  } cases[] = {{1.95f, true}, {1.92f, true}, {1.905f, true}, {1.89f, false}, {1.86f, false}, {1.6f, false}};
  for (const auto& c : cases) {
    const TVector3 probe(c.x, 2.0f, 0.0f);
    EXPECT_EQ(map_.TopObjectAt(probe), c.onPost ? post : ground) << "0.4 + " << 2.0f - c.x << " from the post";
  }
}

TEST_F(MapTest, InsideTestsAndClamping) {
  // This test does not round: the map runs from 0 up to but not including its size. A point at
  // 9.99 is therefore inside, although it rounds to cell 10, where no object is found.
  EXPECT_TRUE(map_.ContainsPoint(TVector3(0.0f, 9.99f, 0.0f)));
  EXPECT_FALSE(map_.ContainsPoint(TVector3(10.0f, 5.0f, 0.0f)));
  EXPECT_FALSE(map_.ContainsPoint(TVector3(-0.01f, 5.0f, 0.0f)));
  EXPECT_TRUE(map_.IsInside(9, 0));
  EXPECT_FALSE(map_.IsInside(0, 10));
  // The upper limit for clamping is the last cell, 9, and not the width of 10. The height is left
  // as it was.
  EXPECT_EQ(map_.ClampToMap(TVector3(-3.0f, 12.0f, 2.0f)), TVector3(0.0f, 9.0f, 2.0f));
}

// --- collections -----------------------------------------------------------------

TEST_F(MapTest, CollectionsHoldEachObjectOnce) {
  Pave();
  const TTerrainObject* wall = Place("Wall", 4.5f, 4.5f);
  std::vector<TGameObject*> around;
  // The wall is listed in four of the cells searched, so a plain gathering would return it four
  // times.
  map_.CollectWithinRadius(around, TVector3(5.0f, 5.0f, 0.0f), 1.0f);
  EXPECT_EQ(std::count(around.begin(), around.end(), wall), 1);
  // Cells x 4..6 and y 4..6, their floors and the wall.
  EXPECT_EQ(around.size(), 10u);

  std::vector<TGameObject*> area;
  map_.CollectInArea(area, TBoundingBox(TVector3(3.6f, 3.6f, 0.0f), TVector3(5.4f, 5.4f, 2.0f)));
  EXPECT_EQ(std::count(area.begin(), area.end(), wall), 1);
  // Grid points 3.6 4.6 5.4 on each axis reach cells 4 5 5: four floors and the wall.
  EXPECT_EQ(area.size(), 5u);

  std::vector<TGameObject*> cell;
  map_.CollectAt(cell, 5, 5);
  // Collecting the same cell again adds nothing, and column -1 is passed over. What remains is the
  // floor and the wall of cell (5, 5).
  map_.CollectAt(cell, 5, 5);
  map_.CollectAt(cell, -1, 5);
  EXPECT_EQ(cell.size(), 2u);
}

TEST_F(MapTest, RadiusCollectionsReachFromTheCellBelowToHalfACellBeyond) {
  Pave();
  const struct {
    float centre, r;
    // The lowest cell is centre minus radius rounded down, the highest is centre plus radius
    // rounded to the nearest, and both are held to the grid. For 5.5 and 1 that is 4.5 to 4 and
    // 6.5 to 7; for 9.2 and 2 it is 7.2 to 7 and 11.2 held to 9.
    int32_t from, to;  // cells on each axis
  } cases[] = {
      {5.0f, 1.0f, 4, 6},  {4.99f, 1.0f, 3, 6}, {5.2f, 1.0f, 4, 6}, {5.5f, 1.0f, 4, 7},
      {5.6f, 0.4f, 5, 6},  {0.3f, 1.0f, 0, 1},  {9.2f, 2.0f, 7, 9}, {5.0f, 0.0f, 5, 5},
  };
  for (const auto& c : cases) {
    std::vector<TGameObject*> near;
    map_.CollectWithinRadius(near, TVector3(c.centre, c.centre, 0.0f), c.r);
    std::vector<Cell> cells;
    for (const TGameObject* object : near) {
      cells.emplace_back(static_cast<int32_t>(object->Position().x), static_cast<int32_t>(object->Position().y));
    }
    // The order in which objects are collected is not part of this check. Sorting by x and then y
    // matches the way the expected cells are built.
    std::sort(cells.begin(), cells.end());
    std::vector<Cell> expected;
    for (int32_t x = c.from; x <= c.to; ++x) {
      for (int32_t y = c.from; y <= c.to; ++y) expected.emplace_back(x, y);
    }
    EXPECT_EQ(cells, expected) << c.centre << " r " << c.r;
  }
}

TEST_F(MapTest, AreaFarBeyondTheMapReachesOnlyTheCellsItCovers) {
  Pave();
  std::vector<TGameObject*> area;
  // The box is 200000 units wide and mostly off the grid. Only the ten columns it shares with the
  // map may count, and the floors of the edge columns must not come in twice.
  map_.CollectInArea(area, TBoundingBox(TVector3(-1.0e5f, 1.7f, 0.0f), TVector3(1.0e5f, 1.7f, 1.0e5f)));
  // Row y = 2, every column once.
  EXPECT_EQ(area.size(), 10u);
}

TEST_F(MapTest, FlagsAroundAPointGoToTheGroundOfTheNearCells) {
  Pave();
  // 4.6 lies between cells 4 and 5 on each axis, so four floors are flagged. They are expected in
  // the order Pave laid them, because the loop follows the map's list.
  map_.SetFlagAround(TVector3(4.6f, 4.6f, 0.0f), 1);
  std::vector<Cell> flagged;
  for (int32_t i = 0; i < map_.Count(); ++i) {
    const TGameObject* object = map_.GetAt(i);
    if (object->TestFlag(1)) {
      flagged.emplace_back(static_cast<int32_t>(object->Position().x), static_cast<int32_t>(object->Position().y));
    }
  }
  EXPECT_EQ(flagged, (std::vector<Cell>{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
  map_.ResetTileFlags();
  for (int32_t i = 0; i < map_.Count(); ++i) EXPECT_FALSE(map_.GetAt(i)->TestFlag(1));
}

TEST_F(MapTest, FlagsAroundAPointFollowTheGroundThatTheCellsHoldNow) {
  // A post stands before the ground in its cell: the ground is flagged.
  TTerrainObject* post = Place("Post", 3.0f, 3.0f);
  TTerrainObject* floor = Place("Floor", 3.0f, 3.0f);
  map_.SetFlagAround(TVector3(3.2f, 3.2f, 0.0f), 0);
  EXPECT_TRUE(floor->TestFlag(0));
  EXPECT_FALSE(post->TestFlag(0));
  // The ground replaced, and a ground laid in a cell that held none: the
  // grounds the cells hold now take the flag.
  map_.Remove(floor);
  TTerrainObject* dirt = Place("Dirt", 3.0f, 3.0f);
  TTerrainObject* beside = Place("Dirt", 4.0f, 4.0f);
  // 3.6 reaches cells 3 and 4 on both axes, which takes in both pieces of dirt. The other two
  // cells are empty and must be skipped.
  map_.SetFlagAround(TVector3(3.6f, 3.6f, 0.0f), 1);
  EXPECT_TRUE(dirt->TestFlag(1));
  EXPECT_TRUE(beside->TestFlag(1));
  EXPECT_FALSE(post->TestFlag(1));
  // Beyond the map's edge there is nothing to flag.
  map_.SetFlagAround(TVector3(-3.0f, 40.0f, 0.0f), 0);
  EXPECT_FALSE(dirt->TestFlag(0));
}

// --- places and steps ------------------------------------------------------------

TEST_F(MapTest, PlaceIsFreeOnPassableGroundWithoutBlockers) {
  Pave();
  Place("Pit", 7.0f, 7.0f);
  // This map has no ground at all, so a place on it is refused although nothing blocks it.
  TMap bare(10, 10);
  Place("Post", 2.0f, 2.0f);
  Place("Open_Door", 5.5f, 5.5f);
  TMover mover(0.3f);
  EXPECT_TRUE(map_.IsPlaceFree(TVector3(4.0f, 4.0f, 0.0f), mover.volume));
  // The mover reaches 0.3 around x = 2.2 and so overlaps the post at 2.0. An open door, in the
  // next check, does not block.
  EXPECT_FALSE(map_.IsPlaceFree(TVector3(2.2f, 2.0f, 0.0f), mover.volume));
  EXPECT_TRUE(map_.IsPlaceFree(TVector3(5.5f, 5.5f, 0.0f), mover.volume));
  EXPECT_FALSE(map_.IsPlaceFree(TVector3(-1.0f, 4.0f, 0.0f), mover.volume));
  EXPECT_FALSE(bare.IsPlaceFree(TVector3(4.0f, 4.0f, 0.0f), mover.volume));
  // The pit's cell is only passable for flyers; the floor listed first is its ground.
  EXPECT_TRUE(map_.IsPlaceFree(TVector3(7.0f, 7.0f, 0.0f), mover.volume));
  // The test puts the volume back where it was.
  EXPECT_EQ(mover.volume.PositionRef(), &mover.position);
}

TEST_F(MapTest, ClosedDoorsBlockPlacesExceptForTheirAccess) {
  Pave();
  Place("Door", 5.5f, 5.5f);
  TMover mover(0.3f);
  EXPECT_FALSE(map_.IsPlaceFree(TVector3(5.5f, 5.5f, 0.0f), mover.volume));
  // The same place is free once the door's access is taken into account.
  EXPECT_TRUE(map_.IsPlaceFreeFor(TVector3(5.5f, 5.5f, 0.0f), mover.volume, "0"));
}

TEST_F(MapTest, StepsAreTestedAlongTheWay) {
  Pave();
  Place("Post", 5.0f, 5.0f);
  Place("Door", 6.5f, 2.5f);
  TMover mover(0.25f);
  const TVector3 start(4.0f, 5.0f, 0.0f);
  // Both ends of this step are a full unit from the post, so only a test of the way between them
  // can find it.
  EXPECT_FALSE(map_.CanStep(start, TVector3(6.0f, 5.0f, 0.0f), mover.volume, "0", nullptr));
  EXPECT_TRUE(map_.CanStep(start, TVector3(4.0f, 3.0f, 0.0f), mover.volume, "0", nullptr));
  // Every door admits every access.
  EXPECT_TRUE(map_.CanStep(TVector3(6.5f, 1.5f, 0.0f), TVector3(6.5f, 3.5f, 0.0f), mover.volume, "1", nullptr));
  EXPECT_EQ(mover.volume.PositionRef(), &mover.position);
}

// A pit has no shape for a mover to touch, yet no unit may stand on it: a
// step onto it is refused as the place test refuses it, and a mover that
// stands on one may walk off it.
TEST_F(MapTest, StepsOntoGroundNoUnitMayStandOnAreRefused) {
  for (int32_t y = 0; y < map_.GetHeight(); ++y) {
    for (int32_t x = 0; x < map_.GetWidth(); ++x) {
      // The pit is laid in place of the floor and not on top of it. With a floor listed before it,
      // the floor would be the cell's ground and the place would be free.
      Place(y == 5 ? "Pit" : "Floor", static_cast<float>(x), static_cast<float>(y));
    }
  }
  TMover mover(0.25f);
  ASSERT_FALSE(map_.IsPlaceFree(TVector3(4.0f, 5.0f, 0.0f), mover.volume));
  const struct {
    TVector3 from;
    TVector3 to;
    // The ground is the one of the cell a point rounds to, so the edge of the pit row lies at y =
    // 4.5: 4.4 is still floor and 4.6 is already pit.
    bool free;
  } cases[] = {
      {TVector3(4.0f, 4.0f, 0.0f), TVector3(4.0f, 5.0f, 0.0f), false},  // onto the pit
      {TVector3(4.0f, 4.0f, 0.0f), TVector3(4.0f, 6.0f, 0.0f), false},  // across it
      {TVector3(4.0f, 4.4f, 0.0f), TVector3(4.0f, 4.6f, 0.0f), false},  // a short step over its edge
      {TVector3(4.0f, 4.0f, 0.0f), TVector3(4.0f, 4.4f, 0.0f), true},   // up to its edge
      {TVector3(4.0f, 4.0f, 0.0f), TVector3(6.0f, 4.0f, 0.0f), true},   // along it
      {TVector3(4.0f, 5.0f, 0.0f), TVector3(4.0f, 4.0f, 0.0f), true},   // off it
      {TVector3(4.0f, 5.0f, 0.0f), TVector3(5.0f, 5.0f, 0.0f), false},  // into the next pit square
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_.CanStep(c.from, c.to, mover.volume, "0", nullptr), c.free)
        << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
  }
  // Through the pit's square at the via point: the mover is already on it.
  const TVector3 via(4.0f, 5.0f, 0.0f);
  EXPECT_TRUE(map_.CanStep(TVector3(4.0f, 4.0f, 0.0f), TVector3(4.0f, 5.2f, 0.0f), mover.volume, "0", &via));
}

TEST_F(MapTest, StepIgnoresABlockerAlreadyOverlappedAtTheStart) {
  Pave();
  Place("Post", 5.0f, 5.0f);
  TMover mover(0.25f);
  // The post's face is at x = 5.2 and the mover reaches back to 5.05, so they overlap from the
  // start. If that counted as a blocker, the mover could not get away.
  const TVector3 inside(5.3f, 5.0f, 0.0f);
  EXPECT_TRUE(map_.CanStep(inside, TVector3(6.0f, 5.0f, 0.0f), mover.volume, "0", nullptr));
  // Overlapped only at the via point: ignored as well.
  const TVector3 via(4.7f, 5.0f, 0.0f);
  // At the via point the mover reaches 4.95, past the face at 4.8, while at the start it reaches
  // only 4.25. The target overlaps as well, at 4.85, so without the via point the same step is
  // refused below.
  EXPECT_TRUE(map_.CanStep(TVector3(4.0f, 5.0f, 0.0f), TVector3(4.6f, 5.0f, 0.0f), mover.volume, "0", &via));
  EXPECT_FALSE(map_.CanStep(TVector3(4.0f, 5.0f, 0.0f), TVector3(4.6f, 5.0f, 0.0f), mover.volume, "0", nullptr));
}

TEST_F(MapTest, AStepEndingAHairBesideABlockerIsTestedByTheExactShapes) {
  // A mover of radius 0.25 walks half a unit towards the post's face (at
  // x = 4.8) and stops `gap` short of it: the shapes touch within their
  // slack of 0.0001 on the squared distance, and a step that only comes
  // near is free however near.
  const struct {
    // For a touch, the squared distance is compared with 0.0625 plus the slack, 0.0626. A gap of
    // 0.0001 gives 0.2501 squared, about 0.06255, which still touches; a gap of 0.001 gives about
    // 0.0630 and is free.
    float gap;
    bool free;
  } cases[] = {
      {-0.01f, false}, {0.0f, false}, {0.0001f, false}, {0.001f, true},
      {0.01f, true},   {0.04f, true}, {0.06f, true},    {0.5f, true},
  };
  Pave();
  Place("Post", 5.0f, 5.0f);
  TMover mover(0.25f);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap);
    const TVector3 to(4.8f - 0.25f - c.gap, 5.0f, 0.0f);
    const TVector3 from(to.x - 0.5f, 5.0f, 0.0f);
    EXPECT_EQ(map_.CanStep(from, to, mover.volume, "0", nullptr), c.free);
    // Alongside the face at the same gap.
    const TVector3 along(to.x, 5.5f, 0.0f);
    // This step passes the post sideways, so its closest point is in the middle of the way and not
    // at its end.
    EXPECT_EQ(map_.CanStep(along, TVector3(to.x, 4.5f, 0.0f), mover.volume, "0", nullptr), c.free);
  }
}

// The step test remembers its answers for lattice steps: over a field of
// posts, walls and a door, every answer must be the one a fresh test gives,
// for movers of two sizes, with and without a point whose blockers are
// passed over, and again once a blocker is added.
TEST_F(MapTest, RememberedStepAnswersAreTheFreshOnes) {
  Pave();
  Place("Post", 3.0f, 3.0f);
  Place("Post", 6.0f, 4.0f);
  Place("Wall", 4.5f, 6.5f);
  Place("Barrel", 7.0f, 7.0f);
  Place("Door", 2.5f, 7.5f);
  // A blocking ground far below and a blocking tile of no shape.
  Place("Pit", 6.0f, 2.0f);
  Place("door_control_north", 3.0f, 6.0f);
  TMover small(0.25f);
  TMover large(0.45f);
  const TVector3 nearPost(3.3f, 3.0f, 0.0f);
  constexpr std::pair<int32_t, int32_t> kNeighbours[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  struct TQuery {
    TVector3 from;
    TVector3 to;
    TMover* mover;
    // Points at a local of the test or is null, so the queries must not outlive `nearPost`.
    const TVector3* via;
    std::string access;
  };
  std::vector<TQuery> queries;
  // Whole numbers halved give points from 1.0 to 8.0 on each axis. 225 points with eight
  // neighbours each make 1800 steps.
  for (int32_t y = 2; y <= 16; ++y) {
    for (int32_t x = 2; x <= 16; ++x) {
      const TVector3 from(0.5f * static_cast<float>(x), 0.5f * static_cast<float>(y), 0.0f);
      for (int32_t d = 0; d < 8; ++d) {
        const auto [dx, dy] = kNeighbours[static_cast<std::size_t>(d)];
        const TVector3 to(from.x + 0.5f * static_cast<float>(dx), from.y + 0.5f * static_cast<float>(dy), 0.0f);
        // Neighbouring queries alternate between the two sizes, and the next line varies via point
        // and access. An answer remembered without regard to one of these would show up as a
        // difference.
        TMover* mover = (x + y + d) % 2 == 0 ? &small : &large;
        queries.push_back({from, to, mover, (x * y + d) % 3 == 0 ? &nearPost : nullptr, d % 4 == 0 ? "1" : "0"});
      }
    }
  }
  const auto answers = [this, &queries] {
    std::vector<bool> out;
    for (const TQuery& q : queries) out.push_back(map_.CanStep(q.from, q.to, q.mover->volume, q.access, q.via));
    return out;
  };
  const auto check = [this, &answers] {
    ASSERT_TRUE(map_.HasStepMemory());
    // The first pass may fill the memory and the second may draw on it. The third runs with the
    // memory off and is what both are measured against.
    const std::vector<bool> filled = answers();
    const std::vector<bool> remembered = answers();
    map_.SetStepMemory(false);
    const std::vector<bool> fresh = answers();
    // Switched on again so that the steps tested after this, and the next call of `check`, use the
    // memory once more.
    map_.SetStepMemory(true);
    EXPECT_EQ(filled, fresh);
    EXPECT_EQ(remembered, fresh);
    // Not a field where every step goes or none does.
    EXPECT_NE(std::count(fresh.begin(), fresh.end(), true), 0);
    EXPECT_NE(std::count(fresh.begin(), fresh.end(), false), 0);
  };
  check();
  const TVector3 from(5.0f, 5.0f, 0.0f);
  const TVector3 to(5.5f, 5.0f, 0.0f);
  // Gets the answer for this step into the memory before the post is put on its target. If adding
  // an object did not make the map forget it, the next call would still say the step is free.
  EXPECT_TRUE(map_.CanStep(from, to, small.volume, "0", nullptr));
  Place("Post", 5.5f, 5.0f);
  EXPECT_FALSE(map_.CanStep(from, to, small.volume, "0", nullptr));
  check();
  EXPECT_EQ(small.volume.PositionRef(), &small.position);
}

TEST_F(MapTest, ForceFieldTestFindsATouchedField) {
  Pave();
  Place("field_000", 5.0f, 5.0f);
  TMover near(0.2f);
  // At 0.2 from the field's line the mover just reaches it, while the other one, a full unit away,
  // does not.
  near.position = TVector3(5.0f, 5.2f, 0.0f);
  TMover away(0.2f);
  away.position = TVector3(5.0f, 6.0f, 0.0f);
  EXPECT_TRUE(map_.ForceFieldTest(near.volume));
  EXPECT_FALSE(map_.ForceFieldTest(away.volume));
}

// The mover stays where it is. Both the map's knowledge of having fields and the touch test have
// to follow the adding and the removal without any update in between.
TEST_F(MapTest, AFieldLaidOrTakenAwayCountsAtOnce) {
  Pave();
  TMover near(0.2f);
  near.position = TVector3(5.0f, 5.2f, 0.0f);
  EXPECT_FALSE(map_.HasForceFields());
  EXPECT_FALSE(map_.ForceFieldTest(near.volume));
  const TTerrainObject* field = Place("field_000", 5.0f, 5.0f);
  EXPECT_TRUE(map_.HasForceFields());
  EXPECT_TRUE(map_.ForceFieldTest(near.volume));
  map_.Remove(field);
  EXPECT_FALSE(map_.HasForceFields());
  EXPECT_FALSE(map_.ForceFieldTest(near.volume));
}

TEST_F(MapTest, AFieldInTheSearchedAreaMustBeTouched) {
  Pave();
  const TTerrainObject* field = Place("field_000", 5.0f, 5.0f);
  TMover beside(0.2f);
  beside.position = TVector3(5.0f, 5.35f, 0.0f);
  std::vector<TGameObject*> area;
  // This box is the mover's own bounds: 0.2 around (5, 5.35) and around its height of 0.5. The
  // field is found in it by cell, yet the sphere reaches down only to y = 5.15, so finding a field
  // in the area is not enough.
  map_.CollectInArea(area, TBoundingBox(TVector3(4.8f, 5.15f, 0.3f), TVector3(5.2f, 5.55f, 0.7f)));
  ASSERT_EQ(std::count(area.begin(), area.end(), field), 1);
  EXPECT_FALSE(map_.ForceFieldTest(beside.volume));
  beside.position = TVector3(5.0f, 5.2f, 0.0f);
  EXPECT_TRUE(map_.ForceFieldTest(beside.volume));
}

// --- removal and replacement -----------------------------------------------------

TEST_F(MapTest, DestroyedObjectsLeaveAtTheEndOfTheStep) {
  Pave();
  TTerrainObject* wall = Place("Wall", 3.5f, 3.5f);
  TTerrainObject* door = Place("Door", 5.5f, 5.5f);
  wall->TakeDamage(12.0f);
  map_.MarkForRemoval(wall);
  // Marking the same wall twice must queue it once, or it would be given two successors.
  map_.MarkForRemoval(wall);
  door->SetPendingName("Open_Door");
  map_.MarkForRemoval(door);
  ASSERT_EQ(map_.GetToRemove(), (std::vector<TTerrainObject*>{wall, door}));

  TNewObjects out;
  map_.HandleDestroyedAll(out, *data_, 2.0f);
  // Each destroyed object yields a surrogate followed by its successor. The wall turns to rubble
  // through damage, the door to the type named as pending.
  EXPECT_EQ(TypeNamesOf(out), (Names{"Surrogate", "Rubble", "Surrogate", "Open_Door"}));
  const int32_t before = map_.Count();
  map_.RemoveDestroyed();
  // The new objects are only in `out` and not in the map, so the count falls by exactly the wall
  // and the door, which were still listed until now.
  EXPECT_EQ(map_.Count(), before - 2);
  EXPECT_TRUE(map_.GetToRemove().empty());
  EXPECT_TRUE(map_.GetSingleDoors().empty());
}

TEST_F(MapTest, ObjectAddedDestroyedIsQueuedAtOnce) {
  auto post = CreateTerrainObject("Post", *data_, TVector3(1, 1, 0), 0.0f);
  post->MarkRemoved();
  // The pointer is taken before the move, after which `post` is null.
  TTerrainObject* queued = post.get();
  map_.Add(std::move(post));
  EXPECT_EQ(map_.GetToRemove(), std::vector<TTerrainObject*>{queued});
}

TEST_F(MapTest, ReplacementsReplaceAndPassTheGroundsBitsToFields) {
  Pave();
  TTerrainObject* relay = Place("relay_post_off_1", 2.0f, 2.0f);
  map_.ObjectAtPoint(TVector3(4.0f, 2.0f, 0.0f))->SetFlag(1, true);
  // The reference names the object to be replaced, so the relay is removed and gets a surrogate.
  // The second entry has no reference: it only adds a field, and `out` holds three objects, not
  // four.
  map_.QueueReplacement(TVector3(2.0f, 2.0f, 0.0f), "relay_post_on_1", std::make_unique<TObjectRef>(relay));
  map_.QueueReplacement(TVector3(4.0f, 2.0f, 0.0f), "field_000", nullptr);

  TNewObjects out;
  map_.HandleDestroyedAll(out, *data_, 1.0f);
  ASSERT_EQ(TypeNamesOf(out), (Names{"Surrogate", "relay_post_on_1", "field_000"}));
  EXPECT_TRUE(relay->IsRemoved());
  EXPECT_EQ(map_.GetToRemove(), std::vector<TTerrainObject*>{relay});
  // The flag was set on the floor beneath, not on the field, so it has been passed on from the
  // ground at that point.
  EXPECT_TRUE(out[2]->TestFlag(1));
  EXPECT_EQ(out[2]->Position(), TVector3(4.0f, 2.0f, 0.0f));
  // The surrogate's link leads from the old relay to the object that took its place.
  EXPECT_EQ(static_cast<const Surrogate&>(*out[0]).GetLinks().at(0)->Resolve(), out[1].get());
  EXPECT_TRUE(map_.GetReplacements().empty());
}

TEST_F(MapTest, ReplacementOfAnUnknownTypeCreatesNothing) {
  Pave();
  TTerrainObject* post = Place("Post", 2.0f, 2.0f);
  // The type has to be found before the old object is marked, or the post would vanish with
  // nothing in its place. The entry leaves the queue all the same and is not tried again.
  map_.QueueReplacement(TVector3(2.0f, 2.0f, 0.0f), "No_Such_Type", std::make_unique<TObjectRef>(post));
  TNewObjects out;
  map_.HandleDestroyedAll(out, *data_, 1.0f);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(post->IsDestroyed());
  EXPECT_TRUE(map_.GetReplacements().empty());
}

TEST_F(MapTest, ResizeAndDeleteAllEmptyEverything) {
  Place("Door", 2.5f, 2.5f);
  Place("relay_post_on_1", 4.0f, 4.0f);
  map_.QueueReplacement(TVector3(1, 1, 0), "Post", nullptr);
  // Resizing empties the map even where the new grid would have room for the old objects. The
  // lists of doors, relay posts and replacements must go too, as they would otherwise refer to
  // objects that no longer exist.
  map_.Resize(20, 5);
  EXPECT_EQ(map_.GetWidth(), 20);
  EXPECT_EQ(map_.GetHeight(), 5);
  EXPECT_EQ(map_.Count(), 0);
  EXPECT_TRUE(map_.GetSingleDoors().empty());
  EXPECT_TRUE(map_.GetRelayPosts().empty());
  EXPECT_TRUE(map_.GetReplacements().empty());
  // The last cell of the 20 x 5 grid, which shows that the cells were laid out for the new size.
  EXPECT_TRUE(map_.CellAt(19, 4).empty());
  // Sizes out of range are held to the limits, each axis by itself: 0 becomes kMinSize and 5000
  // becomes kMaxSize.
  map_.Resize(0, 5000);
  EXPECT_EQ(map_.GetWidth(), TMap::kMinSize);
  EXPECT_EQ(map_.GetHeight(), TMap::kMaxSize);
}

TEST_F(MapTest, DisplayTogglesFlipAndStay) {
  EXPECT_FALSE(map_.WallsToggled());
  map_.ToggleWalls();
  map_.ToggleObjects();
  EXPECT_TRUE(map_.WallsToggled());
  EXPECT_TRUE(map_.ObjectsToggled());
  // A second toggle brings the walls back to their first state.
  map_.ToggleWalls();
  EXPECT_FALSE(map_.WallsToggled());
}

}  // namespace
