// The lists of the computer opponent's state file (its unit records and
// patrol routes), and a route's progress worked out again from the last
// played turn's movement events.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_unit_record.h"
#include "ai/patrol_route.h"
#include "app/data_stream.h"
#include "sim/event_list.h"
#include "sim/event_registration.h"
#include "sim/unit_events.h"
#include "support/shipped_world.h"
#include "units/combatant.h"
#include "world/id_mapper.h"

namespace {

TAIUnitRecordList TwoRecords() {
  TAIUnitRecordList records;
  records.push_back(std::make_unique<TAIUnitRecord>(4, "Guard"));
  records.push_back(std::make_unique<TAIUnitRecord>(9, "Scout 2"));
  records.back()->SetState(kAIMoveObjective);
  records.back()->SetPoint(TVector3(3.0f, 4.0f, 0.0f));
  records.back()->SaveState();
  return records;
}

TPatrolRouteList TwoRoutes() {
  TPatrolRouteList routes;
  routes.push_back(std::make_unique<TPatrolRoute>("North", "circular"));
  routes.back()->AddPoint(TVector3(1.0f, 1.0f, 0.0f));
  routes.back()->AddPoint(TVector3(5.0f, 1.0f, 0.0f));
  routes.back()->AddUnit(4, TVector3(4.0f, 1.0f, 0.0f));
  routes.push_back(std::make_unique<TPatrolRoute>("Empty", "reverse"));
  return routes;
}

TEST(AIStateListsTest, RecordListsRoundTripAtEachVersion) {
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-2-249", "Vorhelm-2-25"}) {
    SCOPED_TRACE(tag);
    TDataStream stream(tag);
    WriteAIUnitRecords(stream, TwoRecords());
    stream.Rewind();
    TAIUnitRecordList read;
    ASSERT_TRUE(ReadAIUnitRecords(stream, read));
    EXPECT_EQ(stream.Remaining(), 0U);
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[1]->Name(), "Scout 2");
    EXPECT_EQ(read[1]->Point(), TVector3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(read[1]->SavedState(), stream.GetVersion() > 2.249f ? kAIMoveObjective : 0);
  }
}

TEST(AIStateListsTest, RouteListsRoundTripAtEachVersion) {
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-2-249", "Vorhelm-2-25"}) {
    SCOPED_TRACE(tag);
    TDataStream stream(tag);
    WritePatrolRoutes(stream, TwoRoutes());
    stream.Rewind();
    TPatrolRouteList read;
    ASSERT_TRUE(ReadPatrolRoutes(stream, read));
    EXPECT_EQ(stream.Remaining(), 0U);
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[0]->Name(), "North");
    EXPECT_EQ(read[0]->GetCurrentPoint(4), TVector3(5.0f, 1.0f, 0.0f));
    EXPECT_EQ(read[1]->PointCount(), 0);
  }
}

// Each damage drops the whole list: nothing of it is kept half read.
TEST(AIStateListsTest, DamagedListsAreDroppedWhole) {
  struct TCase {
    const char* what;
    std::size_t cut;     // bytes cut off the end
    int32_t count;       // the count written over the first, when not 0
  };
  for (const TCase& c : {TCase{"truncated", 1, 0}, TCase{"count beyond the bytes", 0, 0x10000},
                         TCase{"negative count", 0, -1}, TCase{"one more than there are", 0, 3}}) {
    SCOPED_TRACE(c.what);
    TDataStream records("Vorhelm-2-25");
    WriteAIUnitRecords(records, TwoRecords());
    TDataStream routes("Vorhelm-2-25");
    WritePatrolRoutes(routes, TwoRoutes());
    for (TDataStream* stream : {&records, &routes}) {
      std::vector<uint8_t>& body = stream->Body();
      body.resize(body.size() - c.cut);
      if (c.count != 0) {
        for (int b = 0; b < 4; ++b) body[b] = static_cast<uint8_t>(static_cast<uint32_t>(c.count) >> (8 * b));
      }
      stream->Rewind();
    }
    TAIUnitRecordList readRecords = TwoRecords();
    EXPECT_FALSE(ReadAIUnitRecords(records, readRecords));
    EXPECT_TRUE(readRecords.empty());
    EXPECT_TRUE(records.HasFailed());
    TPatrolRouteList readRoutes = TwoRoutes();
    EXPECT_FALSE(ReadPatrolRoutes(routes, readRoutes));
    EXPECT_TRUE(readRoutes.empty());
    EXPECT_TRUE(routes.HasFailed());
  }
}

// A route whose member, step and turn-start lists differ in length is no
// route: the list it stands in is dropped.
TEST(AIStateListsTest, ARouteWithUnequalListsDropsTheList) {
  TDataStream stream("Vorhelm-2-25");
  stream.WriteInt(1);
  stream.WriteString("Gate");
  stream.WriteString("plain");
  stream.WriteInt(1);
  TVector3(1.0f, 1.0f, 0.0f).Write(stream);
  for (const uint32_t count : {2U, 1U, 2U}) {
    stream.WriteInt(count);
    for (uint32_t i = 0; i < count; ++i) stream.WriteInt(1);
  }
  stream.Rewind();
  TPatrolRouteList routes;
  EXPECT_FALSE(ReadPatrolRoutes(stream, routes));
  EXPECT_TRUE(routes.empty());
}

class PatrolRouteEventsTest : public test_world::ShippedWorldTest {
 protected:
  void SetUp() override {
    ShippedWorldTest::SetUp();
    RegisterEventReaders();
  }
  // One turn of events as side 1 receives them.
  void AddTurn(TEventList& list, std::vector<std::unique_ptr<TEvent>> events) {
    TEventList recorded;
    for (auto& event : events) {
      event->SetFlag(1);
      recorded.Add(std::move(event));
    }
    TRawIdMapper ids;
    TDataStream stream("Vorhelm-2-26");
    ASSERT_TRUE(recorded.SaveForPlayer(stream, ids, 1));
    stream.Rewind();
    TEventFactoryContext context;
    context.world = world_.get();
    ASSERT_TRUE(list.LoadTurn(stream, context));
  }
  std::unique_ptr<TEvent> Step(float time, Combatant& unit, float x) {
    return std::make_unique<TMovementEvent>(time, unit, *world_, TVector3(x, 0.0f, 0.0f), TVector3(x, 0.0f, 0.0f));
  }
};

// Only the last played turn counts, and only the unit's own steps: on a
// circular route of three points, the unit at point 2 at the turn's start
// reached points 2 and 3 in it.
TEST_F(PatrolRouteEventsTest, TheLastTurnsMovementOfTheUnitAdvancesItsRoute) {
  Combatant* walker = test_world::PlaceUnit(*world_, "Grunt", 1, TVector3(10.0f, 0.0f, 0.0f));
  Combatant* other = test_world::PlaceUnit(*world_, "Grunt", 1, TVector3(30.0f, 0.0f, 0.0f));
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(other, nullptr);
  TEventList events;
  {
    std::vector<std::unique_ptr<TEvent>> turn;
    // An older turn: a step onto point 2 that does not count.
    turn.push_back(Step(1.0f, *walker, 10.2f));
    AddTurn(events, std::move(turn));
  }
  {
    std::vector<std::unique_ptr<TEvent>> turn;
    turn.push_back(Step(11.0f, *walker, 9.5f));
    turn.push_back(Step(12.0f, *other, 20.0f));
    turn.push_back(Step(13.0f, *walker, 15.0f));
    turn.push_back(Step(14.0f, *walker, 20.5f));
    AddTurn(events, std::move(turn));
  }
  TPatrolRoute route("Loop", "circular");
  for (const float x : {0.0f, 10.0f, 20.0f}) route.AddPoint(TVector3(x, 0.0f, 0.0f));
  ASSERT_TRUE(route.AddUnit(walker->GetId(), walker->Position()));
  route.UpdateFromMovementEvents(walker->GetId(), events);
  EXPECT_EQ(route.Step(walker->GetId()), 1);
  // A replay with no step of its own leaves the turn-start step.
  ASSERT_TRUE(route.AddUnit(other->GetId(), TVector3(0.0f, 0.0f, 0.0f)));
  route.UpdateFromMovementEvents(other->GetId(), events);
  EXPECT_EQ(route.Step(other->GetId()), 1);
}

}  // namespace
