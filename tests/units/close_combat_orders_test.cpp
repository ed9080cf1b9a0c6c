/*
 * Runs the close-combat orders against a small world in which two Grunts of opposing players stand
 * beside each other. A test either hands an order to the fixture with Add and drives it through
 * Tick, or builds one on the stack and calls ActAtTarget and IsOver directly. Outcomes are read
 * back from the shared event list as times of damage and animation events, which are compared with
 * the prepare and rest times of the attacker's type. Flag 0 of an enemy stands for being seen by
 * player 0, the attacker's side, and clearing it is how the tests make a target drop out of sight.
 */
#include "units/close_combat_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/damage_event.h"
#include "sim/event.h"
#include "sim/unit_events.h"
#include "units/combatant.h"
#include "units/order_test_world.h"
#include "world/map_fixtures.h"
#include "world/unit_type.h"
#include "world/unit_visual_state.h"

namespace {

TVector3 Plus(TVector3 a, const TVector3& b) {
  a.Add(b);
  return a;
}

class CloseCombatOrderTest : public order_test::OrderWorldTest {
 protected:
  // The attacker has to be placed before the enemy, because BesideEast reads its position and
  // volume. The enemy gets flag 0 so that the attacker's side sees it; without the flag a strike
  // breaks off and retargeting passes it over.
  void SetUp() override {
    OrderWorldTest::SetUp();
    attacker_ = &Unit("Grunt", 0, TVector3(2, 5, 0));
    enemy_ = &Unit("Grunt", 1, BesideEast(*attacker_));
    enemy_->SetFlag(0, true);
    prepare_ = attacker_->GetType().GetPrepareWeapon();
    rest_ = attacker_->GetType().GetRestWeapon();
  }


  // A place east of the attacker at which a Grunt stands within its reach.
  static TVector3 BesideEast(const Combatant& unit, float gap = 0.5f) {
    // One radius is doubled because both units are Grunts. The gap is therefore the clearance
    // between the two bodies, not between their centres.
    const float radii = 2 * unit.GetLofVolume().MaxGroundRadius();
    return Plus(unit.Position(), TVector3(radii + gap, 0.0f, 0.0f));
  }

  std::vector<float> Hits() const { return TimesOf(TDamageEvent::kTypeName); }
  // Filtered by name, since the strike also raises other animation events, such as Close Combat
  // Finish and Stand, which must not count as swings.
  std::vector<float> Swings() const { return TimesOf(TAnimationEvent::kTypeName, "Close Combat Attack"); }

  static void ExpectTimes(const std::vector<float>& actual, const std::vector<float>& expected) {
    // A wrong count leaves the helper before the loop can index past the shorter vector. The
    // assertion returns from this helper alone, so the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
  }

  // Plain pointers to units that belong to the test world, valid until the unit is removed there.
  Combatant* attacker_ = nullptr;
  Combatant* enemy_ = nullptr;
  // Read from the unit type instead of being written out, so the expected times follow the rules
  // data.
  float prepare_ = 0.0f;
  float rest_ = 0.0f;
};

TEST_F(CloseCombatOrderTest, ACloseAttackStrikesOnceAndEndsWhenTheWeaponHasRested) {
  // With a zero prepare or rest time the swing, the hit and the end would fall together, and the
  // times below would tell nothing apart.
  ASSERT_GT(prepare_, 0.0f);
  ASSERT_GT(rest_, 0.0f);
  TCloseAttackOrder* attack =
      Add(std::make_unique<TCloseAttackOrder>(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_));
  EXPECT_EQ(attack->Name(), "CloseAttack");

  const float start = 1.0f;
  const float step = 0.3f;
  // The bound lies one step past the end of the rest, so the last tick comes at or after start +
  // prepare + rest and the order gets to see its strike finished.
  for (float t = start; t < start + prepare_ + rest_ + step; t += step) Tick(t);
  // The hit is stamped with the moment the weapon is ready, not with the tick that noticed it;
  // ticks come 0.3 apart, yet the tolerance is 1e-4.
  ExpectTimes(Hits(), {start + prepare_});
  ExpectTimes(Swings(), {start});
  ExpectTimes(TimesOf(TAnimationEvent::kTypeName, "Close Combat Finish"), {start + prepare_});
  EXPECT_TRUE(attack->IsStrikeFinished());
  EXPECT_TRUE(attack->IsOver());

  // The next update ends the chain; the unit never strikes again.
  Tick(start + 3.0f);
  // Two late ticks: one to let the finished order go, and one more that would show a second hit if
  // the order had stayed in the list.
  Tick(start + 4.0f);
  EXPECT_FALSE(list_.HasOrders(attacker_->GetId()));
  EXPECT_EQ(Hits().size(), 1u);
}

TEST_F(CloseCombatOrderTest, CloseCombatChainsStrikesWithoutAGap) {
  TCloseCombatOrder* combat =
      Add(std::make_unique<TCloseCombatOrder>(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_));
  EXPECT_EQ(combat->Name(), "CloseCombat");
  EXPECT_FLOAT_EQ(combat->PlannedTime(), 10.0f);
  const float cycle = prepare_ + rest_;
  // Ticks that never fall on the end of a strike.
  const float step = cycle * 0.7f;
  // The ticks fall at 0, 0.7, 1.4, 2.1 and 2.8 cycles after 1.0. The second and third strikes
  // start at 1 and 2 cycles, between ticks, and the last tick comes before the third strike ends
  // at 3 cycles, so no fourth swing appears.
  for (int32_t i = 0; i < 5; ++i) Tick(1.0f + static_cast<float>(i) * step);
  // Each strike starts when the one before it ended, not at the tick.
  ExpectTimes(Swings(), {1.0f, 1.0f + cycle, 1.0f + 2 * cycle});
  ExpectTimes(Hits(), {1.0f + prepare_, 1.0f + cycle + prepare_, 1.0f + 2 * cycle + prepare_});
  EXPECT_TRUE(list_.HasOrders(attacker_->GetId()));
}

TEST_F(CloseCombatOrderTest, ATargetBehindAWallWithinReachIsNotStruck) {
  struct Case {
    const char* name;
    bool wall;
    bool strikes;
  };
  const Case cases[] = {{"open", false, true}, {"walled", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one event list, so the swing of the open case would otherwise be counted in
    // the walled one.
    events_.Clear();
    TTerrainObject* wall = nullptr;
    if (c.wall) {
      // Both units stand at y 5, so a tile halfway between their x values cuts the line between
      // them while leaving the distance within reach.
      const float between = (attacker_->Position().x + enemy_->Position().x) / 2;
      wall = map_test::PlaceTile(world_->GetMap(), world_->GetGameData(), "Wall", between, 5.0f);
    }
    // A new order for each case, so no strike begun in the case before is still under way.
    TCloseCombatOrder combat(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_);
    EXPECT_EQ(combat.ActAtTarget(1.0f), c.strikes);
    EXPECT_EQ(combat.IsStriking(), c.strikes);
    EXPECT_EQ(Swings().size(), c.strikes ? 1u : 0u);
    if (wall != nullptr) world_->GetMap().Remove(wall);
  }
}

TEST_F(CloseCombatOrderTest, LosingSightOfTheTargetMidStrikeLowersTheWeapon) {
  TCloseCombatOrder combat(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_);
  ASSERT_TRUE(combat.ActAtTarget(1.0f));
  enemy_->SetFlag(0, false);
  // Half of the prepare time has passed, so the blow has not landed yet. Breaking off here must
  // return false, raise Stand at this very time and leave no damage event.
  EXPECT_FALSE(combat.ActAtTarget(1.0f + prepare_ / 2));
  EXPECT_FALSE(combat.IsStriking());
  ExpectTimes(TimesOf(TAnimationEvent::kTypeName, "Stand"), {1.0f + prepare_ / 2});
  EXPECT_TRUE(Hits().empty());
}

TEST_F(CloseCombatOrderTest, AStrikeBeginningInTheRunStateStopsTheUnitFirst) {
  TCloseAttackOrder attack(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_);
  // Puts the animator in the running state without moving the unit, so the distance to the enemy
  // stays within reach and the strike can begin at once.
  attacker_->GetAnimator().SetState("Run", 0.0f);
  ASSERT_TRUE(attack.ActAtTarget(2.0f));
  // The stop and the swing both carry 2.0: halting the unit does not delay the strike.
  ExpectTimes(TimesOf("StopActions"), {2.0f});
  ExpectTimes(Swings(), {2.0f});
}

TEST_F(CloseCombatOrderTest, TheOrderIsOverWhenTheTargetIsGoneOrLostWhereItWasLastSeen) {
  struct Case {
    const char* name;
    bool removed;
    bool seen;
    // The last two offsets bracket the distance that counts as having arrived: 0.4 ends the order
    // and 0.5 does not.
    TVector3 unitAt;  // relative to the place the target was last seen
    bool over;
  };
  const Case cases[] = {
      {"gone", true, false, TVector3(-3, 0, 0), true},
      {"seen", false, true, TVector3(-3, 0, 0), false},
      {"unseen, far from its last place", false, false, TVector3(-3, 0, 0), false},
      {"unseen, standing at its last place", false, false, TVector3(0.4f, 0, 0), true},
      {"unseen, just too far", false, false, TVector3(0.5f, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combatant& target = Unit("Grunt", 1, TVector3(8, 8, 0));
    target.SetFlag(0, true);
    TCloseCombatOrder combat(attacker_->GetId(), *resolver_, target.GetId(), *world_);
    ASSERT_TRUE(combat.GetLastTargetPosition().has_value());
    // Copied before anything moves, because the attacker is placed relative to the remembered
    // position and not to the target itself.
    const TVector3 last = *combat.GetLastTargetPosition();
    attacker_->SetPosition(Plus(last, c.unitAt));
    target.SetFlag(0, c.seen);
    // The target moves on after its flag is set. In the unseen cases the real position is then far
    // from the remembered one, so the result can come only from the latter.
    target.SetPosition(TVector3(10, 2, 0));
    if (c.removed) world_->Remove(&target);
    EXPECT_EQ(combat.IsOver(), c.over);
    // The target leaves the world in either case, here or before IsOver, so it does not stay
    // behind as an extra enemy for the next case.
    if (!c.removed) world_->Remove(&target);
  }
}

TEST_F(CloseCombatOrderTest, FightingRemembersWhereTheTargetStands) {
  TCloseCombatOrder combat(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_);
  // The target steps aside within reach; the strike goes on and follows it.
  ASSERT_TRUE(combat.ActAtTarget(1.0f));
  // A sidestep of 0.3 changes the position measurably but keeps the enemy within reach, so the
  // second call continues the strike.
  const TVector3 moved = Plus(enemy_->Position(), TVector3(0, 0.3f, 0));
  enemy_->SetPosition(moved);
  ASSERT_TRUE(combat.ActAtTarget(1.1f));
  ASSERT_TRUE(combat.GetLastTargetPosition().has_value());
  EXPECT_TRUE(combat.GetLastTargetPosition()->IsWithin(moved, 1e-4f));
  EXPECT_TRUE(combat.GetTargetPositionCopy().IsWithin(moved, 1e-4f));
  // Unseen, the order leads to that place.
  enemy_->SetFlag(0, false);
  // Moved after its flag was cleared: a destination at (9, 9) would mean that the order follows a
  // target its side cannot see.
  enemy_->SetPosition(TVector3(9, 9, 0));
  ASSERT_TRUE(combat.Destination().has_value());
  EXPECT_TRUE(combat.Destination()->IsWithin(moved, 1e-4f));
}

TEST_F(CloseCombatOrderTest, ACloseAttackPlansItsWalkAndOneStrike) {
  TCloseAttackOrder attack(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_);
  // The qualified name calls the version of the base class, which gives the walk alone. The
  // order's own PlannedTime has to add one prepare and one rest to it.
  const float walk = attack.TRouteOrder::PlannedTime();
  EXPECT_FLOAT_EQ(attack.PlannedTime(), walk + prepare_ + rest_);
}

TEST_F(CloseCombatOrderTest, EveryKindRoundTripsThroughTheOrdersStream) {
  Add(std::make_unique<TCloseAttackOrder>(attacker_->GetId(), *resolver_, enemy_->GetId(), *world_));
  Combatant& other = Unit("Grunt", 0, TVector3(2, 8, 0));
  Add(std::make_unique<TCloseCombatOrder>(other.GetId(), *resolver_, enemy_->GetId(), *world_));
  Combatant& third = Unit("Grunt", 0, TVector3(2, 10, 0));
  Add(std::make_unique<TOpportunityPursueOrder>(third.GetId(), *resolver_, enemy_->GetId(), *world_));

  const TOrderVector read = RoundTrip();
  ASSERT_EQ(read.size(), 3u);
  // Compared by index, so the orders must come back in the sequence in which they were added, with
  // their concrete kinds intact.
  const std::vector<std::pair<std::string_view, int32_t>> expected = {
      {"CloseAttack", attacker_->GetId()}, {"CloseCombat", other.GetId()}, {"OpportunityPursue", third.GetId()}};
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i]->Name(), expected[i].first);
    EXPECT_EQ(read[i]->GetUnitId(), expected[i].second);
    // The base shared by the three kinds gives access to the fight target. The cast yields null
    // for an order read back as something else, and the assertion stops before it is used.
    const auto* order = dynamic_cast<const TCloseCombatApproach*>(read[i].get());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetFightTargetId(), enemy_->GetId());
    EXPECT_EQ(order->GetTargetId(), enemy_->GetId());
  }
}

// --- OpportunityPursue ------------------------------------------------------------------------

TEST_F(CloseCombatOrderTest, RetargetLooksFarWithoutALastTargetPosition) {
  // A target that never existed leaves no last target position: the bound is
  // 100, so any seen enemy in a clear line will do, the nearest first.
  TOpportunityPursueOrder pursue(attacker_->GetId(), *resolver_, 9999, *world_);
  ASSERT_FALSE(pursue.GetLastTargetPosition().has_value());
  // From the attacker at (2, 5) this unit is about 9.4 away, the hidden one about 3.2 and the
  // friendly one 2. Once enemy_ is hidden, the farthest must win, because the nearer two are
  // unseen or on the same side.
  Combatant& far = Unit("Grunt", 1, TVector3(10, 10, 0));
  far.SetFlag(0, true);
  Combatant& hidden = Unit("Grunt", 1, TVector3(3, 8, 0));  // near, but not seen
  Combatant& friendly = Unit("Grunt", 0, TVector3(2, 7, 0));
  friendly.SetFlag(0, true);
  (void)hidden;
  EXPECT_EQ(pursue.FindNearerEnemy(*attacker_), enemy_);
  enemy_->SetFlag(0, false);
  EXPECT_EQ(pursue.FindNearerEnemy(*attacker_), &far);
  // Retarget has to take over what FindNearerEnemy returned, in the fight target as well as in the
  // unit the order walks to.
  pursue.Retarget();
  EXPECT_EQ(pursue.GetFightTargetId(), far.GetId());
  EXPECT_EQ(pursue.TargetUnitId(), far.GetId());
}

TEST_F(CloseCombatOrderTest, RetargetWantsAnEnemyMoreThanTwoNearerThanTheLastPlace) {
  struct Case {
    const char* name;
    float candidateDistance;
    bool switches;
  };
  // The target was last seen 6.0 away: a new one must be nearer than 4.0.
  const Case cases[] = {{"4.5 away", 4.5f, false}, {"3.5 away", 3.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combatant& target = Unit("Grunt", 1, Plus(attacker_->Position(), TVector3(6, 0, 0)));
    target.SetFlag(0, true);
    Combatant& candidate = Unit("Grunt", 1, Plus(attacker_->Position(), TVector3(0, c.candidateDistance, 0)));
    candidate.SetFlag(0, true);
    // The fixture's enemy stands nearer than either candidate and would be chosen in both cases if
    // it were still seen.
    enemy_->SetFlag(0, false);
    TOpportunityPursueOrder pursue(attacker_->GetId(), *resolver_, target.GetId(), *world_);
    pursue.Retarget();
    EXPECT_EQ(pursue.GetFightTargetId(), c.switches ? candidate.GetId() : target.GetId());
    // Both units go before the next case; a candidate left at 4.5 or a second target would take
    // part in the next search.
    world_->Remove(&target);
    world_->Remove(&candidate);
  }
}

TEST_F(CloseCombatOrderTest, OpportunityPursueStrikesTheEnemyItTurnedTo) {
  // Its first target stands far off; an enemy within reach is nearer.
  Combatant& distant = Unit("Grunt", 1, TVector3(10, 5, 0));
  distant.SetFlag(0, true);
  TOpportunityPursueOrder* pursue =
      Add(std::make_unique<TOpportunityPursueOrder>(attacker_->GetId(), *resolver_, distant.GetId(), *world_));
  EXPECT_EQ(pursue->Name(), "OpportunityPursue");
  EXPECT_FLOAT_EQ(pursue->PlannedTime(), 10.0f);
  const float cycle = prepare_ + rest_;
  // The last tick falls 2.1 cycles after 1.0. The third swing has started by then, at 2 cycles,
  // but its prepare time is not over, hence three swings and two hits.
  for (int32_t i = 0; i < 4; ++i) Tick(1.0f + static_cast<float>(i) * cycle * 0.7f);
  EXPECT_EQ(pursue->GetFightTargetId(), enemy_->GetId());
  ExpectTimes(Swings(), {1.0f, 1.0f + cycle, 1.0f + 2 * cycle});
  ASSERT_EQ(Hits().size(), 2u);
  // Hits gives times alone, so the events are walked again to check whom the damage was meant for.
  for (int32_t i = 0; i < events_.GetEventCount(); ++i) {
    if (const auto* hit = dynamic_cast<const TDamageEvent*>(events_.GetEvent(i))) {
      EXPECT_EQ(hit->GetTargetId(), enemy_->GetId());
    }
  }
}

}  // namespace
