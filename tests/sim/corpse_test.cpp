/*
 * Checks corpses alone and in their list, which keeps a score for each of the two players. Adding
 * a corpse credits the unit's cost to the opponent of its owner, and that credit outlives the
 * corpse. Saving writes the corpses and, from format 1-10 on, the scores as well; loading an older
 * stream has to count the scores again from the corpses it finds. Snapshots bring back corpses and
 * scores together. The tag given to a stream decides which format is used.
 */
#include "sim/corpse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/effect_test_support.h"
#include "support/temp_folder.h"
#include "world/unit_type.h"

namespace {

class CorpseTest : public ::testing::Test {
 protected:
  // The type must exist in data_, as the lookup is dereferenced unchecked. The facing is fixed at
  // 3, the value the record test expects back.
  std::unique_ptr<Corpse> MakeCorpse(const std::string& type, int32_t owner, const TVector3& position = TVector3(),
                                     float deathTime = 2.0f, int32_t id = -1) const {
    auto corpse = std::make_unique<Corpse>(position, *data_->FindUnitType(type), 3, deathTime, owner);
    corpse->SetId(id);
    return corpse;
  }

  // The list saved at the version and loaded into a fresh list.
  std::unique_ptr<TCorpseList> SaveAndLoad(const TCorpseList& list, const std::string& tag) const {
    // The same name list serves both directions, and the stream must be rewound between them.
    // Bytes left over at the end would mean that Save and Load disagree about the layout.
    TDataStream stream(tag);
    TStringList names;
    EXPECT_TRUE(list.Save(stream, names));
    stream.Rewind();
    auto loaded = std::make_unique<TCorpseList>();
    EXPECT_TRUE(loaded->Load(stream, *data_, names));
    EXPECT_EQ(stream.Remaining(), 0u);
    return loaded;
  }

  TTempFolder folder_;
  effect_test::TEffectReaders readers_;
  std::unique_ptr<TGameData> data_ = effect_test::MakeRules();
};

// A Grunt costs 30 and a Psyker 6. Player 5 does not exist and scores 0 instead of reading past
// the scores.
TEST_F(CorpseTest, ADeadUnitScoresItsCostForTheOtherPlayer) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0));
  EXPECT_FLOAT_EQ(list.GetScore(1), 30.0f);
  EXPECT_FLOAT_EQ(list.GetScore(0), 0.0f);
  list.Add(MakeCorpse("Psyker", 1));
  EXPECT_FLOAT_EQ(list.GetScore(0), 6.0f);
  EXPECT_FLOAT_EQ(list.GetScore(5), 0.0f);
}

TEST_F(CorpseTest, ARemovedCorpseKeepsItsScore) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0));
  list.GetAt(0)->TakeDamage(100.0f);
  list.RemoveDestroyed();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FLOAT_EQ(list.GetScore(1), 30.0f);
}

TEST_F(CorpseTest, OneBlowOfItsEnduranceDestroysItSmallerOnesNever) {
  auto corpse = MakeCorpse("Grunt", 0);
  // Damage does not add up: ten blows of 14.9 make 149, yet the corpse stands until a single blow
  // reaches 15.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(corpse->TakeDamage(14.9f));
  EXPECT_TRUE(corpse->TakeDamage(15.0f));
  EXPECT_TRUE(corpse->IsDestroyed());
}

TEST_F(CorpseTest, AnswersForTheDeadUnit) {
  const auto corpse = MakeCorpse("Grunt", 1, TVector3(1, 2, 0), 4.0f);
  EXPECT_EQ(corpse->TypeName(), "Corpse");
  EXPECT_EQ(corpse->SubtypeName(), "Grunt");
  EXPECT_FLOAT_EQ(corpse->GetFoodValue(), 2.0f);
  EXPECT_FLOAT_EQ(corpse->GetUnitCost(), 30.0f);
  EXPECT_FLOAT_EQ(corpse->GetCreationTime(), 4.0f);
  EXPECT_FLOAT_EQ(corpse->GetRadius(), 0.0f);
  EXPECT_FLOAT_EQ(corpse->GetSightWeight(), 1.0f);
  TVector3 aim;
  // The aim point lies 0.2 above the ground position.
  corpse->GetAimPoint(aim);
  EXPECT_EQ(aim, TVector3(1, 2, 0.2f));
  EXPECT_EQ(Corpse::DeathVisualName(corpse->GetUnitType()), "GruntDeath");
  EXPECT_EQ(Corpse::DeathVisualGroup(corpse->GetUnitType()), "marnVisual");
  EXPECT_EQ(Corpse::DeathSoundName(corpse->GetUnitType()), "Grunt Death");
}

TEST_F(CorpseTest, IsAlwaysSeenByItsOwnPlayer) {
  auto corpse = MakeCorpse("Grunt", 1);
  corpse->CommitFlags();
  EXPECT_FALSE(corpse->TestFlag(1));
  // Asking about the owner sets the owner's flag as well as reporting the change, so TestFlag
  // answers differently before and after this line. The order of these checks matters.
  EXPECT_TRUE(corpse->FlagChanged(1));
  EXPECT_TRUE(corpse->TestFlag(1));
  EXPECT_FALSE(corpse->FlagChanged(0));
  EXPECT_FALSE(corpse->TestFlag(0));
}

TEST_F(CorpseTest, CriesOnlyWhenFirstUpdatedCloseToItsDeath) {
  // A first update 0.1 after the death still starts the cry; one 0.2 after it, as for a corpse
  // restored later, does not.
  auto fresh = MakeCorpse("Grunt", 0, TVector3(), 2.0f);
  fresh->Update(2.1f);
  EXPECT_TRUE(fresh->HasStarted());
  EXPECT_TRUE(fresh->HasStartedDeathSound());

  auto restored = MakeCorpse("Grunt", 0, TVector3(), 2.0f);
  restored->Update(2.2f);
  EXPECT_TRUE(restored->HasStarted());
  EXPECT_FALSE(restored->HasStartedDeathSound());
  // The first update has settled the matter, so going back to the very time of death starts no
  // cry.
  restored->Update(2.0f);
  EXPECT_FALSE(restored->HasStartedDeathSound());
}

TEST_F(CorpseTest, FindsTheNearestCorpseWithinHalfAUnit) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0, TVector3(1.5f, 1.0f, 0.0f)));
  list.Add(MakeCorpse("Grunt", 0, TVector3(0.5f, 1.0f, 0.0f)));
  list.Add(MakeCorpse("Grunt", 0, TVector3(5.0f, 5.0f, 0.0f)));
  // Corpses 0 and 1 are both exactly 0.5 away: that distance still counts, and the tie goes to the
  // lower index. In the third query the distance is 0.51, just too far.
  EXPECT_EQ(list.FindNearest(TVector3(1.0f, 1.0f, 0.0f)), 0);
  EXPECT_EQ(list.FindNearest(TVector3(0.6f, 1.0f, 0.0f)), 1);
  EXPECT_EQ(list.FindNearest(TVector3(5.0f, 5.51f, 0.0f)), -1);
  EXPECT_EQ(list.FindNearest(TVector3(9.0f, 9.0f, 0.0f)), -1);
}

TEST_F(CorpseTest, RecordRoundTripsAndSpawnsTheCorpse) {
  auto corpse = MakeCorpse("Psyker", 1, TVector3(3, 4, 0), 6.5f, 17);
  // Player 0 is not the owner, so this flag can come back only if the record carries it.
  corpse->SetFlag(0, true);
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-3-10"}) {
    const auto read = effect_test::RoundTrip(*corpse->MakeRecord(), tag);
    ASSERT_NE(read, nullptr) << tag;
    effect_test::TAnyList list;
    const auto spawned = read->Spawn(*data_, list);
    ASSERT_NE(spawned, nullptr);
    const auto& rebuilt = static_cast<const Corpse&>(*spawned);
    EXPECT_EQ(rebuilt.GetId(), 17);
    EXPECT_EQ(rebuilt.GetUnitType().GetName(), "Psyker");
    EXPECT_EQ(rebuilt.GetFacing(), 3);
    EXPECT_FLOAT_EQ(rebuilt.GetDeathTime(), 6.5f);
    EXPECT_EQ(rebuilt.GetOwner(), 1);
    EXPECT_TRUE(rebuilt.TestFlag(0));
  }
}

TEST_F(CorpseTest, ARecordOfAnUnknownTypeDoesNotSpawn) {
  const auto corpse = MakeCorpse("Grunt", 0);
  // Reading needs no game data; the type is looked up by name when the record spawns. That is why
  // the read succeeds here and only Spawn gives null.
  const auto read = effect_test::RoundTrip(*corpse->MakeRecord(), "Vorhelm-3-10");
  ASSERT_NE(read, nullptr);
  const auto other = std::make_unique<TGameData>("# none\n[Unit Data]\n[Drone]\nCost = 1\n", "test",
                                                 effect_test::kTerrain);
  effect_test::TAnyList list;
  EXPECT_EQ(read->Spawn(*other, list), nullptr);
}

class CorpseOwnerTest : public CorpseTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CorpseOwnerTest, ARecordWhoseOwnerIsNoPlayerDoesNotRead) {
  const auto corpse = MakeCorpse("Grunt", 0);
  auto saved = effect_test::SaveRecord(*corpse->MakeRecord(), "Vorhelm-3-10");
  std::vector<uint8_t>& body = saved->stream.Body();
  const auto owner = static_cast<uint32_t>(GetParam());
  // The owner is the last four bytes of the record, lowest byte first. For example, 1000000 is
  // written as 40 42 0F 00 in hex, and -1 as four bytes of FF.
  for (int i = 0; i < 4; ++i) body[body.size() - 4 + i] = static_cast<uint8_t>(owner >> (8 * i));
  saved->stream.Rewind();
  EXPECT_EQ(CreateObjectRecord(saved->stream, saved->names), nullptr);
  EXPECT_TRUE(saved->stream.HasFailed());
}

// Valid owners are 0 and 1, so -1 and 2 are the nearest values outside the range.
INSTANTIATE_TEST_SUITE_P(Owners, CorpseOwnerTest, ::testing::Values(-1, 2, 1000000));

TEST_F(CorpseTest, ScoresTravelWithTheListAboveVersion1_0999) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0));
  list.Add(MakeCorpse("Psyker", 1));
  // One corpse has gone since; its score stays.
  list.Add(MakeCorpse("Grunt", 1));
  list.GetAt(2)->TakeDamage(100.0f);
  list.RemoveDestroyed();
  // Player 0 has 6 for the Psyker and 30 for the Grunt that is gone. A recount of the two corpses
  // left would give only 6.
  const auto loaded = SaveAndLoad(list, "Vorhelm-1-10");
  EXPECT_EQ(loaded->Count(), 2);
  EXPECT_FLOAT_EQ(loaded->GetScore(0), 36.0f);
  EXPECT_FLOAT_EQ(loaded->GetScore(1), 30.0f);
}

TEST_F(CorpseTest, AnOldListCountsTheScoresOfItsCorpses) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0));
  list.Add(MakeCorpse("Grunt", 1));
  list.GetAt(1)->TakeDamage(100.0f);
  list.RemoveDestroyed();
  // This format holds no scores, so the 30 that player 0 had for the removed Grunt is lost in the
  // recount.
  const auto loaded = SaveAndLoad(list, "Vorhelm-1-09");
  EXPECT_FLOAT_EQ(loaded->GetScore(0), 0.0f);
  EXPECT_FLOAT_EQ(loaded->GetScore(1), 30.0f);
}

TEST_F(CorpseTest, LoadingReplacesTheScoresItHad) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0));
  TDataStream stream("Vorhelm-1-09");
  TStringList names;
  ASSERT_TRUE(list.Save(stream, names));
  stream.Rewind();
  // Loads into the list that already holds 30; adding to the old score instead of replacing it
  // would give 60.
  ASSERT_TRUE(list.Load(stream, *data_, names));
  EXPECT_FLOAT_EQ(list.GetScore(1), 30.0f);
}

TEST_F(CorpseTest, StoredScoresBeyondThePlayersAreIgnored) {
  TDataStream stream("Vorhelm-3-10");
  TStringList names;
  stream.WriteInt(0);  // no corpses
  // Four scores are announced for two players. The surplus two must still be read, or whatever
  // follows in the stream would be read from the wrong place.
  stream.WriteInt(4);
  for (float score : {5.0f, 7.0f, 100.0f, 200.0f}) stream.WriteFloat(score);
  stream.Rewind();
  TCorpseList list;
  ASSERT_TRUE(list.Load(stream, *data_, names));
  EXPECT_EQ(stream.Remaining(), 0u);
  ASSERT_EQ(list.GetScores().size(), 2u);
  EXPECT_FLOAT_EQ(list.GetScore(0), 5.0f);
  EXPECT_FLOAT_EQ(list.GetScore(1), 7.0f);
}

TEST_F(CorpseTest, AScoreCountBeyondTheStreamFailsTheLoad) {
  TDataStream stream("Vorhelm-3-10");
  TStringList names;
  stream.WriteInt(0);
  // Announces 1000 scores where the stream holds one, so the load must fail rather than fill in
  // the rest.
  stream.WriteInt(1000);
  stream.WriteFloat(1.0f);
  stream.Rewind();
  TCorpseList list;
  EXPECT_FALSE(list.Load(stream, *data_, names));
  EXPECT_TRUE(stream.HasFailed());
}

TEST_F(CorpseTest, RestoringTheSnapshotPutsTheScoresBack) {
  TCorpseList list;
  list.Add(MakeCorpse("Grunt", 0, TVector3(), 2.0f, 1));
  list.TakeSnapshot();
  list.Add(MakeCorpse("Psyker", 1, TVector3(), 3.0f, 2));
  // Restoring must not use up the snapshot, and the scores must not grow from one round to the
  // next: player 1 stays at 30, and the 6 for the later Psyker is gone.
  for (int turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(list.RestoreSnapshot(*data_));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FLOAT_EQ(list.GetScore(1), 30.0f);
    EXPECT_FLOAT_EQ(list.GetScore(0), 0.0f);
  }
}

}  // namespace
