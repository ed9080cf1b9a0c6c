/*
 * Tests the order that makes a unit wait out its reaction time and then walk to given points, and
 * the form it takes in a stream. The walking test runs the order through the list with ticks,
 * while the others update, write or read an order directly. Times are built from the unit type's
 * own reaction time, so the tests hold for whatever value the game data gives.
 */
#include "units/retreat_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/data_stream.h"
#include "units/combatant.h"
#include "units/order_test_world.h"
#include "world/id_mapper.h"
#include "world/unit_type.h"

namespace {

class RetreatOrderTest : public order_test::OrderWorldTest {
 protected:
  void SetUp() override {
    OrderWorldTest::SetUp();
    unit_ = &Unit("Grunt", 0, TVector3(2, 5, 0));
    reaction_ = unit_->GetType().GetReactionTime();
  }
  // The caller owns the returned order and may add it to the list or update it alone.
  std::unique_ptr<TRetreatOrder> Retreat(std::vector<TVector3> points, std::vector<int32_t> ids = {}) {
    return std::make_unique<TRetreatOrder>(unit_->GetId(), *resolver_, std::move(points), std::move(ids), *world_);
  }

  Combatant* unit_ = nullptr;
  float reaction_ = 0.0f;
};

TEST_F(RetreatOrderTest, WaitsItsReactionTimeThenWalksToItsPoint) {
  ASSERT_GT(reaction_, 0.0f);
  const TVector3 start = unit_->Position();
  TRetreatOrder* retreat = Add(Retreat({TVector3(6, 5, 0)}));
  EXPECT_EQ(retreat->Name(), "Retreat");
  EXPECT_FLOAT_EQ(retreat->PlannedTime(), 10.0f);
  // The reaction time counts from the first tick the order gets, not from its creation.
  Tick(1.0f);
  EXPECT_FLOAT_EQ(retreat->GetReactionStart(), 1.0f);
  // Exactly at the end of the reaction time it still waits.
  Tick(1.0f + reaction_);
  EXPECT_FALSE(retreat->IsMoving());
  EXPECT_TRUE(unit_->GetDestination().IsWithin(start, 1e-4f));
  EXPECT_TRUE(events_.GetEventCount() == 0);

  // The wait ends only when more than the reaction time has passed. With a reaction of 0.5, the
  // tick at 1.5 still waits and the one at 1.501 sets off.
  const float moving = 1.0f + reaction_ + 0.001f;
  Tick(moving);
  EXPECT_TRUE(retreat->IsMoving());
  EXPECT_FLOAT_EQ(unit_->GetTrajectory().GetStartTime(), moving);
  // The limit of 12 ends the loop even if the order never finishes; the checks after it then fail
  // instead of the test hanging.
  for (float t = moving + 0.1f; t < 12.0f && list_.HasOrders(unit_->GetId()); t += 0.1f) Tick(t);
  EXPECT_FALSE(list_.HasOrders(unit_->GetId()));
  EXPECT_TRUE(unit_->Position().IsWithin(TVector3(6, 5, 0), 1e-4f));
}

TEST_F(RetreatOrderTest, AnOrderWithNothingLeftToWalkFinishesInTheFirstTickAfterTheReactionTime) {
  struct Case {
    const char* name;
    std::vector<TVector3> points;
  };
  // An order without points (a crafted stream) has nowhere to lead.
  const Case cases[] = {{"at its point", {unit_->Position()}}, {"no points", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new order, because an order remembers when its reaction began.
    std::unique_ptr<TRetreatOrder> retreat = Retreat(c.points);
    // The first update only starts the reaction clock, so even an order with nowhere to go is not
    // finished yet.
    EXPECT_FALSE(retreat->Update(1.0f));
    EXPECT_FALSE(retreat->Update(1.0f + reaction_));
    EXPECT_TRUE(retreat->Update(1.0f + reaction_ + 0.01f));
  }
}

TEST_F(RetreatOrderTest, TheStreamCarriesItsPointsAndKnownIdsInEveryVersion) {
  for (const char* tag : {"Vorhelm-1-058", "Vorhelm-3-10"}) {
    SCOPED_TRACE(tag);
    std::unique_ptr<TRetreatOrder> retreat = Retreat({TVector3(6, 5, 0), TVector3(7, 8, 0.5f)}, {4, 9, 12});
    TDataStream stream(tag);
    retreat->Write(stream);
    stream.Rewind();
    // The name stands ahead of the order's data and must be read off first, since the constructor
    // begins with the unit id.
    EXPECT_EQ(stream.ReadString(), "Retreat");
    TRawIdMapper ids;
    TRetreatOrder back(stream, *resolver_, ids);
    EXPECT_FALSE(stream.HasFailed());
    // Nothing left over means that the reader takes exactly what the writer put in, under both
    // version tags.
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(back.GetUnitId(), unit_->GetId());
    EXPECT_EQ(back.GetPoints(), retreat->GetPoints());
    EXPECT_EQ(back.GetKnownIds(), retreat->GetKnownIds());
    EXPECT_TRUE(back.GetSecondIds().empty());
    EXPECT_FALSE(back.IsMoving());
  }
}

TEST_F(RetreatOrderTest, CountsBeyondTheStreamFailItAndReadNothing) {
  TDataStream stream;
  // No name is written, as the constructor does not read one.
  stream.WriteInt(static_cast<uint32_t>(unit_->GetId()));
  stream.WriteInt(1000000);  // points that are not there
  // A single float follows the count, far less than the points it announces. The failure shows on
  // the stream, and both lists stay empty instead of being partly filled.
  stream.WriteFloat(1.0f);
  stream.Rewind();
  TRawIdMapper ids;
  TRetreatOrder back(stream, *resolver_, ids);
  EXPECT_TRUE(stream.HasFailed());
  EXPECT_TRUE(back.GetPoints().empty());
  EXPECT_TRUE(back.GetKnownIds().empty());
}

TEST_F(RetreatOrderTest, TheOrdersStreamReadsARetreatAndDropsIt) {
  Add(Retreat({TVector3(6, 5, 0)}, {3}));
  // One order went in and none comes out, and reading it raises no error here.
  EXPECT_TRUE(RoundTrip().empty());
}

}  // namespace
