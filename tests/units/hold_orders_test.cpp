/*
 * Exercises the orders a unit carries out on the spot: holding for a time, killing itself and
 * laying an egg. The central rule is that time is passed on exactly: an order that ends between
 * two ticks reports the rest through GetTimeUsed, and the next order in the chain starts at the
 * true end instead of the tick. Most tests queue orders in list_, run ticks and compare the
 * journal of events with their times. Others check the point markers, the return to the unstarted
 * state on a rewind or reset, and the stream records.
 */
#include "units/hold_orders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "sim/event.h"
#include "sim/resolver_test_world.h"
#include "sim/unit_events.h"
#include "support/vector_expect.h"
#include "units/order_factory.h"
#include "units/order_list.h"
#include "units/order_test_world.h"
#include "units/test_orders.h"
#include "world/id_mapper.h"

namespace {

using order_test::TTestOrder;
using resolver_test::Names;

// An order list over the resolver's world, with the readers of the three
// orders filed while a test runs.
class HoldOrdersTest : public order_test::OrderWorldTest {
 protected:
  // The list owns the order; the returned pointer stays usable for checking the times at which it
  // was updated. An end of kAtOnce makes it finish in its first update, which shows when the order
  // before it handed over.
  TTestOrder* AddTest(int32_t unitId, const std::string& label, float end) {
    return Add(std::make_unique<TTestOrder>(unitId, *resolver_, label, end));
  }

};

// --- Hold ----------------------------------------------------------------------------------

TEST_F(HoldOrdersTest, HoldStandsForItsDurationAndHandsOnTheTimeAfterItsEnd) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  THoldOrder* hold = Add(std::make_unique<THoldOrder>(grunt.GetId(), *resolver_, 2.0f));
  TTestOrder* after = AddTest(grunt.GetId(), "after", TTestOrder::kAtOnce);
  EXPECT_FALSE(hold->IsActive());
  EXPECT_EQ(hold->GetStartTime(), THoldOrder::kNotStarted);

  list_.RunTick(1.0f);
  EXPECT_TRUE(hold->IsActive());
  EXPECT_FLOAT_EQ(hold->GetStartTime(), 1.0f);
  list_.RunTick(2.9f);
  EXPECT_TRUE(after->Times().empty());
  // The hold began at 1.0 and lasts 2.0, so it ends at 3.0. The tick at 3.25 leaves 0.25 over, and
  // the next order is updated at 3.25 - 0.25 = 3.0.
  list_.RunTick(3.25f);

  EXPECT_NEAR(hold->GetTimeUsed(), 0.25f, 1e-5f);
  ASSERT_EQ(after->Times().size(), 1u);
  EXPECT_NEAR(after->Times()[0], 3.0f, 1e-5f);
  // The unit stands from the start of the hold, and the chain running out at 3.0 adds no second
  // "Stand".
  EXPECT_EQ(Journal(), (Names{At("Animation", 1.0f, "Stand")}));
}

TEST_F(HoldOrdersTest, HoldOfNoDurationEndsInItsFirstUpdateAtTheTimeItStarted) {
  // The previous order ends at 4.7 within the tick at 5.0: the hold starts
  // and ends at 4.7, and so does the order after it.
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  AddTest(grunt.GetId(), "before", 4.7f);
  THoldOrder* hold = Add(std::make_unique<THoldOrder>(grunt.GetId(), *resolver_, 0.0f));
  TTestOrder* after = AddTest(grunt.GetId(), "after", TTestOrder::kAtOnce);

  list_.RunTick(5.0f);

  EXPECT_NEAR(hold->GetStartTime(), 4.7f, 1e-5f);
  // The time left over is counted from the moment the hold was updated, 4.7, not from the tick at
  // 5.0, so it is 0 here.
  EXPECT_EQ(hold->GetTimeUsed(), 0.0f);
  ASSERT_EQ(after->Times().size(), 1u);
  EXPECT_NEAR(after->Times()[0], 4.7f, 1e-5f);
  EXPECT_FALSE(list_.HasOrders(grunt.GetId()));
}

TEST_F(HoldOrdersTest, HoldOfAGoneUnitEndsAtOnceWithoutEvents) {
  THoldOrder* hold = Add(std::make_unique<THoldOrder>(777, *resolver_, 5.0f));
  TTestOrder* after = AddTest(777, "after", TTestOrder::kAtOnce);
  list_.RunTick(1.0f);
  EXPECT_FALSE(hold->IsActive());
  // The hold would last 5.0, yet for a missing unit it ends at once and hands the whole tick on,
  // so the next order runs at 1.0.
  EXPECT_EQ(after->Times(), (std::vector<float>{1.0f}));
  EXPECT_EQ(events_.GetEventCount(), 0);
}

TEST_F(HoldOrdersTest, RewindReturnsTheHoldToNotBegunAndTheReplayMatches) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  THoldOrder* hold = Add(std::make_unique<THoldOrder>(grunt.GetId(), *resolver_, 1.5f));
  list_.RunTick(0.5f);
  // The hold runs from 0.5 to 2.0, so this tick finishes it with 0.5 to spare. The replay below
  // must give the same figure.
  list_.RunTick(2.5f);
  EXPECT_FALSE(list_.HasOrders(grunt.GetId()));
  EXPECT_FALSE(hold->GetMarker().IsChanged());

  // Finished orders stay with their chain, which is why the rewind can bring the hold back and the
  // pointer to it is still good.
  list_.Rewind();
  EXPECT_FALSE(hold->IsActive());
  EXPECT_EQ(hold->GetStartTime(), THoldOrder::kNotStarted);
  EXPECT_TRUE(hold->GetMarker().IsChanged());
  EXPECT_TRUE(list_.HasOrders(grunt.GetId()));

  list_.RunTick(0.5f);
  EXPECT_FLOAT_EQ(hold->GetStartTime(), 0.5f);
  list_.RunTick(2.5f);
  EXPECT_NEAR(hold->GetTimeUsed(), 0.5f, 1e-5f);
}

// --- markers and planning ------------------------------------------------------------------

TEST_F(HoldOrdersTest, MarkersStandWhereThePreviousOrderLeavesTheUnit) {
  Combatant& queen = Unit("Queen", 0, TVector3(2.5f, 2.5f, 0.0f));
  const int32_t id = queen.GetId();
  const TVector3 there(6.5f, 4.5f, 0.0f);
  const TVector3 further(8.5f, 1.5f, 0.0f);

  THoldOrder* hold = Add(std::make_unique<THoldOrder>(id, *resolver_, 1.0f));
  // The test order only states where it would leave the unit. The position is set before the next
  // order is added, so that the marker of that order can stand there.
  AddTest(id, "walk", 1.0f)->SetEndPosition(there);
  TCommitSuicideOrder* suicide = Add(std::make_unique<TCommitSuicideOrder>(id, *resolver_));
  AddTest(id, "walk on", 1.0f)->SetEndPosition(further);
  TLayEggOrder* egg = Add(std::make_unique<TLayEggOrder>(id, *resolver_));

  struct Case {
    // The markers are held by reference and belong to their orders, which the list keeps alive for
    // the whole test.
    const TOrderPointMarker& marker;
    std::string name;
    TVector3 at;
  };
  // The hold comes first in the chain, so its marker stands at the unit itself. The other two take
  // the end of the walk before them, since the queen has not moved yet.
  const Case cases[] = {{hold->GetMarker(), "HoldPoint", queen.Position()},
                        {suicide->GetMarker(), "SuicidePoint", there},
                        {egg->GetMarker(), "LayPoint", further}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.marker.IsBuilt());
    EXPECT_EQ(c.marker.GetName(), c.name);
    ExpectNear(c.marker.GetPosition(), c.at);
  }
  ExpectNear(egg->EndPosition(), further);
}

TEST_F(HoldOrdersTest, ShowMarkerHidesOrShowsOnlyWhileTheUnitExists) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  THoldOrder* hold = Add(std::make_unique<THoldOrder>(grunt.GetId(), *resolver_, 1.0f));
  TCommitSuicideOrder* suicide = Add(std::make_unique<TCommitSuicideOrder>(grunt.GetId(), *resolver_));
  TLayEggOrder* egg = Add(std::make_unique<TLayEggOrder>(grunt.GetId(), *resolver_));

  // This id is not the grunt's, so the grunt's markers are hidden. Each one is still drawn once.
  list_.ShowMarkers(grunt.GetId() + 1);
  for (const TOrderPointMarker* marker : {&hold->GetMarker(), &suicide->GetMarker(), &egg->GetMarker()}) {
    EXPECT_TRUE(marker->IsHidden()) << marker->GetName();
    EXPECT_EQ(marker->GetDrawCount(), 1) << marker->GetName();
  }
  list_.ShowMarkers(grunt.GetId());
  for (const TOrderPointMarker* marker : {&hold->GetMarker(), &suicide->GetMarker(), &egg->GetMarker()}) {
    EXPECT_FALSE(marker->IsHidden()) << marker->GetName();
  }

  THoldOrder orphan(777, *resolver_, 1.0f);
  orphan.ShowMarker(false);
  // Without its unit the order leaves the marker untouched: it is neither hidden nor drawn.
  EXPECT_FALSE(orphan.GetMarker().IsHidden());
  EXPECT_EQ(orphan.GetMarker().GetDrawCount(), 0);
}

TEST_F(HoldOrdersTest, PlannedTimesAreFixedPerClass) {
  struct Case {
    std::unique_ptr<TOrder> order;
    float planned;
  };
  // The hold plans 1.0 whether it lasts 0 or 7.5, so its planned time does not follow its
  // duration.
  Case cases[] = {{std::make_unique<THoldOrder>(1, *resolver_, 0.0f), 1.0f},
                  {std::make_unique<THoldOrder>(1, *resolver_, 7.5f), 1.0f},
                  {std::make_unique<TCommitSuicideOrder>(1, *resolver_), 0.0f},
                  {std::make_unique<TLayEggOrder>(1, *resolver_), 2.0f}};
  for (const Case& c : cases) EXPECT_EQ(c.order->PlannedTime(), c.planned) << c.order->Name();
}

// --- CommitSuicide -------------------------------------------------------------------------

TEST_F(HoldOrdersTest, CommitSuicideKillsItsUnitOnceAndTakesNoTime) {
  Combatant& splatter = Unit("Splatter", 0, TVector3(2.5f, 2.5f, 0.0f));
  TCommitSuicideOrder* suicide = Add(std::make_unique<TCommitSuicideOrder>(splatter.GetId(), *resolver_));
  EXPECT_FALSE(suicide->IsActive());

  // Update is called directly, so the journal holds what the order itself records and nothing from
  // the list, such as the "Stand" of a chain that has run out.
  EXPECT_TRUE(suicide->Update(1.25f));
  EXPECT_TRUE(suicide->IsActive());
  EXPECT_TRUE(splatter.IsDestroyed());
  EXPECT_EQ(Journal(), (Names{At("Damage", 1.25f)}));

  // Without a reset a second run kills nothing more.
  EXPECT_TRUE(suicide->Update(1.5f));
  EXPECT_EQ(events_.GetEventCount(), 1);
  suicide->Reset();
  EXPECT_FALSE(suicide->IsActive());
  EXPECT_TRUE(suicide->GetMarker().IsChanged());
}

TEST_F(HoldOrdersTest, CommitSuicideOfAGoneUnitEndsWithoutEvents) {
  TCommitSuicideOrder suicide(777, *resolver_);
  EXPECT_TRUE(suicide.Update(1.0f));
  EXPECT_FALSE(suicide.IsActive());
  EXPECT_EQ(events_.GetEventCount(), 0);
}

// --- LayEgg ----------------------------------------------------------------------------------

TEST_F(HoldOrdersTest, LayEggLaysTwoTimeUnitsAfterItStartsNotAtTheTick) {
  Combatant& queen = Unit("Queen", 0, TVector3(2.5f, 2.5f, 0.0f));
  // An egg uses up 1 unit of food, so 0.5 must be left at the end.
  queen.SetFoodStore(1.5f);
  TLayEggOrder* egg = Add(std::make_unique<TLayEggOrder>(queen.GetId(), *resolver_));

  list_.RunTick(1.0f);
  EXPECT_TRUE(egg->IsActive());
  EXPECT_FLOAT_EQ(egg->GetStartTime(), 1.0f);
  list_.RunTick(2.95f);
  EXPECT_TRUE(list_.HasOrders(queen.GetId()));
  // Laying began at 1.0 and takes 2.0, so the egg is due at 3.0. The tick at 2.95 is too early,
  // and this one lays it with 0.5 left over.
  list_.RunTick(3.5f);

  EXPECT_FALSE(list_.HasOrders(queen.GetId()));
  EXPECT_NEAR(egg->GetTimeUsed(), 0.5f, 1e-5f);
  // The queen stands from the moment the egg was laid.
  EXPECT_EQ(Journal(), (Names{At("Animation", 1.0f, "LayEgg"), At("LayEgg", 3.0f), At("Animation", 3.0f, "Stand")}));
  EXPECT_NEAR(queen.GetFoodStore(), 0.5f, 1e-5f);
}

TEST_F(HoldOrdersTest, LayEggWithoutAQueenWithFoodLaysNothingAndStands) {
  struct Case {
    std::string type;
    float food;
    bool lays;
  };
  // Laying needs 1 unit of food, less a small tolerance: 0.99995 is enough and 0.9998 is not. The
  // grunt has plenty of food but still lays nothing, so the kind of unit counts as well.
  const Case cases[] = {{"Queen", 0.5f, false},
                        {"Queen", 0.9998f, false},
                        {"Queen", 0.99995f, true},
                        {"Queen", 1.0f, true},
                        {"Grunt", 5.0f, false}};
  float x = 1.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + std::to_string(c.food));
    events_.Clear();
    Combatant& unit = Unit(c.type, 0, TVector3(x, 2.5f, 0.0f));
    // The units of earlier cases stay in the world, so each new one gets a place of its own.
    x += 2.0f;
    unit.SetFoodStore(c.food);
    TLayEggOrder egg(unit.GetId(), *resolver_);
    // A refusal finishes the order in this update, while laying keeps it running, so the result is
    // the opposite of lays.
    EXPECT_EQ(egg.Update(4.0f), !c.lays);
    EXPECT_EQ(egg.IsActive(), c.lays);
    const Names expected = c.lays ? Names{At("Animation", 4.0f, "LayEgg")} : Names{At("Animation", 4.0f, "Stand")};
    EXPECT_EQ(Journal(), expected);
  }

  TLayEggOrder gone(777, *resolver_);
  // The last case left its "Stand" in the record, which would spoil the count below.
  events_.Clear();
  EXPECT_TRUE(gone.Update(1.0f));
  EXPECT_EQ(events_.GetEventCount(), 0);
}

TEST_F(HoldOrdersTest, LayEggResetStartsTheLayingAnew) {
  Combatant& queen = Unit("Queen", 0, TVector3(2.5f, 2.5f, 0.0f));
  queen.SetFoodStore(1.0f);
  TLayEggOrder* egg = Add(std::make_unique<TLayEggOrder>(queen.GetId(), *resolver_));
  list_.RunTick(1.0f);
  // The rewind comes in the middle of the laying, before any food is used. The laying must start
  // over at 2.0 and not count on from 1.0.
  list_.Rewind();
  EXPECT_FALSE(egg->IsActive());
  EXPECT_TRUE(egg->GetMarker().IsChanged());
  list_.RunTick(2.0f);
  EXPECT_FLOAT_EQ(egg->GetStartTime(), 2.0f);
}

// --- orders stream -----------------------------------------------------------------------------

TEST_F(HoldOrdersTest, RecordsAreNameUnitAndOnlyTheHoldsDuration) {
  Combatant& queen = Unit("Queen", 0, TVector3(2.5f, 2.5f, 0.0f));
  const int32_t id = queen.GetId();
  Add(std::make_unique<THoldOrder>(id, *resolver_, 2.5f));
  Add(std::make_unique<TCommitSuicideOrder>(id, *resolver_));
  Add(std::make_unique<TLayEggOrder>(id, *resolver_));

  TDataStream written;
  list_.WriteOrders(written);
  TDataStream expected;
  // The fields are written out by hand in their order, so any change of the layout shows up here
  // even if writer and reader were changed together.
  expected.WriteString("Hold");
  expected.WriteInt(static_cast<uint32_t>(id));
  expected.WriteFloat(2.5f);
  expected.WriteString("CommitSuicide");
  expected.WriteInt(static_cast<uint32_t>(id));
  expected.WriteString("LayEgg");
  expected.WriteInt(static_cast<uint32_t>(id));
  expected.WriteString("End");
  EXPECT_EQ(written.Body(), expected.Body());
}

TEST_F(HoldOrdersTest, OrdersReadBackAsPlannedWhateverTheyHadDone) {
  Combatant& queen = Unit("Queen", 0, TVector3(2.5f, 2.5f, 0.0f));
  queen.SetFoodStore(1.0f);
  const int32_t id = queen.GetId();
  Add(std::make_unique<TLayEggOrder>(id, *resolver_));
  Add(std::make_unique<THoldOrder>(id, *resolver_, 2.5f));
  Add(std::make_unique<TCommitSuicideOrder>(id, *resolver_));
  // The egg is laid at 5.0; at 6.0 the hold is under way.
  list_.RunTick(3.0f);
  list_.RunTick(6.0f);
  // The last order is the suicide, so the one before it is the hold. It began at 5.0 and would end
  // at 7.5, which means the list is written while one order is done, one is running and one is
  // waiting.
  ASSERT_TRUE(list_.LastOrder(id)->Prev()->IsActive());

  const TOrderVector read = RoundTrip();
  ASSERT_EQ(read.size(), 3u);
  const auto& egg = dynamic_cast<const TLayEggOrder&>(*read[0]);
  const auto& hold = dynamic_cast<const THoldOrder&>(*read[1]);
  const auto& suicide = dynamic_cast<const TCommitSuicideOrder&>(*read[2]);
  for (const auto& order : read) EXPECT_EQ(order->GetUnitId(), id) << order->Name();
  EXPECT_FLOAT_EQ(hold.GetDuration(), 2.5f);
  // The start time is not part of the record, so the running hold comes back as not started and
  // with its full duration.
  EXPECT_EQ(hold.GetStartTime(), THoldOrder::kNotStarted);
  EXPECT_FALSE(hold.IsActive());
  EXPECT_FALSE(egg.IsActive());
  EXPECT_FALSE(suicide.IsActive());
}

TEST_F(HoldOrdersTest, OrdersOfAGoneUnitAreDroppedOnReading) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  Add(std::make_unique<THoldOrder>(grunt.GetId(), *resolver_, 1.0f));
  Add(std::make_unique<THoldOrder>(777, *resolver_, 1.0f));
  Add(std::make_unique<TLayEggOrder>(777, *resolver_));
  const TOrderVector read = RoundTrip();
  // Of the three orders, the two for the missing unit 777 do not come back, while the grunt's hold
  // is kept.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->GetUnitId(), grunt.GetId());
}

}  // namespace
