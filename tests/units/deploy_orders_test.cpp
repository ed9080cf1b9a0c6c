/*
 * Exercises the orders that bring a unit into the world and that give a unit its name, together
 * with the order list, the event record and the orders stream. A deploy starts with unit id -1,
 * takes the id of the unit it places in its first successful update, and is then found in the list
 * under that id. Tests either call Update directly, where true means the order is finished, or add
 * the order to list_ and run ticks. The stream tests write orders under several format tags and
 * expect planned, not yet active orders back.
 */
#include "units/deploy_orders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "sim/event.h"
#include "sim/resolver_test_world.h"
#include "sim/unit_events.h"
#include "support/vector_expect.h"
#include "units/combatant_list.h"
#include "units/order_factory.h"
#include "units/order_list.h"
#include "units/order_test_world.h"
#include "units/test_orders.h"
#include "world/id_mapper.h"
#include "world/unit_type.h"

namespace {

using order_test::TTestOrder;
using order_test::TTestOrderReaders;

const TVector3 kSpot(4.5f, 6.5f, 0.0f);

class DeployOrdersTest : public order_test::OrderWorldTest {
 protected:
  // Builds the order outside the list, so a test can set the unit name or run Update by hand
  // before deciding whether list_ takes ownership.
  std::unique_ptr<TDeployOrder> MakeDeploy(const std::string& type, int32_t player = 1,
                                           const TVector3& at = kSpot) {
    return std::make_unique<TDeployOrder>(type, player, *resolver_, at);
  }
  // "Name" orders are made only from their stream form.
  std::unique_ptr<TNameOrder> MakeName(int32_t unitId, const std::string& name) {
    // The stream holds the fields that follow the "Name" tag: unit id, then name. The tag itself
    // is left out because the constructor starts reading at the id. Without the rewind it would
    // start behind the data just written.
    TDataStream stream;
    stream.WriteInt(static_cast<uint32_t>(unitId));
    stream.WriteString(name);
    stream.Rewind();
    TRawIdMapper ids;
    return std::make_unique<TNameOrder>(stream, *resolver_, ids);
  }

};

// --- Deploy ----------------------------------------------------------------------------------

TEST_F(DeployOrdersTest, DeployPlacesTheUnitAndTakesItsId) {
  auto order = MakeDeploy("Grunt", 1);
  order->SetUnitName("Brask");
  // Until the unit is placed the order has no id of its own and reports -1.
  EXPECT_EQ(order->GetUnitId(), -1);
  EXPECT_FALSE(order->IsActive());

  EXPECT_TRUE(order->Update(2.0f));

  EXPECT_TRUE(order->IsActive());
  Combatant* unit = order->GetUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_NE(order->GetUnitId(), -1);
  EXPECT_EQ(unit->GetId(), order->GetUnitId());
  EXPECT_EQ(unit->GetOwner(), 1);
  EXPECT_EQ(unit->GetName(), "Brask");
  EXPECT_EQ(unit->GetType().GetName(), "Grunt");
  ExpectNear(unit->Position(), kSpot);
  // Placing records a single "Vision" event. Setting owner, name and position leaves no events of
  // their own.
  EXPECT_EQ(RecordedTypes(), (resolver_test::Names{"Vision"}));

  // Done once: a further run places nothing more.
  const int32_t units = world_->GetUnits().Count();
  EXPECT_TRUE(order->Update(2.5f));
  EXPECT_EQ(world_->GetUnits().Count(), units);
}

TEST_F(DeployOrdersTest, DeployThatCannotPlaceItsUnitTriesAgainEveryUpdate) {
  // The list takes ownership two lines on, so the raw pointer is kept to look at the order while
  // it waits there.
  TDeployOrder* deploy = MakeDeploy("No Such Unit").release();
  list_.Add(std::unique_ptr<TOrder>(deploy));
  // The follower has unit id -1, the same as an unplaced deploy, so it queues behind the deploy in
  // one chain and can run only once the deploy has finished.
  auto follower = std::make_unique<TTestOrder>(-1, *resolver_, "after", TTestOrder::kAtOnce);
  TTestOrder* after = follower.get();
  list_.Add(std::move(follower));

  for (float now : {1.0f, 2.0f, 3.0f}) {
    list_.RunTick(now);
    EXPECT_FALSE(deploy->IsActive()) << now;
    EXPECT_EQ(deploy->GetUnitId(), -1) << now;
    EXPECT_TRUE(list_.HasOrders(-1)) << now;
  }
  // The failed deploy stays at the head of the chain, so in three ticks the follower was not
  // updated once, although it would finish at once.
  EXPECT_TRUE(after->Times().empty());
  EXPECT_EQ(events_.GetEventCount(), 0);
}

TEST_F(DeployOrdersTest, TakingBackADeployHandsThePlacedUnitBack) {
  list_.Add(MakeDeploy("Grunt", 0));
  list_.RunTick(1.0f);
  // After placing, the chain goes by the new unit's id instead of -1, so the lookup uses the id
  // the chain reports now.
  TOrder* deploy = list_.LastOrder(list_.GetChain(0)->UnitId());
  ASSERT_NE(deploy, nullptr);
  Combatant* unit = deploy->GetUnit();
  ASSERT_NE(unit, nullptr);
  // The id is copied before the cancel, because the unit is taken out of the world there and must
  // not be read afterwards.
  const int32_t id = unit->GetId();

  list_.Cancel(*unit);

  EXPECT_EQ(list_.GetChainCount(), 0);
  EXPECT_EQ(world_->GetUnits().FindById(id), nullptr);
}

TEST_F(DeployOrdersTest, TakingBackAnUnplacedDeployLeavesTheWorldAlone) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(1.5f, 1.5f, 0.0f));
  TDeployOrder order("Grunt", 0, *resolver_, kSpot);
  // The order has placed nothing, so it may go at once. The grunt of the same type and player must
  // survive, which shows that an unplaced deploy does not pick a unit by type or owner.
  EXPECT_TRUE(order.CanRemove());
  EXPECT_NE(world_->GetUnits().FindById(grunt.GetId()), nullptr);
}

TEST_F(DeployOrdersTest, ResetLetsTheReplayPlaceTheUnitAgainUnderItsId) {
  list_.Add(MakeDeploy("Grunt", 0));
  list_.RunTick(1.0f);
  TOrder* deploy = list_.GetChain(0)->Head();
  const int32_t id = deploy->GetUnitId();
  // The unit is taken out by hand first, so that the replay has to place a new one and cannot find
  // the old one still standing.
  world_->GetUnits().RemoveById(id);

  list_.Rewind();
  EXPECT_FALSE(deploy->IsActive());
  EXPECT_EQ(deploy->GetUnit(), nullptr);
  list_.RunTick(1.0f);

  EXPECT_TRUE(deploy->IsActive());
  // The reset clears the active state but the order keeps its id, and the second placing uses it
  // again. Later orders that name the unit by id therefore still find it after a replay.
  EXPECT_EQ(deploy->GetUnitId(), id);
  EXPECT_NE(world_->GetUnits().FindById(id), nullptr);
}

TEST_F(DeployOrdersTest, CostAndRaceComeFromTheUnitType) {
  for (const std::string type : {"Grunt", "Queen", "Scanner"}) {
    // The expected values are looked up in the game data rather than written here, so a change of
    // a unit's cost or race does not break the test.
    const TUnitType* rules = world_->GetGameData().FindUnitType(type);
    ASSERT_NE(rules, nullptr) << type;
    auto order = MakeDeploy(type);
    EXPECT_EQ(order->GetCost(), rules->GetCost()) << type;
    EXPECT_EQ(order->GetRace(), rules->GetRace()) << type;
  }
  // A type missing from the game data gives cost 0 and an empty race instead of failing.
  auto unknown = MakeDeploy("No Such Unit");
  EXPECT_EQ(unknown->GetCost(), 0.0f);
  EXPECT_EQ(unknown->GetRace(), "");
}

TEST_F(DeployOrdersTest, DeployStartsAndEndsAtItsPosition) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(1.5f, 1.5f, 0.0f));
  // The deploy goes behind a walk order of a grunt standing at (1.5, 1.5). Its start position must
  // still be its own spot, not the place where the order before it leaves off.
  list_.Add(std::make_unique<TTestOrder>(grunt.GetId(), *resolver_, "walk", 1.0f));
  auto order = MakeDeploy("Grunt");
  TDeployOrder* deploy = order.get();
  list_.GetChain(0)->Append(std::move(order));
  ExpectNear(deploy->StartPosition(), kSpot);
  ExpectNear(deploy->EndPosition(), kSpot);
  EXPECT_EQ(deploy->PlannedTime(), 0.0f);
}

TEST_F(DeployOrdersTest, IsSameOrderComparesThePositionStrictlyWithinTheTolerance) {
  auto order = MakeDeploy("Grunt", 0, TVector3(3.0f, 4.0f, 0.0f));
  struct Case {
    std::vector<std::string> tokens;
    bool same;
  };
  // The name is expected at index 2, so a list without the id in between does not match. The id is
  // not compared: "7" matches although the order has -1. Without a position the name alone
  // decides, and a missing z passes here against the order's z of 0. An offset of 0.00005 is
  // within the tolerance, one of 0.0002 is not.
  const Case cases[] = {
      {{"order", "7", "Deploy"}, true},
      {{"order", "Deploy"}, false},
      {{"order", "7", "Hold"}, false},
      {{"order", "7", "Deploy", "3,4,0"}, true},
      {{"order", "7", "Deploy", "3,4"}, true},
      {{"order", "7", "Deploy", "3.00005,3.99995,0"}, true},
      {{"order", "7", "Deploy", "3.0002,4,0"}, false},
      {{"order", "7", "Deploy", "3,4,1"}, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& token : c.tokens) joined += token + " ";
    EXPECT_EQ(order->IsSameOrder(c.tokens), c.same) << joined;
  }
}

// --- Name ----------------------------------------------------------------------------------------

TEST_F(DeployOrdersTest, NameRecordsTheNameEventAndNamesTheUnit) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(1.5f, 1.5f, 0.0f));
  auto order = MakeName(grunt.GetId(), "Hadrek");
  EXPECT_FALSE(order->IsActive());
  EXPECT_EQ(order->PlannedTime(), 0.0f);

  EXPECT_TRUE(order->Update(1.75f));

  EXPECT_EQ(grunt.GetName(), "Hadrek");
  EXPECT_TRUE(order->IsActive());
  ASSERT_EQ(events_.GetEventCount(), 1);
  const auto& event = Recorded<TNameEvent>(0);
  EXPECT_EQ(event.GetName(), "Hadrek");
  // The event carries the time handed to Update, not a time kept by the order.
  EXPECT_FLOAT_EQ(event.GetTime(), 1.75f);
  EXPECT_EQ(event.SubjectId(), grunt.GetId());
}

TEST_F(DeployOrdersTest, NameForAGoneUnitEndsWithoutAnEvent) {
  // No unit has id 777. The order must still report itself finished, or it would block its chain
  // for good.
  auto order = MakeName(777, "Hadrek");
  EXPECT_TRUE(order->Update(1.0f));
  EXPECT_FALSE(order->IsActive());
  EXPECT_EQ(events_.GetEventCount(), 0);
}

// --- orders stream -----------------------------------------------------------------------------------

TEST_F(DeployOrdersTest, RecordsCarryTheirFieldsInOrder) {
  struct Case {
    std::string tag;
    bool countedPoint;
    bool unitName;
  };
  // The tag chooses the record layout. Tag 3-10 adds the unit name at the end, 3-00 leaves it out,
  // and 1-05 also leaves it out but puts the number of coordinates, 3, before them.
  const Case cases[] = {{"Vorhelm-3-10", false, true}, {"Vorhelm-3-00", false, false}, {"Vorhelm-1-05", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Combatant& grunt = Unit("Grunt", 0, TVector3(1.5f, 1.5f, 0.0f));
    auto deploy = MakeDeploy("Grunt", 1);
    deploy->SetUnitName("Brask");
    auto name = MakeName(grunt.GetId(), "Hadrek");

    TDataStream written(c.tag);
    deploy->Write(written);
    name->Write(written);

    TDataStream expected(c.tag);
    expected.WriteString("Deploy");
    // The unplaced id -1 goes through the unsigned integer writer and is stored as 0xFFFFFFFF.
    expected.WriteInt(static_cast<uint32_t>(-1));
    if (c.countedPoint) expected.WriteInt(3);
    expected.WriteFloat(kSpot.x);
    expected.WriteFloat(kSpot.y);
    expected.WriteFloat(kSpot.z);
    expected.WriteString("Grunt");
    expected.WriteInt(1);
    if (c.unitName) expected.WriteString("Brask");
    expected.WriteString("Name");
    expected.WriteInt(static_cast<uint32_t>(grunt.GetId()));
    expected.WriteString("Hadrek");
    EXPECT_EQ(written.Body(), expected.Body());
  }
}

TEST_F(DeployOrdersTest, DeployAndNameReadBackFromTheStream) {
  Combatant& grunt = Unit("Grunt", 0, TVector3(1.5f, 1.5f, 0.0f));
  auto deploy = MakeDeploy("Queen", 1);
  deploy->SetUnitName("Ysmer");
  list_.Add(std::move(deploy));
  list_.Add(MakeName(grunt.GetId(), "Hadrek"));

  TDataStream stream;
  list_.WriteOrders(stream);
  const TOrderVector read = ReadBack(stream);

  ASSERT_EQ(read.size(), 2u);
  // The reference form of dynamic_cast throws on a wrong type, so a record read as another order
  // fails the test here.
  const auto& deployRead = dynamic_cast<const TDeployOrder&>(*read[0]);
  EXPECT_EQ(deployRead.GetUnitId(), -1);
  EXPECT_EQ(deployRead.GetTypeName(), "Queen");
  EXPECT_EQ(deployRead.GetPlayer(), 1);
  ExpectNear(deployRead.GetPosition(), kSpot);
  EXPECT_EQ(deployRead.GetUnitName(), "Ysmer");
  EXPECT_FALSE(deployRead.IsDeployed());
  const auto& nameRead = dynamic_cast<const TNameOrder&>(*read[1]);
  EXPECT_EQ(nameRead.GetUnitId(), grunt.GetId());
  EXPECT_EQ(nameRead.GetName(), "Hadrek");
}

TEST_F(DeployOrdersTest, OlderStreamsReadTheDeployWithoutAUnitName) {
  // A record of version 3.0 ends with the player: the "Hold" entry after it
  // must read as an order of its own.
  TTestOrderReaders holds({"Hold"});
  for (const std::string tag : {"Vorhelm-3-00", "Vorhelm-1-05"}) {
    SCOPED_TRACE(tag);
    Combatant& grunt = Unit("Grunt", 0, TVector3(1.5f, 1.5f, 0.0f));
    TDataStream stream(tag);
    auto deploy = MakeDeploy("Grunt", 1);
    // These layouts have no place for the unit name, so it is lost in writing and comes back
    // empty.
    deploy->SetUnitName("Lost");
    deploy->Write(stream);
    TTestOrder(grunt.GetId(), *resolver_, "hold", 2.0f).Write(stream);
    // The records are written one by one, without list_.WriteOrders, so the closing "End" entry
    // has to be added by hand.
    stream.WriteString("End");

    const TOrderVector read = ReadBack(stream);
    ASSERT_EQ(read.size(), 2u);
    const auto& deployRead = dynamic_cast<const TDeployOrder&>(*read[0]);
    EXPECT_EQ(deployRead.GetUnitName(), "");
    EXPECT_EQ(deployRead.GetPlayer(), 1);
    ExpectNear(deployRead.GetPosition(), kSpot);
    EXPECT_EQ(dynamic_cast<const TTestOrder&>(*read[1]).Label(), "hold");
  }
}

TEST_F(DeployOrdersTest, ADeployWrittenAfterPlacingKeepsItsUnitOnReading) {
  list_.Add(MakeDeploy("Grunt", 0));
  list_.RunTick(1.0f);
  const int32_t id = list_.GetChain(0)->UnitId();
  ASSERT_NE(id, -1);

  TDataStream stream;
  list_.WriteOrders(stream);
  const TOrderVector read = ReadBack(stream);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->GetUnitId(), id);
  // The id survives the stream but the active state does not. The order read back counts as not
  // yet run, while still knowing which id its unit had.
  EXPECT_FALSE(read[0]->IsActive());
}

}  // namespace
