/*
 * Checks two orders that act at an instant: one that sets a unit's combat policy or sighting code,
 * and one that switches its shield on or off. The fixture gives the resolver a reaction manager,
 * so a test can run orders through the list or update one directly. It then compares the recorded
 * events, each with its time and detail, with the expected ones. The last tests cover the orders
 * stream: the exact fields written, what reads back, and which values make reading fail.
 */
#include "units/rules_orders.h"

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
#include "units/reaction_manager.h"
#include "units/test_orders.h"
#include "world/id_mapper.h"
#include "world/weapon.h"

namespace {

using order_test::TTestOrder;
using resolver_test::Names;

// The resolver's world with a reaction manager for the Rules events to set.
class RulesOrdersTest : public order_test::OrderWorldTest {
 protected:
  // The base set-up comes first because the manager is built over its world. The resolver gets a
  // plain pointer, and the fixture stays the owner.
  void SetUp() override {
    OrderWorldTest::SetUp();
    reactions_ = std::make_unique<TReactionManager>(2, world_.get(), nullptr);
    resolver_->SetReactions(reactions_.get());
  }
  // Takes things down in reverse. The orders were built on the resolver, so they go while it
  // exists, and the resolver lets go of the manager before the manager is destroyed.
  void TearDown() override {
    list_.Clear();
    resolver_->SetReactions(nullptr);
    reactions_.reset();
    OrderWorldTest::TearDown();
  }

  // An order that ends at the clock time `end`.
  TTestOrder* AddTest(int32_t unitId, float end) {
    // The list takes over the order, and the plain pointer returned lets a test look at it
    // afterwards.
    return Add(std::make_unique<TTestOrder>(unitId, *resolver_, "test", end));
  }

  std::unique_ptr<TReactionManager> reactions_;
};

// --- Rules ------------------------------------------------------------------------------------

TEST_F(RulesOrdersTest, RulesInAChainChangesTheReactionWhenReachedAndCostsNoTime) {
  // The chain is a test order ending at 2.0, the Rules order, then a test order ending at 6.0.
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  const int32_t id = grunt.GetId();
  AddTest(id, 2.0f);
  Add(TRulesOrder::Combat(id, *resolver_, "FireAtWill"));
  TTestOrder* after = AddTest(id, 6.0f);

  // At 1.0 the first order is still running, so the policy behind it must not be set yet.
  list_.RunTick(1.0f);
  EXPECT_FALSE(reactions_->HasCombatPolicy(id, "FireAtWill"));
  // This tick runs past the end of the first order at 2.0, so the Rules order and the one after it
  // are both reached within it.
  list_.RunTick(2.5f);

  EXPECT_TRUE(reactions_->HasCombatPolicy(id, "FireAtWill"));
  // The event carries 2.0, when the first order ended, and not the tick's 2.5. No Stand follows,
  // because another order comes next.
  EXPECT_EQ(Journal(), (Names{At("Rules", 2.0f, "Combat FireAtWill")}));
  // The next order records a single time, 2.0. Had the Rules order used up any time, this would be
  // later.
  ASSERT_EQ(after->Times().size(), 1u);
  EXPECT_NEAR(after->Times()[0], 2.0f, 1e-5f);
}

TEST_F(RulesOrdersTest, TheLastRulesOrderLetsItsUnitStand) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  TRulesOrder* rules = Add(TRulesOrder::Sighting(grunt.GetId(), *resolver_, "halt"));
  // With nothing ahead of it, the order acts at the tick's own time, 1.5.
  list_.RunTick(1.5f);
  EXPECT_TRUE(reactions_->HasSightingCode(grunt.GetId(), "halt"));
  // As the last order of its unit it also records a Stand animation, at the same time and after
  // its own event.
  EXPECT_EQ(Journal(), (Names{At("Rules", 1.5f, "Sighting halt"), At("Animation", 1.5f, "Stand")}));
  EXPECT_FALSE(rules->IsActive());
  EXPECT_EQ(rules->PlannedTime(), 0.0f);
}

TEST_F(RulesOrdersTest, RulesOfAGoneUnitCompletesWithoutEvents) {
  // No unit has the id 777. The constructor takes the value first and the kind second.
  TRulesOrder rules(777, *resolver_, "Pursue", "Combat");
  // Returning true reports the order as complete, so an order whose unit is gone does not hold up
  // its chain.
  EXPECT_TRUE(rules.Update(1.0f));
  EXPECT_EQ(events_.GetEventCount(), 0);
}

TEST_F(RulesOrdersTest, TheInterfacesRulesOrdersCarryValueAndKind) {
  // The two factories differ in the kind they fill in. No unit is placed for id 3, since building
  // the order does not need one.
  const auto sighting = TRulesOrder::Sighting(3, *resolver_, "retreat");
  EXPECT_EQ(sighting->GetValue(), "retreat");
  EXPECT_EQ(sighting->GetKind(), "Sighting");
  const auto combat = TRulesOrder::Combat(3, *resolver_, "HoldFire");
  EXPECT_EQ(combat->GetValue(), "HoldFire");
  EXPECT_EQ(combat->GetKind(), "Combat");
}

TEST_F(RulesOrdersTest, RulesIsSameOrderComparesTheValueWhenGiven) {
  const TRulesOrder rules(3, *resolver_, "HoldFire", "Combat");
  struct Case {
    std::vector<std::string> tokens;
    bool same;
  };
  // The tokens are read by position: unit id second, order name third, value fourth if given. So
  // "Rules" right after "order" does not match. The value is compared with case, and "Combat"
  // fails because it is this order's kind, not its value.
  const Case cases[] = {
      {{"order", "3", "Rules"}, true},         {{"order", "Rules"}, false},
      {{"order", "3", "Hold"}, false},         {{"order", "3", "Rules", "HoldFire"}, true},
      {{"order", "3", "Rules", "holdfire"}, false}, {{"order", "3", "Rules", "Combat"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(rules.IsSameOrder(c.tokens), c.same) << c.tokens.size();
}

TEST_F(RulesOrdersTest, RulesMarkerIsNamedAfterTheValueAndDrawnWhileTheUnitExists) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(2.5f, 2.5f, 0.0f));
  TRulesOrder* rules = Add(TRulesOrder::Combat(grunt.GetId(), *resolver_, "FireAtWill"));
  // The marker's name is the value with "Point" added, and it stands at the unit's position.
  EXPECT_EQ(rules->GetMarker().GetName(), "FireAtWillPoint");
  ExpectNear(rules->GetMarker().GetPosition(), grunt.Position());

  list_.ShowMarkers(grunt.GetId());
  EXPECT_EQ(rules->GetMarker().GetDrawCount(), 1);
  // The orphan is asked to show its marker too, but with no unit behind the id nothing is drawn.
  TRulesOrder orphan(777, *resolver_, "halt", "Sighting");
  orphan.ShowMarker(true);
  EXPECT_EQ(orphan.GetMarker().GetDrawCount(), 0);

  // Rewinding the list also marks the marker as changed.
  list_.Rewind();
  EXPECT_TRUE(rules->GetMarker().IsChanged());
}

// --- ToggleShield ---------------------------------------------------------------------------------

TEST_F(RulesOrdersTest, RaisingTheShieldIsSkippedWhileTheWeaponHoldsAmmunition) {
  struct Case {
    bool activate;
    bool loaded;
    Names events;
  };
  // Ammunition matters just for raising: with a loaded weapon the switch is left out and the unit
  // merely stands. Raising with an empty weapon records an Ammo event between the switch and the
  // Stand. Lowering gives the same events either way.
  const Case cases[] = {
      {true, true, {At("Animation", 2.0f, "Stand")}},
      {true, false, {At("ToggleShield", 2.0f, "on"), At("Ammo", 2.0f), At("Animation", 2.0f, "Stand")}},
      {false, true, {At("ToggleShield", 2.0f, "off"), At("Animation", 2.0f, "Stand")}},
      {false, false, {At("ToggleShield", 2.0f, "off"), At("Animation", 2.0f, "Stand")}},
  };
  // Units of earlier cases stay in the world, so each new one is placed 3 further along: 1.5, 4.5,
  // 7.5, 10.5.
  float x = 1.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.activate ? "on" : "off") + (c.loaded ? " loaded" : " empty"));
    // The journal would otherwise still hold the events of the case before.
    events_.Clear();
    Combatant& scanner = Unit("Scanner", 0, TVector3(x, 2.5f, 0.0f));
    x += 3.0f;
    ASSERT_NE(scanner.GetWeapon(), nullptr);
    scanner.GetWeapon()->SetAmmunition(c.loaded ? static_cast<float>(scanner.GetWeapon()->GetMaxAmmunition()) : 0.0f);
    ASSERT_EQ(scanner.GetWeapon()->HasAmmunition(), c.loaded);

    TToggleShieldOrder order(scanner.GetId(), *resolver_, c.activate);
    EXPECT_TRUE(order.Update(2.0f));
    // The order counts as active even in the case where the raise was skipped.
    EXPECT_TRUE(order.IsActive());
    EXPECT_EQ(Journal(), c.events);
  }
}

TEST_F(RulesOrdersTest, ToggleShieldActsOnceUntilReset) {
  Combatant& scanner = Unit("Scanner", 0, TVector3(2.5f, 2.5f, 0.0f));
  TToggleShieldOrder* order = Add(std::make_unique<TToggleShieldOrder>(scanner.GetId(), *resolver_, false));
  EXPECT_FALSE(order->IsActive());
  EXPECT_TRUE(order->Update(1.0f));
  // The second update still reports completion, but adds just a Stand at 1.5 and no second switch.
  EXPECT_TRUE(order->Update(1.5f));
  EXPECT_EQ(Journal(), (Names{At("ToggleShield", 1.0f, "off"), At("Animation", 1.0f, "Stand"),
                              At("Animation", 1.5f, "Stand")}));

  // A reset clears the active state, which lets the next update record the switch again, at 3.0.
  order->Reset();
  EXPECT_FALSE(order->IsActive());
  EXPECT_TRUE(order->GetMarker().IsChanged());
  events_.Clear();
  EXPECT_TRUE(order->Update(3.0f));
  EXPECT_EQ(Journal(), (Names{At("ToggleShield", 3.0f, "off"), At("Animation", 3.0f, "Stand")}));
}

TEST_F(RulesOrdersTest, ToggleShieldOfAGoneUnitDoesNothing) {
  TToggleShieldOrder order(777, *resolver_, false);
  EXPECT_TRUE(order.Update(1.0f));
  // Unlike a raise skipped for ammunition, an order without a unit stays inactive.
  EXPECT_FALSE(order.IsActive());
  EXPECT_EQ(events_.GetEventCount(), 0);
}

TEST_F(RulesOrdersTest, ToggleShieldMarkerNamesTheSwitchAndFollowsShowMarker) {
  Combatant& scanner = Unit("Scanner", 0, TVector3(2.5f, 2.5f, 0.0f));
  TToggleShieldOrder* on = Add(std::make_unique<TToggleShieldOrder>(scanner.GetId(), *resolver_, true));
  TToggleShieldOrder* off = Add(std::make_unique<TToggleShieldOrder>(scanner.GetId(), *resolver_, false));
  EXPECT_EQ(on->GetMarker().GetName(), "ActivateShieldPoint");
  EXPECT_EQ(off->GetMarker().GetName(), "DeactivateShieldPoint");
  EXPECT_EQ(on->PlannedTime(), 0.0f);

  // Showing the markers of another id hides these two; showing them for the scanner's own id
  // brings them back.
  list_.ShowMarkers(scanner.GetId() + 1);
  EXPECT_TRUE(on->GetMarker().IsHidden());
  EXPECT_TRUE(off->GetMarker().IsHidden());
  list_.ShowMarkers(scanner.GetId());
  EXPECT_FALSE(on->GetMarker().IsHidden());
}

// --- orders stream ------------------------------------------------------------------------------------

TEST_F(RulesOrdersTest, RecordsCarryValueKindAndTheActivateByte) {
  Combatant& scanner = Unit("Scanner", 0, TVector3(2.5f, 2.5f, 0.0f));
  const int32_t id = scanner.GetId();
  Add(std::make_unique<TRulesOrder>(id, *resolver_, "Pursue", "Combat"));
  Add(std::make_unique<TToggleShieldOrder>(id, *resolver_, true));

  TDataStream written;
  list_.WriteOrders(written);
  // A record is the order's name, its unit id, then its own fields: two strings for Rules, one
  // byte for ToggleShield. A single "End" closes the whole list.
  TDataStream expected;
  expected.WriteString("Rules");
  expected.WriteInt(static_cast<uint32_t>(id));
  expected.WriteString("Pursue");
  expected.WriteString("Combat");
  expected.WriteString("ToggleShield");
  expected.WriteInt(static_cast<uint32_t>(id));
  expected.WriteByte(1);
  expected.WriteString("End");
  EXPECT_EQ(written.Body(), expected.Body());
}

TEST_F(RulesOrdersTest, RulesAndToggleShieldReadBackAsPlanned) {
  Combatant& scanner = Unit("Scanner", 0, TVector3(2.5f, 2.5f, 0.0f));
  const int32_t id = scanner.GetId();
  Add(TRulesOrder::Sighting(id, *resolver_, "continue"));
  Add(std::make_unique<TToggleShieldOrder>(id, *resolver_, true));
  Add(std::make_unique<TToggleShieldOrder>(id, *resolver_, false));
  // Four orders are added but three come back: the one whose unit does not exist is left out.
  Add(std::make_unique<TToggleShieldOrder>(777, *resolver_, false));
  list_.RunTick(1.0f);

  const TOrderVector read = RoundTrip();
  ASSERT_EQ(read.size(), 3u);
  const auto& rules = dynamic_cast<const TRulesOrder&>(*read[0]);
  EXPECT_EQ(rules.GetUnitId(), id);
  EXPECT_EQ(rules.GetValue(), "continue");
  EXPECT_EQ(rules.GetKind(), "Sighting");
  const auto& on = dynamic_cast<const TToggleShieldOrder&>(*read[1]);
  const auto& off = dynamic_cast<const TToggleShieldOrder&>(*read[2]);
  EXPECT_TRUE(on.GetActivate());
  EXPECT_FALSE(off.GetActivate());
  // The active state does not travel with the record, so orders read back start inactive even
  // after a tick has run.
  EXPECT_FALSE(on.IsActive());
  EXPECT_FALSE(off.IsActive());
}

TEST_F(RulesOrdersTest, RulesOfUnknownCodesOrPoliciesRefuseTheStream) {
  Combatant& scanner = Unit("Scanner", 0, TVector3(2.5f, 2.5f, 0.0f));
  // Each kind accepts its own set of values, compared with case. "Pursue" reads as Combat but not
  // as Sighting, and "halt" the other way round. An unknown kind is refused even with a value that
  // is valid elsewhere.
  const struct {
    const char* value;
    const char* kind;
    bool reads;
  } cases[] = {
      {"continue", "Sighting", true}, {"halt", "Sighting", true},      {"retreat", "Sighting", true},
      {"Halt", "Sighting", false},    {"", "Sighting", false},         {"Pursue", "Sighting", false},
      {"Pursue", "Combat", true},     {"HoldFire", "Combat", true},    {"FireAtWill", "Combat", true},
      {"Retreat", "Combat", true},    {"Charge", "Combat", false},     {"", "Combat", false},
      {"halt", "Combat", false},      {"Pursue", "Movement", false},   {"continue", "", false},
  };
  for (const auto& c : cases) {
    // The record is written by hand, so that values the orders' own factories would not normally
    // be given can reach the reader.
    TDataStream stream;
    stream.WriteString("Rules");
    stream.WriteInt(static_cast<uint32_t>(scanner.GetId()));
    stream.WriteString(c.value);
    stream.WriteString(c.kind);
    stream.WriteString("End");
    stream.Rewind();
    TOrderVector read;
    TRawIdMapper ids;
    EXPECT_EQ(TOrderList::ReadOrders(read, *resolver_, ids, stream), c.reads) << c.value << " / " << c.kind;
    // A refused stream must leave no order behind in the result.
    EXPECT_EQ(read.size(), c.reads ? 1u : 0u) << c.value << " / " << c.kind;
  }
}

}  // namespace
