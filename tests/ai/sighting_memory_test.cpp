/*
 * Exercises the memory of sighted units: how records are made, refreshed, tied to a unit, aged and
 * saved. RefreshFromWorld makes records current, while sighting events make or change only records
 * that are not. BeginUpdate comes before a new round of refreshes, so that what is not seen again
 * stops being current, and MatchUnit comes after them because it looks only at current records.
 * ForgetOld drops stale records but hands the newest place on to a separate last seen place, which
 * Write and Read carry after the records.
 */
#include "ai/sighting_memory.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/data_stream.h"
#include "sim/event_list.h"

namespace {

// The id becomes an object id in the refresh and event calls, but a unit id in KnowAtEndGame. All
// places share y = 2 and z = 0, so tests tell them apart by x alone.
TSighting Seen(int32_t id, float x, float strength, float danger) {
  return TSighting{id, TVector3(x, 2.0f, 0.0f), strength, danger};
}

TEST(SightingMemoryTest, WorldRefreshAddsCurrentRecordsWithTheWeaponsDanger) {
  TSightingMemory memory;
  memory.RefreshFromWorld(Seen(7, 3.0f, 20.0f, 12.0f), 5.0f);
  ASSERT_EQ(memory.Count(), 1);
  const TSightingRecord& record = *memory.At(0);
  // -1 means not yet tied to a unit; MatchUnit fills this in later.
  EXPECT_EQ(record.unitId, -1);
  EXPECT_EQ(record.objectId, 7);
  EXPECT_EQ(record.lastPosition, TVector3(3.0f, 2.0f, 0.0f));
  EXPECT_EQ(record.expectedPosition, record.lastPosition);
  EXPECT_FLOAT_EQ(record.strength, 20.0f);
  EXPECT_FLOAT_EQ(record.danger, 12.0f);
  EXPECT_TRUE(record.IsCurrent());
  EXPECT_FLOAT_EQ(record.time, 5.0f);
}

// A unit first known from a sighting event keeps the sighting danger when the
// world later shows it; only a new record takes the weapon's damage.
TEST(SightingMemoryTest, DangerIsSetOnlyWhenTheRecordIsMade) {
  TSightingMemory memory;
  memory.RecordSightingEvent(Seen(7, 3.0f, 20.0f, TSightingMemory::kSightedDanger), 2.0f, false);
  EXPECT_FALSE(memory.At(0)->IsCurrent());
  EXPECT_FLOAT_EQ(memory.At(0)->danger, 5.0f);
  memory.BeginUpdate();
  memory.RefreshFromWorld(Seen(7, 6.0f, 15.0f, 12.0f), 8.0f);
  ASSERT_EQ(memory.Count(), 1);
  // The refresh replaced place and strength but kept the 5 from the event, although the world now
  // gives 12.
  EXPECT_FLOAT_EQ(memory.At(0)->danger, 5.0f);
  EXPECT_FLOAT_EQ(memory.At(0)->strength, 15.0f);
  EXPECT_EQ(memory.At(0)->lastPosition, TVector3(6.0f, 2.0f, 0.0f));
  EXPECT_TRUE(memory.At(0)->IsCurrent());
}

TEST(SightingMemoryTest, BeginUpdateDropsCurrencyAndExpectations) {
  TSightingMemory memory;
  memory.RefreshFromWorld(Seen(7, 3.0f, 20.0f, 12.0f), 5.0f);
  // Set apart from the last position by hand, to show that BeginUpdate puts the expectation back
  // to where the unit was really seen.
  memory.At(0)->expectedPosition = TVector3(9.0f, 9.0f, 0.0f);
  memory.BeginUpdate();
  EXPECT_FALSE(memory.At(0)->IsCurrent());
  EXPECT_EQ(memory.At(0)->expectedPosition, TVector3(3.0f, 2.0f, 0.0f));
}

TEST(SightingMemoryTest, SightingEventsFollowTheirRules) {
  TSightingMemory memory;
  memory.RefreshFromWorld(Seen(1, 1.0f, 10.0f, 3.0f), 9.0f);  // current: events leave it
  memory.RecordSightingEvent(Seen(2, 2.0f, 10.0f, 5.0f), 1.0f, false);
  memory.RecordSightingEvent(Seen(3, 3.0f, 10.0f, 5.0f), 1.0f, false);

  memory.RecordSightingEvent(Seen(1, 8.0f, 4.0f, 5.0f), 7.0f, false);
  memory.RecordSightingEvent(Seen(2, 8.0f, 4.0f, 5.0f), 7.0f, false);
  memory.RecordSightingEvent(Seen(3, 8.0f, 0.00005f, 5.0f), 7.0f, false);  // dead: forgotten
  memory.RecordSightingEvent(Seen(4, 8.0f, 10.0f, 5.0f), 7.0f, true);      // destroyed: skipped

  ASSERT_EQ(memory.Count(), 2);
  EXPECT_EQ(memory.FindByObjectId(1)->lastPosition.x, 1.0f);
  // The event at time 7 left both the place and the time alone, since a record the world shows now
  // is better than a report.
  EXPECT_FLOAT_EQ(memory.FindByObjectId(1)->time, 9.0f);
  const TSightingRecord& updated = *memory.FindByObjectId(2);
  EXPECT_EQ(updated.lastPosition.x, 8.0f);
  // An event moves the expected position along with the last one, so no old guess stays behind for
  // the new place.
  EXPECT_EQ(updated.expectedPosition.x, 8.0f);
  EXPECT_FLOAT_EQ(updated.strength, 4.0f);
  EXPECT_FLOAT_EQ(updated.time, 7.0f);
  EXPECT_FALSE(updated.IsCurrent());
  EXPECT_EQ(memory.FindByObjectId(3), nullptr);
  EXPECT_EQ(memory.FindByObjectId(4), nullptr);

  memory.RecordDestroyed(2);
  EXPECT_EQ(memory.FindByObjectId(2), nullptr);
}

TEST(SightingMemoryTest, MatchingTakesOnlyCurrentRecordsAtThePlace) {
  TSightingMemory memory;
  memory.RefreshFromWorld(Seen(1, 4.0f, 10.0f, 3.0f), 9.0f);
  // Places are compared with a small tolerance: 0.00005 off still matches, 0.01 off does not.
  // Record 4 is exactly at the place but came from an event, so it is not current and stays
  // unmatched.
  memory.RefreshFromWorld(Seen(2, 4.00005f, 10.0f, 3.0f), 9.0f);
  memory.RefreshFromWorld(Seen(3, 4.01f, 10.0f, 3.0f), 9.0f);
  memory.RecordSightingEvent(Seen(4, 4.0f, 10.0f, 5.0f), 1.0f, false);
  memory.MatchUnit(50, TVector3(4.0f, 2.0f, 0.0f));
  EXPECT_EQ(memory.FindByObjectId(1)->unitId, 50);
  EXPECT_EQ(memory.FindByObjectId(2)->unitId, 50);
  EXPECT_EQ(memory.FindByObjectId(3)->unitId, -1);
  EXPECT_EQ(memory.FindByObjectId(4)->unitId, -1);
  // Two records now carry unit 50, and the lookup gives the first of them; unit ids are not unique
  // in the memory.
  EXPECT_EQ(memory.FindByUnitId(50), memory.FindByObjectId(1));
}

TEST(SightingMemoryTest, OrderEndIsExpectedOnADrawBelowHalf) {
  struct TCase {
    float draw;
    bool current;
    bool moved;
  };
  // The draw is passed in, which keeps the test free of chance. The limit itself fails: 49.9 moves
  // the expectation and 50 does not. The last case has a low enough draw but a record that is no
  // longer current.
  for (const TCase& c : {TCase{0.0f, true, true}, TCase{49.9f, true, true}, TCase{50.0f, true, false},
                         TCase{10.0f, false, false}}) {
    SCOPED_TRACE(c.draw);
    TSightingMemory memory;
    memory.RefreshFromWorld(Seen(1, 4.0f, 10.0f, 3.0f), 9.0f);
    if (!c.current) memory.BeginUpdate();
    memory.ExpectOrderEnd(*memory.At(0), c.draw, TVector3(7.0f, 7.0f, 0.0f));
    EXPECT_EQ(memory.At(0)->expectedPosition, c.moved ? TVector3(7.0f, 7.0f, 0.0f) : TVector3(4.0f, 2.0f, 0.0f));
  }
}

TEST(SightingMemoryTest, EndGameKnowsEveryUnitWithoutMakingItCurrent) {
  TSightingMemory memory;
  memory.RefreshFromWorld(Seen(1, 4.0f, 10.0f, 3.0f), 9.0f);
  memory.MatchUnit(50, TVector3(4.0f, 2.0f, 0.0f));
  memory.KnowAtEndGame(Seen(50, 6.0f, 8.0f, 3.0f), 12.0f);
  memory.KnowAtEndGame(Seen(51, 1.0f, 8.0f, 6.0f), 12.0f);
  ASSERT_EQ(memory.Count(), 2);
  EXPECT_EQ(memory.FindByUnitId(50)->lastPosition.x, 6.0f);
  // A unit already matched gets the new place but keeps its old time, 9 and not 12. Only a record
  // made here takes the time given.
  EXPECT_FLOAT_EQ(memory.FindByUnitId(50)->time, 9.0f);
  const TSightingRecord& added = *memory.FindByUnitId(51);
  // Records made at the end of the game have a unit id but no object id, the reverse of those made
  // by a sighting.
  EXPECT_EQ(added.objectId, -1);
  EXPECT_FALSE(added.IsCurrent());
  EXPECT_FLOAT_EQ(added.danger, 6.0f);
  EXPECT_FLOAT_EQ(added.time, 12.0f);
}

TEST(SightingMemoryTest, ForgetsRecordsOlderThanFortyOnly) {
  struct TCase {
    float now;
    bool kept;
  };
  // The record is from time 10, so its ages are 39, 40 and 40.5; exactly 40 is still kept. The
  // record from time 30 is at most 20.5 old and shows that the others are left alone.
  for (const TCase& c : {TCase{49.0f, true}, TCase{50.0f, true}, TCase{50.5f, false}}) {
    SCOPED_TRACE(c.now);
    TSightingMemory memory;
    memory.RefreshFromWorld(Seen(1, 4.0f, 10.0f, 3.0f), 10.0f);
    memory.RefreshFromWorld(Seen(2, 4.0f, 10.0f, 3.0f), 30.0f);
    memory.ForgetOld(c.now);
    EXPECT_EQ(memory.FindByObjectId(1) != nullptr, c.kept);
    EXPECT_NE(memory.FindByObjectId(2), nullptr);
  }
}

TEST(SightingMemoryTest, ForgetDeletesTheFirstRecordOfTheObjectOnly) {
  TSightingMemory memory;
  memory.KnowAtEndGame(Seen(50, 1.0f, 8.0f, 6.0f), 1.0f);
  memory.KnowAtEndGame(Seen(51, 2.0f, 8.0f, 6.0f), 1.0f);
  // Both records have object id -1, so this also matches the second, yet only the first goes.
  memory.Forget(-1);
  ASSERT_EQ(memory.Count(), 1);
  EXPECT_EQ(memory.At(0)->unitId, 51);
  EXPECT_EQ(memory.At(1), nullptr);
  EXPECT_EQ(memory.At(-1), nullptr);
  memory.Clear();
  EXPECT_EQ(memory.Count(), 0);
}

// Gives two records that differ in each saved field: one current, matched and with an expectation
// of its own, the other from an event, unmatched and not current. The match must follow the
// refresh, which makes the record current.
TSightingMemory TwoRecords() {
  TSightingMemory memory;
  memory.RefreshFromWorld(Seen(1, 4.0f, 10.0f, 3.0f), 9.0f);
  memory.MatchUnit(50, TVector3(4.0f, 2.0f, 0.0f));
  memory.At(0)->expectedPosition = TVector3(5.0f, 6.0f, 1.0f);
  memory.RecordSightingEvent(Seen(2, 7.0f, 25.0f, 5.0f), 3.5f, false);
  return memory;
}

TEST(SightingMemoryTest, StreamFormRoundTripsAtEachVersion) {
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-2-249", "Vorhelm-2-25"}) {
    SCOPED_TRACE(tag);
    TDataStream stream(tag);
    TwoRecords().Write(stream);
    // Older versions take 16 bytes for a place instead of 12, so the whole is 131 bytes or 111.
    // Nothing has been forgotten yet, but the last seen part has its full size all the same; only
    // its mark says whether there is a place.
    const std::size_t point = stream.GetVersion() < 1.059f ? 16 : 12;
    // Two records, then the last seen place: a mark, the place and its time.
    EXPECT_EQ(stream.Body().size(), 4 + 2 * (4 + 4 + 2 * point + 4 + 4 + 1 + 4) + (1 + point + 4));
    stream.Rewind();
    TSightingMemory read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(stream.Remaining(), 0u);
    const TSightingMemory expected = TwoRecords();
    ASSERT_EQ(read.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
      const TSightingRecord& a = *read.At(i);
      const TSightingRecord& b = *expected.At(i);
      EXPECT_EQ(a.unitId, b.unitId);
      EXPECT_EQ(a.objectId, b.objectId);
      EXPECT_EQ(a.lastPosition, b.lastPosition);
      EXPECT_EQ(a.expectedPosition, b.expectedPosition);
      EXPECT_EQ(a.strength, b.strength);
      EXPECT_EQ(a.danger, b.danger);
      EXPECT_EQ(a.current, b.current);
      EXPECT_EQ(a.time, b.time);
    }
  }
}

// The last seen place is the newest of the records forgotten: it outlives
// them, goes with the saved memory, and a memory saved before it was kept
// reads without one.
TEST(SightingMemoryTest, TheLastSeenPlaceOutlivesTheForgottenRecordsAndIsSaved) {
  TSightingMemory memory = TwoRecords();
  EXPECT_FALSE(memory.LastSeen().has_value());
  // Seen at 9 (object 1, at (4, 2)) and 3.5 (object 2, at (7, 2)).
  memory.ForgetOld(45.0f);
  // At 45 the ages are 36 and 41.5, so only object 2 has passed 40.
  ASSERT_EQ(memory.Count(), 1);
  ASSERT_TRUE(memory.LastSeen().has_value());
  EXPECT_EQ(*memory.LastSeen(), TVector3(7.0f, 2.0f, 0.0f));
  memory.ForgetOld(60.0f);
  EXPECT_EQ(memory.Count(), 0);
  ASSERT_TRUE(memory.LastSeen().has_value());
  // Object 1 was seen at 9, later than 3.5, so its place takes over. It is the last position (4,
  // 2) that is kept, not the expected one (5, 6).
  EXPECT_EQ(*memory.LastSeen(), TVector3(4.0f, 2.0f, 0.0f));
  EXPECT_EQ(memory.LastSeenTime(), 9.0f);

  TDataStream stream("Vorhelm-3-10");
  memory.Write(stream);
  stream.Rewind();
  TSightingMemory read;
  ASSERT_TRUE(read.Read(stream));
  ASSERT_TRUE(read.LastSeen().has_value());
  EXPECT_EQ(*read.LastSeen(), TVector3(4.0f, 2.0f, 0.0f));
  EXPECT_EQ(read.LastSeenTime(), 9.0f);

  // Looked at: gone, and saved as gone.
  read.ClearLastSeen();
  TDataStream cleared("Vorhelm-3-10");
  read.Write(cleared);
  cleared.Rewind();
  // This memory holds a last seen place of its own before reading, so the check below shows that
  // Read replaces it and does not merge.
  TSightingMemory again = TwoRecords();
  again.ForgetOld(60.0f);
  ASSERT_TRUE(again.Read(cleared));
  EXPECT_FALSE(again.LastSeen().has_value());

  // An older writer's stream ends after the records.
  TDataStream older("Vorhelm-3-10");
  // The stream is just a record count of zero. Its version tag is the same as above, so the reader
  // must go by whether bytes are left and not by the version.
  older.WriteInt(0);
  older.Rewind();
  TSightingMemory fromOlder = TwoRecords();
  fromOlder.ForgetOld(60.0f);
  ASSERT_TRUE(fromOlder.Read(older));
  EXPECT_FALSE(fromOlder.LastSeen().has_value());
  EXPECT_EQ(fromOlder.Count(), 0);
}

// A damaged memory is dropped whole, never half kept.
TEST(SightingMemoryTest, DamagedStreamLeavesAnEmptyMemory) {
  TDataStream good("Vorhelm-2-25");
  TwoRecords().Write(good);
  struct TCase {
    const char* what;
    std::vector<uint8_t> body;
  };
  std::vector<uint8_t> truncated = good.Body();
  // Cuts into the time of the last seen place. A missing last part is accepted, but one that has
  // begun must be complete.
  truncated.resize(truncated.size() - 1);
  std::vector<uint8_t> huge = good.Body();
  // The two low bytes turn the count 2 into 65535, far more records than the bytes can hold;
  // below, 0x80 in the high byte makes it negative.
  huge[0] = 0xff;
  huge[1] = 0xff;
  std::vector<uint8_t> negative = good.Body();
  negative[3] = 0x80;
  for (const TCase& c : {TCase{"truncated", truncated}, TCase{"huge count", huge}, TCase{"negative", negative},
                         TCase{"empty", {}}}) {
    SCOPED_TRACE(c.what);
    TDataStream stream("Vorhelm-2-25");
    stream.Body() = c.body;
    // Starts with two records, so the zero count afterwards proves that a failed Read also clears
    // what was there before.
    TSightingMemory memory = TwoRecords();
    EXPECT_FALSE(memory.Read(stream));
    EXPECT_EQ(memory.Count(), 0);
    EXPECT_TRUE(stream.HasFailed());
  }
}

TEST(SightingMemoryTest, SightingEventsStartAtTheLastPlayedTurn) {
  // The last entry of the turn starts belongs to the turn not yet played, so the answer is the one
  // before it: {0, 12, 30} gives 12. With fewer than two entries there is none before, and the
  // result is 0, even for {12}.
  EXPECT_EQ(LastTurnFirstEvent(std::vector<int32_t>{}), 0u);
  EXPECT_EQ(LastTurnFirstEvent({12}), 0u);
  EXPECT_EQ(LastTurnFirstEvent({0, 12}), 0u);
  EXPECT_EQ(LastTurnFirstEvent({0, 12, 30}), 12u);
  // A battle before its first turn has one turn start only.
  const TEventList events;
  EXPECT_EQ(LastTurnFirstEvent(events), 0u);
}

}  // namespace
