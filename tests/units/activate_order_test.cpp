/*
 * Checks the order that sends a unit to a switch and has it work the switch for one time unit.
 * Where a test needs a switch it is placed on the map first; then the order is added and Tick
 * moves time forward until the unit is in reach and activating. Results are read in two places:
 * the pending name of a terrain object, which tells what it will turn into, and the journal of
 * events. Further tests cover a switch or unit that is gone, rewinding, markers, comparison with
 * tokens and the stream record.
 */
#include "units/activate_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "sim/world.h"
#include "support/vector_expect.h"
#include "units/order_list.h"
#include "units/order_test_world.h"
#include "units/test_orders.h"
#include "world/id_mapper.h"
#include "world/map_fixtures.h"
#include "world/terrain_object.h"

namespace {

using order_test::TTestOrder;
using resolver_test::Names;

// A switch at (5, 5); its action offset (0, 1) puts the approach point at
// (5, 6).
const TVector3 kSwitchPoint(5, 5, 0);
const TVector3 kApproachPoint(5, 6, 0);

class ActivateOrderTest : public order_test::OrderWorldTest {
 protected:
  // The orders were built on the resolver of the base fixture, so they are cleared before that
  // fixture takes its world down.
  void TearDown() override {
    list_.Clear();
    OrderWorldTest::TearDown();
  }

  TTerrainObject* Place(const std::string& type, float x, float y) {
    return map_test::PlaceTile(world_->GetMap(), world_->GetGameData(), type, x, y);
  }
  // Ownership passes to Add; the returned pointer is for inspection and must not be used after the
  // list is cleared.
  TActivateOrder* Activate(const Combatant& unit, const TVector3& at) {
    return Add(std::make_unique<TActivateOrder>(unit.GetId(), *resolver_, at));
  }
  // Adds a second order behind the one under test. The times it records show the tick in which the
  // first order let go.
  TTestOrder* Then(const Combatant& unit) {
    return Add(std::make_unique<TTestOrder>(unit.GetId(), *resolver_, "then", TTestOrder::kAtOnce));
  }
  // Ticks of 0.25 until the unit works the switch; the tick's time.
  float RunUntilActivating(const TActivateOrder& order) {
    float now = 0.0f;
    // The limit of 20 ends the loop even if the unit never arrives, so callers must assert
    // IsActivating before they trust the returned time. Steps of 0.25 add up exactly in a float,
    // which keeps the later comparisons of times exact.
    while (!order.IsActivating() && now < 20.0f) {
      now += 0.25f;
      Tick(now);
    }
    return now;
  }
};

// --- reach ---------------------------------------------------------------------------------

struct ReachCase {
  const char* type;
  // Checked before the reach is, so that a changed unit type fails here and not as a puzzling
  // reach result.
  float radius;  // of the type, checked
  float distance;
  bool inReach;
};

class ActivateReachTest : public ActivateOrderTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ActivateReachTest, SmallUnitsMustStandOnTheApproachPointLargerOnesReachItFromTheirRadius) {
  const ReachCase& c = GetParam();
  Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  // The unit is set off along x only, so the case's distance is the whole distance to the approach
  // point.
  Combatant& unit = Unit(c.type, 0, TVector3(kApproachPoint.x + c.distance, kApproachPoint.y, 0));
  ASSERT_NEAR(unit.GetRadius(), c.radius, 1e-5f);
  TActivateOrder* order = Activate(unit, kSwitchPoint);
  ExpectNear(order->GetApproachPoint(), kApproachPoint);
  // Asked without a single tick: reach depends on where the unit stands now, not on whether the
  // order has started.
  EXPECT_EQ(order->InReach(), c.inReach) << c.type << " at " << c.distance;
}

// The pairs enclose the limit for each size: for the Queen between 1.3 and 1.31, for the Grunt
// between 0.498 and 0.4995. The Grunt at 0.9 shows that a smaller unit gets no reach from its
// radius.
INSTANTIATE_TEST_SUITE_P(Sizes, ActivateReachTest,
                         ::testing::Values(ReachCase{"Queen", 0.6f, 1.3f, true}, ReachCase{"Queen", 0.6f, 1.31f, false},
                                           ReachCase{"Grunt", 0.4f, 0.498f, true},
                                           ReachCase{"Grunt", 0.4f, 0.4995f, false},
                                           ReachCase{"Grunt", 0.4f, 0.9f, false}));

// --- switching -----------------------------------------------------------------------------

struct PowerCase {
  const char* control;
  const char* cell;
  const char* controlAfter;
  const char* cellAfter;
};

class ActivatePowerTest : public ActivateOrderTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(ActivatePowerTest, TheUnitWalksUpFacesTheControlAndSwitchesItsCellOneTimeUnitLater) {
  const PowerCase& c = GetParam();
  TTerrainObject* control = Place(c.control, kSwitchPoint.x, kSwitchPoint.y);
  // The cell lies on the tile next to the control, at (6, 5), where the control can reach it.
  TTerrainObject* cell = Place(c.cell, kSwitchPoint.x + 1, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(2, 8, 0));
  TActivateOrder* order = Activate(grunt, kSwitchPoint);
  TTestOrder* after = Then(grunt);
  EXPECT_EQ(order->GetMarker().GetName(), "ActivatePoint");
  ExpectNear(order->EndPosition(), kApproachPoint);
  // The plan is the walk at the unit's speed plus one time unit for working the switch.
  EXPECT_NEAR(order->PlannedTime(), order->GetRoute().TravelTime(grunt.GetType().GetSpeed()) + 1.0f, 1e-5f);

  const float start = RunUntilActivating(*order);
  ASSERT_TRUE(order->IsActivating());
  EXPECT_FLOAT_EQ(order->GetActivationStart(), start);
  EXPECT_TRUE(order->InReach());
  // Turning to the switch is the last event of the tick in which activation starts; nothing on the
  // map has changed yet.
  EXPECT_EQ(Journal().back(), At("Facing", start));
  EXPECT_EQ(control->GetPendingName(), "none");

  // At 0.75 the unit is still at work: no new state is pending, and the next order has to wait.
  Tick(start + 0.75f);
  EXPECT_EQ(control->GetPendingName(), "none");
  EXPECT_TRUE(after->Times().empty());
  // The full time unit counts as done, not only what lies beyond it. Control and cell change in
  // the same tick, and the next order starts in that tick too, so no time is lost between orders.
  Tick(start + 1.0f);
  EXPECT_EQ(control->GetPendingName(), c.controlAfter);
  EXPECT_EQ(cell->GetPendingName(), c.cellAfter);
  EXPECT_EQ(after->Times(), (std::vector<float>{start + 1.0f}));
}

TEST_F(ActivateOrderTest, AControlReachingNoCellIsStillQueuedToTakeItsNewState) {
  TTerrainObject* control = Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(2, 8, 0));
  TActivateOrder* order = Activate(grunt, kSwitchPoint);
  const float start = RunUntilActivating(*order);
  ASSERT_TRUE(order->IsActivating());
  Tick(start + 1.0f);
  EXPECT_EQ(control->GetPendingName(), "power_control_on_1");
  // A tile takes its new state by way of the map's removal list. The control must be in it exactly
  // once even when there is no cell to switch along with it.
  const std::vector<TTerrainObject*>& queued = world_->GetMap().GetToRemove();
  EXPECT_EQ(std::count(queued.begin(), queued.end(), control), 1);
}

// Both directions are run, since off to on and on to off use different pairs of names.
INSTANTIATE_TEST_SUITE_P(
    Cells, ActivatePowerTest,
    ::testing::Values(PowerCase{"power_control_off_1", "power_cell_off_1", "power_control_on_1", "power_cell_on_1"},
                      PowerCase{"power_control_on_1", "power_cell_on_1", "power_control_off_1", "power_cell_off_1"}));

TEST_F(ActivateOrderTest, ADoorSwitchTogglesTheMilitaryDoorsItFaces) {
  TTerrainObject* left = Place("mil_door_red_1", 4.5f, 3.5f);
  TTerrainObject* right = Place("mil_door_red_1", 5.5f, 3.5f);
  Place("door_control_north", kSwitchPoint.x, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(8, 8, 0));
  TActivateOrder* order = Activate(grunt, kSwitchPoint);
  const float start = RunUntilActivating(*order);
  ASSERT_TRUE(order->IsActivating());
  // The tick jumps past the end of the work at start + 1.0. The switch still takes effect, and the
  // closing event carries the time of the tick, 1.25, not the calculated end.
  Tick(start + 1.25f);
  // No further order was added, so the list is empty for this unit and it goes back to its "Stand"
  // animation.
  EXPECT_FALSE(list_.HasOrders(grunt.GetId()));
  // One switch changes both doors; red doors turn into closed green ones.
  EXPECT_EQ(left->GetPendingName(), "mil_door_green_1_closed");
  EXPECT_EQ(right->GetPendingName(), "mil_door_green_1_closed");
  EXPECT_EQ(Journal().back(), At("Animation", start + 1.25f, "Stand"));
}

TEST_F(ActivateOrderTest, APointWithoutASwitchEndsTheOrderAtOnce) {
  // The top object there is the floor, which has no action.
  Combatant& grunt = Unit("Grunt", 0, TVector3(2, 8, 0));
  TActivateOrder* order = Activate(grunt, kSwitchPoint);
  EXPECT_EQ(order->FindTarget(), nullptr);
  // Without a target the approach point stays at the origin, so it means nothing unless FindTarget
  // has found something.
  ExpectNear(order->GetApproachPoint(), TVector3());
  // True means that the order is finished. It ends without ever becoming active, but still sends
  // the unit back to standing.
  EXPECT_TRUE(order->Update(1.0f));
  EXPECT_FALSE(order->IsActive());
  EXPECT_EQ(Journal(), (Names{At("Animation", 1.0f, "Stand")}));
}

TEST_F(ActivateOrderTest, ASwitchGoneBeforeTheWalkEndsTheOrderOnceWalkingItGoesOnAndSwitchesNothing) {
  TTerrainObject* control = Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(2, 8, 0));
  TActivateOrder* early = Activate(grunt, kSwitchPoint);
  world_->GetMap().Remove(control);
  EXPECT_EQ(early->FindTarget(), nullptr);
  EXPECT_TRUE(early->Update(1.0f));
  EXPECT_FALSE(early->IsActive());
  // Update was called directly and not through the list, so the finished order is still in it and
  // would stand before the next one.
  list_.Clear();

  control = Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  TActivateOrder* late = Activate(grunt, kSwitchPoint);
  // This tick gets the unit walking; from here on the loss of the switch no longer ends the order.
  Tick(2.0f);
  ASSERT_TRUE(late->IsActive());
  world_->GetMap().Remove(control);
  // Without the switch the order leads to where the unit stands.
  ExpectNear(*late->Destination(), grunt.Position());
  Tick(2.25f);
  // The order stays in the list and finishes its walk; only its effect is lost.
  EXPECT_TRUE(list_.HasOrders(grunt.GetId()));
  late->Toggle();  // nothing left to switch
}

TEST_F(ActivateOrderTest, AGoneUnitEndsTheOrderWithoutEvents) {
  Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  // No unit has the id 777. The order ends as it does without a switch, but sends no "Stand"
  // event, since there is nobody to receive it.
  TActivateOrder orphan(777, *resolver_, kSwitchPoint);
  EXPECT_TRUE(orphan.Update(1.0f));
  EXPECT_EQ(events_.GetEventCount(), 0);
  EXPECT_FALSE(orphan.IsActive());
}

TEST_F(ActivateOrderTest, ResetReturnsToPlannedAndTheReplaySwitchesAgain) {
  TTerrainObject* control = Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(5, 8, 0));
  TActivateOrder* order = Activate(grunt, kSwitchPoint);
  const float start = RunUntilActivating(*order);
  ASSERT_TRUE(order->IsActivating());

  // Rewinding clears the activation but does not move the unit back, which is why the replay needs
  // no walk.
  list_.Rewind();
  EXPECT_FALSE(order->IsActivating());
  EXPECT_FALSE(order->IsActive());
  EXPECT_TRUE(order->GetMarker().IsChanged());
  EXPECT_EQ(control->GetPendingName(), "none");
  // The unit still stands by the switch: the replay starts working it in
  // its first tick and switches exactly one time unit later.
  const float replay = start + 0.5f;
  Tick(replay);
  ASSERT_TRUE(order->IsActivating());
  // The start time must be taken anew. With the old one kept, the switch would already be thrown
  // at replay + 0.5, because start + 1.0 is the same moment.
  EXPECT_FLOAT_EQ(order->GetActivationStart(), replay);
  // Just short of the full time unit nothing may be pending; the next tick, 0.001 later, completes
  // it.
  Tick(replay + 0.999f);
  EXPECT_EQ(control->GetPendingName(), "none");
  Tick(replay + 1.0f);
  EXPECT_EQ(control->GetPendingName(), "power_control_on_1");
}

TEST_F(ActivateOrderTest, MarkersFollowShowMarkers) {
  Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(2, 8, 0));
  TActivateOrder* order = Activate(grunt, kSwitchPoint);
  EXPECT_TRUE(order->GetMarker().IsBuilt());
  // The marker exists as soon as the order is added, but its own position is still the origin and
  // not the switch.
  ExpectNear(order->GetMarker().GetPosition(), TVector3());
  list_.ShowMarkers(grunt.GetId());
  EXPECT_FALSE(order->GetMarker().IsHidden());
  EXPECT_TRUE(order->AreRouteMarkersShown());
  // Showing the markers of one unit hides those of the others, so an id that is not this unit's is
  // enough to hide both marker and route.
  list_.ShowMarkers(grunt.GetId() + 1);
  EXPECT_TRUE(order->GetMarker().IsHidden());
  EXPECT_FALSE(order->AreRouteMarkersShown());
}

TEST_F(ActivateOrderTest, IsTheSameOrderByNameAndTargetPoint) {
  const TActivateOrder order(1, *resolver_, kSwitchPoint);
  struct Case {
    std::vector<std::string> tokens;
    bool same;
  };
  // The third token is the name and the fourth the point. Fewer than three tokens never match; a
  // missing point matches any target; a given point must agree closely, since 5.001 against 5
  // already counts as different.
  const Case cases[] = {
      {{"a", "Activate"}, false},
      {{"a", "b", "Movement", "5,5"}, false},
      {{"a", "b", "Activate"}, true},
      {{"a", "b", "Activate", "5,5"}, true},
      {{"a", "b", "Activate", "5,5.001"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(order.IsSameOrder(c.tokens), c.same) << c.tokens.back();
}

struct StreamCase {
  const char* tag;
  // True if streams with this tag put the number of values, 3, before the coordinates; false if
  // the coordinates follow the unit id directly.
  bool counted;
};

class ActivateStreamTest : public ActivateOrderTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ActivateStreamTest, TheRecordCarriesTheTargetPointAndReadsBack) {
  const StreamCase& c = GetParam();
  Place("power_control_off_1", kSwitchPoint.x, kSwitchPoint.y);
  Combatant& grunt = Unit("Grunt", 0, TVector3(2, 8, 0));
  // The point is a little off the switch at (5, 5), so the record can be seen to hold the point as
  // given and not the tile's. 5.125 is exact in binary, which allows the plain comparisons below.
  Activate(grunt, TVector3(5.0f, 5.125f, 0.0f));

  TDataStream stream(c.tag);
  list_.WriteOrders(stream);
  stream.Rewind();
  EXPECT_EQ(stream.ReadString(), "Activate");
  EXPECT_EQ(static_cast<int32_t>(stream.ReadInt()), grunt.GetId());
  if (c.counted) {
    EXPECT_EQ(stream.ReadInt(), 3u);
  }
  EXPECT_EQ(stream.ReadFloat(), 5.0f);
  EXPECT_EQ(stream.ReadFloat(), 5.125f);
  EXPECT_EQ(stream.ReadFloat(), 0.0f);
  EXPECT_EQ(stream.ReadString(), "End");

  TOrderVector read = ReadBack(stream);
  ASSERT_EQ(read.size(), 1u);
  // The reference stays good after the move below, because only the pointer changes hands and not
  // the order itself.
  auto& back = dynamic_cast<TActivateOrder&>(*read[0]);
  ExpectNear(back.GetTargetPoint(), TVector3(5.0f, 5.125f, 0.0f));
  EXPECT_FALSE(back.IsActivating());
  TOrderList other;
  // The approach point is asked for after the order has joined a list. It is the target point plus
  // the switch's action offset: 5.125 + 1 = 6.125.
  other.Add(std::move(read[0]));
  ExpectNear(back.GetApproachPoint(), TVector3(5.0f, 6.125f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Versions, ActivateStreamTest,
                         ::testing::Values(StreamCase{"Vorhelm-1-058", true}, StreamCase{"Vorhelm-3-10", false}));

}  // namespace
