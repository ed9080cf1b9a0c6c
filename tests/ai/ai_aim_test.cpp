// The computer opponent's aim for splash weapons and missiles: the blast's
// score by the units it catches, the predicted first strike of a shot, the
// missile aimed beyond its target and the grenade's choice of aim point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "sim/world.h"
#include "support/ai_battle.h"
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
  // A foe beside the place where a grenade glancing off the target comes down.
  Unit("Grunt", 0, TVector3(6, 9, 0));
  // Four draws in [0, 4): the midpoint moved by (2 - 1, 2 - 3), the target's
  // place by (2 - 0.5, 2 - 2).
  random_->floats = {1.0f, 3.0f, 0.5f, 2.0f};
  int32_t expected = -1;
  const int32_t aim = ai_->ChooseAimObject(*grenadier, grenadier->Position(), *target, expected, Battle());
  EXPECT_EQ(random_->asked, (std::vector<float>{4.0f, 4.0f, 4.0f, 4.0f}));

  // The choice is the first of the best among the candidates whose shot
  // strikes something, and the expected hit is where that shot strikes.
  const std::vector<int32_t> candidates = {target->GetId(), TileIdAt(6, 8), TileIdAt(7, 7), TileIdAt(11.5f, 8)};
  float best = -100.0f;
  int32_t choice = target->GetId();
  int32_t hitId = -1;
  int32_t struck = 0;
  for (int32_t candidate : candidates) {
    const TGameObject* object = World().FindById(candidate);
    ASSERT_NE(object, nullptr) << candidate;
    const TGameObject* hit = ai_->PredictHit(*grenadier, grenadier->Position(), *object, Battle());
    if (hit == nullptr) continue;
    ++struck;
    const float score = ai_->ScoreHit(*grenadier, hit->GetId(), Battle());
    if (score > best) {
      best = score;
      choice = candidate;
      hitId = hit->GetId();
    }
  }
  ASSERT_GT(struck, 1);
  EXPECT_EQ(aim, choice);
  EXPECT_EQ(expected, hitId);
  // The blast the choice expects catches the foes.
  EXPECT_GT(best, -1.0f);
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

}  // namespace
