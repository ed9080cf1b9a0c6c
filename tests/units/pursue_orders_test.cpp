/*
 * Tests the order that makes a unit follow an enemy and shoot at it. Most tests call ActAtTarget
 * directly with chosen times, which keeps walking out of the picture; the last one runs the order
 * through the list with the world moving. The fixture places a hunter for player 0, Enemy and
 * Shooter add further units, and Animations and Shots read back what the order recorded in the
 * shared event list.
 */
#include "units/pursue_orders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_parser.h"
#include "sim/corpse.h"
#include "sim/event.h"
#include "sim/unit_events.h"
#include "units/combatant.h"
#include "units/order_test_world.h"
#include "world/weapon.h"

namespace {

// The first vector is taken by value, so Add changes a copy and the caller's vector stays as it
// was.
TVector3 Plus(TVector3 a, const TVector3& b) {
  a.Add(b);
  return a;
}

class PursueOrderTest : public order_test::OrderWorldTest {
 protected:
  // The base fixture has to be set up first, since Unit() places the hunter in the world it makes.
  void SetUp() override {
    OrderWorldTest::SetUp();
    hunter_ = &Unit("Grunt", 0, TVector3(2, 5, 0));
  }

  // Flag 0 tells whether player 0, the hunter's side, sees the enemy. Passing false gives a target
  // that is out of sight from the start.
  Combatant& Enemy(const TVector3& at, bool seen = true) {
    Combatant& enemy = Unit("Grunt", 1, at);
    enemy.SetFlag(0, seen);
    return enemy;
  }
  // A Grunt carrying a weapon of the range, for player 0.
  Combatant& Shooter(float range, const TVector3& at) {
    const std::string text = "[Short]\nWeapon Range = " + std::to_string(range) +
                             "\nWeapon Speed = 250\nDamage = 10\nExplosive Radius = 0\n"
                             "Damage Effect = Bullet\nAmmunition = 40\n";
    TConfigParser parser(text, true);
    // The unit gets a plain pointer, so the fixture keeps the weapon alive. A second call frees
    // the earlier weapon; the unit that carries it must have left the world by then.
    weapon_ = std::make_unique<TWeaponType>(parser);
    const TGameData& data = world_->GetGameData();
    auto unit = std::make_unique<Combatant>(*data.FindUnitType("Grunt"), weapon_.get(), 0, at, 0.0f);
    Combatant* placed = unit.get();
    world_->Add(std::move(unit));
    return *placed;
  }

  // Gives the journal lines that start with "Animation" and end with the state.
  std::vector<std::string> Animations(std::string_view state) const {
    std::vector<std::string> lines;
    for (const std::string& line : Journal()) {
      // The size test comes before the subtraction, which would wrap around for a line shorter
      // than the state. For a line of 20 characters and "Stand", the last 5 are compared from
      // position 15.
      if (line.rfind("Animation", 0) == 0 && line.size() >= state.size() &&
          line.compare(line.size() - state.size(), state.size(), state) == 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  // Reads the typed events instead of the journal, because the tests need the shot times as
  // numbers.
  std::vector<float> Shots() const {
    std::vector<float> times;
    for (int32_t i = 0; i < events_.GetEventCount(); ++i) {
      const auto* animation = dynamic_cast<const TAnimationEvent*>(events_.GetEvent(i));
      if (animation != nullptr && animation->GetState() == "Fire") times.push_back(animation->GetTime());
    }
    return times;
  }

  Combatant* hunter_ = nullptr;
  std::unique_ptr<TWeaponType> weapon_;
};

// A range of 10 counts as 5, while a range of 3 counts in full: it still shoots at 2.99, well
// beyond its half of 1.5. The limit itself is outside, so 3.0 and 5.0 give no shot.
TEST_F(PursueOrderTest, ShootsFromHalfItsRangeOrItsWholeRangeWhenHalfIsShort) {
  struct Case {
    const char* name;
    float weaponRange;
    float distance;
    bool shoots;
  };
  const Case cases[] = {
      {"range 3: just inside", 3.0f, 2.99f, true}, {"range 3: exactly at range", 3.0f, 3.0f, false},
      {"range 10: below half", 10.0f, 4.99f, true}, {"range 10: at half", 10.0f, 5.0f, false},
      {"range 10: beyond half", 10.0f, 6.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.Clear();
    Combatant& shooter = Shooter(c.weaponRange, TVector3(2, 2, 0));
    Combatant& target = Enemy(TVector3(2 + c.distance, 2, 0));
    TPursueOrder pursue(shooter.GetId(), *resolver_, target.GetId(), *world_);
    EXPECT_EQ(pursue.ActAtTarget(1.0f), c.shoots);
    EXPECT_EQ(pursue.IsAiming(), c.shoots);
    // Both units leave before the next case, which places its own at or near the same spots and
    // replaces the weapon.
    world_->Remove(&target);
    world_->Remove(&shooter);
  }
}

// With an aim time of 1.0 and a jitter of 0.05, the cycle begun at 1.0 ends at 2.05. The shot is
// stamped 1.55 although the call comes at 1.65, and the call at 2.15 opens a cycle that starts at
// 2.05.
TEST_F(PursueOrderTest, FiresOncePerAimTimeHalfATimeUnitBeforeEachCycleEnds) {
  Combatant& target = Enemy(TVector3(5, 5, 0));
  TPursueOrder pursue(hunter_->GetId(), *resolver_, target.GetId(), *world_);
  const float aim = hunter_->GetAimTime();
  ASSERT_FLOAT_EQ(aim, 1.0f);
  ASSERT_TRUE(pursue.ActAtTarget(1.0f));
  // Read as soon as the cycle has begun, because the call times and expected stamps below are
  // built on it.
  const float jitter = pursue.GetJitter();
  EXPECT_GE(jitter, -0.1f);
  EXPECT_LT(jitter, 0.1f);
  EXPECT_FLOAT_EQ(pursue.GetCycleStart(), 1.0f);
  EXPECT_TRUE(Shots().empty());
  // 0.4 before the cycle's end: the shot is due, stamped 0.5 before it.
  ASSERT_TRUE(pursue.ActAtTarget(1.6f + jitter));
  ASSERT_EQ(Shots().size(), 1u);
  EXPECT_NEAR(Shots()[0], 1.5f + jitter, 1e-4f);
  EXPECT_TRUE(pursue.HasFired());
  // Past the end: the next cycle starts where this one ended.
  ASSERT_TRUE(pursue.ActAtTarget(2.1f + jitter));
  EXPECT_NEAR(pursue.GetCycleStart(), 2.0f + jitter, 1e-4f);
  // A new cycle clears the mark, so that it can fire a shot of its own.
  EXPECT_FALSE(pursue.HasFired());
  EXPECT_EQ(Shots().size(), 1u);
  // Going on into the next cycle does not record a second aim.
  EXPECT_EQ(Animations("Aim").size(), 1u);
}

TEST_F(PursueOrderTest, AnEmptyWeaponFollowsButNeverFiresAndStands) {
  Combatant& target = Enemy(TVector3(5, 5, 0));
  TPursueOrder pursue(hunter_->GetId(), *resolver_, target.GetId(), *world_);
  ASSERT_TRUE(pursue.ActAtTarget(1.0f));
  ASSERT_TRUE(pursue.IsAiming());
  // Emptied in the middle of the cycle. The shot would be due by 1.6 at the latest, 1.5 plus the
  // largest jitter, so the call at 1.7 finds it due but without ammunition.
  hunter_->SpendAmmunition(static_cast<float>(hunter_->GetWeapon()->GetAmmunition()));
  ASSERT_LT(hunter_->GetWeapon()->GetAmmunition(), hunter_->GetWeapon()->GetAmmoPerShot());
  // The result stays true, as the target is still in position; the lack of ammunition ends the
  // aiming and not the pursuit.
  EXPECT_TRUE(pursue.ActAtTarget(1.7f));
  EXPECT_FALSE(pursue.IsAiming());
  EXPECT_EQ(Animations("Stand").size(), 1u);
  EXPECT_TRUE(pursue.ActAtTarget(2.5f));
  EXPECT_TRUE(Shots().empty());
}

TEST_F(PursueOrderTest, ATargetOutOfPositionEndsTheCycle) {
  Combatant& target = Enemy(TVector3(5, 5, 0));
  TPursueOrder pursue(hunter_->GetId(), *resolver_, target.GetId(), *world_);
  ASSERT_TRUE(pursue.ActAtTarget(1.0f));
  // The distance does not change here: losing sight is enough to make the target unfit to shoot
  // at.
  target.SetFlag(0, false);
  EXPECT_FALSE(pursue.ActAtTarget(1.2f));
  EXPECT_FALSE(pursue.IsAiming());
  EXPECT_EQ(Animations("Stand").size(), 1u);
  // Not aiming: nothing more to stop.
  EXPECT_FALSE(pursue.ActAtTarget(1.3f));
  EXPECT_EQ(Animations("Stand").size(), 1u);
}

// Losing sight does not end the pursuit by itself. The hunter must also have come close to the
// last known place, here within 0.4, or a corpse must lie there.
TEST_F(PursueOrderTest, IsOverOnceTheTargetIsLostOrDeadWhereItWasLastSeen) {
  struct Case {
    const char* name;
    bool seen;
    bool corpse;
    TVector3 hunterAt;  // relative to the place the target was last seen
    bool over;
  };
  const Case cases[] = {
      {"seen", true, false, TVector3(-3, 0, 0), false},
      {"unseen, far", false, false, TVector3(-3, 0, 0), false},
      {"unseen, arrived", false, false, TVector3(0, 0.4f, 0), true},
      {"dead where last seen", false, true, TVector3(-3, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Combatant& target = Enemy(TVector3(8, 8, 0));
    TPursueOrder pursue(hunter_->GetId(), *resolver_, target.GetId(), *world_);
    // Copied while the target is still seen, so the place stays fixed when the flag is cleared or
    // the target removed.
    const TVector3 last = *pursue.GetLastTargetPosition();
    hunter_->SetPosition(Plus(last, c.hunterAt));
    target.SetFlag(0, c.seen);
    if (c.corpse) {
      // The corpse takes its type from the target, so it is made before the target is removed.
      world_->Add(std::make_unique<Corpse>(last, target.GetType(), 0, 1.0f, 1));
      world_->Remove(&target);
    }
    EXPECT_EQ(pursue.IsOver(), c.over);
    if (c.corpse) {
      TCorpseList& corpses = world_->GetCorpses();
      // A corpse left behind would lie where the next target is last seen and could end that
      // pursuit too.
      corpses.Remove(corpses.At(0));
    } else {
      world_->Remove(&target);
    }
  }
  // A target that never existed leaves nowhere to look.
  EXPECT_TRUE(TPursueOrder(hunter_->GetId(), *resolver_, 9999, *world_).IsOver());
}

TEST_F(PursueOrderTest, RoundTripsThroughTheOrdersStream) {
  Combatant& target = Enemy(TVector3(9, 5, 0));
  TPursueOrder* pursue = Add(std::make_unique<TPursueOrder>(hunter_->GetId(), *resolver_, target.GetId(), *world_));
  EXPECT_EQ(pursue->Name(), "Pursue");
  // Checked as a plain number: the target stands 7 away from the hunter.
  EXPECT_FLOAT_EQ(pursue->PlannedTime(), 10.0f);
  const TOrderVector read = RoundTrip();
  ASSERT_EQ(read.size(), 1u);
  const auto* back = dynamic_cast<const TPursueOrder*>(read[0].get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetUnitId(), hunter_->GetId());
  EXPECT_EQ(back->GetTargetId(), target.GetId());
}

// Starts 8 apart and runs just under 6 time units in steps of 0.1. The world moves before the
// orders in each step, so the order sees the positions of the same moment.
TEST_F(PursueOrderTest, APursuerWalksUpAndShootsThroughTheOrderList) {
  Combatant& target = Enemy(TVector3(10, 5, 0));
  Add(std::make_unique<TPursueOrder>(hunter_->GetId(), *resolver_, target.GetId(), *world_));
  for (float t = 0.1f; t < 6.0f; t += 0.1f) {
    world_->Update(t);
    list_.RunTick(t);
  }
  // It closed in below half its range and fired.
  EXPECT_LT(hunter_->Position().DistanceTo(target.Position()), TPursueOrder::ShootingRange(*hunter_));
  EXPECT_FALSE(Shots().empty());
  // Firing does not finish the order; it goes on while the target is there to be followed.
  EXPECT_TRUE(list_.HasOrders(hunter_->GetId()));
}

}  // namespace
