/*
 * Checks the behaviour that world objects inherit, using a test crate for things that stand still
 * and a test shot for things that move. The crate tests cover base answers, the current and
 * previous player flags, what a destroyed object leaves behind, and the volumes and visuals it
 * holds. The shot tests compute positions from start point, direction, speed and start time, then
 * follow the same values into a record, a clone and a byte stream. The last test concerns the
 * small interface that gives a unit its vision and tracking range.
 */
#include "world/game_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/data_stream.h"
#include "app/files.h"
#include "world/id_mapper.h"
#include "world/object_record.h"
#include "world/surrogate.h"
#include "world/test_world_objects.h"

using world_test::TTestCrate;
using world_test::TTestShot;

namespace {

// Compares each component on its own with the small tolerance of EXPECT_FLOAT_EQ, so a failure
// names the coordinate that is off.
void ExpectSamePoint(const TVector3& actual, const TVector3& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// A unit's second base with fixed answers: only HasTracking is under test.
class TFixedCombatant : public TCombatantInterface {
 public:
  using TCombatantInterface::TCombatantInterface;
  bool CanSee(const TGameObject& /*target*/, float /*factor*/) const override { return false; }
  bool CanTrack(const TGameObject& /*target*/, float /*factor*/) const override { return false; }
  int32_t GetOwner() const override { return 1; }
};

}  // namespace

TEST(GameObjectTest, NewObjectHasNoIdNoVisualsEmptyVolumesAndBaseAnswers) {
  const TTestCrate crate(TVector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(crate.GetId(), -1);
  ExpectSamePoint(crate.Position(), TVector3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(crate.GetVisuals().empty());
  EXPECT_TRUE(crate.GetLofVolume().IsEmpty());
  EXPECT_TRUE(crate.GetLosVolume().IsEmpty());
  EXPECT_FLOAT_EQ(crate.GetRadius(), 0.5f);
  // The qualified calls reach the answer of the base class itself, whatever the test crate may
  // override.
  EXPECT_FLOAT_EQ(crate.TGameObject::GetVisibility(), 1.0f);
  EXPECT_FLOAT_EQ(crate.TGameObject::GetSightWeight(), 0.0f);
  EXPECT_FLOAT_EQ(crate.GetStrength(), 0.0f);
  EXPECT_EQ(crate.SubtypeName(), "No subtype");
  EXPECT_EQ(crate.ActionName(), "normal");
  EXPECT_FALSE(crate.IsMapTile());
  EXPECT_FALSE(crate.IsOpaque());
  // The sphere is centred on the crate and much larger than it, and the answer is still 0: without
  // volumes there is nothing to overlap.
  EXPECT_FLOAT_EQ(crate.SphereOverlap(TVector3(1.0f, 2.0f, 3.0f), 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(crate.GetCreationTime(), 0.0f);
  EXPECT_EQ(crate.GetVisual(), nullptr);
  TVector3 direction;
  crate.GetDirection(direction);
  ExpectSamePoint(direction, TVector3(0.0f, 0.0f, 1.0f));
  TVector3 aim;
  crate.TGameObject::GetAimPoint(aim);
  ExpectSamePoint(aim, crate.Position());
  // Every player's bit starts clear.
  EXPECT_FALSE(crate.TestFlag(0));
  EXPECT_FALSE(crate.TestFlag(1));
}

TEST(GameObjectTest, LoseEnduranceDoesNothingInTheBase) {
  TTestCrate crate(TVector3(), "Crate", 4.0f);
  // The loss of 100 far exceeds the endurance of 4, yet nothing is taken and the object is not
  // reported as destroyed.
  EXPECT_FALSE(crate.LoseEndurance(100.0f));
  EXPECT_FLOAT_EQ(crate.Endurance(), 4.0f);
}

TEST(GameObjectTest, PositionIsCopiedInAndOut) {
  // The braces are needed: with round brackets, TTestCrate crate(TVector3()) would declare a
  // function.
  TTestCrate crate{TVector3()};
  crate.SetPosition(TVector3(4.0f, 5.0f, 6.0f));
  TVector3 out;
  crate.GetPosition(out);
  ExpectSamePoint(out, TVector3(4.0f, 5.0f, 6.0f));
}

TEST(GameObjectTest, FlagsCommitAndReportChanges) {
  TTestCrate crate{TVector3()};
  crate.SetFlag(1, true);
  EXPECT_TRUE(crate.TestFlag(1));
  // A change is a difference between the current and the previous flags. Bit 1 is set now and was
  // clear before, while bit 0 is clear in both.
  EXPECT_TRUE(crate.FlagChanged(1));
  EXPECT_FALSE(crate.FlagChanged(0));

  // Moves the current flags to the previous ones and clears the current ones, ready for the next
  // round of SetFlag().
  crate.CommitFlags();
  EXPECT_FALSE(crate.TestFlag(1));
  EXPECT_TRUE(crate.GetPreviousFlags().Test(1));
  // Cleared after a commit: the player no longer sees it, which is a change.
  EXPECT_TRUE(crate.FlagChanged(1));

  // Negative indices name no player.
  crate.SetFlag(-1, true);
  EXPECT_FALSE(crate.TestFlag(-1));
  EXPECT_FALSE(crate.FlagChanged(-1));
}

TEST(GameObjectTest, LockedFlagsIgnoreSetAndCommitButTakeAssignedBits) {
  TTestCrate crate{TVector3()};
  crate.SetFlag(0, true);
  // From here on SetFlag() and CommitFlags() leave the flags alone: bit 1 is not taken and bit 0
  // survives the commit that would otherwise clear it.
  crate.GetFlagSet().Lock();
  crate.SetFlag(1, true);
  EXPECT_FALSE(crate.TestFlag(1));
  crate.CommitFlags();
  EXPECT_TRUE(crate.TestFlag(0));
  EXPECT_FALSE(crate.FlagChanged(0));

  TBitSet bits(2);
  bits.Set(1, true);
  // Passes the lock and replaces the whole set, so bit 0 goes as bit 1 arrives.
  crate.AssignFlags(bits);
  EXPECT_FALSE(crate.TestFlag(0));
  EXPECT_TRUE(crate.TestFlag(1));
}

TEST(GameObjectTest, MergeObjectFlagsKeepsTheCurrentBits) {
  TTestCrate crate{TVector3()};
  crate.SetFlag(0, true);
  // Like a commit, this brings the current bits into the previous flags, but it does not clear
  // them. Both sides then hold bit 0, and no change is reported.
  crate.MergeObjectFlags();
  EXPECT_TRUE(crate.TestFlag(0));
  EXPECT_TRUE(crate.GetPreviousFlags().Test(0));
  EXPECT_FALSE(crate.FlagChanged(0));
}

TEST(GameObjectTest, HandleDestroyedOfALiveObjectAppendsNothing) {
  TTestCrate crate(TVector3(1.0f, 1.0f, 0.0f), "Crate", 10.0f);
  const auto data = world_test::MakeTestGameData();
  TNewObjects newObjects;
  // Can be called on any object, since the crate still has its endurance of 10 and the list stays
  // empty.
  crate.HandleDestroyed(newObjects, *data, 1.0f);
  EXPECT_TRUE(newObjects.empty());
}

TEST(GameObjectTest, HandleDestroyedOfADestroyedObjectLeavesASurrogate) {
  TTestCrate crate(TVector3(1.0f, 1.0f, 0.0f), "Crate", 10.0f);
  crate.SetId(7);
  crate.SetFlag(1, true);
  // 25 against an endurance of 10 destroys the crate, and the return value says so.
  // HandleDestroyed() acts only after that.
  EXPECT_TRUE(crate.TakeDamage(25.0f));
  const auto data = world_test::MakeTestGameData();
  TNewObjects newObjects;
  crate.HandleDestroyed(newObjects, *data, 1.0f);
  ASSERT_EQ(newObjects.size(), 1u);
  // Checked with ASSERT because the static_cast below is valid only for this type.
  ASSERT_EQ(newObjects[0]->TypeName(), "Surrogate");
  const auto& surrogate = static_cast<const Surrogate&>(*newObjects[0]);
  // The surrogate remembers the id of the destroyed object and takes over its flags, so the player
  // who saw the crate is also marked on what replaces it.
  EXPECT_EQ(surrogate.KeptRecordId(), 7);
  EXPECT_TRUE(surrogate.TestFlag(1));
}

TEST(GameObjectTest, SettingAVolumeReplacesTheOwnedOne) {
  TTestCrate crate(TVector3(2.0f, 2.0f, 0.0f));
  auto volume = std::make_unique<TCompoundVolume>();
  // The sphere gets the address of the crate's own position, not a copy, so the crate has to
  // outlive it. Handing the volume to the crate ensures that.
  volume->Add(std::make_unique<TSphereVolume>(&crate.Position(), TVector3(), 0.3f));
  crate.SetLofVolume(std::move(volume));
  EXPECT_EQ(crate.GetLofVolume().Count(), 1u);
  EXPECT_FLOAT_EQ(crate.GetLofVolume().MaxGroundRadius(), 0.3f);
  EXPECT_TRUE(crate.GetLosVolume().IsEmpty());
  // Null stands for no volume. The getter still returns a reference that can be used, to an empty
  // volume.
  crate.SetLofVolume(nullptr);
  EXPECT_TRUE(crate.GetLofVolume().IsEmpty());
}

TEST(GameObjectTest, VisualsAreKeptInOrderAndNullIsRefused) {
  // Destruction hands the visuals back to the map view; without one, that
  // must be harmless for pointers the world never drew.
  alignas(8) static char storage[2];
  // The test needs only two different addresses that are not null. It compares them and never
  // reads through them.
  auto* first = reinterpret_cast<TVisual*>(&storage[0]);
  auto* second = reinterpret_cast<TVisual*>(&storage[1]);
  auto crate = std::make_unique<TTestCrate>(TVector3());
  crate->AddVisual(first);
  // Placed between the two others to show that null is dropped without leaving a gap in the order.
  crate->AddVisual(nullptr);
  crate->AddVisual(second);
  ASSERT_EQ(crate->GetVisuals().size(), 2u);
  EXPECT_EQ(crate->GetVisuals()[0], first);
  EXPECT_EQ(crate->GetVisuals()[1], second);
  // Destroys the crate inside the test, while the storage behind the pointers still exists.
  crate.reset();
}

// --- mobile objects ---------------------------------------------------------

TEST(MobileObjectTest, UpdateAtTheStartTimeIsAtTheStartPoint) {
  TTestShot shot(TVector3(1.0f, 2.0f, 0.5f), 4.0f, TVector3(1.0f, 0.0f, 0.0f), 3.0f);
  // Moves the shot off its path first. Update() works from the path and the time, not from the
  // present position, so the detour leaves no trace.
  shot.SetPosition(TVector3(9.0f, 9.0f, 9.0f));
  shot.Update(3.0f);
  ExpectSamePoint(shot.Position(), TVector3(1.0f, 2.0f, 0.5f));
}

TEST(MobileObjectTest, UpdateFollowsThePathAndPositionAtDoesNotMove) {
  TTestShot shot(TVector3(1.0f, 2.0f, 0.0f), 4.0f, TVector3(0.0f, 2.0f, 0.0f), 1.0f);
  TVector3 ahead;
  // Half a second after the start at speed 4 is 2 units, from y = 2 to y = 4. The direction was
  // given with length 2; without being normalised it would have led to y = 6.
  shot.PositionAt(ahead, 1.5f);
  ExpectSamePoint(ahead, TVector3(1.0f, 4.0f, 0.0f));
  ExpectSamePoint(shot.Position(), TVector3(1.0f, 2.0f, 0.0f));
  shot.Update(2.0f);
  ExpectSamePoint(shot.Position(), TVector3(1.0f, 6.0f, 0.0f));
  // The result is a point in time, not a time left: 8 units from the start at speed 4 take 2, plus
  // the start time 1 gives 3.
  EXPECT_FLOAT_EQ(shot.TimeToReach(TVector3(1.0f, 10.0f, 0.0f)), 3.0f);
}

TEST(MobileObjectTest, TrajectoryChangesKeepWhatTheyDoNotName) {
  TTestShot shot(TVector3(0.0f, 0.0f, 0.0f), 2.0f, TVector3(1.0f, 0.0f, 0.0f), 0.0f);
  shot.SetStartTime(1.0f);
  EXPECT_FLOAT_EQ(shot.GetTrajectory().GetStartTime(), 1.0f);
  ExpectSamePoint(shot.GetTrajectory().GetStart(), TVector3());
  shot.SetDirection(TVector3(0.0f, 3.0f, 0.0f));
  ExpectSamePoint(shot.GetTrajectory().GetDirection(), TVector3(0.0f, 1.0f, 0.0f));
  // Names direction, start point and start time but not the speed, which stays at 2. One time unit
  // after the start, z has gone from 4 to 2.
  shot.SetTrajectory(TVector3(0.0f, 0.0f, -5.0f), TVector3(1.0f, 1.0f, 4.0f), 2.0f);
  shot.Update(3.0f);
  ExpectSamePoint(shot.Position(), TVector3(1.0f, 1.0f, 2.0f));
}

TEST(MobileObjectTest, RecordKeepsThePathAndSpawnsTheSameShot) {
  TTestShot shot(TVector3(1.0f, 2.0f, 0.5f), 4.0f, TVector3(0.0f, 1.0f, 0.0f), 3.0f);
  shot.SetId(12);
  // Half a time unit at speed 4 moves the shot 2 units, so its position differs from its start
  // point. The record has to keep both, and a mix-up would show in y as 2 against 4.
  shot.Update(3.5f);
  const auto record = shot.MakeRecord();
  const auto& mobile = static_cast<const TMobileObjectRecord&>(*record);
  ExpectSamePoint(mobile.GetStartPoint(), TVector3(1.0f, 2.0f, 0.5f));
  ExpectSamePoint(mobile.GetDirection(), TVector3(0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(mobile.GetStartTime(), 3.0f);
  EXPECT_FLOAT_EQ(mobile.GetSpeed(), 4.0f);
  ExpectSamePoint(mobile.GetPosition(), TVector3(1.0f, 4.0f, 0.5f));

  const auto copy = record->Clone();
  const auto& copied = static_cast<const TMobileObjectRecord&>(*copy);
  // The id belongs to the general part of the record, so this shows that the clone copies more
  // than the path.
  EXPECT_EQ(copied.GetId(), 12);
  ExpectSamePoint(copied.GetStartPoint(), mobile.GetStartPoint());
  ExpectSamePoint(copied.GetPosition(), mobile.GetPosition());
  EXPECT_FLOAT_EQ(copied.GetSpeed(), 4.0f);
}

// Old streams put the component count 3 before each point; the layout of
// the mobile record is parsed by hand here to see exactly where.
TEST(MobileObjectTest, RecordPointsCarryTheCountOnlyInOldStreams) {
  struct Case {
    const char* tag;
    bool counted;
  };
  // The limit lies between the second and the third tag: "Vorhelm-1-058" still writes the count,
  // "Vorhelm-1-059" no longer does.
  const Case cases[] = {
      {"Vorhelm-1-05", true}, {"Vorhelm-1-058", true}, {"Vorhelm-1-059", false}, {"Vorhelm-3-10", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    TTestShot shot(TVector3(1.0f, 2.0f, 3.0f), 4.0f, TVector3(1.0f, 0.0f, 0.0f), 5.0f);
    shot.SetId(9);
    TDataStream stream(c.tag);
    TStringList names;
    TRawIdMapper ids;
    ASSERT_TRUE(shot.MakeRecord()->Save(stream, ids, names));
    stream.Rewind();
    // The type name is stored as a short index into the names list, not as text. The id after it
    // comes through the raw mapper unchanged.
    EXPECT_EQ(names.At(stream.ReadShort()), "Projectile");
    EXPECT_EQ(static_cast<int32_t>(stream.ReadInt()), 9);
    auto readPoint = [&](const TVector3& expected) {
      if (c.counted) {
        EXPECT_EQ(stream.ReadInt(), 3u);
      }
      TVector3 point;
      point.x = stream.ReadFloat();
      point.y = stream.ReadFloat();
      point.z = stream.ReadFloat();
      ExpectSamePoint(point, expected);
    };
    // The position comes first, then the flags as a count with one byte per bit, then start point,
    // direction, start time and speed. Position and start point are equal because the shot was
    // never updated.
    readPoint(TVector3(1.0f, 2.0f, 3.0f));
    const uint32_t bitCount = stream.ReadInt();
    for (uint32_t i = 0; i < bitCount; ++i) stream.ReadByte();
    readPoint(TVector3(1.0f, 2.0f, 3.0f));
    readPoint(TVector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(stream.ReadFloat(), 5.0f);
    EXPECT_FLOAT_EQ(stream.ReadFloat(), 4.0f);
    // Nothing may be left over: a field too many in the stream would pass the checks above and
    // show only here.
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_FALSE(stream.HasFailed());

    // The stream constructor reads the same layout back.
    stream.Rewind();
    // The type index has to be consumed beforehand, as the constructor begins reading after it.
    stream.ReadShort();
    world_test::TTestShotRecord back(stream);
    EXPECT_FALSE(stream.HasFailed());
    ExpectSamePoint(back.GetDirection(), TVector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(back.GetSpeed(), 4.0f);
  }
}

// --- the unit's second base --------------------------------------------------

TEST(CombatantInterfaceTest, TrackingNeedsARangeAboveTheTolerance) {
  struct Case {
    float range;
    bool tracks;
  };
  // The comparison is strict: a range equal to the tolerance 0.0001 does not count as tracking,
  // one just above it does.
  const Case cases[] = {{0.0f, false}, {0.0001f, false}, {0.00011f, true}, {6.0f, true}};
  for (const Case& c : cases) {
    const TFixedCombatant unit(8.0f, c.range);
    EXPECT_EQ(unit.HasTracking(), c.tracks) << c.range;
    EXPECT_FLOAT_EQ(unit.GetVision(), 8.0f);
    EXPECT_FLOAT_EQ(unit.GetTrackingRange(), c.range);
  }
}
