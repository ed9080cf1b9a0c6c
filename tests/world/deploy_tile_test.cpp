/*
 * Checks the square tiles that a player owns on the ground, first one by one, then in a list and
 * in a stream. A tile decides whether it covers a point for a given player; the list answers that
 * for all its tiles together and also finds the middle of a player's squares. For saving, a tile
 * becomes a record, and Load turns records back into tiles with the help of the game data. The
 * fixture registers the record reader before each test, so that a load can find it.
 */
#include "world/deploy_tile.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/data_stream.h"
#include "app/files.h"
#include "support/temp_folder.h"
#include "world/id_mapper.h"
#include "world/test_world_objects.h"

namespace {

class DeployTileTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDeployTileRecordReader(); }

  // A square of the player at (x, y, 0) with the id, added to the list.
  void AddTile(TDeployTileList& list, int32_t id, float x, float y, int32_t owner) {
    auto tile = std::make_unique<DeployTile>(TVector3(x, y, 0.0f), owner);
    // The id is set while the tile is still held here, since the move hands it to the list and
    // leaves the local pointer empty.
    tile->SetId(id);
    list.Add(std::move(tile));
  }

  // The rules and failed spawns are logged into the working folder.
  TTempFolder folder_;
  // Built after folder_, as members follow declaration order, so the folder is there before the
  // rules write their log.
  std::unique_ptr<TGameData> data_ = world_test::MakeTestGameData();
};

}  // namespace

TEST_F(DeployTileTest, ASquareIsAHarmlessUnseenMarker) {
  DeployTile tile(TVector3(3.5f, 4.5f, 0.0f), 1);
  EXPECT_EQ(tile.TypeName(), "DeployTile");
  EXPECT_EQ(tile.GetOwner(), 1);
  EXPECT_FALSE(tile.IsDestroyed());
  EXPECT_FALSE(tile.TakeDamage(1000.0f));
  EXPECT_FALSE(tile.IsDestroyed());
  EXPECT_FLOAT_EQ(tile.GetVisibility(), 0.0f);
  // Headless: there is no visual library to draw the square.
  EXPECT_EQ(tile.GetTileVisual(), nullptr);
  tile.Update(5.0f);
  // Neither the damage nor the update ended the tile; the removed flag does.
  tile.SetRemoved(true);
  EXPECT_TRUE(tile.IsDestroyed());
}

TEST_F(DeployTileTest, CoversPointsOfTheOwnerWithinTheHalfDiagonal) {
  const DeployTile tile(TVector3(2.5f, 2.5f, 0.0f), 0);
  struct Case {
    TVector3 point;
    int32_t player;
    bool covered;
  };
  // The reach is half the diagonal of a unit square, sqrt(0.5) = 0.7071. A corner lies that far
  // away and still counts, while 0.71 is already outside.
  const Case cases[] = {
      {TVector3(2.5f, 2.5f, 0.0f), 0, true},   // the centre
      {TVector3(3.2f, 2.5f, 0.0f), 0, true},   // 0.7 away
      {TVector3(3.21f, 2.5f, 0.0f), 0, false}, // 0.71 away
      {TVector3(2.0f, 2.0f, 0.0f), 0, true},   // a corner: 0.7071 away
      {TVector3(2.5f, 2.5f, 0.0f), 1, false},  // not the owner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tile.Covers(c.point, c.player), c.covered) << c.point.x << "," << c.point.y << " p" << c.player;
  }
}

TEST_F(DeployTileTest, ListAnswersCoverAndZoneCentrePerPlayer) {
  TDeployTileList list;
  AddTile(list, 1, 1.5f, 1.5f, 0);
  AddTile(list, 2, 4.5f, 2.5f, 0);
  AddTile(list, 3, 2.5f, 6.5f, 0);
  AddTile(list, 4, 9.5f, 9.5f, 1);

  EXPECT_TRUE(list.AnyCovers(TVector3(4.6f, 2.4f, 0.0f), 0));
  EXPECT_FALSE(list.AnyCovers(TVector3(4.6f, 2.4f, 0.0f), 1));
  EXPECT_FALSE(list.AnyCovers(TVector3(8.0f, 8.0f, 0.0f), 1));

  TVector3 centre;
  // The centre is the middle between the outermost squares, not their average: x runs from 1.5 to
  // 4.5 and gives 3.0, where the mean of the three would be 2.83. In the same way y runs from 1.5
  // to 6.5 and gives 4.0.
  list.ZoneCentre(centre, 0);
  EXPECT_FLOAT_EQ(centre.x, 3.0f);
  EXPECT_FLOAT_EQ(centre.y, 4.0f);
  list.ZoneCentre(centre, 1);
  EXPECT_FLOAT_EQ(centre.x, 9.5f);
  EXPECT_FLOAT_EQ(centre.y, 9.5f);
  // A player without squares gets the origin, written over the 9.5 left from the call before.
  list.ZoneCentre(centre, 2);
  EXPECT_EQ(centre, TVector3(0.0f, 0.0f, 0.0f));
}

TEST_F(DeployTileTest, RecordRoundTripsOwnerRemovedIdAndBits) {
  DeployTile tile(TVector3(1.5f, 7.5f, 0.0f), 1);
  tile.SetId(42);
  tile.SetFlag(0, true);
  tile.SetRemoved(true);

  const auto record = tile.MakeRecord();
  const auto clone = record->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->TypeName(), "DeployTile");

  TDeployTileList list;
  const auto spawned = clone->Spawn(*data_, list);
  ASSERT_NE(spawned, nullptr);
  const auto& copy = static_cast<const DeployTile&>(*spawned);
  EXPECT_EQ(copy.GetId(), 42);
  EXPECT_EQ(copy.Position(), TVector3(1.5f, 7.5f, 0.0f));
  EXPECT_EQ(copy.GetOwner(), 1);
  EXPECT_TRUE(copy.IsRemoved());
  EXPECT_TRUE(copy.TestFlag(0));
  EXPECT_FALSE(copy.TestFlag(1));
}

TEST_F(DeployTileTest, ListIsStreamedOnlyUpToVersion203) {
  struct Case {
    const char* tag;
    bool carriesTiles;
  };
  const Case cases[] = {{"Vorhelm-2-03", true}, {"Vorhelm-2-04", false}, {"Vorhelm-3-10", false}};
  for (const Case& c : cases) {
    TDeployTileList list;
    AddTile(list, 7, 1.5f, 1.5f, 0);
    AddTile(list, 8, 2.5f, 1.5f, 1);
    TDataStream stream(c.tag);
    TStringList names;
    ASSERT_TRUE(list.Save(stream, names)) << c.tag;
    stream.WriteInt(0xC0FFEEu);  // what follows the list in a world stream
    stream.Rewind();

    TDeployTileList loaded;
    AddTile(loaded, 99, 0.5f, 0.5f, 0);  // replaced in every case
    ASSERT_TRUE(loaded.Load(stream, *data_, names)) << c.tag;
    // The marker must come next whether or not tiles were written, so Save and Load have to agree
    // for each version on what the stream holds.
    EXPECT_EQ(stream.ReadInt(), 0xC0FFEEu) << c.tag;
    EXPECT_FALSE(stream.HasFailed()) << c.tag;
    if (c.carriesTiles) {
      ASSERT_EQ(loaded.Count(), 2) << c.tag;
      EXPECT_EQ(loaded.GetAt(0)->GetId(), 7);
      EXPECT_EQ(static_cast<const DeployTile*>(loaded.GetAt(1))->GetOwner(), 1);
    } else {
      EXPECT_EQ(loaded.Count(), 0) << c.tag;
    }
  }
}

TEST_F(DeployTileTest, TruncatedRecordFailsTheLoad) {
  TDeployTileList list;
  AddTile(list, 7, 1.5f, 1.5f, 0);
  TDataStream stream("Vorhelm-2-03");
  TStringList names;
  ASSERT_TRUE(list.Save(stream, names));
  TDataStream truncated("Vorhelm-2-03");
  // Remaining counts from the read position, so the stream goes back to its start before the size
  // is taken.
  stream.Rewind();
  // Everything but the removed byte.
  std::vector<uint8_t> bytes(stream.Remaining() - 1);
  stream.ReadBytes(bytes.data(), bytes.size());
  truncated.WriteBytes(bytes.data(), bytes.size());
  truncated.Rewind();

  TDeployTileList loaded;
  EXPECT_FALSE(loaded.Load(truncated, *data_, names));
  EXPECT_TRUE(truncated.HasFailed());
  // A failed load leaves no half-read tile behind.
  EXPECT_EQ(loaded.Count(), 0);
}
