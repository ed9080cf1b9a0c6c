/*
 * Checks a list that owns world objects, from adding and searching to clearing away, snapshots,
 * streams and references by id. The fixture gives each test its own list and game data, and
 * helpers turn children into plain values so that states can be compared after the objects
 * themselves are gone. Saving writes type names as indexes into a name table, so a load needs the
 * same table that the save filled. Broken streams are written field by field through a separate
 * helper, because a normal save would not produce them. The reference tests change the list
 * between two resolves to show when a remembered object must be looked up again.
 */
#include "world/object_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "display/bounding_box.h"
#include "support/name_table.h"
#include "support/temp_folder.h"
#include "world/object_record.h"
#include "world/object_ref.h"
#include "world/test_world_objects.h"

using world_test::TTestCrate;
using world_test::TTestList;
using world_test::TTestShot;

namespace {

// gtest builds a new fixture for each test, so list_ starts empty and ids can be reused freely
// between tests.
class ObjectListTest : public ::testing::Test {
 protected:
  // Adds a crate with the id at (x, y, 0), seen by player 1 when `seen`.
  TTestCrate* AddCrate(int32_t id, float x, float y, bool seen = false, std::string kind = "Crate") {
    auto crate = std::make_unique<TTestCrate>(TVector3(x, y, 0.0f), std::move(kind));
    crate->SetId(id);
    crate->SetFlag(1, seen);
    // The pointer has to be taken before the move, since crate is null afterwards. The list owns
    // the object, so the returned pointer dangles once the list deletes that child.
    TTestCrate* raw = crate.get();
    list_.Add(std::move(crate));
    return raw;
  }

  // Ids, positions and bits of the children, in order.
  struct Summary {
    int32_t id;
    TVector3 position;
    TBitSet bits;
    // Lets two whole vectors be compared with one EXPECT_EQ, which fails on a different count, a
    // different order or a difference in one of the three members.
    bool operator==(const Summary&) const = default;
  };
  // Copies values instead of keeping pointers, so a summary taken before a restore or a DeleteAll
  // can still be read when the children it describes no longer exist.
  static std::vector<Summary> Summarise(const TObjectList& list) {
    std::vector<Summary> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TGameObject* child = list.GetAt(i);
      out.push_back({child->GetId(), child->Position(), child->GetCurrentFlags()});
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the list and its objects go
  // first, while the game data and the readers still exist.
  world_test::TTestRecordReaders readers_;
  std::unique_ptr<TGameData> data_ = world_test::MakeTestGameData();
  TTestList list_;
};

// A stream holding a name table and then an object list body built by hand.
struct THandMadeList {
  // IndexOf adds a name that the table lacks, so writing a record head also fills the table that
  // the load later receives.
  TStringList names;
  TDataStream body{"Vorhelm-3-10"};

  // The base fields of a record whose type is the name.
  void WriteRecordHead(const std::string& typeName, int32_t id) {
    // The order of these writes is the stream format: a 16-bit type index, a 32-bit id, the
    // position, then the bits. Moving one would make the reader take its bytes for another field.
    body.WriteShort(static_cast<uint16_t>(names.IndexOf(typeName)));
    body.WriteInt(static_cast<uint32_t>(id));
    TVector3(1.0f, 2.0f, 0.0f).Write(body);
    TBitSet(2).Save(body);
  }
  // The type name "AmmoDump" chooses the record reader, while kind is data inside the record. A
  // crate can therefore have a readable type and still fail to spawn because of its kind.
  void WriteCrate(int32_t id, const std::string& kind = "Crate") {
    WriteRecordHead("AmmoDump", id);
    body.WriteString(kind);
    body.WriteFloat(5.0f);
  }
};

}  // namespace

TEST_F(ObjectListTest, AddFindAndRemoveByIdOrObject) {
  AddCrate(1, 0.0f, 0.0f);
  // Two children share id 2 on purpose: the list accepts duplicates, and a search must give the
  // one added first.
  TTestCrate* second = AddCrate(2, 1.0f, 0.0f);
  AddCrate(2, 2.0f, 0.0f);
  ASSERT_EQ(list_.Count(), 3);
  EXPECT_EQ(list_.FindById(2), second);
  EXPECT_EQ(list_.FindById(5), nullptr);
  // Valid indexes run from 0 to Count() - 1, so with three children index 3 is the first one past
  // the end. At answers null there and for negative indexes.
  EXPECT_EQ(list_.At(3), nullptr);
  EXPECT_EQ(list_.At(-1), nullptr);

  // Only the first child with the id goes.
  list_.RemoveById(2);
  ASSERT_EQ(list_.Count(), 2);
  // x is 2 for the crate added last, which proves that the earlier of the two with id 2, at x = 1,
  // was the one removed.
  EXPECT_FLOAT_EQ(list_.GetAt(1)->Position().x, 2.0f);

  // Absent ids and objects change nothing.
  list_.RemoveById(42);
  // This crate lives on the stack and was never added, so Remove must neither delete it nor take
  // out a child that merely resembles it.
  const TTestCrate stranger{TVector3()};
  list_.Remove(&stranger);
  EXPECT_EQ(list_.Count(), 2);

  list_.Remove(list_.GetAt(0));
  ASSERT_EQ(list_.Count(), 1);
  EXPECT_EQ(list_.GetAt(0)->GetId(), 2);
}

TEST_F(ObjectListTest, FindByIdFollowsTheChildrenThatComeAndGoAfterASearch) {
  TTestCrate* first = AddCrate(1, 0.0f, 0.0f);
  TTestCrate* second = AddCrate(2, 1.0f, 0.0f);
  TTestCrate* third = AddCrate(2, 2.0f, 0.0f);
  // Searching before the next add matters: if the list keeps anything from a search, the crate
  // added afterwards must still be found.
  EXPECT_EQ(list_.FindById(2), second);
  TTestCrate* late = AddCrate(3, 3.0f, 0.0f);
  EXPECT_EQ(list_.FindById(3), late);

  // The other child of a shared id comes first once the first has gone.
  list_.Remove(second);
  EXPECT_EQ(list_.FindById(2), third);
  // A test crate starts with an endurance of 10, so 100 damage destroys it. It stays in the list
  // until RemoveDestroyed, which is a different way out than Remove and must be noticed by
  // searches too.
  third->TakeDamage(100.0f);
  list_.RemoveDestroyed();
  EXPECT_EQ(list_.FindById(2), nullptr);
  list_.RemoveById(3);
  EXPECT_EQ(list_.FindById(3), nullptr);
  EXPECT_EQ(list_.FindById(1), first);

  // One renumbered in the list and then deleted is found under neither id.
  first->SetId(7);
  list_.Remove(first);
  EXPECT_EQ(list_.FindById(1), nullptr);
  EXPECT_EQ(list_.FindById(7), nullptr);

  list_.DeleteAll();
  // Id 1 was used before the list was emptied, so the search has to give the new crate and not a
  // remembered one.
  TTestCrate* again = AddCrate(1, 4.0f, 0.0f);
  EXPECT_EQ(list_.FindById(1), again);
}

// The limit is inclusive. For (3, 4) the distance is the root of 9 + 16, exactly 5, while (3,
// 4.01) gives about 5.008 and is left out. The matches come in list order.
TEST_F(ObjectListTest, CollectWithinRadiusIncludesTheExactDistance) {
  AddCrate(1, 3.0f, 4.0f);   // exactly 5 from the origin
  AddCrate(2, 3.0f, 4.01f);  // just outside
  AddCrate(3, 0.0f, 1.0f);
  std::vector<TGameObject*> found;
  list_.CollectWithinRadius(found, TVector3(), 5.0f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->GetId(), 1);
  EXPECT_EQ(found[1]->GetId(), 3);
}

TEST_F(ObjectListTest, CollectInAreaWidensTheBoxByEachRadius) {
  AddCrate(1, 2.0f, 2.0f);   // inside
  AddCrate(2, 5.4f, 2.0f);   // outside, but within its radius 0.5 of the edge
  AddCrate(3, 5.6f, 2.0f);   // too far
  std::vector<TGameObject*> found;
  list_.CollectInArea(found, TBoundingBox(TVector3(0.0f, 0.0f, 0.0f), TVector3(5.0f, 5.0f, 1.0f)));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->GetId(), 1);
  EXPECT_EQ(found[1]->GetId(), 2);
}

TEST_F(ObjectListTest, RemoveDestroyedTakesAdjacentDestroyedChildrenAndKeepsOrder) {
  for (int32_t id = 1; id <= 5; ++id) AddCrate(id, static_cast<float>(id), 0.0f);
  // Indexes 1, 2 and 4 hold ids 2, 3 and 5. The neighbours catch a loop that steps past the child
  // sliding into a freed place, and the last one catches a mistake at the end of the list.
  list_.GetAt(1)->TakeDamage(100.0f);
  list_.GetAt(2)->TakeDamage(100.0f);
  list_.GetAt(4)->TakeDamage(100.0f);
  list_.RemoveDestroyed();
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.GetAt(0)->GetId(), 1);
  EXPECT_EQ(list_.GetAt(1)->GetId(), 4);
}

TEST_F(ObjectListTest, PerTickQuestionsReachEveryChild) {
  TTestCrate* first = AddCrate(1, 0.0f, 0.0f);
  TTestCrate* second = AddCrate(2, 1.0f, 0.0f);
  list_.Update(2.5f);
  EXPECT_FLOAT_EQ(first->LastUpdate(), 2.5f);
  EXPECT_FLOAT_EQ(second->LastUpdate(), 2.5f);

  second->TakeDamage(100.0f);
  TNewObjects newObjects;
  // Both calls fill the same vector, so the size of 1 below is their total: the destroyed crate
  // leads to one new object and the undamaged one to none.
  list_.HandleDestroyedAll(newObjects, *data_, 3.0f);
  list_.EmitEffectsAll(newObjects, *data_, 3.0f);
  ASSERT_EQ(newObjects.size(), 1u);
  EXPECT_EQ(newObjects[0]->TypeName(), "Surrogate");
}

TEST_F(ObjectListTest, RestoringTheSnapshotTwiceGivesTheSameChildren) {
  AddCrate(4, 1.0f, 2.0f, true);
  AddCrate(9, 3.0f, 1.0f, false);
  list_.TakeSnapshot();
  // Taken as values before the changes, because the restore replaces the children and pointers to
  // them would be useless for the comparison.
  const auto before = Summarise(list_);

  // The turn changes the world...
  list_.GetAt(0)->SetPosition(TVector3(8.0f, 8.0f, 8.0f));
  list_.GetAt(1)->SetFlag(0, true);
  AddCrate(11, 0.0f, 0.0f);

  // Restoring replaces the whole content: the moved crate and the changed bit go back, and crate
  // 11, added after the snapshot, disappears.
  ASSERT_TRUE(list_.RestoreSnapshot(*data_));
  EXPECT_EQ(Summarise(list_), before);
  // The second round damages a child that came from the first restore. If the snapshot shared
  // objects with the list or was used up by restoring, the next comparison would fail.
  list_.GetAt(1)->TakeDamage(100.0f);
  list_.RemoveDestroyed();
  ASSERT_TRUE(list_.RestoreSnapshot(*data_));
  EXPECT_EQ(Summarise(list_), before);
  EXPECT_EQ(list_.SnapshotCount(), 2);
}

TEST_F(ObjectListTest, SaveAndLoadGiveTheSameIdsPositionsAndBits) {
  // Both stream tags must round-trip, as the tag is given to the stream when it is built and the
  // same stream is then read back.
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-3-10"}) {
    SCOPED_TRACE(tag);
    list_.DeleteAll();
    AddCrate(3, 1.5f, 2.5f, true);
    auto shot = std::make_unique<TTestShot>(TVector3(1.0f, 1.0f, 1.0f), 2.0f, TVector3(0.0f, 1.0f, 0.0f), 0.0f);
    shot->SetId(5);
    shot->SetFlag(0, true);
    // The update comes before the summary, so the values compared are those of a shot already in
    // use and not just its constructor arguments.
    shot->Update(1.0f);
    list_.Add(std::move(shot));
    const auto before = Summarise(list_);

    TDataStream stream(tag);
    TStringList names;
    ASSERT_TRUE(list_.Save(stream, names));
    // Two children of different types give two names. The table is not part of the stream here and
    // has to be handed to Load separately.
    EXPECT_EQ(names.Count(), 2);

    TTestList loaded;
    // Writing leaves the stream at its end, so without the rewind the load would find nothing to
    // read.
    stream.Rewind();
    ASSERT_TRUE(loaded.Load(stream, *data_, names));
    EXPECT_FALSE(stream.HasFailed());
    // Nothing left over shows that the readers took exactly the bytes that were written. A field
    // that is saved but not read would show up here even if the summaries matched.
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(Summarise(loaded), before);
  }
}

TEST_F(ObjectListTest, RecordCloneIsWhatASaveAndLoadGive) {
  TTestCrate* crate = AddCrate(6, 2.0f, 3.0f, true);
  crate->TakeDamage(4.0f);
  const auto record = crate->MakeRecord();
  const auto copy = record->Clone();
  EXPECT_EQ(copy->TypeName(), "AmmoDump");
  EXPECT_EQ(copy->GetId(), 6);
  EXPECT_EQ(copy->GetPosition(), crate->Position());
  EXPECT_EQ(copy->GetBits(), crate->GetCurrentFlags());
  const auto spawned = copy->Spawn(*data_, list_);
  ASSERT_NE(spawned, nullptr);
  // The starting endurance of 10 less 4 damage leaves 6, so the damage has travelled from crate to
  // record, to clone, to spawned object. The cast relies on an "AmmoDump" record spawning a test
  // crate.
  EXPECT_FLOAT_EQ(static_cast<const TTestCrate&>(*spawned).Endurance(), 6.0f);
}

TEST_F(ObjectListTest, SaveRefusesANameTableThatCannotTakeTheTypeName) {
  AddCrate(1, 0.0f, 0.0f);
  TStringList names = name_table::Filled(32767, "name");
  // Confirms the precondition: with 32767 names the table is full and answers -1 for a new one.
  // Save has to report that and not write -1 as a type index.
  ASSERT_EQ(names.IndexOf("one more"), -1);
  TDataStream stream("Vorhelm-3-10");
  EXPECT_FALSE(list_.Save(stream, names));
}

TEST_F(ObjectListTest, LoadFailsForEveryBrokenStream) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each one works only
    // on the list passed to it.
    void (*write)(THandMadeList&);
  };
  const Case cases[] = {
      {"unknown type name",
       [](THandMadeList& m) {
         m.body.WriteInt(1);
         m.WriteRecordHead("Banana", 1);
       }},
      {"known type without a reader",
       [](THandMadeList& m) {
         // "Goo" differs from "Banana" above: the name itself is accepted as a game type, but no
         // reader is registered for it.
         m.body.WriteInt(1);
         m.WriteRecordHead("Goo", 1);
       }},
      {"type index outside the table",
       [](THandMadeList& m) {
         // Puts a single name in the table, so 0 is the only valid index and the 7 written below
         // lies outside it.
         m.names.IndexOf("AmmoDump");
         m.body.WriteInt(1);
         m.body.WriteShort(7);
         m.body.WriteInt(1);
         // Padding, so that the load has bytes enough to go on and must fail because of the index,
         // not because the stream ran out.
         m.body.WriteBytes(std::string(40, '\0').data(), 40);
       }},
      {"negative count", [](THandMadeList& m) { m.body.WriteInt(static_cast<uint32_t>(-2)); }},
      {"count larger than the stream holds",
       [](THandMadeList& m) {
         // Announces three records but supplies one, so the load fails when it looks for the
         // second.
         m.body.WriteInt(3);
         m.WriteCrate(1);
       }},
      {"truncated record",
       [](THandMadeList& m) {
         m.body.WriteInt(1);
         m.WriteRecordHead("AmmoDump", 1);
         // After the head a crate still needs a string and a 4-byte float. Two bytes cannot hold
         // even the float, so the record ends too early.
         m.body.WriteBytes("\x05\0", 2);
       }},
      {"record the game data cannot spawn",
       [](THandMadeList& m) {
         m.body.WriteInt(2);
         m.WriteCrate(1);
         m.WriteCrate(2, "Unobtainium");
       }},
  };
  TTempFolder folder;  // a spawn failure is logged
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THandMadeList made;
    c.write(made);
    made.body.Rewind();
    TTestList loaded;
    EXPECT_FALSE(loaded.Load(made.body, *data_, made.names));
    // A failed load is reported twice, by the return value and on the stream, so code that checks
    // only the stream notices it as well.
    EXPECT_TRUE(made.body.HasFailed());
  }
}

// A failed load is not rolled back. The first crate stays in the list although the second record
// is bad, so a caller wanting all or nothing has to clear the list itself.
TEST_F(ObjectListTest, LoadKeepsTheObjectsReadBeforeABadRecord) {
  THandMadeList made;
  made.body.WriteInt(2);
  made.WriteCrate(1);
  made.WriteRecordHead("Banana", 2);
  made.body.Rewind();
  TTestList loaded;
  EXPECT_FALSE(loaded.Load(made.body, *data_, made.names));
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.GetAt(0)->GetId(), 1);
}

TEST_F(ObjectListTest, RestoreSkipsARecordThatDoesNotSpawnAndLogsItsType) {
  TTempFolder folder;
  AddCrate(1, 0.0f, 0.0f);
  // The bad record sits in the middle, so the test shows that the restore goes on to crate 3 after
  // the failure instead of stopping there. The result is still false.
  AddCrate(2, 1.0f, 0.0f, false, "Unobtainium");
  AddCrate(3, 2.0f, 0.0f);
  list_.TakeSnapshot();
  EXPECT_FALSE(list_.RestoreSnapshot(*data_));
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.GetAt(0)->GetId(), 1);
  EXPECT_EQ(list_.GetAt(1)->GetId(), 3);
  // The log names the record type, "AmmoDump", and the check does not ask for the kind that caused
  // the failure.
  EXPECT_NE(folder.Read("VorhelmDocs/DVX.log").find("AmmoDump"), std::string::npos);
}

TEST(ObjectRecordFactoryTest, OnlyTheGameTypeNamesCanBeRegistered) {
  auto& factory = TObjectRecordFactory::Instance();
  // The reader passed here is a real one, so the refusal can only come from the name.
  EXPECT_FALSE(factory.Register("Banana", &world_test::TTestCrateRecord::Read));
  EXPECT_FALSE(factory.IsRegistered("Banana"));
  EXPECT_TRUE(factory.IsRegistered("Surrogate"));
  const auto names = TObjectRecordFactory::TypeNames();
  // The count and three positions are pinned, so adding, dropping or moving a type name at those
  // places is noticed here.
  ASSERT_EQ(names.size(), 15u);
  EXPECT_EQ(names.front(), "Combatant");
  EXPECT_EQ(names[9], "Special Effect");
  EXPECT_EQ(names.back(), "Shield");
  for (std::string_view name : names) EXPECT_TRUE(TObjectRecordFactory::IsKnownTypeName(name));
}

// --- object references --------------------------------------------------------

TEST_F(ObjectListTest, ReferenceFromAnObjectResolvesItOutsideAnyList) {
  TTestCrate loose{TVector3()};
  loose.SetId(77);
  const TObjectRef ref(&loose);
  EXPECT_EQ(ref.Resolve(), &loose);
  EXPECT_TRUE(ref.IsValid());
  EXPECT_EQ(ref.GetId(), 77);
  // The id follows the object: it is numbered when the world adds it.
  loose.SetId(78);
  EXPECT_EQ(ref.GetId(), 78);
}

TEST_F(ObjectListTest, ReferenceByIdFindsTheRespawnedObjectAfterARestore) {
  AddCrate(5, 1.0f, 1.0f);
  list_.TakeSnapshot();
  // Built from an id and a list, with no object given, so resolving has to search the list.
  const TObjectRef ref(5, &list_);
  TGameObject* original = ref.Resolve();
  ASSERT_NE(original, nullptr);
  ASSERT_TRUE(list_.RestoreSnapshot(*data_));
  // The restore deleted the original crate, so its pointer must not be used any more. The
  // reference has to give the new child with id 5.
  TGameObject* respawned = ref.Resolve();
  ASSERT_NE(respawned, nullptr);
  EXPECT_EQ(respawned, list_.GetAt(0));
  EXPECT_EQ(respawned->GetId(), 5);
  list_.DeleteAll();
  EXPECT_EQ(ref.Resolve(), nullptr);
  EXPECT_FALSE(ref.IsValid());
}

// A reference remembers what it found while the list deletes nothing: after
// any deletion, or when the object found carries another id now, it looks
// again, so it never hands out a deleted object and always finds what a
// fresh search finds.
TEST_F(ObjectListTest, ReferenceByIdLooksAgainAfterADeletionOrAnIdChange) {
  struct TCase {
    const char* name;
    std::function<void()> change;
    // The id of the object the second resolve gives; -1: none.
    int32_t expectedId;
  };
  const std::vector<TCase> cases = {
      {"nothing changes", [] {}, 5},
      {"another object is deleted", [this] { list_.RemoveById(6); }, 5},
      {"the object is deleted by id", [this] { list_.RemoveById(5); }, -1},
      {"the object is deleted", [this] { list_.Remove(list_.GetAt(0)); }, -1},
      {"the object is destroyed and cleared away",
       [this] {
         list_.GetAt(0)->TakeDamage(100.0f);
         list_.RemoveDestroyed();
       },
       -1},
      {"the object is deleted and another takes its id",
       [this] {
         // The new crate may be placed at the address of the deleted one, so an unchanged address
         // would not prove that it is still the same object.
         list_.RemoveById(5);
         AddCrate(5, 3.0f, 3.0f);
       },
       5},
      {"the object is renumbered", [this] { list_.GetAt(0)->SetId(9); }, -1},
      {"every object is deleted", [this] { list_.DeleteAll(); }, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    list_.DeleteAll();
    AddCrate(5, 1.0f, 1.0f);
    AddCrate(6, 2.0f, 2.0f);
    const TObjectRef ref(5, &list_);
    // This first resolve is needed, not just a check: it makes the reference remember crate 5, so
    // that the change below has something to make stale.
    ASSERT_EQ(ref.Resolve(), list_.GetAt(0));
    c.change();
    TGameObject* again = ref.Resolve();
    EXPECT_EQ(again, list_.FindById(5));
    EXPECT_EQ(again != nullptr ? again->GetId() : -1, c.expectedId);
  }
}

TEST_F(ObjectListTest, ReferenceResetCopyAndOwner) {
  TTestCrate* crate = AddCrate(8, 0.0f, 0.0f);
  // A default reference has id -1 and no owner. That id means no object, and it finds nothing even
  // when a list is given.
  TObjectRef empty;
  EXPECT_EQ(empty.GetId(), -1);
  EXPECT_EQ(empty.Resolve(), nullptr);
  // No owner: an id alone finds nothing.
  EXPECT_EQ(TObjectRef(8, nullptr).Resolve(), nullptr);
  EXPECT_EQ(TObjectRef(-1, &list_).Resolve(), nullptr);

  TObjectRef cached(crate);
  // Setting the owner must not lose the object or the id that the reference already has.
  cached.SetOwner(&list_);
  EXPECT_EQ(cached.GetOwner(), &list_);
  EXPECT_EQ(cached.GetId(), 8);
  EXPECT_EQ(cached.Resolve(), crate);

  TObjectRef copy(cached);
  EXPECT_EQ(copy.Resolve(), crate);
  TObjectRef assigned;
  assigned.Assign(cached);
  EXPECT_EQ(assigned.GetId(), 8);
  EXPECT_EQ(assigned.GetOwner(), &list_);

  // Reset drops the object and the id but keeps the owner, so the reference can be used again with
  // the same list.
  assigned.Reset();
  EXPECT_EQ(assigned.GetId(), -1);
  EXPECT_EQ(assigned.Resolve(), nullptr);
  EXPECT_EQ(assigned.GetOwner(), &list_);
}

TEST_F(ObjectListTest, TypedResolvesAnswerOnlyForTheirKind) {
  TTestCrate* dump = AddCrate(1, 0.0f, 0.0f);
  // The same C++ class as the crate above, differing in its type name. ResolveCombatant accepts
  // this one and refuses the other, so the type name decides and not the class.
  auto unit = std::make_unique<TTestCrate>(TVector3(), "Crate", 10.0f, "Combatant");
  unit->SetId(2);
  TGameObject* unitObject = unit.get();
  list_.Add(std::move(unit));
  auto shot = std::make_unique<TTestShot>(TVector3(), 1.0f, TVector3(1.0f, 0.0f, 0.0f), 0.0f);
  shot->SetId(3);
  TGameObject* shotObject = shot.get();
  list_.Add(std::move(shot));

  const TObjectRef toDump(1, &list_);
  EXPECT_EQ(toDump.Resolve(), dump);
  EXPECT_EQ(toDump.ResolveCombatant(), nullptr);
  EXPECT_EQ(toDump.ResolveProjectile(), nullptr);
  EXPECT_EQ(TObjectRef(2, &list_).ResolveCombatant(), unitObject);
  EXPECT_EQ(TObjectRef(3, &list_).ResolveProjectile(), shotObject);
  EXPECT_EQ(TObjectRef(3, &list_).ResolveCombatant(), nullptr);
}
