/*
 * Checks a single unit on its own, without a list or a world: health and armour, ammunition,
 * walking and warping, facing and sight, and what it leaves behind. Time is an argument, so a test
 * gives an order with a start time and then calls Update with later times to look at the states in
 * between. Objects that a unit brings into the world are not created at the moment of the cause;
 * the unit remembers that something is due, and HandleDestroyed or EmitEffects later puts it into
 * the caller's list. Expected numbers rest on the types in the test rules, such as a Grunt with
 * 100 health, 3 armour, 20 rounds and speed 0.5.
 */
#include "units/combatant.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/shield.h"
#include "sim/world_effect.h"
#include "support/temp_folder.h"
#include "units/unit_test_rules.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/surrogate.h"
#include "world/unit_visual_state.h"
#include "world/weapon.h"

namespace {

class CombatantTest : public ::testing::Test {
 protected:
  std::unique_ptr<Combatant> MakeUnit(const std::string& type, const TVector3& position = TVector3(5, 5, 0),
                                      int32_t owner = 0) const {
    // The weapon is looked up under the name of the unit type. Tests that need an unarmed unit
    // call the constructor themselves with a null weapon. The creation time is fixed at 1.5.
    return std::make_unique<Combatant>(*data_->FindUnitType(type), data_->FindWeaponType(type), owner, position,
                                       1.5f);
  }

  static std::vector<std::string_view> TypeNames(const TNewObjects& objects) {
    std::vector<std::string_view> names;
    // Keeps the order of the objects, which the tests compare as well, since the surrogate has to
    // come before its corpse.
    for (const auto& object : objects) names.push_back(object->TypeName());
    return names;
  }

  TTempFolder folder_;
  unit_test::TUnitWorldMakers makers_;
  std::unique_ptr<TGameData> data_ = unit_test::MakeRules();
};

TEST_F(CombatantTest, StartsStandingWithFullHealthAndAWeapon) {
  const auto unit = MakeUnit("Grunt", TVector3(5, 5, 0), 1);
  EXPECT_EQ(unit->TypeName(), "Combatant");
  EXPECT_EQ(unit->SubtypeName(), "Grunt");
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 100.0f);
  EXPECT_EQ(unit->GetFacing(), 0);
  EXPECT_EQ(unit->GetDestination(), TVector3(5, 5, 0));
  EXPECT_TRUE(unit->IsStanding());
  EXPECT_EQ(unit->GetVisualState(), "Stand");
  EXPECT_EQ(unit->GetOwner(), 1);
  // A unit starts out with the flag of its own player set, here bit 1, and without that of player
  // 0.
  EXPECT_TRUE(unit->TestFlag(1));
  EXPECT_FALSE(unit->TestFlag(0));
  ASSERT_NE(unit->GetWeapon(), nullptr);
  EXPECT_TRUE(unit->GetCanFire());
  EXPECT_FLOAT_EQ(unit->GetCreationTime(), 1.5f);
  EXPECT_FLOAT_EQ(unit->GetRadius(), 0.3f);
  EXPECT_FLOAT_EQ(unit->GetVisibility(), 1.0f);
  EXPECT_FLOAT_EQ(unit->GetSightWeight(), 1.0f);
  EXPECT_FLOAT_EQ(unit->GetTrajectory().GetSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(unit->GetVision(), 14.0f);
  EXPECT_TRUE(unit->HasTracking());
  TVector3 aim;
  unit->GetAimPoint(aim);
  // Aim point and firing point lie above the ground position, at heights of 1.2 and 0.9: shots
  // come in and go out at different heights.
  EXPECT_EQ(aim, TVector3(5, 5, 1.2f));
  EXPECT_EQ(unit->GetFiringPoint(), TVector3(5, 5, 0.9f));
  EXPECT_FLOAT_EQ(unit->GetWeaponRange(), 10.0f);
}

TEST_F(CombatantTest, ArmourTakesItsShareOfEveryHit) {
  struct TCase {
    float damage;
    float health;
    bool destroyed;
  };
  // Armour of 3 comes off first and the rest, if positive, off the health: 13 leaves 90, and 103
  // takes exactly the 100 there is.
  const TCase cases[] = {
      {3.0f, 100.0f, false},   // exactly the armour: no harm
      {2.0f, 100.0f, false},   // less than the armour
      {13.0f, 90.0f, false},   // the armour is taken off
      {-50.0f, 100.0f, false}, // negative damage heals nothing
      {103.0f, 0.0f, true},    // exactly the health: dead at 0.0
      {500.0f, 0.0f, true},    // never below 0
  };
  for (const TCase& c : cases) {
    // A new unit for each case, so that damage does not add up from one case to the next.
    const auto unit = MakeUnit("Grunt");
    EXPECT_EQ(unit->TakeDamage(c.damage), c.destroyed) << c.damage;
    EXPECT_FLOAT_EQ(unit->GetEndurance(), c.health) << c.damage;
    EXPECT_EQ(unit->IsDestroyed(), c.destroyed) << c.damage;
  }
}

TEST_F(CombatantTest, HealthStaysWithinZeroAndEndurance) {
  const auto unit = MakeUnit("Grunt");
  unit->AddEndurance(-30.0f);
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 70.0f);
  // The health bar is updated along with the value: 70 of 100 gives 0.7.
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().healthFraction, 0.7f);
  unit->AddEndurance(500.0f);
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 100.0f);
  // The result tells whether the unit has died. No armour is taken off on this path: the full 99
  // is lost and 1 remains, where TakeDamage would have left 4.
  EXPECT_FALSE(unit->LoseEndurance(99.0f));
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 1.0f);
  EXPECT_TRUE(unit->LoseEndurance(2.0f));
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 0.0f);
}

TEST_F(CombatantTest, GreyUnitPaysWithItsAmmunitionFirst) {
  const auto unit = MakeUnit("Psyker");
  // The ammunition covers the whole hit: no armour, no health lost.
  EXPECT_FALSE(unit->TakeDamage(12.0f));
  // 30 rounds less 12 leave 18, and the weapon bar shows 18 of 30, which is 0.6.
  EXPECT_FLOAT_EQ(unit->GetWeapon()->GetAmmunitionValue(), 18.0f);
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 50.0f);
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().weaponFraction, 0.6f);
  EXPECT_TRUE(unit->GetCanFire());
  // What the ammunition cannot cover meets the armour.
  EXPECT_FALSE(unit->TakeDamage(25.0f));
  // Of the 25, the remaining 18 rounds pay for 18. The other 7 meet an armour of 2, so 5 health is
  // lost and 45 is left.
  EXPECT_FLOAT_EQ(unit->GetWeapon()->GetAmmunitionValue(), 0.0f);
  EXPECT_FLOAT_EQ(unit->GetEndurance(), 45.0f);
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().weaponFraction, 0.0f);
  // Being hit can empty the weapon just as firing does, and the unit then has to lose its ability
  // to fire.
  EXPECT_FALSE(unit->GetCanFire());
}

TEST_F(CombatantTest, OtherRacesKeepTheirAmmunitionWhenHit) {
  const auto unit = MakeUnit("Grunt");
  unit->TakeDamage(13.0f);
  // A hit of 13 on a Grunt is paid from armour and health alone, so its 20 rounds stay untouched.
  EXPECT_FLOAT_EQ(unit->GetWeapon()->GetAmmunitionValue(), 20.0f);
}

TEST_F(CombatantTest, FullValuesOfZeroShowEmptyBars) {
  const auto unit = MakeUnit("Hollow");
  // With a full health of 0 the unit counts as destroyed from the start.
  EXPECT_TRUE(unit->IsDestroyed());
  EXPECT_FLOAT_EQ(unit->HealthFraction(), 0.0f);
  // Health and weapon bars divide by the full value. For a full value of 0 the fraction has to be
  // 0 by rule, since 0 / 0 would give NaN.
  unit->AddEndurance(5.0f);
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().healthFraction, 0.0f);
  unit->Update(2.0f);
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().weaponFraction, 0.0f);
  unit->TakeDamage(1.0f);
  // Checked by itself after a hit, as TakeDamage also refreshes the weapon bar.
  EXPECT_FALSE(std::isnan(unit->GetAnimator().GetDisplayState().weaponFraction));
}

TEST_F(CombatantTest, StepsFromOnePointOneWarp) {
  struct TCase {
    float length;
    bool warps;
  };
  // The limit is inclusive: 1.1 already warps and 1.09 still walks.
  const TCase cases[] = {{1.09f, false}, {1.1f, true}, {3.0f, true}};
  for (const TCase& c : cases) {
    // Starting at the origin keeps the length of the step equal to the literal; from another place
    // the subtraction could round it to the other side of the limit.
    const auto unit = MakeUnit("Grunt", TVector3(0, 0, 0));
    unit->MoveToward(TVector3(c.length, 0, 0), 1.0f);
    EXPECT_EQ(unit->IsWarping(), c.warps) << c.length;
    EXPECT_EQ(unit->GetDestination(), TVector3(c.length, 0, 0));
  }
}

TEST_F(CombatantTest, ShortStepWalksAlongItsTrajectory) {
  const auto unit = MakeUnit("Grunt", TVector3(5, 5, 0));
  unit->MoveToward(TVector3(6.09f, 5, 0), 2.0f);
  EXPECT_FALSE(unit->IsWarping());
  EXPECT_EQ(unit->GetFacing(), 2);
  // Walking 1.09 at speed 0.5 takes 2.18, so the unit arrives at 4.18.
  EXPECT_FLOAT_EQ(unit->ArrivalTime(), 2.0f + 1.09f / 0.5f);
  unit->Update(3.0f);
  // One time unit after the start it has covered 0.5, from 5 to 5.5, while the destination stays
  // at the end of the step.
  EXPECT_NEAR(unit->Position().x, 5.5f, 1e-5f);
  EXPECT_EQ(unit->GetDestination(), TVector3(6.09f, 5, 0));
  // The path ends at the destination, however late the update.
  unit->Update(10.0f);
  EXPECT_NEAR(unit->Position().x, 6.09f, 1e-5f);
  EXPECT_NEAR(unit->Position().y, 5.0f, 1e-5f);
}

TEST_F(CombatantTest, StepToOwnPositionChangesNothing) {
  const auto unit = MakeUnit("Grunt");
  // A step of 0.00005 counts as standing still and is dropped as a whole. A real step would have
  // turned the unit to sector 2 and set the start time to 2.0.
  unit->MoveToward(TVector3(5.00005f, 5, 0), 2.0f);
  EXPECT_FALSE(unit->IsWarping());
  EXPECT_EQ(unit->GetFacing(), 0);
  EXPECT_FLOAT_EQ(unit->GetTrajectory().GetStartTime(), 0.0f);
}

TEST_F(CombatantTest, LongStepWarpsAndJumpsAtItsHalf) {
  // From the origin the step is exactly 1.1; a start of 0 keeps the warp's
  // time offsets exact.
  const auto unit = MakeUnit("Psyker", TVector3(0, 0, 0));
  const float start = 0.0f;
  unit->MoveToward(TVector3(0, 1.1f, 0), start);
  ASSERT_TRUE(unit->IsWarping());
  // The warp lasts 1.0, where walking 1.1 at a speed of 0.5 would take 2.2.
  EXPECT_FLOAT_EQ(unit->ArrivalTime(), start + 1.0f);

  unit->Update(start + 0.25f);
  // The unit fades out over the first half of the warp and back in over the second, so a quarter
  // and three quarters both show 0.5.
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().fade, 0.5f);
  EXPECT_FALSE(unit->IsMidWarp());
  unit->Update(start + 0.44f);
  // The middle of the warp includes 0.44 and 0.56 but neither 0.25 nor 0.75.
  EXPECT_TRUE(unit->IsMidWarp());
  unit->Update(start + 0.5f);
  // At exactly half the time the unit is still at its old place; the jump comes just after. There
  // are no positions in between.
  EXPECT_EQ(unit->Position(), TVector3(0, 0, 0));
  unit->Update(start + 0.5001f);
  EXPECT_EQ(unit->Position(), TVector3(0, 1.1f, 0));
  unit->Update(start + 0.56f);
  EXPECT_TRUE(unit->IsMidWarp());
  unit->Update(start + 0.75f);
  EXPECT_FALSE(unit->IsMidWarp());
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().fade, 0.5f);
  unit->Update(start + 1.01f);
  EXPECT_FALSE(unit->IsWarping());
  // The trajectory resumes at the moment the warp ended, 1.0, and not at the later update of 1.01
  // that noticed it.
  EXPECT_FLOAT_EQ(unit->GetTrajectory().GetStartTime(), start + 1.0f);
  EXPECT_EQ(unit->Position(), TVector3(0, 1.1f, 0));
}

TEST_F(CombatantTest, ShortStepEndsARunningWarp) {
  const auto unit = MakeUnit("Psyker");
  unit->MoveToward(TVector3(8, 5, 0), 1.0f);
  unit->Update(1.2f);
  // Makes sure the unit has begun to fade; otherwise the last check would pass without the fade
  // having been reset.
  ASSERT_LT(unit->GetAnimator().GetDisplayState().fade, 1.0f);
  // The warp has not reached its half, so the unit is still at x 5 and this step of 0.5 is a short
  // one. Ending the warp must restore the full fade, or the unit would walk on half transparent.
  unit->MoveToward(TVector3(5.5f, 5, 0), 1.3f);
  EXPECT_FALSE(unit->IsWarping());
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().fade, 1.0f);
}

TEST_F(CombatantTest, FacesTheCompassSectorOfItsStep) {
  struct TCase {
    float dx, dy;
    int32_t sector;
  };
  // Sectors count clockwise in steps of 45 degrees from +y, so +x is 2 and -y is 4. The steps are
  // shorter than 1.1, so none of them warps.
  const TCase cases[] = {{0, 1, 0},  {0.5f, 0.5f, 1},  {1, 0, 2},  {0.5f, -0.5f, 3},
                         {0, -1, 4}, {-0.5f, -0.5f, 5}, {-1, 0, 6}, {-0.5f, 0.5f, 7}};
  for (const TCase& c : cases) {
    const auto unit = MakeUnit("Grunt", TVector3(5, 5, 0));
    unit->MoveToward(TVector3(5 + c.dx, 5 + c.dy, 0), 0.0f);
    EXPECT_EQ(unit->GetFacing(), c.sector) << c.dx << "," << c.dy;
    EXPECT_EQ(unit->GetAnimator().GetDisplayState().facing, c.sector);
    // SectorOf has to undo SectorDirection, so that a sector can be turned into a direction and
    // back without drifting.
    EXPECT_EQ(Combatant::SectorOf(Combatant::SectorDirection(c.sector)), c.sector);
  }
}

TEST_F(CombatantTest, SightReachesVisionTimesVisibilityTimesFactor) {
  const auto watcher = MakeUnit("Grunt", TVector3(0, 0, 0));
  // Vision is 14. At factor 1 the unit at 13.9 is in reach; at factor 0.9 the reach is 12.6 and it
  // is not.
  const auto near = MakeUnit("Grunt", TVector3(0, 13.9f, 0), 1);
  // With a visibility of 0.5 the reach falls to 7, just short of 7.1.
  const auto grey = MakeUnit("Psyker", TVector3(0, 7.1f, 0), 1);
  const auto same = MakeUnit("Grunt", TVector3(0, 0, 0), 1);
  EXPECT_TRUE(watcher->CanSee(*near, 1.0f));
  EXPECT_FALSE(watcher->CanSee(*near, 0.9f));
  // Visibility 0.5 halves the reach.
  EXPECT_FALSE(watcher->CanSee(*grey, 1.0f));
  // Factor 0 sees only what stands on the unit itself.
  EXPECT_FALSE(watcher->CanSee(*near, 0.0f));
  EXPECT_TRUE(watcher->CanSee(*same, 0.0f));
}

TEST_F(CombatantTest, MovingUnitSeesOnlyAhead) {
  const auto watcher = MakeUnit("Grunt", TVector3(0, 0, 0));
  watcher->MoveToward(TVector3(0, 1, 0), 0.0f);  // facing sector 0 (+y)
  // MoveToward alone does not change the animation state. The unit has to leave Stand for its
  // sight to narrow to the field ahead.
  watcher->GetAnimator().SetState("Run", 0.0f);
  ASSERT_FALSE(watcher->IsStanding());
  // The half field of view ends between these two angles, roughly 67 and 68 degrees to the side.
  const float inside = 1.17f;   // radians from +y
  const float outside = 1.19f;
  // Sine goes to x and cosine to y because the angle is measured from +y. At a distance of 5 the
  // targets are well within reach, so the angle alone decides.
  const auto ahead = MakeUnit("Grunt", TVector3(5 * std::sin(inside), 5 * std::cos(inside), 0), 1);
  const auto aside = MakeUnit("Grunt", TVector3(5 * std::sin(outside), 5 * std::cos(outside), 0), 1);
  const auto behind = MakeUnit("Grunt", TVector3(0, -3, 0), 1);
  EXPECT_TRUE(watcher->CanSee(*ahead, 1.0f));
  EXPECT_FALSE(watcher->CanSee(*aside, 1.0f));
  EXPECT_FALSE(watcher->CanSee(*behind, 1.0f));
  // Standing, it looks all around.
  watcher->ResetToStand();
  // The same unit behind it was hidden while the watcher ran; standing removes the limit on the
  // angle.
  EXPECT_TRUE(watcher->CanSee(*behind, 1.0f));
}

// The field of view alone, without the reach: what a moving unit's sight
// may take in at all, however far it reaches.
TEST_F(CombatantTest, TheFieldOfViewHoldsWhateverTheReach) {
  // The watcher is off the origin, so a test that used the point itself instead of the offset to
  // it would give wrong answers.
  const auto watcher = MakeUnit("Grunt", TVector3(10, 10, 0));
  watcher->MoveToward(TVector3(10, 11, 0), 0.0f);  // facing sector 0 (+y)
  watcher->GetAnimator().SetState("Run", 0.0f);
  ASSERT_FALSE(watcher->IsStanding());
  struct TCase {
    TVector3 point;
    bool ahead;
  };
  // The watcher's own place has no direction and counts as ahead. The last point lies 2 across and
  // 3 forward, about 34 degrees off, and is inside the field.
  const TCase cases[] = {
      {TVector3(10, 500, 0), true},    // far beyond any reach, straight ahead
      {TVector3(10, 13, 7), true},     // height plays no part
      {TVector3(10, 10, 0), true},     // its own place
      {TVector3(10, -500, 0), false},  // far behind
      {TVector3(13, 10, 0), false},    // square to the side
      {TVector3(12, 13, 0), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(watcher->IsAhead(c.point), c.ahead);
    // Within reach, sight follows the field.
    const auto target = MakeUnit("Grunt", c.point, 1);
    // Near points must be seen exactly when they are ahead. Points beyond 100 are out of reach and
    // must not be seen even straight ahead.
    if (watcher->Position().DistanceTo(c.point) < 5.0f) {
      EXPECT_EQ(watcher->CanSee(*target, 1.0f), c.ahead);
    }
    if (watcher->Position().DistanceTo(c.point) > 100.0f) {
      EXPECT_FALSE(watcher->CanSee(*target, 1.0f));
    }
  }
}

// Near the edge of the field of view the answer is the angle's: a sweep
// across the edge, for every facing, agrees with the plain rule (the angle
// between facing and target at most the half field), so no shortcut on the
// cosine moves the edge.
TEST_F(CombatantTest, TheFieldOfViewEdgeIsTheAngleForEveryFacing) {
  const TVector3 origin(20, 20, 0);
  const auto watcher = MakeUnit("Grunt", origin);
  // Owned by player 1 and placed on the watcher at first; the sweep moves it before each look.
  const auto target = MakeUnit("Grunt", origin, 1);
  for (int32_t sector = 0; sector < 8; ++sector) {
    const TVector3 facing = Combatant::SectorDirection(sector);
    // A step of about half a unit is short enough not to warp and is there for its facing. The
    // watcher is not updated, so it stays at the origin for each sector.
    watcher->MoveToward(TVector3(origin.x + facing.x * 0.5f, origin.y + facing.y * 0.5f, 0.0f), 0.0f);
    watcher->GetAnimator().SetState("Run", 0.0f);
    ASSERT_EQ(watcher->GetFacing(), sector);
    ASSERT_FALSE(watcher->IsStanding());
    // The arguments are swapped against the usual atan2(y, x), which gives the angle from +y
    // towards +x and matches the sine and cosine used below.
    const float heading = std::atan2(facing.x, facing.y);
    // The sweep looks at 4001 steps on two sides, 8002 places, and the negative steps lie inside,
    // so about 4000 should be seen. The bounds at the end catch a sweep that misses the edge.
    int32_t seen = 0;
    // Steps of 1e-5 radians cover 0.02 to either side of the edge.
    for (int32_t step = -2000; step <= 2000; ++step) {
      for (float side : {-1.0f, 1.0f}) {
        const float angle = heading + side * (Combatant::kHalfFieldOfView + static_cast<float>(step) * 1e-5f);
        target->SetPosition(TVector3(origin.x + 5.0f * std::sin(angle), origin.y + 5.0f * std::cos(angle), 0.0f));
        // Taken from the position the target really has, after rounding to float, so the expected
        // answer and CanSee judge the same point.
        const float dx = target->Position().x - origin.x;
        const float dy = target->Position().y - origin.y;
        // Divides by both lengths, so the result is a cosine whether or not the sector direction
        // is a unit vector.
        const float length = std::sqrt(dx * dx + dy * dy) * std::sqrt(facing.x * facing.x + facing.y * facing.y);
        // Rounding can push the quotient slightly beyond 1, for which acos would return NaN.
        const float cosine = std::clamp((facing.x * dx + facing.y * dy) / length, -1.0f, 1.0f);
        const bool expected = std::acos(cosine) <= Combatant::kHalfFieldOfView;
        ASSERT_EQ(watcher->CanSee(*target, 1.0f), expected) << "sector " << sector << " step " << step;
        seen += expected ? 1 : 0;
      }
    }
    // The sweep straddles the edge: about half of it lies inside.
    EXPECT_GT(seen, 3000);
    EXPECT_LT(seen, 5000);
  }
}

TEST_F(CombatantTest, TracksWithinWeightTimesRangeTimesFactor) {
  const auto tracker = MakeUnit("Grunt", TVector3(0, 0, 0));
  const auto target = MakeUnit("Grunt", TVector3(4, 0, 0), 1);
  // The target stands at 4, exactly the tracking reach at factor 1, and the limit is inclusive. At
  // 0.99 the reach is 3.96 and it is lost.
  EXPECT_TRUE(tracker->CanTrack(*target, 1.0f));
  EXPECT_FALSE(tracker->CanTrack(*target, 0.99f));
}

TEST_F(CombatantTest, CommitKeepsTheOwnersBit) {
  const auto unit = MakeUnit("Grunt", TVector3(5, 5, 0), 1);
  unit->SetFlag(0, true);
  // Committing moves the current flags to the previous ones and starts afresh with just the
  // owner's bit, so other players have to see the unit anew.
  unit->CommitFlags();
  EXPECT_FALSE(unit->TestFlag(0));
  EXPECT_TRUE(unit->TestFlag(1));
  EXPECT_TRUE(unit->GetPreviousFlags().Test(0));
}

TEST_F(CombatantTest, LivingUnitHandsOverNothing) {
  auto unit = MakeUnit("Grunt");
  TNewObjects newObjects;
  unit->HandleDestroyed(newObjects, *data_, 2.0f);
  unit->EmitEffects(newObjects, *data_, 2.0f);
  // Both calls are made on living units too, so with nothing due they must leave the list alone.
  EXPECT_TRUE(newObjects.empty());
}

TEST_F(CombatantTest, DeadUnitLeavesSurrogateLinkedToItsCorpse) {
  auto unit = MakeUnit("Grunt", TVector3(5, 5, 0), 1);
  unit->SetId(7);
  // Player 0 sees the unit when it dies. The corpse has to take over this flag along with the
  // owner's, or it would vanish from that player's view.
  unit->SetFlag(0, true);
  ASSERT_TRUE(unit->TakeDamage(200.0f));
  TNewObjects newObjects;
  unit->HandleDestroyed(newObjects, *data_, 3.0f);
  // The assertion fixes the number and order of the objects; the static cast and the indices below
  // depend on it.
  ASSERT_EQ(TypeNames(newObjects), (std::vector<std::string_view>{"Surrogate", "Corpse"}));
  const auto& surrogate = static_cast<const Surrogate&>(*newObjects[0]);
  // The surrogate stands in for the unit under its old id, so whatever refers to unit 7 can still
  // find a record.
  EXPECT_EQ(surrogate.KeptRecordId(), 7);
  ASSERT_EQ(surrogate.GetLinks().size(), 1u);
  // The link must lead to the very corpse in this list, hence the comparison of addresses.
  EXPECT_EQ(surrogate.GetLinks()[0]->Resolve(), newObjects[1].get());
  EXPECT_TRUE(newObjects[1]->TestFlag(0));
  EXPECT_TRUE(newObjects[1]->TestFlag(1));
  EXPECT_EQ(newObjects[1]->Position(), TVector3(5, 5, 0));
}

TEST_F(CombatantTest, ExplodingTypeAddsItsDeathExplosion) {
  auto unit = MakeUnit("Bomb Drone", TVector3(2, 3, 0));
  ASSERT_TRUE(unit->TakeDamage(25.0f));
  TNewObjects newObjects;
  unit->HandleDestroyed(newObjects, *data_, 3.0f);
  ASSERT_EQ(TypeNames(newObjects), (std::vector<std::string_view>{"Surrogate", "Corpse", "Explosion"}));
  // The explosion is set 0.5 above the ground position of the unit.
  EXPECT_EQ(newObjects[2]->Position(), TVector3(2, 3, 0.5f));
  // The surrogate links the corpse, which follows it, not the explosion.
  const auto& surrogate = static_cast<const Surrogate&>(*newObjects[0]);
  // A single link, even though two objects follow the surrogate here.
  ASSERT_EQ(surrogate.GetLinks().size(), 1u);
  EXPECT_EQ(surrogate.GetLinks()[0]->Resolve(), newObjects[1].get());
}

TEST_F(CombatantTest, AmmunitionDeathKillsADryUnit) {
  auto unit = MakeUnit("Bomb Drone");
  unit->SpendAmmunition(1.6f);  // 0.4 left rounds to 0
  // Spending down to 0.4 does not clear the flag, so the death below cannot be explained by the
  // unit having lost its ability to fire.
  EXPECT_TRUE(unit->GetCanFire());
  TNewObjects newObjects;
  // The unit took no damage. For this type HandleDestroyed itself looks at the rounds and kills
  // the unit before it leaves its remains.
  unit->HandleDestroyed(newObjects, *data_, 2.0f);
  EXPECT_TRUE(unit->IsDestroyed());
  EXPECT_EQ(TypeNames(newObjects), (std::vector<std::string_view>{"Surrogate", "Corpse", "Explosion"}));
}

TEST_F(CombatantTest, SpendingTheLastRoundClearsCanFire) {
  auto unit = MakeUnit("Grunt");
  // Leaves 0.0005 rounds, which counts as empty; float remainders must not keep a weapon firing.
  unit->SpendAmmunition(19.9995f);
  EXPECT_FALSE(unit->GetCanFire());
  // The setter does not look at the ammunition, so the flag can be set by hand on an empty weapon.
  unit->SetCanFire(true);
  EXPECT_TRUE(unit->GetCanFire());
  // The update notices an empty weapon as well.
  unit->GetWeapon()->SetAmmunition(0.0f);
  // The rounds were changed on the weapon itself, behind the unit's back, so the flag stays out of
  // date until this update.
  unit->Update(1.0f);
  EXPECT_FALSE(unit->GetCanFire());
}

TEST_F(CombatantTest, RegainingFireRaisesTheShieldOnce) {
  auto unit = MakeUnit("Psyker");
  // The unit can already fire, so this is no change and must not raise a shield. The step from
  // false to true is what counts.
  unit->SetCanFire(true);
  EXPECT_FALSE(unit->IsShieldRaised());
  unit->SetCanFire(false);
  unit->SetCanFire(true);
  EXPECT_TRUE(unit->IsShieldRaised());
  TNewObjects newObjects;
  // The unit is alive, so the shield comes without a surrogate or a corpse. Handing it over also
  // clears the request, and the second call adds nothing.
  unit->HandleDestroyed(newObjects, *data_, 2.0f);
  EXPECT_EQ(TypeNames(newObjects), (std::vector<std::string_view>{"Shield"}));
  newObjects.clear();
  unit->HandleDestroyed(newObjects, *data_, 2.1f);
  EXPECT_TRUE(newObjects.empty());
}

TEST_F(CombatantTest, QueenLaysAnEggFromAWholeFood) {
  auto queen = MakeUnit("Queen", TVector3(3, 3, 0), 1);
  queen->AddFood(0.5f);
  // An egg costs one whole food, and half of one is not enough.
  EXPECT_FALSE(queen->ConsumeFood());
  queen->AddFood(0.49995f);  // within the tolerance of 1.0
  ASSERT_TRUE(queen->CanLayEgg());
  ASSERT_TRUE(queen->ConsumeFood());
  // The store is at 0.99995, which passes as 1.0. It must come out near 0 after paying.
  EXPECT_NEAR(queen->GetFoodStore(), 0.0f, 1e-4f);
  // Eating merely marks the egg as due; the egg itself is made in HandleDestroyed, which also
  // clears the mark.
  EXPECT_TRUE(queen->IsEggPending());
  TNewObjects newObjects;
  queen->HandleDestroyed(newObjects, *data_, 6.0f);
  ASSERT_EQ(TypeNames(newObjects), (std::vector<std::string_view>{"Egg"}));
  EXPECT_EQ(newObjects[0]->Position(), TVector3(3, 3, 0));
  EXPECT_TRUE(newObjects[0]->TestFlag(1));
  EXPECT_FALSE(queen->IsEggPending());
}

TEST_F(CombatantTest, OnlyQueensLayAndNoEggTypeMeansNoEgg) {
  auto grunt = MakeUnit("Grunt");
  // More than enough food, so it is the type of the unit that refuses.
  grunt->AddFood(3.0f);
  EXPECT_FALSE(grunt->ConsumeFood());

  // Rules without an egg type, so there is nothing to build the egg from.
  const auto rules = unit_test::MakeRules(false);
  auto queen = std::make_unique<Combatant>(*rules->FindUnitType("Queen"), nullptr, 0, TVector3(1, 1, 0), 0.0f);
  queen->AddFood(1.0f);
  // The food is still consumed, because the missing type comes to light only when the egg is to be
  // made.
  ASSERT_TRUE(queen->ConsumeFood());
  TNewObjects newObjects;
  queen->HandleDestroyed(newObjects, *rules, 1.0f);
  EXPECT_TRUE(newObjects.empty());
  // The mark is cleared although no egg was made, so the unit does not try again at later calls.
  EXPECT_FALSE(queen->IsEggPending());
}

TEST_F(CombatantTest, PendingPsychicAttackShowsItsEffect) {
  auto unit = MakeUnit("Psyker", TVector3(4, 4, 0), 1);
  unit->SetPsychicAttack(true);
  TNewObjects newObjects;
  // Effects come out of EmitEffects and not out of HandleDestroyed. They are stamped with the time
  // passed in, 2.5, and not with the creation time of the unit.
  unit->EmitEffects(newObjects, *data_, 2.5f);
  ASSERT_EQ(TypeNames(newObjects), (std::vector<std::string_view>{"Special Effect"}));
  const auto& effect = static_cast<const TSpecialEffectObject&>(*newObjects[0]);
  EXPECT_EQ(effect.Position(), TVector3(4, 4, 0));
  EXPECT_FLOAT_EQ(effect.GetCreationTime(), 2.5f);
  EXPECT_TRUE(effect.TestFlag(1));
}

TEST_F(CombatantTest, WhoCanFire) {
  // A Splatter can fire without a weapon.
  const auto splatter = std::make_unique<Combatant>(*data_->FindUnitType("Splatter"), nullptr, 0, TVector3(), 0.0f);
  EXPECT_TRUE(splatter->CanFire(false));
  const auto unarmed = std::make_unique<Combatant>(*data_->FindUnitType("Grunt"), nullptr, 0, TVector3(), 0.0f);
  EXPECT_FALSE(unarmed->CanFire(true));
  EXPECT_FALSE(unarmed->GetCanFire());
  EXPECT_FLOAT_EQ(unarmed->GetWeaponRange(), 0.0f);
  // Without a weapon the firing point lies at 0.75, not at the 0.9 of an armed Grunt.
  EXPECT_EQ(unarmed->GetFiringPoint(), TVector3(0, 0, 0.75f));
  const auto grunt = MakeUnit("Grunt");
  EXPECT_TRUE(grunt->CanFire(false));
  grunt->SpendAmmunition(20.0f);
  EXPECT_FALSE(grunt->CanFire(false));
  // The flag true lets an empty weapon pass but not a missing one, as the unarmed Grunt above
  // shows.
  EXPECT_TRUE(grunt->CanFire(true));
}

TEST_F(CombatantTest, ResetToStandStopsWhereTheUnitIs) {
  auto unit = MakeUnit("Grunt");
  unit->MoveToward(TVector3(5, 6, 0), 0.0f);
  unit->GetAnimator().SetState("Run", 0.0f);
  unit->SetOrderFlag(true);
  unit->Update(1.0f);
  unit->ResetToStand();
  // After 1.0 the unit has walked half of its step, to y 5.5. It must stop there and neither jump
  // back nor go on to 6.
  EXPECT_EQ(unit->GetDestination(), unit->Position());
  EXPECT_TRUE(unit->IsStanding());
  EXPECT_FALSE(unit->GetOrderFlag());
  EXPECT_FLOAT_EQ(unit->GetAnimator().GetDisplayState().animationStart, 0.0f);
}

TEST_F(CombatantTest, SetPositionPlacesTheUnitStanding) {
  auto unit = MakeUnit("Grunt");
  unit->MoveToward(TVector3(5, 6, 0), 0.0f);
  unit->SetPosition(TVector3(9, 9, 0));
  EXPECT_EQ(unit->Position(), TVector3(9, 9, 0));
  EXPECT_EQ(unit->GetDestination(), TVector3(9, 9, 0));
  // The walk along +y is forgotten: the trajectory gets a fixed direction of (1, 0, 0) in place of
  // the old one.
  EXPECT_EQ(unit->GetTrajectory().GetDirection(), TVector3(1, 0, 0));
  // The collision volume follows the unit.
  TVector3 centre;
  // The volume's centre sits half a unit above the ground position, so only x and y move with the
  // unit here.
  unit->GetLofVolume().Centre(centre);
  EXPECT_EQ(centre, TVector3(9, 9, 0.5f));
}

// Units, dumps and eggs have owners; a surrogate of a unit has none.
TEST_F(CombatantTest, OwnersOfUnitsDumpsAndEggsOnly) {
  // Three different owners, so an answer taken from the wrong object would show. The surrogate is
  // made from a unit of player 1 and must still report no owner.
  const auto unit = MakeUnit("Grunt", TVector3(5, 5, 0), 1);
  const AmmoDump dump(TVector3(2, 2, 0), *data_->FindUnitType("Marine HQ"), 2);
  const Egg egg(TVector3(3, 3, 0), *data_->FindUnitType("Egg"), 3, 0.0f);
  const Surrogate surrogate(*unit);
  EXPECT_EQ(OwnerOf(*unit), std::optional<int32_t>(1));
  EXPECT_EQ(OwnerOf(dump), std::optional<int32_t>(2));
  EXPECT_EQ(OwnerOf(egg), std::optional<int32_t>(3));
  EXPECT_EQ(OwnerOf(surrogate), std::nullopt);
}

// A shot needs the weapon's rounds per shot; a unit without a weapon has none.
TEST_F(CombatantTest, RoundsForAShotFollowTheAmmunitionPerShot) {
  const auto unit = MakeUnit("Grunt");
  TWeapon& weapon = *unit->GetWeapon();
  const int32_t perShot = weapon.GetAmmoPerShot();
  ASSERT_GT(perShot, 0);
  // Covers an empty weapon, one round short, exactly enough and one to spare; exactly enough is
  // sufficient. The unit and its weapon answer the same question and have to agree.
  for (const int32_t rounds : {0, perShot - 1, perShot, perShot + 1}) {
    weapon.SetAmmunition(static_cast<float>(rounds));
    EXPECT_EQ(unit->HasRoundsForAShot(), rounds >= perShot) << rounds;
    EXPECT_EQ(weapon.HoldsAShot(), rounds >= perShot) << rounds;
  }
}

}  // namespace
