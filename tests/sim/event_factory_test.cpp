/*
 * Checks how events are written to a stream and how the factory turns a stream back into events.
 * Two small event classes stand in for real ones: the fixture files their readers under real type
 * names, tests write streams by hand or through Save, and ReadEvents looks up each type index in
 * the name table and calls the matching reader until it meets "End". A second fixture adds a world
 * with units, for events that refer to a unit by id. The factory is one shared instance, so each
 * registration is undone after the test.
 */
#include "sim/event_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "sim/event.h"
#include "sim/world.h"
#include "support/registry_scope.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/unit_test_rules.h"
#include "world/bit_set.h"
#include "world/id_mapper.h"

namespace {

// Test events: a plain event carrying a number, and a unit event that notes
// which unit it finds when applied. They borrow the names "Score" and
// "Facing" and are registered only while a test runs.
class TNumberEvent : public TEvent {
 public:
  static constexpr std::string_view kTypeName = "Score";

  TNumberEvent(float time, int32_t number) : TEvent(time), number_(number) {}
  TNumberEvent(float time, int32_t number, const TBitSet& bits) : TEvent(time, bits), number_(number) {}
  // Expects the type index to have been read already. The base class is built first and takes the
  // time, then the number follows, which is the order Save writes them in.
  explicit TNumberEvent(TDataStream& stream) : TEvent(stream), number_(static_cast<int32_t>(stream.ReadInt())) {}

  void Apply() override {}
  bool Save(TDataStream& stream, TIdMapper& idWriter, TStringList& nameTable) const override {
    // The base writes the type index and the time. When it fails, the number must not be written,
    // or the stream would hold a body without its header.
    if (!TEvent::Save(stream, idWriter, nameTable)) return false;
    // The cast keeps the bits of a negative number, and the reading constructor casts them back:
    // -3 goes out as 0xFFFFFFFD and returns as -3.
    stream.WriteInt(static_cast<uint32_t>(number_));
    return true;
  }
  std::string_view TypeName() const override { return kTypeName; }

  int32_t Number() const { return number_; }

 private:
  int32_t number_;
};

class TTurnEvent : public TUnitEvent {
 public:
  static constexpr std::string_view kTypeName = "Facing";

  TTurnEvent(float time, TGameObject& unit, TWorld& world) : TUnitEvent(time, unit, world) {}
  // Takes no world, yet must still find its unit; the tests run both constructors through the same
  // checks.
  TTurnEvent(float time, TGameObject& unit) : TUnitEvent(time, unit) {}
  TTurnEvent(TDataStream& stream, TWorld* world) : TUnitEvent(stream, world) {}

  void Apply() override {
    const Combatant* unit = Subject();
    // -1 means applied but no unit found, as opposed to the starting value.
    found_ = unit != nullptr ? unit->GetId() : -1;
  }
  std::string_view TypeName() const override { return kTypeName; }

  int32_t Found() const { return found_; }

 private:
  // -2 means Apply has not run yet, so a test can tell that apart from a search that found
  // nothing.
  int32_t found_ = -2;
};

class EventFactoryTest : public ::testing::Test {
 protected:
  // The test events take real names; the real readers come back afterwards.
  TRegistryScope<TEventFactory> scope_;

  void SetUp() override {
    Factory().Register(
        TNumberEvent::kTypeName,
        [](TDataStream& stream, const TEventFactoryContext&, const TStringList&) -> std::unique_ptr<TEvent> {
          return std::make_unique<TNumberEvent>(stream);
        });
    Factory().Register(
        TTurnEvent::kTypeName,
        [](TDataStream& stream, const TEventFactoryContext& context, const TStringList&) -> std::unique_ptr<TEvent> {
          // The world comes from the context of the reading call and is not in the stream; a null
          // world leaves the event without a subject.
          return std::make_unique<TTurnEvent>(stream, context.world);
        });
  }
  void TearDown() override {
    Factory().Unregister(TNumberEvent::kTypeName);
    Factory().Unregister(TTurnEvent::kTypeName);
  }

  static TEventFactory& Factory() { return TEventFactory::Instance(); }

  // A stream of number events in the given order, closed by "End".
  static void WriteNumbers(TDataStream& stream, TStringList& names, const std::vector<std::pair<float, int>>& events) {
    TRawIdMapper ids;
    for (const auto& [time, number] : events) TNumberEvent(time, number).Save(stream, ids, names);
    // IndexOf adds a name that is missing, so asking for "End" last puts it behind the event
    // names. With no events it would get index 0.
    stream.WriteShort(static_cast<uint16_t>(names.IndexOf("End")));
  }

  static int32_t NumberOf(const std::unique_ptr<TEvent>& event) {
    // The cast is unchecked, so this may be used only on events known to be number events.
    return static_cast<const TNumberEvent&>(*event).Number();
  }
};

TEST_F(EventFactoryTest, KnowsTheTwentyOneTypeNamesInTheirOrder) {
  const std::vector<std::string_view> expected = {
      "Facing",    "Movement",  "Damage",      "Vision",        "Heal",         "Ammo",          "Bounce",
      "Animation", "Resupply",  "StopActions", "SpecialEffect", "Score",        "Calorie",       "LayEgg",
      "RenewGoo",  "RevealMap", "Deployment",  "Rules",         "ToggleShield", "PsychicDamage", "Name"};
  const auto names = TEventFactory::TypeNames();
  EXPECT_EQ(std::vector<std::string_view>(names.begin(), names.end()), expected);
}

TEST_F(EventFactoryTest, RegistersOnlyUnderEventTypeNames) {
  const auto reader = [](TDataStream& stream, const TEventFactoryContext&, const TStringList&) {
    return std::unique_ptr<TEvent>(std::make_unique<TNumberEvent>(stream));
  };
  // Near misses as well as foreign names: the match is exact, so a lower-case first letter or a
  // trailing space is enough to be refused.
  for (std::string_view name : {"End", "MapTile", "Combatant", "movement", "", "Facing "}) {
    EXPECT_FALSE(TEventFactory::IsKnownTypeName(name)) << name;
    EXPECT_FALSE(Factory().Register(name, reader)) << name;
    EXPECT_FALSE(Factory().IsRegistered(name)) << name;
  }
  EXPECT_TRUE(Factory().IsRegistered("Score"));
  // Another suite of the same process may have filed the real reader.
  Factory().Unregister("Movement");
  EXPECT_FALSE(Factory().IsRegistered("Movement"));
  EXPECT_TRUE(Factory().Register("Movement", reader));
  EXPECT_TRUE(Factory().IsRegistered("Movement"));
  Factory().Unregister("Movement");
  EXPECT_FALSE(Factory().IsRegistered("Movement"));
}

TEST_F(EventFactoryTest, ReadsUntilEndInStreamOrder) {
  TDataStream stream;
  TStringList names;
  // The times are out of order on purpose: reading keeps the stream's order, and sorting is not
  // the factory's job.
  WriteNumbers(stream, names, {{3.0f, 30}, {1.0f, 10}, {2.0f, 20}});
  stream.WriteInt(0xABCDu);  // what follows the events is not theirs
  stream.Rewind();

  TEventVector events;
  // An event already in the vector must stay in front, since reading appends: 5 first, then 30, 10
  // and 20.
  events.push_back(std::make_unique<TNumberEvent>(0.5f, 5));
  ASSERT_TRUE(Factory().ReadEvents(TEventFactoryContext{}, events, stream, names));

  ASSERT_EQ(events.size(), 4u);
  const std::vector<int32_t> numbers = {NumberOf(events[0]), NumberOf(events[1]), NumberOf(events[2]),
                                        NumberOf(events[3])};
  EXPECT_EQ(numbers, (std::vector<int32_t>{5, 30, 10, 20}));
  EXPECT_FLOAT_EQ(events[1]->GetTime(), 3.0f);
  // Reading has to stop right behind the "End" index, so the next four bytes are still there for
  // the caller.
  EXPECT_EQ(stream.ReadInt(), 0xABCDu);
  EXPECT_FALSE(stream.HasFailed());
}

// A stream the factory cannot read whole is rejected, and nothing of it is
// kept: no event has a length, so one unreadable event spoils the rest.
struct TBadStreamCase {
  const char* label;
  std::vector<std::string> table;
  std::vector<uint16_t> indices;  // each "Score" index is followed by a good event body
  bool truncateLast;
};

class EventFactoryRejectTest : public EventFactoryTest, public ::testing::WithParamInterface<TBadStreamCase> {};

TEST_P(EventFactoryRejectTest, RejectsTheWholeStream) {
  const TBadStreamCase& bad = GetParam();
  TStringList names;
  // Fills the table in the given order, so the position in the case's table is the index used in
  // the stream.
  for (const std::string& name : bad.table) names.IndexOf(name);
  TDataStream stream;
  for (uint16_t index : bad.indices) {
    stream.WriteShort(index);
    // Other indices get no body. The reader must give up at such an index, because it cannot know
    // how many bytes to skip.
    if (names.At(index) == "Score") {
      stream.WriteFloat(1.0f);
      stream.WriteInt(7);
    }
  }
  if (bad.truncateLast) stream.Body().pop_back();
  stream.Rewind();

  TEventVector events;
  // Put there beforehand to show that a rejected stream neither clears the caller's events nor
  // leaves its own readable ones behind.
  events.push_back(std::make_unique<TNumberEvent>(0.5f, 5));
  EXPECT_FALSE(Factory().ReadEvents(TEventFactoryContext{}, events, stream, names));
  EXPECT_TRUE(stream.HasFailed());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(NumberOf(events[0]), 5);
}

// Index 0 is "Score" wherever there is a table. In NotAnEventName, {0, 1, 2} is a good event, then
// "MapTile", which is no event type, then "End". EventNameWithoutReader has the same shape, but
// "Heal" is a known type for which the test files no reader.
INSTANTIATE_TEST_SUITE_P(
    Streams, EventFactoryRejectTest,
    ::testing::Values(TBadStreamCase{"NoEnd", {"Score", "End"}, {0, 0}, false},
                      TBadStreamCase{"EmptyData", {"Score", "End"}, {}, false},
                      TBadStreamCase{"CutInsideEvent", {"Score", "End"}, {0, 0, 1}, true},
                      TBadStreamCase{"CutInsideEndIndex", {"Score", "End"}, {0, 1}, true},
                      TBadStreamCase{"IndexOutsideTable", {"Score", "End"}, {0, 2, 1}, false},
                      TBadStreamCase{"EmptyTable", {}, {0}, false},
                      TBadStreamCase{"NotAnEventName", {"Score", "MapTile", "End"}, {0, 1, 2}, false},
                      TBadStreamCase{"EventNameWithoutReader", {"Score", "Heal", "End"}, {0, 1, 2}, false}),
    [](const ::testing::TestParamInfo<TBadStreamCase>& info) { return std::string(info.param.label); });

TEST_F(EventFactoryTest, EventVisibilityHasOneBitPerPlayer) {
  TNumberEvent event(1.0f, 1);
  EXPECT_EQ(event.GetFlags().Size(), 2u);
  EXPECT_FALSE(event.TestFlag(0));
  EXPECT_FALSE(event.TestFlag(1));

  event.SetFlag(1);
  // Players outside the range are ignored when set and read as false, so callers need no range
  // check of their own.
  event.SetFlag(5);   // no such player
  event.SetFlag(-1);  // no such player
  EXPECT_FALSE(event.TestFlag(0));
  EXPECT_TRUE(event.TestFlag(1));
  EXPECT_FALSE(event.TestFlag(5));
  EXPECT_FALSE(event.TestFlag(-1));
  event.ClearFlag(1);
  EXPECT_FALSE(event.TestFlag(1));

  TBitSet bits(2);
  bits.Set(0, true);
  event.AssignFlags(bits);
  bits.Set(1, true);  // a copy was taken
  EXPECT_TRUE(event.TestFlag(0));
  EXPECT_FALSE(event.TestFlag(1));

  TBitSet both(2);
  both.SetAll(true);
  const TNumberEvent given(2.0f, 2, both);
  // Changed after the event was built: the constructor has to copy the bits just as AssignFlags
  // does.
  both.Set(0, false);
  EXPECT_TRUE(given.TestFlag(0));
  EXPECT_TRUE(given.TestFlag(1));
}

TEST_F(EventFactoryTest, EventHeaderIsTypeIndexAndTimeAndReadsBackWithoutVisibility) {
  TNumberEvent event(12.5f, -3);
  event.SetFlag(0);
  TStringList names;
  names.IndexOf("Vision");  // the table may already hold other names
  TDataStream stream;
  TRawIdMapper ids;
  ASSERT_TRUE(event.Save(stream, ids, names));

  // With "Vision" at index 0, "Score" gets index 1. The whole event is ten bytes: two for the
  // index, four for the time and four for the number. The flag set above adds none.
  TDataStream expected;
  expected.WriteShort(1);
  expected.WriteFloat(12.5f);
  expected.WriteInt(static_cast<uint32_t>(-3));
  EXPECT_EQ(stream.Body(), expected.Body());

  stream.Rewind();
  // The type index has to be taken off first, as the factory does, because the constructor begins
  // at the time.
  EXPECT_EQ(stream.ReadShort(), 1);
  const TNumberEvent read(stream);
  EXPECT_FLOAT_EQ(read.GetTime(), 12.5f);
  EXPECT_EQ(read.Number(), -3);
  EXPECT_FALSE(read.TestFlag(0));
  EXPECT_FALSE(read.TestFlag(1));
}

// Unit events against a world holding real units.
class UnitEventTest : public EventFactoryTest {
 protected:
  void SetUp() override {
    // The base version files the test readers; without this call ReadEvents would not know
    // "Facing" here.
    EventFactoryTest::SetUp();
    rules_ = unit_test::MakeRules();
    world_ = std::make_unique<TWorld>();
  }

  // The list takes over the very object, so the reference stays good after the move, but only
  // until the unit is removed from the world.
  Combatant& AddUnit(int32_t owner) {
    auto unit = std::make_unique<Combatant>(*rules_->FindUnitType("Grunt"), rules_->FindWeaponType("Grunt"), owner,
                                            TVector3(3.0f, 4.0f, 0.0f), 0.0f);
    Combatant& added = *unit;
    world_->Add(std::move(unit));
    return added;
  }

  TTempFolder folder_;
  // Declared before the world, so it is destroyed after it: the units are built from types that
  // live in these rules.
  std::unique_ptr<TGameData> rules_;
  std::unique_ptr<TWorld> world_;
};

TEST_F(UnitEventTest, TakesTheUnitsFlagsAndFindsItByIdInTheUnitList) {
  AddUnit(0);
  Combatant& unit = AddUnit(1);
  unit.SetFlag(1, true);
  ASSERT_GE(unit.GetId(), 0);

  TTurnEvent byId(4.0f, unit, *world_);
  TTurnEvent byObject(4.0f, unit);
  // Set after both events were made, so flag 0 must stay clear in them: an event keeps the flags
  // its unit had when it was recorded.
  unit.SetFlag(0, true);  // later sightings do not reach recorded events
  for (TTurnEvent* event : {&byId, &byObject}) {
    EXPECT_FALSE(event->TestFlag(0));
    EXPECT_TRUE(event->TestFlag(1));
    EXPECT_EQ(event->SubjectId(), unit.GetId());
    EXPECT_EQ(event->Subject(), &unit);
  }

  // Copied first, because the reference must not be used once the unit has left the world.
  const int32_t id = unit.GetId();
  world_->RemoveById(id);
  byId.Apply();
  EXPECT_EQ(byId.Found(), -1);
  // The id outlives the unit: only the lookup fails, not the record of whom the event was about.
  EXPECT_EQ(byId.SubjectId(), id);
}

TEST_F(UnitEventTest, WritesTheSubjectThroughTheIdWriterAndReadsItUnchanged) {
  // Two units come first, so that the subject's own id is unlikely to be mistaken for the external
  // id 0 expected below.
  AddUnit(0);
  AddUnit(0);
  Combatant& unit = AddUnit(1);
  const TTurnEvent event(6.0f, unit, *world_);

  // A translating writer gives the first object it meets the external id 0.
  TIdMapper writer;
  TStringList names;
  TDataStream stream;
  ASSERT_TRUE(event.Save(stream, writer, names));
  stream.WriteShort(static_cast<uint16_t>(names.IndexOf("End")));
  // Type index 0, the time, the external id 0 and then index 1 for "End", twelve bytes in all.
  TDataStream expected;
  expected.WriteShort(0);
  expected.WriteFloat(6.0f);
  expected.WriteInt(0);
  expected.WriteShort(1);
  EXPECT_EQ(stream.Body(), expected.Body());

  // The stream's id is taken as it stands: raw ids find the unit again.
  TDataStream raw;
  // This mapper writes ids untranslated, which is what lets the event read back find the unit in
  // the same world.
  TRawIdMapper rawIds;
  TStringList rawNames;
  ASSERT_TRUE(event.Save(raw, rawIds, rawNames));
  raw.WriteShort(static_cast<uint16_t>(rawNames.IndexOf("End")));
  raw.Rewind();
  TEventFactoryContext context;
  context.world = world_.get();
  TEventVector events;
  ASSERT_TRUE(Factory().ReadEvents(context, events, raw, rawNames));
  ASSERT_EQ(events.size(), 1u);
  auto& read = static_cast<TTurnEvent&>(*events[0]);
  EXPECT_EQ(read.SubjectId(), unit.GetId());
  read.Apply();
  EXPECT_EQ(read.Found(), unit.GetId());
  EXPECT_FALSE(read.TestFlag(1));
}

TEST_F(UnitEventTest, SubjectIsNullWithoutAWorldOrForAnIdThatIsNoUnit) {
  Combatant& unit = AddUnit(0);
  // Two bodies without type indices, written by hand: each constructor call below takes eight
  // bytes, so the second event starts where the first one stopped.
  TDataStream stream;
  stream.WriteFloat(1.0f);
  stream.WriteInt(static_cast<uint32_t>(unit.GetId()));
  stream.WriteFloat(1.0f);
  // The world holds a single unit, so an id 100 higher belongs to nobody.
  stream.WriteInt(static_cast<uint32_t>(unit.GetId() + 100));
  stream.Rewind();
  const TTurnEvent noWorld(stream, nullptr);
  const TTurnEvent noUnit(stream, world_.get());
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_EQ(noWorld.SubjectId(), unit.GetId());
  EXPECT_EQ(noWorld.Subject(), nullptr);
  EXPECT_EQ(noUnit.Subject(), nullptr);
}

}  // namespace
