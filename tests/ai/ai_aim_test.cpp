// The computer opponent's aim for splash weapons and missiles: the blast's
// score by the units it catches, the predicted first strike of a shot, the
// missile aimed beyond its target and the grenade's choice of aim point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "sim/shot_probe.h"
#include "sim/world.h"
#include "support/ai_battle.h"
#include "support/simulated_shot.h"
#include "units/sight_resolver.h"
#include "world/weapon.h"
#include "units/combatant.h"
#include "world/map.h"
#include "world/terrain_object.h"

namespace {

using test_ai::AIBattleTest;

class AIAimTest : public AIBattleTest {
 protected:
  int32_t TileIdAt(float x, float y) {
    const TTerrainObject* tile = World().GetMap().TopObjectAt(TVector3(x, y, 0));
    return tile != nullptr ? tile->GetId() : -1;
  }
};

TEST_F(AIAimTest, ABlastScoresTheFoesItCatchesAgainstTheFriends) {
  Floor(24, 16);
  Combatant* grenadier = Unit("Grenadier", 1, TVector3(1, 1, 0));
  Combatant* warp = Unit("Warp Gunner", 1, TVector3(1, 3, 0));
  Combatant* grunt = Unit("Grunt", 1, TVector3(1, 5, 0));
  Combatant* foe = Unit("Grunt", 0, TVector3(10, 2, 0));
  Combatant* lonelyFriend = Unit("Grunt", 1, TVector3(10, 8, 0));
  Combatant* mixedFoe = Unit("Grunt", 0, TVector3(18, 8, 0));
  Unit("Grunt", 1, TVector3(19, 8, 0));
  struct TCase {
    const Combatant* shooter;
    int32_t hitId;
    float score;
  };
  // Grenadier: radius 2.5, friends -7.5, foes +5; Warp Gunner: radius 2,
  // friends -5, foes +7.5; a weapon without splash catches nobody.
  const std::vector<TCase> cases = {
      {grenadier, foe->GetId(), -1.0f + 5.0f},
      {warp, foe->GetId(), -1.0f + 7.5f},
      {grunt, foe->GetId(), -1.0f},
      {grenadier, lonelyFriend->GetId(), -1.0f - 7.5f},
      {warp, lonelyFriend->GetId(), -1.0f - 5.0f},
      {grenadier, mixedFoe->GetId(), -1.0f + 5.0f - 7.5f * (1.5f / 2.5f)},
      {warp, mixedFoe->GetId(), -1.0f + 7.5f - 5.0f * 0.5f},
      {grenadier, 9999, -5.0f},
      {warp, 9999, -5.0f},
  };
  for (const TCase& c : cases) {
    EXPECT_NEAR(ai_->ScoreHit(*c.shooter, c.hitId, Battle()), c.score, 1e-4f)
        << c.shooter->GetType().GetName() << " " << c.hitId;
  }
  // A blast that catches only friends is worse than one that catches nobody.
  EXPECT_LT(ai_->ScoreHit(*grenadier, lonelyFriend->GetId(), Battle()), -1.0f);
  EXPECT_LT(ai_->ScoreHit(*warp, lonelyFriend->GetId(), Battle()), -1.0f);
}

TEST_F(AIAimTest, AShotIsPredictedToStrikeTheFirstObjectInItsWay) {
  Floor(24, 12);
  Combatant* grunt = Unit("Grunt", 1, TVector3(2, 4, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(12, 4, 0));
  EXPECT_EQ(ai_->PredictHit(*grunt, grunt->Position(), *target, Battle()), target);
  Combatant* blocker = Unit("Grunt", 0, TVector3(7, 4, 0));
  EXPECT_EQ(ai_->PredictHit(*grunt, grunt->Position(), *target, Battle()), blocker);
  // From another place the blocker is out of the way.
  EXPECT_EQ(ai_->PredictHit(*grunt, TVector3(12, 10, 0), *target, Battle()), target);
  Combatant* unarmed = Unarmed("Grunt", 1, TVector3(2, 8, 0));
  EXPECT_EQ(ai_->PredictHit(*unarmed, unarmed->Position(), *target, Battle()), nullptr);
}

TEST_F(AIAimTest, AMissileAimsAnEighthBeyondATargetItWouldStrike) {
  Floor(20, 12);
  Combatant* tank = Unit("Missile Tank", 1, TVector3(2, 4, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(10, 4, 0));
  int32_t expected = -7;
  // 8 to the target, 9 to the aim point.
  EXPECT_EQ(ai_->AimBeyondTarget(*tank, tank->Position(), *target, expected, Battle()), TileIdAt(11, 4));
  EXPECT_EQ(expected, target->GetId());
  expected = -7;
  EXPECT_EQ(ai_->ChooseAimObject(*tank, tank->Position(), *target, expected, Battle()), TileIdAt(11, 4));
  EXPECT_EQ(expected, target->GetId());
  EXPECT_TRUE(random_->asked.empty());

  // Off the map beyond the target there is nothing to aim at: the missile
  // aims at the target itself and the expected hit stays.
  Combatant* edge = Unit("Grunt", 0, TVector3(18, 8, 0));
  expected = -7;
  EXPECT_EQ(ai_->AimBeyondTarget(*tank, TVector3(2, 8, 0), *edge, expected, Battle()), -1);
  EXPECT_EQ(expected, -7);
  EXPECT_EQ(ai_->ChooseAimObject(*tank, TVector3(2, 8, 0), *edge, expected, Battle()), -1);

  // A missile that would strike something else first is not aimed beyond.
  Tile("Wall", 6, 4);
  expected = -7;
  EXPECT_EQ(ai_->AimBeyondTarget(*tank, tank->Position(), *target, expected, Battle()), -1);
  EXPECT_EQ(expected, -7);
}

TEST_F(AIAimTest, DirectWeaponsAimAtTheTargetAndExpectWhatTheirShotStrikes) {
  Floor(20, 12);
  Combatant* warp = Unit("Warp Gunner", 1, TVector3(2, 4, 0));
  Combatant* grunt = Unit("Grunt", 1, TVector3(2, 8, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(10, 4, 0));
  Combatant* blocker = Unit("Grunt", 0, TVector3(6, 6, 0));
  int32_t expected = -1;
  // The warp blast goes off at the target whatever stands between.
  EXPECT_EQ(ai_->ChooseAimObject(*warp, TVector3(2, 8, 0), *target, expected, Battle()), target->GetId());
  EXPECT_EQ(expected, target->GetId());
  expected = -1;
  EXPECT_EQ(ai_->ChooseAimObject(*grunt, grunt->Position(), *target, expected, Battle()), target->GetId());
  EXPECT_EQ(expected, blocker->GetId());
  EXPECT_TRUE(random_->asked.empty());
}

TEST_F(AIAimTest, AGrenadeTakesTheBestOfFourAimPointsInTheirOrder) {
  Floor(24, 16);
  Combatant* grenadier = Unit("Grenadier", 1, TVector3(2, 8, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(10, 8, 0));
  // A grenade thrown at the target glances off it and comes down a square
  // short, at (9, 8): the blast there catches the target at 1 of the 2.5 it
  // reaches, -1 + 5 x 1.5 / 2.5 = 2, and no other aim point does better,
  // not even the midpoint's beside a second foe.
  Unit("Grunt", 0, TVector3(6, 9, 0));
  // Four draws in [0, 4): the midpoint moved by (2 - 1, 2 - 3), the target's
  // place by (2 - 0.5, 2 - 2).
  random_->floats = {1.0f, 3.0f, 0.5f, 2.0f};
  int32_t expected = -1;
  const int32_t aim = ai_->ChooseAimObject(*grenadier, grenadier->Position(), *target, expected, Battle());
  EXPECT_EQ(random_->asked, (std::vector<float>{4.0f, 4.0f, 4.0f, 4.0f}));
  EXPECT_EQ(aim, target->GetId());
  EXPECT_EQ(expected, TileIdAt(9, 8));
  EXPECT_FLOAT_EQ(ai_->ScoreHit(*grenadier, expected, Battle()), 2.0f);
}

// The target's grenade (glancing off it, down at (9, 8)) and the one aimed
// beside the target (down at (11, 8)) each catch the target at 1 of the
// blast's 2.5 and score the same, 2: the first of the four, the target, is
// kept.
TEST_F(AIAimTest, OfAimPointsScoringTheSameTheFirstIsKept) {
  Floor(24, 16);
  Combatant* grenadier = Unit("Grenadier", 1, TVector3(2, 8, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(10, 8, 0));
  // The midpoint (6, 8) moved by (2 - 1, 2 - 3) to (7, 7); the target's
  // place by (2 - 1, 2 - 2) to (11, 8).
  random_->floats = {1.0f, 3.0f, 1.0f, 2.0f};
  const TGameObject* beside = World().FindById(TileIdAt(11, 8));
  ASSERT_NE(beside, nullptr);
  const TGameObject* besideHit = ai_->PredictHit(*grenadier, grenadier->Position(), *beside, Battle());
  ASSERT_NE(besideHit, nullptr);
  ASSERT_EQ(besideHit->GetId(), TileIdAt(11, 8));
  ASSERT_FLOAT_EQ(ai_->ScoreHit(*grenadier, besideHit->GetId(), Battle()), 2.0f);
  int32_t expected = -1;
  const int32_t aim = ai_->ChooseAimObject(*grenadier, grenadier->Position(), *target, expected, Battle());
  EXPECT_EQ(aim, target->GetId());
  EXPECT_EQ(expected, TileIdAt(9, 8));
  EXPECT_FLOAT_EQ(ai_->ScoreHit(*grenadier, expected, Battle()), 2.0f);
}

TEST_F(AIAimTest, AGrenadeLobbedAtATargetComesDownBesideIt) {
  Floor(24, 16);
  Combatant* grenadier = Unit("Grenadier", 1, TVector3(2, 8, 0));
  Combatant* target = Unit("Grunt", 0, TVector3(10, 8, 0));
  const TGameObject* hit = ai_->PredictHit(*grenadier, grenadier->Position(), *target, Battle());
  ASSERT_NE(hit, nullptr);
  // It glances off the unit and goes off on the ground within the weapon's
  // range: a tile between the two.
  EXPECT_EQ(hit->TypeName(), "MapTile");
  EXPECT_GT(hit->Position().x, 2.0f);
  EXPECT_LE(hit->Position().x, 10.0f);
  EXPECT_FLOAT_EQ(hit->Position().y, 8.0f);
}

// The shot the computer side expects against the same shot played by a real
// turn: the blast it scores is where the turn's shot goes off.
enum class EAimScene { kCrateBetween, kWallBeyond, kFieldBetween };

struct TAimCase {
  const char* name;
  const char* shooter;
  TVector3 from;
  TVector3 target;
  EAimScene scene;
};

void PrintTo(const TAimCase& c, std::ostream* out) { *out << c.name; }

class AIAimShotTest : public AIAimTest, public ::testing::WithParamInterface<TAimCase> {};

TEST_P(AIAimShotTest, TheExpectedHitIsWhereTheTurnsShotGoesOff) {
  const TAimCase& c = GetParam();
  Floor(20, 16);
  Combatant* friendBeside = nullptr;
  switch (c.scene) {
    case EAimScene::kCrateBetween: Tile("Crate", 5, 8); break;
    case EAimScene::kWallBeyond: Tile("Wall", 6, 8); break;
    case EAimScene::kFieldBetween:
      Tile("field_001", 6, 8);
      // Where a bullet glancing back off the field flies.
      friendBeside = Unit("Grunt", 1, TVector3(2.5f, 9.6f, 0));
      break;
  }
  Combatant* shooter = Unit(c.shooter, 1, c.from);
  Combatant* target = Unit("Grunt", 0, c.target);
  int32_t expected = -1;
  ai_->ChooseAimObject(*shooter, c.from, *target, expected, Battle());
  const TGameObject* predicted = ai_->PredictHit(*shooter, c.from, *target, Battle());
  ASSERT_NE(predicted, nullptr);

  // The turn's own shot at the target, fired as the turn fires it without
  // the scatter of its aim.
  const TWeapon& weapon = *shooter->GetWeapon();
  TVector3 aim;
  target->GetAimPoint(aim);
  TSightResolver sight(World(), nullptr);
  TVector3 direction;
  weapon.Aim(direction, c.from, aim, shooter->GetRadius(), sight.TakesHighArc(*shooter, c.from, aim));
  direction.Normalise();
  const shot_oracle::TSimulatedShot turn =
      shot_oracle::Simulate(World(), weapon.GetType(), weapon.LaunchPoint(c.from, direction, shooter->GetRadius()),
                            direction, TShotProbe::kServerTick);
  ASSERT_TRUE(turn.wentOff);
  switch (c.scene) {
    case EAimScene::kCrateBetween:
      // Over the crate and down beyond it.
      EXPECT_GT(turn.end.x, 6.0f);
      EXPECT_EQ(predicted->GetId(), TileIdAt(turn.end.x, turn.end.y));
      break;
    case EAimScene::kWallBeyond:
      // Down before the wall.
      EXPECT_LT(turn.end.x, 5.5f);
      EXPECT_EQ(predicted->GetId(), TileIdAt(turn.end.x, turn.end.y));
      break;
    case EAimScene::kFieldBetween:
      // Off the field and into the friend: a bullet expects what it strikes.
      ASSERT_FALSE(turn.struckIds.empty());
      EXPECT_EQ(turn.struckIds.back(), friendBeside->GetId());
      EXPECT_EQ(predicted, friendBeside);
      EXPECT_EQ(expected, friendBeside->GetId());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shots, AIAimShotTest,
    ::testing::Values(
        TAimCase{"a grenade lobbed over a crate", "Grenadier", TVector3(2, 8, 0), TVector3(9, 8, 0),
                 EAimScene::kCrateBetween},
        TAimCase{"a grenade lobbed short of a wall", "Grenadier", TVector3(2, 8, 0), TVector3(4, 8, 0),
                 EAimScene::kWallBeyond},
        TAimCase{"a bullet at a force field", "Grunt", TVector3(2, 6, 0), TVector3(10, 10, 0),
                 EAimScene::kFieldBetween}));

}  // namespace
