// Crafted map bodies: what a map file may not hold, and the door pairing and
// object bounds that keep a small file from costing much.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/id_counter.h"
#include "world/id_mapper.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/map_fixtures.h"
#include "world/object_list.h"
#include "world/surrogate.h"

namespace {

using map_test::MakeTestGameData;
using map_test::PlaceTile;

// The default id of -1 may occur on many tiles of one map: the cases below load sixteen floors
// that carry it, while -9 is refused.
struct TTile {
  std::string type;
  float x;
  float y;
  int32_t id = -1;
};

// The body WriteMapBody makes of a map holding the tiles, as given.
TDataStream BodyOf(const TGameData& data, int32_t width, int32_t height, const std::vector<TTile>& tiles) {
  TMap map(width, height);
  // The id is written over after the tile is placed, so a body can hold ids that are out of range
  // or given twice.
  for (const TTile& tile : tiles) PlaceTile(map, data, tile.type, tile.x, tile.y)->SetId(tile.id);
  TDataStream stream;
  EXPECT_TRUE(WriteMapBody(stream, map));
  // Without the rewind a caller would start to read at the end of what was just written.
  stream.Rewind();
  return stream;
}

std::vector<TTile> Floors(int32_t width, int32_t height) {
  std::vector<TTile> tiles;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) tiles.push_back({"Floor", static_cast<float>(x), static_cast<float>(y)});
  }
  return tiles;
}

// `tiles` is taken by value, so the caller's list stays as it was. The added tiles come after the
// floors, and the order counts where doors pair or a cell's ground is looked up.
std::vector<TTile> With(std::vector<TTile> tiles, const std::vector<TTile>& more) {
  tiles.insert(tiles.end(), more.begin(), more.end());
  return tiles;
}

class MapHostileTest : public ::testing::Test {
 protected:
  // Reads with the fixture's terrain set. A test with a set of its own has to call ReadMapBody
  // itself, as the last one here does.
  bool Reads(TDataStream& stream, TMap& map) { return ReadMapBody(stream, *data_, map); }

  TTempFolder folder_;
  std::unique_ptr<TGameData> data_ = MakeTestGameData();
};

// Two bounds are probed from both sides. By the 1 x 1 cases, a map may hold four objects a cell: a
// floor and three posts load, a fourth post does not. The other bound is on a single cell: at (3,
// 3) the floor counts too, so kMaxObjectsInCell - 1 posts just fit. At (20, -3) there is no floor,
// so kMaxObjectsInCell posts fit and one more is refused.
TEST_F(MapHostileTest, CraftedObjectListsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    int32_t width, height;
    std::vector<TTile> tiles;
    bool loads;
  } cases[] = {
      {"distinct ids", 4, 4, With(Floors(4, 4), {{"Door", 1.5f, 1.5f, 7}, {"Door", 2.5f, 1.5f, 8}}), true},
      {"two doors of one id", 4, 4, With(Floors(4, 4), {{"Door", 1.5f, 1.5f, 7}, {"Door", 2.5f, 2.5f, 7}}), false},
      {"the top storable id", 2, 2, {{"Floor", 0, 0, TIdCounter::kMaxStoredId}}, true},
      {"an id at the top of the range", 2, 2, {{"Floor", 0, 0, INT32_MAX}}, false},
      {"an id beyond the storable ones", 2, 2, {{"Floor", 0, 0, TIdCounter::kMaxStoredId + 1}}, false},
      {"a negative id", 2, 2, {{"Floor", 0, 0, -9}}, false},
      {"a point that is not finite", 2, 2, {{"Floor", nan, 0}}, false},
      {"four objects a cell", 1, 1, {{"Floor", 0, 0}, {"Post", 0, 0}, {"Post", 0, 0}, {"Post", 0, 0}}, true},
      {"more objects than four a cell", 1, 1,
       {{"Floor", 0, 0}, {"Post", 0, 0}, {"Post", 0, 0}, {"Post", 0, 0}, {"Post", 0, 0}}, false},
      {"a crowded cell", 16, 16, With(Floors(16, 16), std::vector<TTile>(TMap::kMaxObjectsInCell, {"Post", 3, 3})),
       false},
      {"a cell just within the bound", 16, 16,
       With(Floors(16, 16), std::vector<TTile>(TMap::kMaxObjectsInCell - 1, {"Post", 3, 3})), true},
      {"a crowded cell beyond the grid", 16, 16,
       With(Floors(16, 16), std::vector<TTile>(TMap::kMaxObjectsInCell + 1, {"Post", 20, -3})), false},
      {"a cell beyond the grid just within the bound", 16, 16,
       With(Floors(16, 16), std::vector<TTile>(TMap::kMaxObjectsInCell, {"Post", 20, -3})), true},
      {"an id given again after higher ones", 4, 4,
       With(Floors(4, 4), {{"Post", 1, 1, 300}, {"Post", 2, 1, 5000}, {"Post", 3, 1, 0}, {"Post", 1, 2, 300}}), false},
      {"ids given once in any order", 4, 4,
       With(Floors(4, 4), {{"Post", 1, 1, 300}, {"Post", 2, 1, 5000}, {"Post", 3, 1, 0}, {"Post", 1, 2, 299}}), true},
  };
  for (const auto& c : cases) {
    TDataStream body = BodyOf(*data_, c.width, c.height, c.tiles);
    // Each case reads into a new map, so nothing of an earlier load can sway the outcome.
    TMap map(1, 1);
    EXPECT_EQ(Reads(body, map), c.loads) << c.what;
    // A refusal must also leave the stream marked as failed, and a good load must leave it
    // unmarked.
    EXPECT_EQ(body.HasFailed(), !c.loads) << c.what;
  }
}

// The body is put together by hand: one valid floor record, then a surrogate's record, which is
// well formed but of the wrong kind. The load as a whole must fail and not just skip the second
// record.
TEST_F(MapHostileTest, ARecordThatIsNotATerrainObjectFailsTheLoad) {
  TMap source(2, 2);
  TTerrainObject* floor = PlaceTile(source, *data_, "Floor", 0, 0);
  // The map's own list would drop the surrogate: its record is written by hand.
  TDataStream records;
  // Both Save calls share this list and the id mapper, so the two records refer to one common
  // table of names.
  TStringList names;
  TRawIdMapper ids;
  records.WriteString("city");
  records.WriteInt(2);
  records.WriteInt(2);
  records.WriteByte(1);
  // The count covers both records, so the reader has to reach the surrogate's and cannot stop
  // after the floor.
  records.WriteInt(2);
  ASSERT_TRUE(floor->MakeRecord()->Save(records, ids, names));
  ASSERT_TRUE(Surrogate(*floor).MakeRecord()->Save(records, ids, names));
  TDataStream body;
  // The names stand first in the body but are complete only once both records are saved. That is
  // why the records go to a stream of their own and are appended afterwards.
  names.Save(body);
  ASSERT_TRUE(body.AppendStream(records));
  body.Rewind();
  TMap map(1, 1);
  EXPECT_FALSE(Reads(body, map));
}

TEST_F(MapHostileTest, BytesBehindTheRecordRefuseTheFile) {
  TDataStream body = BodyOf(*data_, 2, 2, Floors(2, 2));
  TMap whole(1, 1);
  // The unchanged body must load first. This shows that the single byte added below is what causes
  // the refusal.
  ASSERT_TRUE(Reads(body, whole));
  body.SeekEnd();
  body.WriteByte(0);
  body.Rewind();
  TMap map(1, 1);
  EXPECT_FALSE(Reads(body, map));
}

TEST_F(MapHostileTest, CountsBeyondTheMapsBoundAreRefusedBeforeTheGridIsBuilt) {
  // A 1024 x 1024 map claiming more objects than its cells may hold: the
  // count decides, whatever bytes follow.
  TDataStream body;
  TStringList().Save(body);
  body.WriteString("city");
  body.WriteInt(1024);
  body.WriteInt(1024);
  body.WriteByte(1);
  // One more than MaxObjects allows for this size, with no record behind it.
  body.WriteInt(static_cast<uint32_t>(TMap::MaxObjects(1024, 1024) + 1));
  body.Rewind();
  TMap map(3, 3);
  EXPECT_FALSE(Reads(body, map));
  // The width is still 3, so the refused load did not resize the map it was given.
  EXPECT_EQ(map.GetWidth(), 3);
}

// The same 400 doors reach a map in two ways: added one at a time, and written to a body and
// loaded. Both must give the same pairs and the same single doors, in the same order.
TEST_F(MapHostileTest, DoorsPairedAtLoadAreThePairsOfDoorsAddedOneByOne) {
  // Rows and columns of doors one cell apart, some stacked, in a mixed
  // order: which neighbour a door pairs with depends on the order.
  std::vector<TTile> tiles;
  // A fixed seed and unsigned arithmetic, which wraps, give the same doors on every run.
  uint32_t state = 12345;
  for (int32_t i = 0; i < 400; ++i) {
    state = state * 1103515245U + 12345U;
    // Each axis takes one of twelve values from 0.5 to 11.5. That makes 144 places for 400 doors,
    // so some doors must share a place.
    const auto x = static_cast<float>((state >> 8U) % 12U) + 0.5f;
    const auto y = static_cast<float>((state >> 20U) % 12U) + 0.5f;
    // Multiplier and increment are both odd, so the lowest bit flips at each step: the types
    // alternate, starting with Open_Door.
    tiles.push_back({(state & 1U) != 0 ? "Door" : "Open_Door", x, y});
  }
  TMap added(16, 16);
  for (const TTile& tile : tiles) PlaceTile(added, *data_, tile.type, tile.x, tile.y);
  TDataStream body = BodyOf(*data_, 16, 16, tiles);
  TMap loaded(1, 1);
  ASSERT_TRUE(Reads(body, loaded));

  // Objects are compared by their index in the list.
  const auto indexIn = [](const TMap& map, const TTerrainObject* door) {
    // Pointers differ between the two maps, but the place in the list does not, since the body
    // keeps the order of the tiles.
    for (int32_t i = 0; i < map.Count(); ++i) {
      if (map.GetAt(i) == door) return i;
    }
    return -1;
  };
  ASSERT_EQ(loaded.GetDoubleDoors().size(), added.GetDoubleDoors().size());
  // Guards against a field of doors so sparse that the comparison would prove little.
  ASSERT_GT(added.GetDoubleDoors().size(), 20u);
  for (std::size_t i = 0; i < added.GetDoubleDoors().size(); ++i) {
    EXPECT_EQ(indexIn(loaded, loaded.GetDoubleDoors()[i].first), indexIn(added, added.GetDoubleDoors()[i].first));
    EXPECT_EQ(indexIn(loaded, loaded.GetDoubleDoors()[i].second), indexIn(added, added.GetDoubleDoors()[i].second));
  }
  ASSERT_EQ(loaded.GetSingleDoors().size(), added.GetSingleDoors().size());
  for (std::size_t i = 0; i < added.GetSingleDoors().size(); ++i) {
    EXPECT_EQ(indexIn(loaded, loaded.GetSingleDoors()[i]), indexIn(added, added.GetSingleDoors()[i]));
  }
}

TEST_F(MapHostileTest, ManyDoorsLoadAndPair) {
  // Rows of doors one cell apart over a large map: each row pairs off.
  constexpr int32_t kSize = 200;
  std::vector<TTile> tiles;
  // The step of 2 keeps the rows too far apart for doors to pair across them. 100 rows of 200
  // doors make 20000 doors, which have to give 10000 pairs.
  for (int32_t y = 0; y < kSize; y += 2) {
    for (int32_t x = 0; x < kSize; ++x) tiles.push_back({"Door", static_cast<float>(x) + 0.5f, y + 0.5f});
  }
  TDataStream body = BodyOf(*data_, kSize, kSize, tiles);
  TMap map(1, 1);
  ASSERT_TRUE(Reads(body, map));
  EXPECT_EQ(map.GetDoubleDoors().size(), tiles.size() / 2);
  EXPECT_TRUE(map.GetSingleDoors().empty());
}

// --- successors the terrain set lacks ----------------------------------------------

class TStillUnit : public TGameObject {
 public:
  explicit TStillUnit(const TVector3& position) : TGameObject(position) {}
  std::string_view TypeName() const override { return "Combatant"; }
  void Update(float /*time*/) override {}
  // These units are only handed to UpdateDoors and are not saved, so no record is needed.
  std::unique_ptr<TGameObjectRecord> MakeRecord() const override { return nullptr; }
  bool TakeDamage(float /*amount*/) override { return false; }
  bool IsDestroyed() const override { return false; }
  float GetRadius() const override { return 0.3f; }
};

// The element name is the same one that TStillUnit reports as its type.
class TUnits : public TObjectList {
 public:
  std::string_view ElementTypeName() const override { return "Combatant"; }
};

// A set whose door has no chain and no "Opening_" type, and whose relay has
// no "on" type.
const char* const kLackingSet =
    "# lacking set\n[Terrain Data]\n"
    "[Floor]\nType = ground\nDestroyed = none\n"
    "[Gate]\nDoor Type = closed\nMovement Type = blocked\nType = wall\nDestroyed = none\n"
    "[power_cell_on_1]\nType = object\nDestroyed = none\n"
    "[relay_post_off_1]\nType = object\nMovement Type = blocked\nDestroyed = none\n";

// The map is written and read back with the lacking set, then doors and power are updated once.
// Each of the two updates has a tile whose successor the set does not define, and must leave that
// tile as it is.
TEST_F(MapHostileTest, PendingSuccessorsOfUnknownTypesAreNotSet) {
  const std::unique_ptr<TGameData> data = std::make_unique<TGameData>("", "city", kLackingSet);
  TMap source(4, 4);
  for (const TTile& tile : Floors(4, 4)) PlaceTile(source, *data, tile.type, tile.x, tile.y);
  PlaceTile(source, *data, "Gate", 1.5f, 1.5f);
  // The power cell stands one cell away from the relay post placed next.
  PlaceTile(source, *data, "power_cell_on_1", 3, 3);
  PlaceTile(source, *data, "relay_post_off_1", 3, 2);
  TDataStream body;
  ASSERT_TRUE(WriteMapBody(body, source));
  body.Rewind();
  TMap map(1, 1);
  ASSERT_TRUE(ReadMapBody(body, *data, map));

  TUnits units;
  // The unit stands half a cell from the gate at (1.5, 1.5).
  units.Add(std::make_unique<TStillUnit>(TVector3(1.5f, 1.0f, 0.0f)));
  map.UpdateDoors(0.0f, units, *data);
  map.UpdatePower();
  for (int32_t i = 0; i < map.Count(); ++i) {
    // The cast relies on the map's list taking terrain objects only.
    const auto* tile = static_cast<const TTerrainObject*>(map.GetAt(i));
    // A tile given a pending name counts as destroyed, so this check catches a successor that was
    // set by mistake. The message shows which name it got.
    EXPECT_FALSE(tile->IsDestroyed()) << tile->GetTypeName() << " was given \"" << tile->GetPendingName() << "\"";
  }
  EXPECT_TRUE(map.GetToRemove().empty());
}

}  // namespace
