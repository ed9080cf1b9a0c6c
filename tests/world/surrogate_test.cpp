/*
 * Checks the Surrogate, which stands in for an object that is gone: it keeps that object's record
 * and player bits, and links to what came after it. A bit set on a surrogate runs on to the linked
 * objects, and PullFlag fetches one from them. TSurrogateList drops surrogates with no bit set,
 * and when one is added it redirects links to the replaced object towards the newcomer. The later
 * tests send surrogates through records, streams and snapshots, where the kept record is nested
 * inside the surrogate's own, and check that malformed streams are refused.
 */
#include "world/surrogate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "world/id_mapper.h"
#include "world/test_world_objects.h"

using world_test::TTestCrate;
using world_test::TTestList;

namespace {

class SurrogateTest : public ::testing::Test {
 protected:
  // A crate with the id at (x, 1, 0), destroyed, seen by the players given.
  std::unique_ptr<TTestCrate> DestroyedCrate(int32_t id, float x, std::vector<int32_t> seenBy) {
    // Many tests pass the crate as a temporary that ends with the statement, so a surrogate must
    // have copied the record, position and bits by the time its constructor returns. The player
    // bits are set here, before any surrogate is made, because it starts with the bits the crate
    // has then.
    auto crate = std::make_unique<TTestCrate>(TVector3(x, 1.0f, 0.0f));
    crate->SetId(id);
    for (int32_t player : seenBy) crate->SetFlag(player, true);
    crate->TakeDamage(100.0f);
    return crate;
  }

  world_test::TTestRecordReaders readers_;
  std::unique_ptr<TGameData> data_ = world_test::MakeTestGameData();
};

// The record of a surrogate nested `depth` times around a crate record,
// written by hand the way a crafted file could.
void WriteNestedSurrogates(TDataStream& stream, TStringList& names, int depth) {
  // The opening parts of all the surrogates come first, outermost first, then the crate, then the
  // closing parts from the inside out. The closing parts are all alike, so one loop serves for
  // them.
  for (int i = 0; i < depth; ++i) {
    // The type is stored as an index into the list of names, so the reader must be given this same
    // list.
    stream.WriteShort(static_cast<uint16_t>(names.IndexOf("Surrogate")));
    stream.WriteInt(static_cast<uint32_t>(100 + i));
    TVector3().Write(stream);
    TBitSet(2).Save(stream);
  }
  const TTestCrate crate(TVector3(1.0f, 1.0f, 0.0f));
  TRawIdMapper ids;
  crate.MakeRecord()->Save(stream, ids, names);
  for (int i = 0; i < depth; ++i) {
    stream.WriteInt(0);          // no links
    stream.WriteFloat(1.0f);     // visibility
    stream.WriteFloat(1.0f);     // sight weight
  }
}

}  // namespace

TEST_F(SurrogateTest, StandsInForTheObjectWithItsStateAndBits) {
  const auto crate = DestroyedCrate(4, 2.0f, {1});
  const Surrogate surrogate(*crate);
  EXPECT_EQ(surrogate.TypeName(), "Surrogate");
  // A surrogate does not take over the id of its object: its own stays -1 until SetId, while the 4
  // lives on in the kept record.
  EXPECT_EQ(surrogate.GetId(), -1);
  EXPECT_EQ(surrogate.Position(), crate->Position());
  EXPECT_EQ(surrogate.KeptRecordId(), 4);
  EXPECT_EQ(surrogate.GetKeptRecord().TypeName(), "AmmoDump");
  EXPECT_FLOAT_EQ(surrogate.GetVisibility(), 0.75f);
  EXPECT_FLOAT_EQ(surrogate.GetSightWeight(), 1.0f);
  EXPECT_FLOAT_EQ(surrogate.GetRadius(), 0.0f);
  TVector3 aim;
  surrogate.GetAimPoint(aim);
  // The aim point is the crate's position (2, 1, 0) raised by 0.5.
  EXPECT_EQ(aim, TVector3(2.0f, 1.0f, 0.5f));
  EXPECT_TRUE(surrogate.TestFlag(1));
  EXPECT_FALSE(surrogate.TestFlag(0));
  EXPECT_TRUE(surrogate.GetLinks().empty());
}

TEST_F(SurrogateTest, DamageChangesNothingAndItLeavesNothingBehind) {
  const auto crate = DestroyedCrate(4, 2.0f, {0});
  Surrogate surrogate(*crate);
  // Even ten times the damage that destroys a crate is refused. What ends a surrogate is the loss
  // of its player bits, as the next test shows.
  EXPECT_FALSE(surrogate.TakeDamage(1000.0f));
  EXPECT_FALSE(surrogate.IsDestroyed());
  TNewObjects newObjects;
  surrogate.HandleDestroyed(newObjects, *data_, 1.0f);
  EXPECT_TRUE(newObjects.empty());
}

TEST_F(SurrogateTest, RemovedByTheListOnceNoPlayerSeesIt) {
  TSurrogateList list;
  // Neither surrogate counts as destroyed; they differ only in their bits. The one without any
  // goes, and the one seen by player 0 stays until that bit is cleared further down.
  list.Add(std::make_unique<Surrogate>(*DestroyedCrate(1, 0.0f, {})));
  list.Add(std::make_unique<Surrogate>(*DestroyedCrate(2, 1.0f, {0})));
  EXPECT_EQ(list.ElementTypeName(), "Surrogate");
  list.RemoveDestroyed();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(static_cast<Surrogate*>(list.GetAt(0))->KeptRecordId(), 2);

  // Commits keep the bits (a seen surrogate stays seen) and mark no change.
  list.GetAt(0)->CommitFlags();
  EXPECT_TRUE(list.GetAt(0)->TestFlag(0));
  EXPECT_FALSE(list.GetAt(0)->FlagChanged(0));
  list.GetAt(0)->SetFlag(0, false);
  list.RemoveDestroyed();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(SurrogateTest, SettingABitPassesItToTheLinkedCorpse) {
  Surrogate surrogate(*DestroyedCrate(1, 0.0f, {}));
  TTestCrate corpse(TVector3(), "Crate", 5.0f, "Corpse");
  // This link is made from the object itself and resolves without a list. The links made from an
  // id and a null owner in later tests have to be given an owner or be replaced before they lead
  // anywhere.
  surrogate.AddLink(std::make_unique<TObjectRef>(&corpse));
  surrogate.SetFlag(1, true);
  EXPECT_TRUE(surrogate.TestFlag(1));
  EXPECT_TRUE(corpse.TestFlag(1));
  EXPECT_FALSE(corpse.TestFlag(0));

  // Clearing is not passed on.
  surrogate.SetFlag(1, false);
  EXPECT_TRUE(corpse.TestFlag(1));
}

TEST_F(SurrogateTest, ALockedLinkedObjectIsUnlockedAndCommittedFirst) {
  Surrogate surrogate(*DestroyedCrate(1, 0.0f, {}));
  TTestCrate corpse(TVector3(), "Crate", 5.0f, "Corpse");
  corpse.SetFlag(0, true);
  corpse.GetFlagSet().Lock();
  surrogate.AddLink(std::make_unique<TObjectRef>(&corpse));
  // The corpse starts locked with bit 0 set. Unlocking and committing move bit 0 to the previous
  // flags and leave the current ones empty, and only then is bit 1 set. In the other order bit 1
  // would be moved away with bit 0 and the corpse would not show it.
  surrogate.SetFlag(1, true);
  EXPECT_FALSE(corpse.GetFlagSet().IsLocked());
  EXPECT_TRUE(corpse.GetPreviousFlags().Test(0));
  EXPECT_FALSE(corpse.TestFlag(0));
  EXPECT_TRUE(corpse.TestFlag(1));
}

TEST_F(SurrogateTest, PullFlagTakesTheBitFromALinkedObject) {
  Surrogate surrogate(*DestroyedCrate(1, 0.0f, {}));
  TTestCrate corpse(TVector3(), "Crate", 5.0f, "Corpse");
  surrogate.AddLink(std::make_unique<TObjectRef>(&corpse));
  // Three pulls of the same bit: the first finds it clear on the corpse, the second finds it set
  // but the surrogate's own flags are locked, and the third, after unlocking, takes it.
  surrogate.PullFlag(0);
  EXPECT_FALSE(surrogate.TestFlag(0));
  corpse.SetFlag(0, true);
  surrogate.GetFlagSet().Lock();
  surrogate.PullFlag(0);
  EXPECT_FALSE(surrogate.TestFlag(0));
  surrogate.GetFlagSet().Unlock();
  surrogate.PullFlag(0);
  EXPECT_TRUE(surrogate.TestFlag(0));
}

TEST_F(SurrogateTest, ReplaceLinkSwapsOneLinkForTheGivenObjects) {
  Surrogate surrogate(*DestroyedCrate(1, 0.0f, {}));
  TTestCrate a{TVector3()}, b{TVector3()}, c{TVector3()};
  a.SetId(10);
  b.SetId(11);
  c.SetId(12);
  surrogate.AddLink(std::make_unique<TObjectRef>(&a));
  surrogate.AddLink(std::make_unique<TObjectRef>(&b));
  // The replaced link is taken out and the new one goes to the end, so links to 10 and 11 become
  // links to 11 and 12.
  surrogate.ReplaceLink(10, {&c});
  ASSERT_EQ(surrogate.GetLinks().size(), 2u);
  EXPECT_EQ(surrogate.GetLinks()[0]->Resolve(), &b);
  EXPECT_EQ(surrogate.GetLinks()[1]->Resolve(), &c);
}

TEST_F(SurrogateTest, AddingASurrogateRelinksThoseLinkedToTheObjectItReplaces) {
  TSurrogateList list;
  // A unit's surrogate linked to its corpse (id 30)...
  auto unitSurrogate = std::make_unique<Surrogate>(*DestroyedCrate(20, 0.0f, {}));
  unitSurrogate->AddLink(std::make_unique<TObjectRef>(30, nullptr));
  // The plain pointer is taken before the move, since the list owns the surrogate afterwards. It
  // stays usable because nothing removes surrogates from the list in this test.
  Surrogate* first = unitSurrogate.get();
  list.Add(std::move(unitSurrogate));
  // ...then the corpse goes too and leaves its own surrogate.
  auto corpseSurrogate = std::make_unique<Surrogate>(*DestroyedCrate(30, 1.0f, {}));
  Surrogate* second = corpseSurrogate.get();
  list.Add(std::move(corpseSurrogate));
  ASSERT_EQ(first->GetLinks().size(), 1u);
  // Neither surrogate is given an id here, so the link is judged by the object it resolves to. The
  // old link to 30 had no owner; this one leads straight to the newcomer.
  EXPECT_EQ(first->GetLinks()[0]->Resolve(), second);

  // The bit now passes along the chain of surrogates, the second one being reached as any linked
  // object is.
  first->SetFlag(0, true);
  EXPECT_TRUE(second->TestFlag(0));
}

TEST_F(SurrogateTest, RelinkingReachesEveryHolderOnceAndOutlastsDeletions) {
  TSurrogateList list;
  // Surrogate ids are those the world would give: 20 links twice to the
  // object 30, 21 once, 22 holds another link; 23 is seen by nobody.
  const auto add = [&list, this](int32_t id, int32_t keptId, std::vector<int32_t> links, std::vector<int32_t> seenBy) {
    auto surrogate = std::make_unique<Surrogate>(*DestroyedCrate(keptId, 0.0f, std::move(seenBy)));
    surrogate->SetId(id);
    for (int32_t link : links) surrogate->AddLink(std::make_unique<TObjectRef>(link, nullptr));
    Surrogate* added = surrogate.get();
    list.Add(std::move(surrogate));
    return added;
  };
  const auto linkIds = [](const Surrogate& surrogate) {
    std::vector<int32_t> ids;
    for (const auto& link : surrogate.GetLinks()) ids.push_back(link->GetId());
    return ids;
  };
  // The holders carry the bit of player 0 so that they outlast RemoveDestroyed. The surrogate 23
  // has no bit and is deleted while it still links to 30, so the later search for holders of 30
  // must no longer come across it.
  Surrogate* twice = add(20, 10, {30, 30}, {0});
  Surrogate* once = add(21, 11, {30}, {0});
  Surrogate* other = add(22, 12, {31}, {0});
  add(23, 13, {30}, {});
  // The unseen one goes before the object 30 does.
  list.RemoveDestroyed();
  ASSERT_EQ(list.Count(), 3);

  add(24, 30, {}, {0});
  EXPECT_EQ(linkIds(*twice), (std::vector<int32_t>{30, 24}));
  EXPECT_EQ(linkIds(*once), (std::vector<int32_t>{24}));
  EXPECT_EQ(linkIds(*other), (std::vector<int32_t>{31}));
  // What stands in for the surrogate 24 takes its links over in turn, and a
  // second stand-in for 30 takes the link left over.
  add(25, 24, {}, {0});
  add(26, 30, {}, {0});
  EXPECT_EQ(linkIds(*twice), (std::vector<int32_t>{25, 26}));
  EXPECT_EQ(linkIds(*once), (std::vector<int32_t>{25}));
}

// A tile that goes again and again leaves a chain: each surrogate links to
// the next one. Finding the holders of a link must look at those that hold
// it, not at every surrogate of the turn, or a long turn stalls.
TEST_F(SurrogateTest, ANewSurrogateLooksOnlyAtTheLinksItTakesOver) {
  TSurrogateList list;
  constexpr int32_t kChain = 3000;
  std::vector<Surrogate*> chain;
  for (int32_t k = 0; k < kChain; ++k) {
    // The tile k went, replaced by the tile k + 1, which goes next.
    auto surrogate = std::make_unique<Surrogate>(*DestroyedCrate(k, 0.0f, {0}));
    // The offset keeps the surrogates' ids clear of the tile ids 0 to 3000, so a link that was
    // already redirected cannot be taken for a link to a tile.
    surrogate->SetId(100000 + k);
    surrogate->AddLink(std::make_unique<TObjectRef>(k + 1, nullptr));
    chain.push_back(surrogate.get());
    list.Add(std::move(surrogate));
  }
  // The last surrogate is left out: it links to tile 3000, for which no surrogate is ever added,
  // so its link is never redirected.
  for (int32_t k = 0; k + 1 < kChain; ++k) {
    ASSERT_EQ(chain[static_cast<std::size_t>(k)]->GetLinks().size(), 1u);
    EXPECT_EQ(chain[static_cast<std::size_t>(k)]->GetLinks()[0]->GetId(), 100000 + k + 1) << k;
  }
  // Looking through the one link of every earlier surrogate on each addition would come to 4498500
  // links for 3000 surrogates. The limit of 6000 leaves room for only two per addition.
  EXPECT_LE(list.LinksExamined(), 2u * kChain);
}

TEST_F(SurrogateTest, SetLinksOwnerAllAndPullFlagAllReachEverySurrogate) {
  TTestList corpses;
  auto corpse = std::make_unique<TTestCrate>(TVector3(), "Crate", 5.0f, "Corpse");
  corpse->SetId(30);
  corpse->SetFlag(1, true);
  corpses.Add(std::move(corpse));

  TSurrogateList list;
  auto surrogate = std::make_unique<Surrogate>(*DestroyedCrate(20, 0.0f, {}));
  surrogate->AddLink(std::make_unique<TObjectRef>(30, nullptr));
  list.Add(std::move(surrogate));
  // The link knows the id 30 but has no list to look it up in, so nothing is pulled. Once the
  // corpses are its owner, the same call finds the corpse and its bit.
  list.PullFlagAll(1);
  EXPECT_FALSE(list.GetAt(0)->TestFlag(1));
  list.SetLinksOwnerAll(&corpses);
  list.PullFlagAll(1);
  EXPECT_TRUE(list.GetAt(0)->TestFlag(1));
}

TEST_F(SurrogateTest, RecordRoundTripRespawnsTheObjectAndRelinksInTheList) {
  // The older tag comes from before the sight weight was stored, so under it the weight of 1.0
  // expected below cannot have been read from the stream.
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-3-10"}) {
    SCOPED_TRACE(tag);
    Surrogate surrogate(*DestroyedCrate(4, 2.0f, {1}));
    surrogate.SetId(9);
    surrogate.AddLink(std::make_unique<TObjectRef>(31, nullptr));
    surrogate.AddLink(std::make_unique<TObjectRef>(32, nullptr));

    TSurrogateList list;
    list.Add(std::make_unique<Surrogate>(*DestroyedCrate(5, 3.0f, {0})));
    TDataStream stream(tag);
    TStringList names;
    const auto record = surrogate.MakeRecord();
    TRawIdMapper ids;
    ASSERT_TRUE(record->Save(stream, ids, names));
    stream.Rewind();
    const auto back = CreateObjectRecord(stream, names);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(stream.Remaining(), 0u);
    const auto& read = static_cast<const SurrogateRecord&>(*back);
    EXPECT_EQ(read.GetId(), 9);
    // A record knows its links only as ids. Spawn turns them into references owned by the list it
    // is given, which the last check of the loop confirms.
    EXPECT_EQ(read.GetLinkIds(), (std::vector<int32_t>{31, 32}));
    ASSERT_NE(read.GetNestedRecord(), nullptr);
    EXPECT_EQ(read.GetNestedRecord()->GetId(), 4);

    const auto spawned = back->Spawn(*data_, list);
    ASSERT_NE(spawned, nullptr);
    const auto& respawned = static_cast<const Surrogate&>(*spawned);
    EXPECT_EQ(respawned.GetId(), 9);
    EXPECT_EQ(respawned.KeptRecordId(), 4);
    EXPECT_EQ(respawned.Position(), TVector3(2.0f, 1.0f, 0.0f));
    EXPECT_TRUE(respawned.TestFlag(1));
    EXPECT_FLOAT_EQ(respawned.GetVisibility(), 0.75f);
    EXPECT_FLOAT_EQ(respawned.GetSightWeight(), 1.0f);
    ASSERT_EQ(respawned.GetLinks().size(), 2u);
    EXPECT_EQ(respawned.GetLinks()[1]->GetId(), 32);
    EXPECT_EQ(respawned.GetLinks()[1]->GetOwner(), &list);
  }
}

TEST_F(SurrogateTest, TheSightWeightIsStoredFromVersion117) {
  struct Case {
    const char* tag;
    std::size_t extra;
  };
  // The 4 extra bytes are the one float of the sight weight. Both streams must also be read to
  // their last byte, so reader and writer have to agree on the tag at which it begins.
  const Case cases[] = {{"Vorhelm-1-16", 0}, {"Vorhelm-1-17", 4}};
  std::size_t sizes[2];
  for (std::size_t i = 0; i < 2; ++i) {
    Surrogate surrogate(*DestroyedCrate(4, 2.0f, {1}));
    TDataStream stream(cases[i].tag);
    TStringList names;
    TRawIdMapper ids;
    ASSERT_TRUE(surrogate.MakeRecord()->Save(stream, ids, names));
    sizes[i] = stream.Body().size();
    stream.Rewind();
    EXPECT_NE(CreateObjectRecord(stream, names), nullptr) << cases[i].tag;
    EXPECT_EQ(stream.Remaining(), 0u) << cases[i].tag;
  }
  EXPECT_EQ(sizes[1] - sizes[0], cases[1].extra);
}

TEST_F(SurrogateTest, SnapshotRestoreKeepsSurrogatesAndTheirLinks) {
  TSurrogateList list;
  auto surrogate = std::make_unique<Surrogate>(*DestroyedCrate(4, 2.0f, {1}));
  surrogate->SetId(9);
  surrogate->AddLink(std::make_unique<TObjectRef>(31, nullptr));
  list.Add(std::move(surrogate));
  list.TakeSnapshot();
  ASSERT_TRUE(list.RestoreSnapshot(*data_));
  // Restoring twice shows that a restore does not use up the snapshot and puts the contents back
  // in place of the old ones, as the count of one confirms.
  ASSERT_TRUE(list.RestoreSnapshot(*data_));
  ASSERT_EQ(list.Count(), 1);
  const auto& restored = static_cast<const Surrogate&>(*list.GetAt(0));
  EXPECT_EQ(restored.GetId(), 9);
  EXPECT_TRUE(restored.TestFlag(1));
  ASSERT_EQ(restored.GetLinks().size(), 1u);
  EXPECT_EQ(restored.GetLinks()[0]->GetId(), 31);
}

TEST_F(SurrogateTest, NestingIsBoundedAgainstCraftedStreams) {
  struct Case {
    int depth;
    bool reads;
  };
  constexpr int kMax = TObjectRecordFactory::kMaxNesting;
  // The surrogates plus the crate they keep: kMax records in all is the most.
  const Case cases[] = {{1, true}, {kMax - 1, true}, {kMax, false}, {50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    TDataStream stream("Vorhelm-3-10");
    TStringList names;
    WriteNestedSurrogates(stream, names, c.depth);
    stream.Rewind();
    const auto record = CreateObjectRecord(stream, names);
    // Being refused has to show twice: no record comes back, and the stream itself is marked as
    // failed.
    EXPECT_EQ(record != nullptr, c.reads);
    EXPECT_EQ(stream.HasFailed(), !c.reads);
  }
  // A failed read leaves the factory ready for the next stream.
  TDataStream stream("Vorhelm-3-10");
  TStringList names;
  WriteNestedSurrogates(stream, names, 1);
  stream.Rewind();
  // If the refused reads above left their nesting count raised, even this single surrogate would
  // be turned down.
  EXPECT_NE(CreateObjectRecord(stream, names), nullptr);
}

TEST_F(SurrogateTest, BadLinkCountsFailTheRecord) {
  for (const int32_t count : {-1, 1000}) {
    SCOPED_TRACE(count);
    TDataStream stream("Vorhelm-3-10");
    TStringList names;
    stream.WriteShort(static_cast<uint16_t>(names.IndexOf("Surrogate")));
    stream.WriteInt(1);
    TVector3().Write(stream);
    TBitSet(2).Save(stream);
    TRawIdMapper ids;
    TTestCrate(TVector3()).MakeRecord()->Save(stream, ids, names);
    // The -1 is written as the unsigned value with the same bits. After the count come one id and
    // two floats, which is what a count of 1 needs, so the count alone makes the record bad. With
    // 1000 the stream ends long before the ids do.
    stream.WriteInt(static_cast<uint32_t>(count));
    stream.WriteInt(5);
    stream.WriteFloat(1.0f);
    stream.WriteFloat(1.0f);
    stream.Rewind();
    EXPECT_EQ(CreateObjectRecord(stream, names), nullptr);
    EXPECT_TRUE(stream.HasFailed());
  }
}

TEST_F(SurrogateTest, ARecordWhoseObjectCannotSpawnSpawnsNothing) {
  // The type name is one for which the test data yields no object, so the kept record spawns
  // nothing. The surrogate's record must pass that on as null and not return a surrogate without
  // its object.
  Surrogate surrogate(*std::make_unique<TTestCrate>(TVector3(), "Unobtainium", 0.0f));
  TSurrogateList list;
  EXPECT_EQ(surrogate.MakeRecord()->Spawn(*data_, list), nullptr);
}
