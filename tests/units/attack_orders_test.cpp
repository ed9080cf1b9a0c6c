/*
 * Runs attack orders in a small test world and judges them by the events they record, the state
 * they keep and the records they write to a data stream. A test places units, hands an order to
 * list_, ticks the list at chosen times and reads the log in events_ back as Seen entries, while
 * some tests query an order directly without a tick. Units and targets must stand in the world
 * before an order is built on them, because the order is given their ids and works out its target
 * point and marker at once. The list owns the orders added to it and keeps those that have ended,
 * so the tests go on reading them through raw pointers and can rewind them. Random aim jitter is
 * drawn on construction, which is why tests that need exact times set it or seed the generator
 * first.
 */
#include "units/attack_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/random.h"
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
#include "world/surrogate.h"
#include "world/terrain_object.h"
#include "world/weapon.h"

namespace {

using order_test::TTestOrder;

// One recorded event: its type, the animation state for "Animation" (the
// kind and policy for "Rules"), its time.
struct Seen {
  // The strings are copies, so a list of Seen entries stays usable after events_ is cleared.
  std::string type;
  std::string state;
  float time;
};

class AttackOrderTest : public order_test::OrderWorldTest {
 protected:
  // Every event but the turns to face, which depend on the facing drawn.
  std::vector<Seen> Events() const {
    std::vector<Seen> seen;
    for (int32_t i = 0; i < events_.GetEventCount(); ++i) {
      const TEvent& event = *events_.GetEvent(i);
      if (event.TypeName() == TFacingEvent::kTypeName) continue;
      const auto* animation = dynamic_cast<const TAnimationEvent*>(&event);
      const auto* rules = dynamic_cast<const TRulesEvent*>(&event);
      // An animation gives its state, a rules event its two words joined by a space, so kind
      // "Unfired" with policy "NoRounds" reads "Unfired NoRounds". Other events leave the text
      // empty.
      const std::string state = animation != nullptr ? animation->GetState()
                                : rules != nullptr   ? rules->GetKind() + " " + rules->GetPolicy()
                                                     : "";
      seen.push_back({std::string(event.TypeName()), state, event.GetTime()});
    }
    return seen;
  }
  // Flattens the log to one word or phrase per event for comparing whole sequences. An event
  // without a state falls back to its type name, so it still shows up in a comparison instead of
  // vanishing.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const Seen& s : Events()) kinds.push_back(s.state.empty() ? s.type : s.state);
    return kinds;
  }
  // The first recorded "Fire" animation, if any.
  const Seen* FindShot(const std::vector<Seen>& seen) const {
    // The result points into the vector passed in. With a temporary such as FindShot(Events()) it
    // may be read only within the same expression; a test that needs the shot later keeps the
    // vector or copies the time.
    for (const Seen& s : seen) {
      if (s.state == "Fire") return &s;
    }
    return nullptr;
  }

  // An enemy of player 0 that player 0 sees.
  Combatant& SeenEnemy(const TVector3& at) {
    Combatant& enemy = Unit("Grunt", 1, at);
    // The flag's index is the player who sees the unit. Without it an order of player 0 ends as
    // "Unfired OutOfSight" on the tick after its aim began.
    enemy.SetFlag(0, true);
    return enemy;
  }

  // The raw pointer is taken before the move into the list and stays usable after the order has
  // ended, but not after the list is cleared.
  TAttackPositionOrder* AddPosition(const Combatant& unit, const TVector3& point) {
    auto order = std::make_unique<TAttackPositionOrder>(unit.GetId(), *resolver_, point);
    TAttackPositionOrder* added = order.get();
    list_.Add(std::move(order));
    return added;
  }
  // Without an offset the order aims at the target's own aim point. Targets added here are looked
  // up among the world's units, so terrain needs an order built by hand with the map instead.
  TAttackElementOrder* AddElement(const Combatant& unit, const TGameObject& target,
                                  const std::optional<TVector3>& offset = std::nullopt) {
    auto order = std::make_unique<TAttackElementOrder>(unit.GetId(), *resolver_, target, &world_->GetUnits(), offset);
    TAttackElementOrder* added = order.get();
    list_.Add(std::move(order));
    return added;
  }

  // Ticks from `from` in steps until the unit's chain has run out; the time
  // of the tick that ended it (or a large value when it did not end).
  float RunUntilDone(const Combatant& unit, float from, float step = 0.2f, int ticks = 40) {
    // The first tick is at `from` itself and the defaults reach 7.8 past it (39 steps of 0.2).
    // Each time is computed from the index, so rounding errors do not pile up. The result is the
    // time of a tick, which can lie up to one step after the moment the order really ended.
    for (int i = 0; i < ticks; ++i) {
      const float now = from + step * static_cast<float>(i);
      list_.RunTick(now);
      if (!list_.HasOrders(unit.GetId())) return now;
    }
    return 1e9f;
  }

};

// --- the attack step ---------------------------------------------------------------------

struct TimingCase {
  // Added to the unit's aim time; a negative value shortens the aim.
  float jitter;
  float step;
  // Whether a second order waits behind the attack, which decides if the unit stands at the end.
  bool follower;
};

class AttackTimingTest : public AttackOrderTest, public ::testing::WithParamInterface<TimingCase> {};

// Separates the time of a tick from the time stamped on an event. Suppose an aim time of 2, a
// jitter of 0.05 and steps of 0.2 from 1.0: the aim ends at 3.05 and the shot is stamped 2.55, but
// the tick at 2.6 sends it and the tick at 3.2 ends the order, 0.15 late.
TEST_P(AttackTimingTest, TheShotLeavesHalfAUnitBeforeTheAimEndsAndTheRestGoesOn) {
  const TimingCase c = GetParam();
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  const int32_t rounds = unit.GetWeapon()->GetAmmunition();
  TAttackPositionOrder* order = AddPosition(unit, TVector3(8.0f, 2.0f, 0.0f));
  // Replaces the jitter drawn by the constructor, before the first tick, so that the end of the
  // aim can be computed here.
  order->SetAimJitter(c.jitter);
  TTestOrder* next = nullptr;
  if (c.follower) {
    // An order that finishes at once adds no time of its own, so the tick that empties the chain
    // is still the tick that ended the attack.
    auto follower = std::make_unique<TTestOrder>(unit.GetId(), *resolver_, "next", TTestOrder::kAtOnce);
    next = follower.get();
    list_.Add(std::move(follower));
  }

  const float start = 1.0f;
  const float aimEnd = start + unit.GetAimTime() + c.jitter;
  float firedAt = -1.0f;
  float endedAt = -1.0f;
  // Both times start at -1 and keep it if nothing happens within 60 ticks, which then fails the
  // lower bounds below.
  for (int i = 0; i < 60 && endedAt < 0.0f; ++i) {
    const float now = start + c.step * static_cast<float>(i);
    list_.RunTick(now);
    if (firedAt < 0.0f && FindShot(Events()) != nullptr) firedAt = now;
    if (!list_.HasOrders(unit.GetId())) endedAt = now;
  }

  const std::vector<Seen> seen = Events();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().state, "Aim");
  EXPECT_FLOAT_EQ(seen.front().time, start);
  const Seen* shot = FindShot(seen);
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(shot->time, aimEnd - TAttackOrder::kShotLead, 1e-5f);
  // The shot goes with the first tick that is at most half a unit short of
  // the aim's end, the order ends with the first tick at or after it.
  EXPECT_GE(firedAt, aimEnd - TAttackOrder::kShotLead - 1e-5f);
  // Together with the lower bound this pins the tick down: one step earlier it was still too soon
  // to fire.
  EXPECT_LT(firedAt - c.step, aimEnd - TAttackOrder::kShotLead);
  EXPECT_GE(endedAt, aimEnd - 1e-5f);
  EXPECT_LT(endedAt - c.step, aimEnd);
  // The time used is the part of the last tick that lies past the aim's end. It bridges the gap
  // between the tick and the earlier moment at which the next order starts.
  EXPECT_NEAR(order->GetTimeUsed(), endedAt - aimEnd, 1e-5f);
  // Several ticks can fall between the shot and the aim's end, yet only one shot's ammunition may
  // be gone.
  EXPECT_EQ(unit.GetWeapon()->GetAmmunition(), rounds - unit.GetWeapon()->GetAmmoPerShot());
  if (c.follower) {
    // The next order starts at the moment the aim ended, in the same tick.
    ASSERT_EQ(next->Times().size(), 1u);
    EXPECT_NEAR(next->Times()[0], aimEnd, 1e-5f);
    // A unit with more to do must not drop into its standing pose between two orders.
    EXPECT_NE(seen.back().state, "Stand");
  } else {
    // The unit stands from the moment the aim ended.
    EXPECT_EQ(seen.back().state, "Stand");
    EXPECT_NEAR(seen.back().time, aimEnd, 1e-5f);
  }
}

// The cases cover a longer, a shorter and an unchanged aim. The steps stay below the half unit of
// lead, so the shot and the end of the order fall in different ticks.
INSTANTIATE_TEST_SUITE_P(Cases, AttackTimingTest,
                         ::testing::Values(TimingCase{0.05f, 0.2f, true}, TimingCase{0.05f, 0.2f, false},
                                           TimingCase{-0.08f, 0.15f, true}, TimingCase{0.0f, 0.1f, false}));

TEST_F(AttackOrderTest, TheAimDrawsItsJitterFromTheGenerator) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  const TVector3 target(8.0f, 2.0f, 0.0f);
  // Both start beyond the opposite end of the range, so the first jitter drawn replaces them.
  float lowest = 1.0f;
  float highest = -1.0f;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // The generator's own words: the jitter spreads its first one over
    // -0.1 .. 0.1, and the order takes no other.
    TMersenneTwister words(seed);
    // The second generator runs in step with the global one: its first word predicts the jitter,
    // its second the word that must come next.
    const double first = words.NextDouble();
    const uint32_t second = words.Next();
    // Seeding has to come right before the construction, since the constructor is what draws.
    GetRandom()->Seed(seed);
    TAttackPositionOrder order(unit.GetId(), *resolver_, target);
    const float jitter = order.GetAimJitter();
    // A first draw of 0.75, for example, gives -0.1 + 0.15 = 0.05.
    EXPECT_NEAR(jitter, -0.1 + 0.2 * first, 1e-6) << "seed " << seed;
    EXPECT_GE(jitter, -0.1f);
    EXPECT_LT(jitter, 0.1f);
    // The divisor is 2 to the power 32, which maps a 32-bit word to 0 .. 1. Had the order drawn
    // twice, the global generator would already be at its third word and this would not match.
    EXPECT_NEAR(GetRandom()->Float(1.0f), second / 4294967296.0, 1e-6) << "seed " << seed;
    lowest = std::min(lowest, jitter);
    highest = std::max(highest, jitter);
  }
  // Forty seeds cover both sides of the aim time.
  EXPECT_LT(lowest, -0.05f);
  EXPECT_GT(highest, 0.05f);
}

TEST_F(AttackOrderTest, AWalkingUnitWaitsAndAnEmptyWeaponEndsTheOrder) {
  Combatant& walker = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  // A destination makes the unit count as walking. Its order stays in the list and does not even
  // begin to aim, so the log stays empty.
  walker.SetDestination(TVector3(3.0f, 2.0f, 0.0f));
  AddPosition(walker, TVector3(8.0f, 2.0f, 0.0f));
  list_.RunTick(1.0f);
  EXPECT_TRUE(list_.HasOrders(walker.GetId()));
  EXPECT_EQ(events_.GetEventCount(), 0);

  Combatant& dry = Unit("Grunt", 0, TVector3(2.0f, 6.0f, 0.0f));
  dry.GetWeapon()->SetAmmunition(0.0f);
  AddPosition(dry, TVector3(8.0f, 6.0f, 0.0f));
  // The walker's order is still in the same list and is ticked again here. It adds nothing, so the
  // events below belong to the dry unit alone.
  list_.RunTick(1.0f);
  EXPECT_FALSE(list_.HasOrders(dry.GetId()));
  // The owner is told why the ordered attack ended without its shot.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Unfired NoRounds", "Stand"}));
}

TEST_F(AttackOrderTest, ATargetPointOnTheUnitsOwnPlaceEndsTheOrderAtOnce) {
  // The point set below is only 0.00005 off in x and in y, which leaves no direction to turn to.
  // The 6 units of height do not keep the order going.
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  TAttackPositionOrder* order = AddPosition(unit, TVector3(8.0f, 2.0f, 0.0f));
  // High above the unit, so the point stays clear of its firing point.
  order->SetTargetPoint(TVector3(2.00005f, 1.99995f, 6.0f));
  list_.RunTick(1.0f);
  EXPECT_FALSE(list_.HasOrders(unit.GetId()));
  // The aim is still announced before the order gives up, and the unit is put back to standing
  // without a shot.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Aim", "Stand"}));
  EXPECT_EQ(FindShot(Events()), nullptr);
}

struct FirePoseCase {
  const char* type;
  // Whether an "Aim" animation is expected although the unit is already in its firing pose.
  bool aims;
};

class FirePoseTest : public AttackOrderTest, public ::testing::WithParamInterface<FirePoseCase> {};

TEST_P(FirePoseTest, AUnitInItsFiringPoseAimsOnFromItUnlessItIsASpawn) {
  Combatant& unit = Unit(GetParam().type, 0, TVector3(2.0f, 2.0f, 0.0f));
  resolver_->SetAnimation(unit, 0.5f, "Fire");
  ASSERT_EQ(unit.GetVisualState(), "Fire");
  // Drops what putting the unit in its pose has logged, so that only the order's own events are
  // compared.
  events_.Clear();
  TAttackPositionOrder* order = AddPosition(unit, TVector3(8.0f, 2.0f, 0.0f));
  list_.RunTick(1.0f);
  // The order is running in both cases; for the unit that stays in its pose the aim simply passes
  // without an animation.
  EXPECT_TRUE(order->IsActive());
  EXPECT_EQ(Kinds(), GetParam().aims ? std::vector<std::string>{"Aim"} : std::vector<std::string>{});

  // A new aim: the clock starts over and a spawn takes up the aim again.
  events_.Clear();
  // No tick runs between here and the checks, so the new start time, the cleared shot and any
  // "Aim" come from Rearm itself.
  order->Rearm(4.0f);
  EXPECT_FLOAT_EQ(order->GetStartTime(), 4.0f);
  EXPECT_FALSE(order->IsShotAnnounced());
  EXPECT_EQ(Kinds(), GetParam().aims ? std::vector<std::string>{"Aim"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Races, FirePoseTest,
                         ::testing::Values(FirePoseCase{"Grunt", false}, FirePoseCase{"Goo Spitter", true}));

TEST_F(AttackOrderTest, ResetReturnsTheOrderToItsPlannedState) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  TAttackPositionOrder* order = AddPosition(unit, TVector3(8.0f, 2.0f, 0.0f));
  const float end = RunUntilDone(unit, 1.0f);
  ASSERT_LT(end, 100.0f);
  EXPECT_TRUE(order->IsShotAnnounced());
  // Clearing the mark first makes the later check prove that the rewind set it again.
  order->GetMarker()->ClearChanged();
  // Reaches the order although it has already ended, because the list keeps finished orders for a
  // replay.
  list_.Rewind();
  EXPECT_FALSE(order->IsActive());
  EXPECT_FALSE(order->IsShotAnnounced());
  EXPECT_FLOAT_EQ(order->GetStartTime(), 0.0f);
  EXPECT_TRUE(order->GetMarker()->IsChanged());

  // The replay fires again at the same moment.
  const float firstShot = FindShot(Events())->time;
  events_.Clear();
  // Ending and firing at the same times again shows that the rewind keeps the jitter; a newly
  // drawn one would move both.
  EXPECT_FLOAT_EQ(RunUntilDone(unit, 1.0f), end);
  ASSERT_NE(FindShot(Events()), nullptr);
  EXPECT_FLOAT_EQ(FindShot(Events())->time, firstShot);
}

// --- AttackPosition --------------------------------------------------------------------------

TEST_F(AttackOrderTest, APositionIsAimedAtAboveTheGroundAndMarkedFromTheStart) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  TAttackPositionOrder* order = AddPosition(unit, TVector3(8.0f, 3.0f, 0.0f));
  // The point was given at ground height 0 and is stored 0.75 higher.
  ExpectNear(order->GetTargetPoint(), TVector3(8.0f, 3.0f, 0.75f));
  EXPECT_EQ(order->Name(), "AttackPosition");
  // The plan leaves out the jitter, although the order has already drawn one.
  EXPECT_FLOAT_EQ(order->PlannedTime(), unit.GetAimTime());
  EXPECT_TRUE(order->CanShoot());

  const TAttackMarker& marker = *order->GetMarker();
  EXPECT_EQ(marker.GetName(), "AttackPosition");
  ASSERT_EQ(marker.LegCount(), 1);
  const TAttackMarker::TLeg& leg = marker.Leg(0);
  // All parts of the leg end at the target point. The first two leave from 0.75 above the unit's
  // place, the others from the ground.
  for (int i = 0; i < TAttackMarker::kPartCount; ++i) {
    ExpectNear(leg[static_cast<std::size_t>(i)].from, TVector3(2.0f, 2.0f, i < 2 ? 0.75f : 0.0f));
    ExpectNear(leg[static_cast<std::size_t>(i)].to, order->GetTargetPoint());
  }

  // A second order starts where the first leaves the unit.
  auto before = std::make_unique<TTestOrder>(unit.GetId(), *resolver_, "walk", TTestOrder::kAtOnce);
  // Has to be set before the attack joins the list, as the attack's marker takes its start from
  // the order in front of it. A separate list keeps the first attack out of that chain.
  before->SetEndPosition(TVector3(4.0f, 5.0f, 0.0f));
  TOrderList other;
  other.Add(std::move(before));
  auto second = std::make_unique<TAttackPositionOrder>(unit.GetId(), *resolver_, TVector3(9.0f, 9.0f, 0.0f));
  TAttackPositionOrder* placed = second.get();
  other.Add(std::move(second));
  ExpectNear(placed->GetMarker()->Leg(0)[0].from, TVector3(4.0f, 5.0f, 0.75f));

  EXPECT_FALSE(marker.IsShown());
  list_.ShowMarkers(unit.GetId());
  EXPECT_TRUE(marker.IsShown());
  // No unit has the id -1, so this hides the markers shown before.
  list_.ShowMarkers(-1);
  EXPECT_FALSE(marker.IsShown());
}

TEST_F(AttackOrderTest, APositionInsideTheUnitsRadiusCannotBeAttacked) {
  // At x = 0 the distance along x is the radius exactly.
  Combatant& unit = Unit("Grunt", 0, TVector3(0.0f, 5.0f, 0.0f));
  const TVector3 firing = unit.GetFiringPoint();
  const float radius = unit.GetRadius();
  // With a radius of zero the cases below would all fall on the same point.
  ASSERT_GT(radius, 0.0f);
  TAttackPositionOrder order(unit.GetId(), *resolver_, TVector3(8.0f, 5.0f, 0.0f));
  struct Case {
    TVector3 point;
    bool valid;
  };
  // The points share the firing point's y and z, so the distance along x alone decides. Half a
  // radius and exactly one radius are too close, one and a half is far enough, and the firing
  // point itself is refused too.
  const Case cases[] = {
      {TVector3(radius * 0.5f, firing.y, firing.z), false},
      {TVector3(radius, firing.y, firing.z), false},  // equal counts as within
      {TVector3(radius * 1.5f, firing.y, firing.z), true},
      {firing, false},
  };
  for (const Case& c : cases) {
    order.SetTargetPoint(c.point);
    EXPECT_EQ(order.IsUnitValid(), c.valid) << c.point.x;
  }
  world_->Remove(&unit);
  // The point is well clear of the radius again, so the refusal can only come from the missing
  // unit.
  order.SetTargetPoint(TVector3(8.0f, 5.0f, 0.75f));
  EXPECT_FALSE(order.IsUnitValid());
}

TEST_F(AttackOrderTest, APositionOrderIsKnownByItsPoint) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  TAttackPositionOrder order(unit.GetId(), *resolver_, TVector3(8.0f, 3.0f, 0.0f));
  struct Case {
    std::vector<std::string> tokens;
    bool same;
  };
  // The third token is the order's name and the fourth its point as "x,y,z"; the first two need
  // not match anything. Too few tokens or coordinates mean no match. A coordinate may be off by a
  // little: 0.00005 still passes, 0.001 does not.
  const Case cases[] = {
      {{"x", "AttackPosition"}, false},
      {{"x", "y", "AttackPosition"}, false},
      {{"x", "y", "AttackPosition", "8,3,0.75"}, true},
      {{"x", "y", "AttackPosition", "8.00005,3,0.75"}, true},
      {{"x", "y", "AttackPosition", "8,3"}, false},
      {{"x", "y", "AttackPosition", "8.001,3,0.75"}, false},
      {{"x", "y", "AttackElement", "8,3,0.75"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(order.IsSameOrder(c.tokens), c.same) << c.tokens.back();
}

// --- AttackElement ---------------------------------------------------------------------------

TEST_F(AttackOrderTest, AnElementOrderFollowsItsTargetsAimPointWithTheOffset) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  Combatant& enemy = SeenEnemy(TVector3(8.0f, 2.0f, 0.0f));
  TAttackElementOrder* order = AddElement(unit, enemy, TVector3(0.0f, 0.5f, 0.0f));
  TVector3 aim;
  enemy.GetAimPoint(aim);
  // The offset is added to the target's aim point, so it shifts the aim without changing the
  // target.
  ExpectNear(order->GetTargetPoint(), TVector3(aim.x, aim.y + 0.5f, aim.z));
  EXPECT_EQ(order->TargetId(), enemy.GetId());
  EXPECT_EQ(order->Name(), "AttackElement");
  EXPECT_EQ(order->GetMarker()->GetName(), "AttackUnit");
  EXPECT_FLOAT_EQ(order->PlannedTime(), unit.GetAimTime());

  // The target moves; the next step aims where it is now.
  enemy.SetPosition(TVector3(8.0f, 6.0f, 0.0f));
  // The order is not told about the move; the tick reads the aim point anew and carries the
  // marker's end along.
  list_.RunTick(1.0f);
  enemy.GetAimPoint(aim);
  ExpectNear(order->GetTargetPoint(), TVector3(aim.x, aim.y + 0.5f, aim.z));
  ExpectNear(order->GetMarker()->Leg(0)[0].to, order->GetTargetPoint());

  // Another target for a while; Reset aims at the first one again.
  Combatant& other = SeenEnemy(TVector3(9.0f, 9.0f, 0.0f));
  // Changes only the current target. The original one is kept apart, which is what Reset goes back
  // to.
  order->SetTargetReference(other.GetId());
  EXPECT_EQ(order->TargetId(), other.GetId());
  order->Reset();
  EXPECT_EQ(order->TargetId(), enemy.GetId());
}

TEST_F(AttackOrderTest, ATerrainTargetGetsTheTerrainMarkerAndIsFiredAtRegardless) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  TTerrainObject* wall = map_test::PlaceTile(world_->GetMap(), world_->GetGameData(), "Wall", 8.0f, 2.0f);
  ASSERT_NE(wall, nullptr);
  // The order refers to its target by id, so the tile needs one before the order is built.
  world_->AssignId(*wall);
  // A friend in the line does not matter for terrain.
  Unit("Grunt", 0, TVector3(5.0f, 2.0f, 0.0f));
  TAttackElementOrder order(unit.GetId(), *resolver_, *wall, &world_->GetMap());
  EXPECT_EQ(order.GetMarker()->GetName(), "AttackTerrain");
  // The same friend in the same place would cost the shot at an enemy unit, as AttackLineTest
  // shows.
  EXPECT_TRUE(order.CanShoot());
}

struct LineCase {
  const char* name;
  // Puts a friend at x = 5, halfway between the shooter at 2 and the enemy at 8.
  bool friendInLine;
  bool shoots;
};

class AttackLineTest : public AttackOrderTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(AttackLineTest, AFriendInTheLineCostsTheShotButNotTheAim) {
  const LineCase c = GetParam();
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  const int32_t rounds = unit.GetWeapon()->GetAmmunition();
  Combatant& enemy = SeenEnemy(TVector3(8.0f, 2.0f, 0.0f));
  if (c.friendInLine) Unit("Grunt", 0, TVector3(5.0f, 2.0f, 0.0f));
  TAttackElementOrder* order = AddElement(unit, enemy);
  EXPECT_EQ(order->CanShoot(), c.shoots);
  const float end = RunUntilDone(unit, 1.0f);
  // The order takes its full aim time even when it will not fire. The tolerance is one tick, since
  // the end is seen only on a tick.
  EXPECT_NEAR(end, 1.0f + unit.GetAimTime() + order->GetAimJitter(), 0.2f);
  EXPECT_EQ(FindShot(Events()) != nullptr, c.shoots);
  // A shot that is held back costs no ammunition.
  EXPECT_EQ(unit.GetWeapon()->GetAmmunition(), c.shoots ? rounds - unit.GetWeapon()->GetAmmoPerShot() : rounds);
  EXPECT_EQ(Events().back().state, "Stand");
}

// The lambda names the cases in the test output; GoogleTest accepts only letters, digits and
// underscores there and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(Lines, AttackLineTest,
                         ::testing::Values(LineCase{"clear", false, true}, LineCase{"friend", true, false}),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct WarpRangeCase {
  const char* name;
  float extra;
  bool shoots;
};

class WarpGunnerRangeTest : public AttackOrderTest, public ::testing::WithParamInterface<WarpRangeCase> {};

TEST_P(WarpGunnerRangeTest, AWarpGunnerShootsThroughFriendsAsFarAsItsRange) {
  Combatant& gunner = Unit("Warp Gunner", 0, TVector3(0.0f, 2.0f, 0.0f));
  // The gunner stands at x = 0, so the enemy's x is also its distance and the cases can be set
  // relative to the range.
  const float range = gunner.GetWeaponRange();
  ASSERT_GT(range, 0.0f);
  Unit("Grunt", 0, TVector3(range * 0.5f, 2.0f, 0.0f));
  Combatant& enemy = SeenEnemy(TVector3(range + GetParam().extra, 2.0f, 0.0f));
  TAttackElementOrder order(gunner.GetId(), *resolver_, enemy, &world_->GetUnits());
  EXPECT_EQ(order.CanShoot(), GetParam().shoots);
}

// The range itself still counts as reachable, 0.01 more does not. The friend at half the range
// stands in the line in all three cases.
INSTANTIATE_TEST_SUITE_P(Ranges, WarpGunnerRangeTest,
                         ::testing::Values(WarpRangeCase{"atRange", 0.0f, true},
                                           WarpRangeCase{"beyond", 0.01f, false},
                                           WarpRangeCase{"within", -3.0f, true}),
                         [](const ::testing::TestParamInfo<WarpRangeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(AttackOrderTest, ATargetUnseenOnceTheAimBeganEndsTheOrder) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  // Made without the flag that SeenEnemy sets, so player 0 does not see it at any time.
  Combatant& enemy = Unit("Grunt", 1, TVector3(8.0f, 2.0f, 0.0f));
  TAttackElementOrder* order = AddElement(unit, enemy);
  // Before the aim begins the side need not see it.
  EXPECT_TRUE(order->IsUnitValid());
  // The first tick still starts the aim. Sight counts only once the order is active, so the same
  // question gets the opposite answer afterwards and the next tick ends the order.
  list_.RunTick(1.0f);
  ASSERT_TRUE(order->IsActive());
  EXPECT_FALSE(order->IsUnitValid());
  list_.RunTick(1.2f);
  EXPECT_FALSE(list_.HasOrders(unit.GetId()));
  // The reason is reported before the unit stands, and there is no "Fire" between.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Aim", "Unfired OutOfSight", "Stand"}));
}

struct LostTargetCase {
  const char* name;
  bool surrogate;
  bool seen;
  // Expected only where a surrogate exists and the unit's own side sees it.
  bool goesOn;
};

class LostTargetTest : public AttackOrderTest, public ::testing::WithParamInterface<LostTargetCase> {};

TEST_P(LostTargetTest, AGoneTargetIsFollowedOnlyThroughASeenSurrogate) {
  const LostTargetCase c = GetParam();
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  Combatant& enemy = SeenEnemy(TVector3(8.0f, 2.0f, 0.0f));
  const int32_t enemyId = enemy.GetId();
  TAttackElementOrder* order = AddElement(unit, enemy);
  // Taken while the target still exists, to show later that the surrogate is aimed at in the same
  // place.
  const TVector3 aim = order->GetTargetPoint();
  list_.RunTick(1.0f);

  int32_t surrogateId = -1;
  if (c.surrogate) {
    // Built from the enemy, so it has to come before the enemy's removal.
    auto surrogate = std::make_unique<Surrogate>(enemy);
    surrogate->SetFlag(0, c.seen);
    surrogate->SetFlag(1, true);  // its owner still sees it: it stays
    surrogateId = Place(std::move(surrogate))->GetId();
  }
  world_->Remove(&enemy);
  // Asked before the next tick: the order already knows whether a surrogate can stand in for its
  // target.
  EXPECT_EQ(order->TargetRemembered(), c.goesOn);
  EXPECT_EQ(order->IsUnitValid(), c.goesOn);

  const float end = RunUntilDone(unit, 1.2f);
  if (c.goesOn) {
    EXPECT_EQ(order->TargetId(), surrogateId);
    ExpectNear(order->GetTargetPoint(), aim);
    EXPECT_NE(FindShot(Events()), nullptr);
    EXPECT_GT(end, 1.2f);
  } else {
    // Without one, the very first tick after the loss ends the order, so the end is exactly that
    // tick's time.
    EXPECT_FLOAT_EQ(end, 1.2f);
    EXPECT_EQ(FindShot(Events()), nullptr);
    EXPECT_EQ(Events().back().state, "Stand");
  }
  // Reset aims at the first target again, which is still gone: a seen
  // surrogate takes its place at once.
  order->Reset();
  // The original id survives both the switch and the reset, so a later reset starts from the first
  // target again and not from the surrogate.
  EXPECT_EQ(order->TargetId(), c.goesOn ? surrogateId : enemyId);
  EXPECT_EQ(order->GetOriginalTargetId(), enemyId);
}

INSTANTIATE_TEST_SUITE_P(Targets, LostTargetTest,
                         ::testing::Values(LostTargetCase{"seenSurrogate", true, true, true},
                                           LostTargetCase{"unseenSurrogate", true, false, false},
                                           LostTargetCase{"none", false, false, false}),
                         [](const ::testing::TestParamInfo<LostTargetCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(AttackOrderTest, AnElementOrderIsKnownByItsTargetsKind) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  Combatant& enemy = SeenEnemy(TVector3(8.0f, 2.0f, 0.0f));
  TAttackElementOrder order(unit.GetId(), *resolver_, enemy, &world_->GetUnits());
  struct Case {
    std::vector<std::string> tokens;
    bool same;
  };
  // The fourth token is the target's type name, compared with regard to case. The order's name has
  // to match as well.
  const Case cases[] = {
      {{"x", "y", "AttackElement"}, false},
      {{"x", "y", "AttackElement", "Grunt"}, true},
      {{"x", "y", "AttackElement", "grunt"}, false},
      {{"x", "y", "AttackPosition", "Grunt"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(order.IsSameOrder(c.tokens), c.same) << c.tokens.back();
  // The kind is read from the living target, so without it even the tokens that matched before are
  // refused.
  world_->Remove(&enemy);
  EXPECT_FALSE(order.IsSameOrder({"x", "y", "AttackElement", "Grunt"}));
}

// --- the orders stream -------------------------------------------------------------------------

struct AttackStreamCase {
  const char* tag;
  // Selects the layout in which ReadStreamPoint expects a point.
  bool counted;
  // Whether the element record carries the aim offset after the target's id.
  bool offset;
};

class AttackStreamTest : public AttackOrderTest, public ::testing::WithParamInterface<AttackStreamCase> {};

TEST_P(AttackStreamTest, TheRecordsFollowTheStreamVersion) {
  const AttackStreamCase c = GetParam();
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  Combatant& enemy = SeenEnemy(TVector3(8.0f, 2.0f, 0.0f));
  // Quarters, halves and eighths are exact in binary, so the offset loses nothing on its way
  // through the stream.
  TAttackElementOrder* element = AddElement(unit, enemy, TVector3(0.25f, -0.5f, 0.125f));
  TAttackPositionOrder* position = AddPosition(unit, TVector3(5.0f, 7.0f, 0.0f));

  TDataStream stream(c.tag);
  // Records follow the order of the list, each beginning with the order's name, and "End" closes
  // them. Reading field by field pins this layout down.
  list_.WriteOrders(stream);
  stream.Rewind();
  const auto readPoint = [&]() { return order_test::ReadStreamPoint(stream, c.counted); };
  EXPECT_EQ(stream.ReadString(), "AttackElement");
  EXPECT_EQ(static_cast<int32_t>(stream.ReadInt()), unit.GetId());
  ExpectNear(readPoint(), element->GetTargetPoint());
  EXPECT_EQ(static_cast<int32_t>(stream.ReadInt()), enemy.GetId());
  if (c.offset) ExpectNear(readPoint(), TVector3(0.25f, -0.5f, 0.125f));
  EXPECT_EQ(stream.ReadString(), "AttackPosition");
  EXPECT_EQ(static_cast<int32_t>(stream.ReadInt()), unit.GetId());
  ExpectNear(readPoint(), position->GetTargetPoint());
  EXPECT_EQ(stream.ReadString(), "End");
  // Nothing may be left over: an extra field in a record would show here or upset the reads
  // before.
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_FALSE(stream.HasFailed());

  // Read back: the same orders.
  TOrderVector out;
  stream.Rewind();
  TRawIdMapper ids;
  ASSERT_TRUE(TOrderList::ReadOrders(out, *resolver_, ids, stream));
  ASSERT_EQ(out.size(), 2u);
  const auto& readElement = dynamic_cast<const TAttackElementOrder&>(*out[0]);
  EXPECT_EQ(readElement.GetUnitId(), unit.GetId());
  EXPECT_EQ(readElement.TargetId(), enemy.GetId());
  // A version that does not store the offset gives back a zero one, not the offset of the order
  // written.
  ExpectNear(readElement.GetAimOffset(), c.offset ? TVector3(0.25f, -0.5f, 0.125f) : TVector3());
  EXPECT_EQ(readElement.GetMarker()->GetName(), "AttackUnit");
  const auto& readPosition = dynamic_cast<const TAttackPositionOrder&>(*out[1]);
  ExpectNear(readPosition.GetTargetPoint(), position->GetTargetPoint());
  EXPECT_FALSE(readPosition.IsActive());
}

// The offset is missing under 2-089 and present under 2-09. The last part is therefore not to be
// compared as a whole number, where 89 would come after 9.
INSTANTIATE_TEST_SUITE_P(Versions, AttackStreamTest,
                         ::testing::Values(AttackStreamCase{"Vorhelm-1-058", true, false},
                                           AttackStreamCase{"Vorhelm-2-089", false, false},
                                           AttackStreamCase{"Vorhelm-2-09", false, true},
                                           AttackStreamCase{"Vorhelm-3-10", false, true}));

TEST_F(AttackOrderTest, AStreamTargetThatIsGoneIsTakenUpByItsSeenSurrogate) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  Combatant& enemy = SeenEnemy(TVector3(8.0f, 2.0f, 0.0f));
  AddElement(unit, enemy);
  TDataStream stream;
  list_.WriteOrders(stream);

  // The record is already written and names the enemy's id. The surrogate comes in and the enemy
  // goes only afterwards, so the loss is found while reading.
  auto surrogate = std::make_unique<Surrogate>(enemy);
  surrogate->SetFlag(0, true);
  const int32_t surrogateId = Place(std::move(surrogate))->GetId();
  world_->Remove(&enemy);

  TOrderVector out;
  stream.Rewind();
  TRawIdMapper ids;
  ASSERT_TRUE(TOrderList::ReadOrders(out, *resolver_, ids, stream));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->TargetId(), surrogateId);
  // A surrogate is not a unit: the terrain marker.
  EXPECT_EQ(static_cast<TAttackOrder&>(*out[0]).GetMarker()->GetName(), "AttackTerrain");
}

TEST_F(AttackOrderTest, TheLoadingPathFillsAnEmptyOrder) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  TDataStream stream;
  // Written by hand without the order's name, since Load begins after it: first the unit's id,
  // then the point.
  stream.WriteInt(static_cast<uint32_t>(unit.GetId()));
  TVector3(4.0f, 5.0f, 6.0f).Write(stream);
  stream.Rewind();
  TAttackPositionOrder order;
  // An empty order belongs to no unit and has drawn no jitter yet.
  EXPECT_EQ(order.GetUnitId(), -1);
  EXPECT_FLOAT_EQ(order.GetAimJitter(), 0.0f);
  TRawIdMapper ids;
  GetRandom()->Seed(8);
  const float jitter = GetRandom()->FloatRange(-0.1f, 0.1f);
  // Seeding again puts the generator back, so that Load draws the very value just taken.
  GetRandom()->Seed(8);
  ASSERT_TRUE(order.Load(stream, *resolver_, ids));
  EXPECT_EQ(order.GetUnitId(), unit.GetId());
  // The height is kept as stored. Records hold the point already raised above the ground, so
  // loading must not raise it once more.
  ExpectNear(order.GetTargetPoint(), TVector3(4.0f, 5.0f, 6.0f));
  EXPECT_FLOAT_EQ(order.GetAimJitter(), jitter);
}

TEST_F(AttackOrderTest, OrdersOfDeadUnitsAreDroppedWhenRead) {
  Combatant& unit = Unit("Grunt", 0, TVector3(2.0f, 2.0f, 0.0f));
  AddPosition(unit, TVector3(5.0f, 7.0f, 0.0f));
  TDataStream stream;
  list_.WriteOrders(stream);
  list_.Clear();
  // The record outlives its unit in the stream, so reading meets an id that no longer leads to a
  // unit.
  world_->Remove(&unit);
  TOrderVector out;
  stream.Rewind();
  TRawIdMapper ids;
  // Reading still succeeds: an order without its unit is left out and does not fail the whole
  // stream.
  ASSERT_TRUE(TOrderList::ReadOrders(out, *resolver_, ids, stream));
  EXPECT_TRUE(out.empty());
}

}  // namespace
