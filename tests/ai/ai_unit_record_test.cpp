/*
 * Checks how a unit's record starts, sets its assignment aside and travels through a stream.
 * Several tests begin from one helper record whose saved assignment differs from its current one,
 * so that a mix-up of the two shows. SaveState puts state and point aside; RestoreState brings
 * them back and empties the place they were kept in. Writer and reader share one TDataStream,
 * which has to be rewound between them and whose version tag decides which fields it holds. The
 * last tests cover two free functions, one working on a list of records and one on names.
 */
#include "ai/ai_unit_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"

namespace {

TAIUnitRecord StandingRecord() {
  TAIUnitRecord record(17, "Guard 1");
  record.SetActive(false);
  record.SetState(kAIMoveObjective);
  record.SetPoint(TVector3(4.5f, 6.0f, 1.0f));
  // Has to run before the switch to kAIAttack, a state in which SaveState puts nothing aside.
  record.SaveState();
  record.SetState(kAIAttack);
  record.SetPoint(TVector3(9.0f, 2.0f, 0.0f));
  record.SetTargetId(41);
  return record;
}

TEST(AIUnitRecordTest, StartsIdleActiveWithoutTarget) {
  const TAIUnitRecord record(3, "Scout");
  EXPECT_EQ(record.UnitId(), 3);
  EXPECT_EQ(record.Name(), "Scout");
  EXPECT_TRUE(record.IsActive());
  EXPECT_EQ(record.State(), kAIIdle);
  EXPECT_EQ(record.Point(), TVector3());
  EXPECT_EQ(record.TargetId(), -1);
  EXPECT_EQ(record.SavedState(), 0);
}

// Each stream version keeps what its form holds: the late fields only above
// 2.249, the point's component count only below 1.059.
TEST(AIUnitRecordTest, StreamFormsRoundTripAtEachVersion) {
  struct TCase {
    const char* tag;
    std::size_t bytes;
    bool late;
  };
  const std::string name = "Guard 1";
  // The sums are id, name length, the 7 characters of "Guard 1", active byte, state and point: 36
  // bytes with the component count, 32 without. The late form adds target id, saved state and
  // saved point, 20 bytes more, which makes 52.
  for (const TCase& c : {TCase{"Vorhelm-1-05", 4 + 4 + 7 + 1 + 4 + 16, false},
                         TCase{"Vorhelm-2-249", 4 + 4 + 7 + 1 + 4 + 12, false},
                         TCase{"Vorhelm-2-25", 4 + 4 + 7 + 1 + 4 + 12 + 4 + 4 + 12, true}}) {
    SCOPED_TRACE(c.tag);
    TDataStream stream(c.tag);
    StandingRecord().Write(stream);
    EXPECT_EQ(stream.Body().size(), c.bytes);
    stream.Rewind();
    const TAIUnitRecord read(stream);
    EXPECT_FALSE(stream.HasFailed());
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(read.UnitId(), 17);
    EXPECT_EQ(read.Name(), name);
    EXPECT_FALSE(read.IsActive());
    EXPECT_EQ(read.State(), kAIAttack);
    EXPECT_EQ(read.Point(), TVector3(9.0f, 2.0f, 0.0f));
    EXPECT_EQ(read.TargetId(), c.late ? 41 : -1);
    EXPECT_EQ(read.SavedState(), c.late ? kAIMoveObjective : 0);
    EXPECT_EQ(read.SavedPoint(), c.late ? TVector3(4.5f, 6.0f, 1.0f) : TVector3());
  }
}

TEST(AIUnitRecordTest, OldStreamPutsTheComponentCountBeforeThePoint) {
  TDataStream stream("Vorhelm-1-05");
  TAIUnitRecord(1, "").Write(stream);
  // The empty name adds no characters, so id, name length, active byte and state take 13 bytes and
  // the count comes next.
  stream.Seek(4 + 4 + 1 + 4);
  EXPECT_EQ(stream.ReadInt(), 3u);
}

TEST(AIUnitRecordTest, ShortStreamFails) {
  TDataStream stream("Vorhelm-2-25");
  StandingRecord().Write(stream);
  // Cuts into the last four-byte component of the saved point. The constructor still returns a
  // record; the failure shows on the stream.
  stream.Body().resize(stream.Body().size() - 3);
  stream.Rewind();
  const TAIUnitRecord read(stream);
  EXPECT_TRUE(stream.HasFailed());
}

TEST(AIUnitRecordTest, SaveStateKeepsOnlyStandingAssignments) {
  struct TCase {
    int32_t state;
    int32_t saved;
  };
  for (const TCase& c : {TCase{kAIIdle, 0}, TCase{kAIScriptAssignment, kAIScriptAssignment},
                         TCase{kAIMoveObjective, kAIMoveObjective}, TCase{kAIScripted, 0}, TCase{kAIAttack, 0},
                         TCase{kAILayEgg, 0}}) {
    SCOPED_TRACE(c.state);
    TAIUnitRecord record(1, "u");
    record.SetState(c.state);
    record.SetPoint(TVector3(2.0f, 3.0f, 0.0f));
    record.SaveState();
    EXPECT_EQ(record.SavedState(), c.saved);
    EXPECT_EQ(record.SavedPoint(), c.saved != 0 ? TVector3(2.0f, 3.0f, 0.0f) : TVector3());
  }
}

TEST(AIUnitRecordTest, SaveStateInAnotherStateKeepsTheEarlierAssignment) {
  TAIUnitRecord record = StandingRecord();
  record.SaveState();  // state 5 now
  EXPECT_EQ(record.SavedState(), kAIMoveObjective);
  EXPECT_EQ(record.SavedPoint(), TVector3(4.5f, 6.0f, 1.0f));
}

TEST(AIUnitRecordTest, RestoreStateBringsBackTheAssignmentOnce) {
  TAIUnitRecord record = StandingRecord();
  record.RestoreState();
  EXPECT_EQ(record.State(), kAIMoveObjective);
  EXPECT_EQ(record.Point(), TVector3(4.5f, 6.0f, 1.0f));
  EXPECT_EQ(record.SavedState(), 0);
  // The first restore used up the saved assignment, so the second finds a saved state of 0 and
  // leaves kAIHunt alone.
  record.SetState(kAIHunt);
  record.RestoreState();
  EXPECT_EQ(record.State(), kAIHunt);
}

TEST(AIUnitRecordTest, ClearSavedStateReleasesTheAssignment) {
  TAIUnitRecord record = StandingRecord();
  record.ClearSavedState();
  record.RestoreState();
  EXPECT_EQ(record.State(), kAIAttack);
  EXPECT_EQ(record.Point(), TVector3(9.0f, 2.0f, 0.0f));
}

TEST(AIUnitRecordTest, EndGameActivatesDeactivatedUnits) {
  std::vector<std::unique_ptr<TAIUnitRecord>> records;
  records.push_back(std::make_unique<TAIUnitRecord>(1, "a"));
  records.push_back(std::make_unique<TAIUnitRecord>(2, "b"));
  records[1]->SetActive(false);
  ActivateAll(records);
  EXPECT_TRUE(records[0]->IsActive());
  EXPECT_TRUE(records[1]->IsActive());
}

TEST(AIUnitRecordTest, DoorsAndForceFieldsAreKnownByName) {
  struct TCase {
    const char* name;
    bool door;
  };
  // The text may stand in the middle of a name, as in "big_mil_door_red", but a door of another
  // colour does not count.
  for (const TCase& c : {TCase{"mil_door_red_01", true}, TCase{"big_mil_door_red", true},
                         TCase{"force_field_blue", true}, TCase{"mil_door_blue", false},
                         TCase{"Field_1", false}, TCase{"", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDoorOrForceField(c.name), c.door);
  }
}

}  // namespace
