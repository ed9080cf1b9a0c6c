/*
 * Exercises terrain objects from creation by type name through damage, change of state, removal,
 * and saving and loading. Many tests build an object with the fixture's Make, change it with
 * TakeDamage, SetPendingName or MarkRemoved, then call HandleDestroyed and compare the type names
 * it puts in the output list, where order counts. Smoke and explosions are expected in that list
 * only in tests that hold a TTestEffectMakers. The random generator and the template store are
 * shared by the whole process, so tests that depend on them seed or clear them first.
 */
#include "world/terrain_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/random.h"
#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/id_mapper.h"
#include "world/map.h"
#include "world/map_fixtures.h"
#include "world/surrogate.h"
#include "world/terrain_type.h"
#include "world/world_effects.h"

namespace {

using map_test::MakeTestGameData;
using map_test::TTestEffect;
using map_test::TTestEffectMakers;
using map_test::TypeNamesOf;
using Names = std::vector<std::string>;

class TerrainObjectTest : public ::testing::Test {
 protected:
  // The default place (4, 5, 0) is part of the expectations: the effect positions in
  // SmokeAndBlastAreDrawnInTheFixedOrder are worked out from it.
  std::unique_ptr<TTerrainObject> Make(const std::string& type, const TVector3& at = TVector3(4.0f, 5.0f, 0.0f),
                                       float time = 0.0f) {
    auto object = CreateTerrainObject(type, *data_, at, time);
    // An ASSERT macro cannot stand here because it needs a function that returns void. A failed
    // creation is therefore recorded together with the type's name, and null goes back to the
    // caller.
    EXPECT_NE(object, nullptr) << type;
    return object;
  }

  // Members are built in this order and destroyed in reverse, so the folder exists before the game
  // data is made and outlasts it. GoogleTest builds a new fixture for each test, so no object or
  // data carries over through these members.
  TTempFolder folder_;
  std::unique_ptr<TGameData> data_ = MakeTestGameData();
  // Set up before the test body runs and torn down after it. A TTestEffectMakers declared inside a
  // test therefore begins later and ends earlier than this one.
  map_test::TNoEffectMakers noEffects_;
};

// --- damage --------------------------------------------------------------------

struct DamageCase {
  const char* type;
  float amount;
  // Expected both as the return value of TakeDamage and as the state IsDestroyed reports
  // afterwards. When it is false the output list must stay empty, surrogate included.
  bool destroyed;
  Names remains;  // after the surrogate, with a smoke maker registered
};

class TerrainDamageTest : public TerrainObjectTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TerrainDamageTest, LeavesTheRemainsTheLeftoverDamageAllows) {
  const DamageCase& c = GetParam();
  // Must stay alive until HandleDestroyed has run, as the smoke and explosion entries of the cases
  // depend on it.
  TTestEffectMakers makers;
  auto object = Make(c.type);
  EXPECT_EQ(object->TakeDamage(c.amount), c.destroyed);
  EXPECT_EQ(object->IsDestroyed(), c.destroyed);

  TNewObjects out;
  // Called for surviving objects too, which checks that they add nothing to the list.
  object->HandleDestroyed(out, *data_, 3.0f);
  Names expected;
  if (c.destroyed) {
    expected.push_back("Surrogate");
    expected.insert(expected.end(), c.remains.begin(), c.remains.end());
  }
  EXPECT_EQ(TypeNamesOf(out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerrainDamageTest,
    ::testing::Values(
        // 17 - 10 = 7 destroys the rubble (strength 5) too: only smoke is left.
        DamageCase{"Wall", 17.0f, true, {"Smoke"}},
        // 12 - 10 = 2 is below the rubble's 5: the rubble stays.
        DamageCase{"Wall", 12.0f, true, {"Rubble", "Smoke"}},
        // A hit equal to the strength destroys (leftover 0.0).
        DamageCase{"Wall", 10.0f, true, {"Rubble", "Smoke"}},
        DamageCase{"Wall", 9.99f, false, {}},
        // A ground tile that nothing replaces never breaks; one that is replaced does.
        DamageCase{"Floor", 1000.0f, false, {}},
        DamageCase{"Dirt", 2.5f, true, {"Floor", "Smoke"}},
        // A cycle in the data ends at the first repeated type.
        DamageCase{"LoopA", 1.0f, true, {"LoopA", "Smoke"}},
        // A name that no type bears leaves nothing in its place.
        DamageCase{"Broken", 5.0f, true, {"Smoke"}},
        DamageCase{"Barrel", 3.0f, true, {"Smoke", "Explosion"}}));

TEST_F(TerrainObjectTest, SuccessorIsHandedOverAndNeverMadeInPlace) {
  TMap map(10, 10);
  map.Add(Make("Wall", TVector3(3.5f, 4.5f, 0.0f)));
  // The map owns the wall now, and this is a borrowed pointer. It can still be used after
  // HandleDestroyedAll because that call leaves the wall in the map, as the count of 1 below
  // confirms.
  auto* wall = static_cast<TTerrainObject*>(map.GetAt(0));
  // 12 - 10 leaves 2, too little for the rubble's strength of 5, so exactly one successor is
  // expected.
  wall->TakeDamage(12.0f);
  map.MarkForRemoval(wall);

  TNewObjects out;
  map.HandleDestroyedAll(out, *data_, 7.5f);
  EXPECT_EQ(wall->GetTypeName(), "Wall");
  EXPECT_EQ(map.Count(), 1);
  // No smoke is listed because this test registers no makers. The check is an ASSERT since the
  // lines below index into the list.
  ASSERT_EQ(TypeNamesOf(out), (Names{"Surrogate", "Rubble"}));
  const auto& rubble = static_cast<const TTerrainObject&>(*out[1]);
  EXPECT_EQ(rubble.Position(), wall->Position());
  // The successor's age starts at the time given to HandleDestroyedAll, not at the wall's own
  // creation time of 0.
  EXPECT_FLOAT_EQ(rubble.GetCreationTime(), 7.5f);
  // The surrogate passes what the players see on to the successor.
  const auto& surrogate = static_cast<const Surrogate&>(*out[0]);
  ASSERT_EQ(surrogate.GetLinks().size(), 1u);
  // Compares addresses: the link has to lead to the very object in the list, not to an equal one.
  EXPECT_EQ(surrogate.GetLinks()[0]->Resolve(), out[1].get());
}

// The barrel is destroyed just as in the damage cases, where smoke and an explosion follow the
// surrogate. Here the surrogate stands alone.
TEST_F(TerrainObjectTest, EffectsAreLeftOutWhileNoMakerIsRegistered) {
  auto object = Make("Barrel");
  object->TakeDamage(5.0f);
  TNewObjects out;
  object->HandleDestroyed(out, *data_, 1.0f);
  EXPECT_EQ(TypeNamesOf(out), (Names{"Surrogate"}));
}

TEST_F(TerrainObjectTest, SmokeAndBlastAreDrawnInTheFixedOrder) {
  TTestEffectMakers makers;
  // Nothing between this seed and the smoke may draw a number, creation and TakeDamage included,
  // because the replay below starts from the same seed with the smoke's first draw.
  GetRandom()->Seed(1234);
  auto object = Make("Barrel");
  object->TakeDamage(5.0f);
  TNewObjects out;
  object->HandleDestroyed(out, *data_, 2.0f);
  ASSERT_EQ(TypeNamesOf(out), (Names{"Surrogate", "Smoke", "Explosion"}));

  GetRandom()->Seed(1234);
  // The draws run z, y, x and then duration. Each has its own statement because C++ does not fix
  // the order in which function arguments are evaluated. Swapping two of them would give the
  // offsets to the wrong axes.
  const float dz = GetRandom()->FloatRange(-0.25f, 0.25f);
  const float dy = GetRandom()->FloatRange(-0.25f, 0.25f);
  const float dx = GetRandom()->FloatRange(-0.25f, 0.25f);
  const float duration = GetRandom()->FloatRange(0.5f, 1.0f);
  const auto& smoke = static_cast<const TTestEffect&>(*out[1]);
  EXPECT_EQ(smoke.Position(), TVector3(4.0f + dx, 5.0f + dy, 0.0f + dz));
  EXPECT_EQ(smoke.A(), duration);
  EXPECT_FLOAT_EQ(smoke.GetCreationTime(), 2.0f);

  const auto& blast = static_cast<const TTestEffect&>(*out[2]);
  // The blast takes no random offset: it sits at the barrel's x and y, half a unit above its base.
  EXPECT_EQ(blast.Position(), TVector3(4.0f, 5.0f, 0.5f));
  EXPECT_FLOAT_EQ(blast.A(), 25.0f);
  EXPECT_FLOAT_EQ(blast.B(), 1.5f);
}

TEST_F(TerrainObjectTest, RunsWithAndWithoutEffectsDrawAlike) {
  const auto nextDrawAfterDestruction = [this](bool withMakers) {
    // Held by pointer so that the makers can be optional yet last through the whole run. They are
    // gone when the lambda returns, so a later run without them is not affected.
    std::unique_ptr<TTestEffectMakers> makers = withMakers ? std::make_unique<TTestEffectMakers>() : nullptr;
    GetRandom()->Seed(99);
    auto object = Make("Wall");
    object->TakeDamage(50.0f);
    TNewObjects out;
    object->HandleDestroyed(out, *data_, 0.0f);
    // The next raw number shows how far the generator has advanced. Had one run drawn more or
    // fewer numbers than the other, the two results would be expected to differ.
    return GetRandom()->GetGenerator().Next();
  };
  // Each run seeds the generator itself, so it does not matter which of the two is evaluated
  // first.
  EXPECT_EQ(nextDrawAfterDestruction(true), nextDrawAfterDestruction(false));
}

// --- pending names -------------------------------------------------------------

TEST_F(TerrainObjectTest, PendingNameReportsDestroyedAndNamesTheSuccessor) {
  auto door = Make("Open_Door", TVector3(2.5f, 2.5f, 0.0f), 1.0f);
  door->SetFlag(1, true);
  EXPECT_FALSE(door->IsDestroyed());
  // No damage is dealt: the pending name alone turns IsDestroyed to true.
  door->SetPendingName("Door");
  EXPECT_TRUE(door->IsDestroyed());

  TNewObjects out;
  door->HandleDestroyed(out, *data_, 4.0f);
  ASSERT_EQ(TypeNamesOf(out), (Names{"Surrogate", "Door"}));
  // A door that was not closed hands its bits on to the next state.
  EXPECT_TRUE(out[1]->TestFlag(1));
  // The new door counts its time from the handover at 4, not from the old door's 1.
  EXPECT_FLOAT_EQ(out[1]->GetCreationTime(), 4.0f);
}

TEST_F(TerrainObjectTest, ClosedDoorSuccessorStartsWithoutBits) {
  auto door = Make("Door");
  // The same bit as in the test before, but here the successor must come without it. The
  // difference lies in the state the door is leaving.
  door->SetFlag(1, true);
  door->SetPendingName("Open_Door");
  TNewObjects out;
  door->HandleDestroyed(out, *data_, 0.0f);
  ASSERT_EQ(TypeNamesOf(out), (Names{"Surrogate", "Open_Door"}));
  EXPECT_FALSE(out[1]->TestFlag(1));
}

TEST_F(TerrainObjectTest, RemovedObjectGoesWithoutSuccessor) {
  auto field = Make("field_000");
  // Removal counts as destruction but names no successor, so only the surrogate is handed over.
  field->MarkRemoved();
  EXPECT_TRUE(field->IsDestroyed());
  TNewObjects out;
  field->HandleDestroyed(out, *data_, 0.0f);
  EXPECT_EQ(TypeNamesOf(out), (Names{"Surrogate"}));
}

TEST_F(TerrainObjectTest, UnknownPendingNameCreatesNothing) {
  auto post = Make("Post");
  // The name is accepted here although no type bears it. The effect shows in HandleDestroyed,
  // which still makes the surrogate but nothing to follow it.
  post->SetPendingName("No_Such_Type");
  TNewObjects out;
  post->HandleDestroyed(out, *data_, 0.0f);
  EXPECT_EQ(TypeNamesOf(out), (Names{"Surrogate"}));
}

TEST_F(TerrainObjectTest, NetworkTilesPassTheirBitsToTheSurrogate) {
  auto relay = Make("relay_post_on_1");
  relay->SetFlag(0, true);
  relay->SetFlag(1, true);
  relay->SetPendingName("relay_post_off_1");
  TNewObjects out;
  relay->HandleDestroyed(out, *data_, 0.0f);
  ASSERT_EQ(TypeNamesOf(out), (Names{"Surrogate", "relay_post_off_1"}));
  // Both bits must reach the surrogate itself, in addition to bit 1 being handed to the successor.
  EXPECT_TRUE(out[0]->TestFlag(0));
  EXPECT_TRUE(out[0]->TestFlag(1));
  EXPECT_TRUE(out[1]->TestFlag(1));
}

TEST_F(TerrainObjectTest, ObjectThatIsNotDestroyedHandsOverNothing) {
  auto wall = Make("Wall");
  TNewObjects out;
  // HandleDestroyed checks the state of the object itself, so calling it on an intact wall leaves
  // the list empty.
  wall->HandleDestroyed(out, *data_, 0.0f);
  EXPECT_TRUE(out.empty());
}

// --- shape, kind and flags -----------------------------------------------------

TEST_F(TerrainObjectTest, AnswersFromItsType) {
  auto wall = Make("Wall");
  auto window = Make("Wall_window");
  auto field = Make("field_000");
  auto floor = Make("Floor");
  // TypeName is the word shared by map tiles, which also opens the name table of a saved record.
  // SubtypeName tells one terrain from another.
  EXPECT_EQ(wall->TypeName(), "MapTile");
  EXPECT_TRUE(wall->IsMapTile());
  EXPECT_EQ(wall->SubtypeName(), "Wall");
  EXPECT_FLOAT_EQ(wall->GetStrength(), 10.0f);
  EXPECT_FLOAT_EQ(wall->GetRadius(), 0.5f);
  EXPECT_TRUE(wall->IsOpaque());
  EXPECT_FALSE(window->IsOpaque());
  EXPECT_EQ(field->ActionName(), "forceField");
  EXPECT_EQ(wall->ActionName(), "normal");
  EXPECT_TRUE(wall->IsWall());
  EXPECT_TRUE(floor->IsGround());
  // Wall and window count as one kind although only one of them is opaque.
  EXPECT_TRUE(wall->SameKind(*window));
  EXPECT_FALSE(wall->SameKind(*floor));
  EXPECT_EQ(wall->MovementType(), kTerrainMovementBlocked);
  EXPECT_EQ(wall->GetVisual(), nullptr);
  EXPECT_FALSE(wall->IsAnimated());
}

TEST_F(TerrainObjectTest, CanBeDestroyedFollowsStrengthExceptForLastingGround) {
  auto wall = Make("Wall");
  auto floor = Make("Floor");
  // The limit is inclusive, as in TakeDamage: damage equal to the strength of 10 is enough.
  EXPECT_TRUE(wall->CanBeDestroyed(10.0f));
  EXPECT_FALSE(wall->CanBeDestroyed(9.0f));
  EXPECT_FALSE(floor->CanBeDestroyed(1.0e6f));
}

TEST_F(TerrainObjectTest, SphereOverlapAndAimPointFollowTheFireShape) {
  auto post = Make("Post", TVector3(4.0f, 5.0f, 0.0f));
  // The sphere reaches down to y = 5.6 - 0.5 = 5.1 here and to 6.0 - 0.5 = 5.5 in the next check.
  // The edge of the post lies between the two.
  EXPECT_EQ(post->SphereOverlap(TVector3(4.0f, 5.6f, 0.5f), 0.5f), 1.0f);
  EXPECT_EQ(post->SphereOverlap(TVector3(4.0f, 6.0f, 0.5f), 0.5f), 0.0f);
  TVector3 aim;
  post->GetAimPoint(aim);
  EXPECT_EQ(aim, TVector3(4.0f, 5.0f, 0.5f));
  // Moving the object moves its shape with it.
  post->SetPosition(TVector3(8.0f, 8.0f, 0.0f));
  // The sphere is again 0.6 away from the post's centre along y, so the answer must match the
  // first check.
  EXPECT_EQ(post->SphereOverlap(TVector3(8.0f, 8.6f, 0.5f), 0.5f), 1.0f);
}

struct DirectionCase {
  // The wall stands at the origin, so this point is also the offset from the wall.
  TVector3 toward;
  TVector3 face;
};

TEST_F(TerrainObjectTest, FacesTheSideThePointLiesOn) {
  auto wall = Make("Wall", TVector3(0.0f, 0.0f, 0.0f));
  const DirectionCase cases[] = {
      {TVector3(0.0f, -2.0f, 0.0f), TVector3(0.0f, -1.0f, 0.0f)},
      {TVector3(2.0f, 0.5f, 0.0f), TVector3(1.0f, 0.0f, 0.0f)},
      {TVector3(-2.0f, 0.5f, 0.0f), TVector3(-1.0f, 0.0f, 0.0f)},
      {TVector3(0.5f, 2.0f, 0.0f), TVector3(0.0f, 1.0f, 0.0f)},
      // The diagonals belong to the north face (toward -y) and the east face.
      {TVector3(1.0f, -1.0f, 0.0f), TVector3(0.0f, -1.0f, 0.0f)},
      {TVector3(-1.0f, -1.0f, 0.0f), TVector3(0.0f, -1.0f, 0.0f)},
      {TVector3(1.0f, 1.0f, 0.0f), TVector3(1.0f, 0.0f, 0.0f)},
      {TVector3(-1.0f, 1.0f, 0.0f), TVector3(-1.0f, 0.0f, 0.0f)},
  };
  for (const DirectionCase& c : cases) {
    TVector3 face;
    wall->GetDirection(face, c.toward);
    EXPECT_EQ(face, c.face) << c.toward.x << ", " << c.toward.y;
  }
  TVector3 up;
  // The point lies to the side of the floor tile, where a wall would answer with a side face.
  // Ground answers straight up.
  Make("Floor")->GetDirection(up, TVector3(9.0f, 9.0f, 0.0f));
  EXPECT_EQ(up, TVector3(0.0f, 0.0f, 1.0f));
}

TEST_F(TerrainObjectTest, CommitKeepsTheBitsATileWasFlaggedWith) {
  auto wall = Make("Wall");
  wall->SetFlag(1, true);
  // Committing copies the current bits to the previous ones without clearing the current ones, so
  // bit 1 is found in both.
  wall->CommitFlags();
  EXPECT_TRUE(wall->TestFlag(1));
  EXPECT_TRUE(wall->GetPreviousFlags().Test(1));
}

// --- templates -----------------------------------------------------------------

TEST_F(TerrainObjectTest, UnknownTypeMakesNoObject) {
  // Calls the factory directly because Make would record a failure for the null that is expected
  // here.
  EXPECT_EQ(CreateTerrainObject("Nowhere", *data_, TVector3(), 0.0f), nullptr);
}

TEST_F(TerrainObjectTest, TemplatesOutliveTheGameDataTheyWereMadeFrom) {
  // Earlier tests in the same process may have left templates behind, and the counts below need an
  // empty store.
  TTerrainTemplates::Clear();
  auto first = std::make_unique<TGameData>(
      "", "city", "# a\n[Terrain Data]\n[Post]\nLOS Shape = Box | -0.2,-0.2,0 | 0.2,0.2,1\nType = object\n");
  EXPECT_NE(CreateTerrainObject("Post", *first, TVector3(), 0.0f), nullptr);
  EXPECT_EQ(TTerrainTemplates::Count(), 1);
  // Frees the types that the stored template was built from. What follows must not reach back into
  // them.
  first.reset();

  // Another game data of the same set, with another shape for the type.
  auto second = std::make_unique<TGameData>(
      "", "city", "# b\n[Terrain Data]\n[Post]\nLOS Shape = Box | 0.8,-0.2,0 | 1.2,0.2,1\nType = object\n");
  auto post = CreateTerrainObject("Post", *second, TVector3(), 0.0f);
  ASSERT_NE(post, nullptr);
  // The object has to refer to the type owned by the living game data, not to the one freed above.
  EXPECT_EQ(&post->GetType(), second->FindTerrainType("Post"));
  // The second box spans x from 0.8 to 1.2, so a sphere at x = 1 touches it. The first box spanned
  // -0.2 to 0.2, and a leftover shape would be hit at x = 0 instead.
  EXPECT_EQ(post->SphereOverlap(TVector3(1.0f, 0.0f, 0.5f), 0.1f), 1.0f);
  EXPECT_EQ(post->SphereOverlap(TVector3(0.0f, 0.0f, 0.5f), 0.1f), 0.0f);
  // Still one: the second game data reused or replaced the entry for this type and did not add
  // another.
  EXPECT_EQ(TTerrainTemplates::Count(), 1);
}

TEST_F(TerrainObjectTest, ObjectsCopiedFromATemplateFollowTheirOwnPosition) {
  const TTerrainType& type = *data_->FindTerrainType("Post");
  const TTerrainObject templateObject(type);
  EXPECT_TRUE(templateObject.IsDetached());
  const TTerrainObject placed(templateObject, TVector3(6.0f, 2.0f, 0.0f), 1.5f);
  EXPECT_FALSE(placed.IsDetached());
  EXPECT_FLOAT_EQ(placed.GetCreationTime(), 1.5f);
  EXPECT_EQ(placed.SphereOverlap(TVector3(6.0f, 2.0f, 0.5f), 0.1f), 1.0f);
  // The sphere that hits the placed object misses the template, so the copied shape is tied to the
  // position of its own object.
  EXPECT_EQ(templateObject.SphereOverlap(TVector3(6.0f, 2.0f, 0.5f), 0.1f), 0.0f);
}

// --- records -------------------------------------------------------------------

// A record written at the version and read back.
std::unique_ptr<TGameObjectRecord> RoundTrip(const TGameObjectRecord& record, const std::string& tag,
                                             std::size_t* bytes = nullptr) {
  // Loading needs the record type to be registered. This runs on each round trip, so registering
  // again must do no harm.
  RegisterMapTileRecord();
  TDataStream stream(tag);
  // Save fills this table and the loader reads names back through it, so both must use the same
  // one.
  TStringList names;
  TRawIdMapper ids;
  EXPECT_TRUE(record.Save(stream, ids, names));
  // Taken before loading, so it measures just what Save wrote.
  if (bytes != nullptr) *bytes = stream.Body().size();
  stream.Rewind();
  return CreateObjectRecord(stream, names);
}

TEST_F(TerrainObjectTest, RecordKeepsTypeNameAndCreationTime) {
  auto wall = Make("Wall", TVector3(1.5f, 2.5f, 0.0f), 6.25f);
  wall->SetId(41);
  wall->SetFlag(1, true);
  const TMapTileRecord record(*wall);
  auto loaded = RoundTrip(record, "Vorhelm-3-10");
  ASSERT_NE(loaded, nullptr);
  const auto& tile = static_cast<const TMapTileRecord&>(*loaded);
  EXPECT_EQ(tile.GetTerrainTypeName(), "Wall");
  EXPECT_FLOAT_EQ(tile.GetCreationTime(), 6.25f);

  TMap map(4, 4);
  // The record holds a type name, and Spawn looks that name up in the game data it is given.
  auto spawned = loaded->Spawn(*data_, map);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->GetId(), 41);
  EXPECT_EQ(spawned->Position(), wall->Position());
  EXPECT_TRUE(spawned->TestFlag(1));
  EXPECT_FLOAT_EQ(spawned->GetCreationTime(), 6.25f);
}

TEST_F(TerrainObjectTest, RecordOfVersion110HasNoCreationTime) {
  auto wall = Make("Wall", TVector3(1.5f, 2.5f, 0.0f), 6.25f);
  const TMapTileRecord record(*wall);
  std::size_t oldBytes = 0;
  std::size_t newBytes = 0;
  auto old = RoundTrip(record, "Vorhelm-1-10", &oldBytes);
  // Only the byte count matters here, so the loaded record is dropped.
  RoundTrip(record, "Vorhelm-3-10", &newBytes);
  ASSERT_NE(old, nullptr);
  EXPECT_FLOAT_EQ(static_cast<const TMapTileRecord&>(*old).GetCreationTime(), 0.0f);
  // The newer layout is longer by the creation time alone, one four-byte float. The older one
  // leaves it out, and loading then yields 0 instead of 6.25.
  EXPECT_EQ(newBytes, oldBytes + 4);
}

TEST_F(TerrainObjectTest, CloneIsAnExactCopy) {
  auto door = Make("Door", TVector3(2.5f, 0.5f, 0.0f), 3.0f);
  door->SetId(7);
  const TMapTileRecord record(*door);
  // Copies directly, with no stream or name table involved, so no version can drop a field.
  auto copy = record.Clone();
  ASSERT_NE(copy, nullptr);
  const auto& tile = static_cast<const TMapTileRecord&>(*copy);
  EXPECT_EQ(tile.GetId(), 7);
  EXPECT_EQ(tile.GetTerrainTypeName(), "Door");
  EXPECT_FLOAT_EQ(tile.GetCreationTime(), 3.0f);
  EXPECT_EQ(tile.GetPosition(), door->Position());
}

TEST_F(TerrainObjectTest, RecordOfAnUnknownTypeSpawnsNothing) {
  auto wall = Make("Wall");
  const TMapTileRecord record(*wall);
  // This set knows only Floor, so the record's "Wall" cannot be resolved and Spawn returns null.
  const auto other = std::make_unique<TGameData>("", "city", "# c\n[Terrain Data]\n[Floor]\nType = ground\n");
  TMap map(4, 4);
  EXPECT_EQ(record.Spawn(*other, map), nullptr);
}

TEST_F(TerrainObjectTest, RecordWithANameIndexOutsideTheTableFailsTheStream) {
  RegisterMapTileRecord();
  TDataStream stream;
  TStringList names;
  TRawIdMapper ids;
  ASSERT_TRUE(TMapTileRecord(*Make("Wall")).Save(stream, ids, names));
  // The terrain name is the table's second entry; a table without it cannot name it.
  TStringList shortTable;
  // Looking up a missing name adds it, which gives this table its single entry.
  shortTable.IndexOf("MapTile");
  stream.Rewind();
  EXPECT_EQ(CreateObjectRecord(stream, shortTable), nullptr);
  // A null result is not enough: the stream must also be marked as failed so that whoever reads on
  // can tell.
  EXPECT_TRUE(stream.HasFailed());
}

}  // namespace
