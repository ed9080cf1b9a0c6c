// The order assignment over small battles: the orders each plan leaves in
// the unit's chain, read back from the battle's order list, and the plans
// that end (arrived, target gone, a remembered enemy no longer there).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/sighting_memory.h"
#include "ai_plan_battle.h"
#include "units/opportunity_attack_order.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using Names = std::vector<std::string>;

class AIOrdersTest : public AIPlanBattleTest {};

TEST_F(AIOrdersTest, ASplashWeaponFiresTwiceAndAQuickerTargetIsNotDuckedFrom) {
  Combatant* grenadier = Unit("Grenadier", 1, 10, 10);
  Combatant* enemy = Unit("Grunt", 0, 16, 10);
  ASSERT_GT(grenadier->GetWeapon()->GetExplosiveRadius(), 0.0001f);
  AddRecord(*grenadier, kAIAttack, grenadier->Position(), enemy->GetId());
  test_ai::TScriptedDraws& random = Script({}, {});
  ai_->AssignOrders(*session_);
  EXPECT_EQ(OrdersOf(*grenadier), (Names{"Rules:continue", "Rules:FireAtWill", "AttackElement", "AttackElement"}));
  EXPECT_EQ(random.askedInts.size(), 0u);
}

// On an open floor nothing covers the side points. A shipped shooter walks
// at most 0.7 a time unit and stands its ground: five plain shots. A
// shooter faster than 2 a time unit dashes out to a side drawn at random,
// fires from there and comes back, and the next shot is an ordinary one.
class AIOrdersDashTest : public AIOrdersTest {
 protected:
  // A grunt's rules with the speed of the argument (distance per turn).
  Combatant* Dasher(float speedPerTurn, float x, float y) {
    const std::string entry = "[Dasher]\nRace = marn\nCost = 4\nSpeed = " + std::to_string(speedPerTurn) +
                              "\nEndurance = 100\nArmour = 3\nSize = 2\nAim Time = 0.1\nAccuracy = 3\n"
                              "Combat Reaction = FireAtWill\nSighting Reaction = halt\n"
                              "LOS Shape = Sphere | 0,0,0.8 | 0.4\nWeapon Range = 12\nWeapon Speed = 250\n"
                              "Damage = 22\nAmmunition = 40\nFiringHeight = 1.1\n";
    const std::string text = "# test\n[Unit Data]\n" + entry;
    types_.Load(text);
    weapons_.Load(text, "# none\n");
    const TUnitType* type = types_.Find("Dasher");
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return nullptr;
    return AsCombatant(test_world::Place(
        World(), std::make_unique<Combatant>(*type, weapons_.Find("Dasher"), 1, TVector3(x, y, 0.0f), 0.0f)));
  }

  TUnitTypeList types_;
  TWeaponTypeList weapons_;
};

TEST_F(AIOrdersDashTest, AnOrdinaryRangedAttackFiresFiveTimesAndAFastShooterDashesAfterEachShot) {
  Combatant* grunt = Unit("Grunt", 1, 10, 4);
  Combatant* dasher = Dasher(30.0f, 10, 10);
  ASSERT_NE(dasher, nullptr);
  ASSERT_GT(dasher->GetType().GetSpeed(), 2.0f);
  ASSERT_LE(grunt->GetType().GetSpeed(), 2.0f);
  Combatant* enemy = Unit("Grunt", 0, 16, 7);
  AddRecord(*grunt, kAIAttack, grunt->Position(), enemy->GetId());
  AddRecord(*dasher, kAIAttack, dasher->Position(), enemy->GetId());
  test_ai::TScriptedDraws& random = Script({0, 1, 0, 0, 1}, {});
  ai_->AssignOrders(*session_);

  EXPECT_EQ(OrdersOf(*grunt), (Names{"Rules:continue", "Rules:FireAtWill", "AttackElement", "AttackElement",
                                     "AttackElement", "AttackElement", "AttackElement"}));
  Names expected{"Rules:continue", "Rules:FireAtWill"};
  for (int32_t shot = 0; shot < 5; ++shot) {
    for (const char* name : {"AttackElement", "Movement", "OpportunityAttack", "Movement"}) expected.push_back(name);
  }
  EXPECT_EQ(OrdersOf(*dasher), expected);
  ASSERT_EQ(random.askedInts.size(), 5u);
  EXPECT_EQ(random.askedInts.back(), 1);
  // The line of fire runs mostly along x: the sides are half a square off in y.
  const TVector3 firePoint = dasher->Position();
  const TVector3 below(10.0f, 9.5f, 0.0f);
  const TVector3 above(10.0f, 10.5f, 0.0f);
  EXPECT_EQ(MovesOf(*dasher), (std::vector<TVector3>{below, firePoint, above, firePoint, below, firePoint, below,
                                                      firePoint, above, firePoint}));
}

// A wall just beside the firing point covers the lower side point from the
// target: the shooter ducks there and back after each shot, and fires the
// next shot at wherever the target stands then.
TEST_F(AIOrdersTest, AShooterWithCoverBesideItDucksBetweenShots) {
  Combatant* grunt = Unit("Grunt", 1, 10, 10);
  Combatant* enemy = Unit("Grunt", 0, 16, 10);
  Tile("Wall", 11.0f, 9.2f);
  const TVector3 firePoint = grunt->Position();
  AddRecord(*grunt, kAIAttack, firePoint, enemy->GetId());
  test_ai::TScriptedDraws& random = Script({}, {});
  ai_->AssignOrders(*session_);

  Names expected{"Rules:continue", "Rules:FireAtWill", "AttackElement", "Movement", "Movement"};
  for (int32_t shot = 1; shot < 5; ++shot) {
    for (const char* name : {"OpportunityAttack", "Movement", "Movement"}) expected.push_back(name);
  }
  EXPECT_EQ(OrdersOf(*grunt), expected);
  EXPECT_EQ(random.askedInts.size(), 0u);
  const std::vector<TVector3> moves = MovesOf(*grunt);
  ASSERT_EQ(moves.size(), 10u);
  EXPECT_EQ(moves[0], TVector3(10.0f, 9.5f, 0.0f));
  EXPECT_EQ(moves[1], firePoint);
}

TEST_F(AIOrdersTest, ATargetThatCannotFireIsShotAtWithoutSidesteps) {
  Combatant* grunt = Unit("Grunt", 1, 10, 10);
  Combatant* enemy = Unit("Grunt", 0, 16, 10);
  enemy->GetWeapon()->SetAmmunition(0.0f);
  AddRecord(*grunt, kAIAttack, grunt->Position(), enemy->GetId());
  EXPECT_FALSE(ai_->SidestepAfterShot(*grunt, *enemy, grunt->Position(), *session_));
  ai_->AssignOrders(*session_);
  EXPECT_EQ(OrdersOf(*grunt), (Names{"Rules:continue", "Rules:FireAtWill", "AttackElement", "AttackElement",
                                     "AttackElement", "AttackElement", "AttackElement"}));
}

TEST_F(AIOrdersTest, PsychicAndWarpUnitsBlastTheTargetTwice) {
  Combatant* psyker = Unit("Psyker", 1, 10, 10);
  Combatant* gunner = Unit("Warp Gunner", 1, 10, 14);
  Combatant* enemy = Unit("Grunt", 0, 16, 12);
  AddRecord(*psyker, kAIAttack, psyker->Position(), enemy->GetId());
  AddRecord(*gunner, kAIAttack, gunner->Position(), enemy->GetId());
  ai_->AssignOrders(*session_);
  // Neither takes a combat rule (the battle refuses one for them, as it does
  // for a scanner); the gunner's second blast joins its first warp order.
  EXPECT_EQ(OrdersOf(*psyker), (Names{"Rules:continue", "Psychic", "Psychic"}));
  EXPECT_EQ(OrdersOf(*gunner), (Names{"Rules:continue", "WarpAttack"}));
}

TEST_F(AIOrdersTest, AHunterThatSeesTheRememberedSpotEmptyForgetsTheEnemyAndGoesBackToItsErrand) {
  Combatant* hunter = Unit("Grunt", 1, 10, 10);
  const int32_t index = AddRecord(*hunter, kAIMoveObjective, TVector3(3, 3, 0));
  Record(index).SaveState();
  Record(index).SetState(kAIHunt);
  Record(index).SetPoint(hunter->Position());
  Record(index).SetTargetId(900);
  TSightingMemory& memory = ai_->GetSightingMemory();
  memory.RecordSightingEvent({900, TVector3(16, 10, 0), 50.0f, TSightingMemory::kSightedDanger}, 0.0f, false);

  ai_->AssignOrders(*session_);
  EXPECT_EQ(memory.FindByObjectId(900), nullptr);
  EXPECT_EQ(Record(index).State(), kAIMoveObjective);
  EXPECT_EQ(Record(index).Point(), TVector3(3, 3, 0));
  EXPECT_TRUE(OrdersOf(*hunter).empty());
}

TEST_F(AIOrdersTest, AHunterOfAnEnemyInSightFiresFiveTimesAtTheSpot) {
  Combatant* hunter = Unit("Grunt", 1, 10, 10);
  AddRecord(*hunter, kAIHunt, hunter->Position(), 900);
  TSightingMemory& memory = ai_->GetSightingMemory();
  memory.RefreshFromWorld({900, TVector3(16, 10, 0), 50.0f, 22.0f}, 0.0f);
  ai_->AssignOrders(*session_);
  EXPECT_NE(memory.FindByObjectId(900), nullptr);
  Names expected{"Rules:continue", "Rules:FireAtWill"};
  for (int32_t i = 0; i < 5; ++i) expected.push_back("OpportunityAttack");
  EXPECT_EQ(OrdersOf(*hunter), expected);
}

// At the end game the computer knows where every enemy unit stands, but has
// no id of its own for them: each hunt must still name its own record, and
// a spot in view is no sign that the enemy left it.
TEST_F(AIOrdersTest, AHunterOfEnemiesKnownAtTheEndGameGoesForItsOwnTargetWithTheSpotInView) {
  Combatant* hunter = Unit("Grunt", 1, 10, 10);
  TSightingMemory& memory = ai_->GetSightingMemory();
  memory.KnowAtEndGame({55, TVector3(16, 10, 0), 100.0f, 22.0f}, 0.0f);
  memory.KnowAtEndGame({56, TVector3(10, 16, 0), 100.0f, 22.0f}, 0.0f);
  const TSightingRecord* second = memory.FindByUnitId(56);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->objectId, -1);
  const int32_t key = second->TargetKey();
  EXPECT_NE(key, -1);
  EXPECT_NE(key, memory.FindByUnitId(55)->TargetKey());
  EXPECT_EQ(memory.FindByTargetKey(key), second);
  EXPECT_EQ(memory.FindByTargetKey(-1), nullptr);

  AddRecord(*hunter, kAIHunt, hunter->Position(), key);
  ai_->AssignOrders(*session_);
  EXPECT_EQ(memory.Count(), 2);
  EXPECT_EQ(Record(0).State(), kAIHunt);
  Names expected{"Rules:continue", "Rules:FireAtWill"};
  for (int32_t i = 0; i < 5; ++i) expected.push_back("OpportunityAttack");
  ASSERT_EQ(OrdersOf(*hunter), expected);
  const TOrder* shot = test_ai::UnitOrders(*session_, hunter->GetId()).back();
  // Aimed at the second enemy's place (at the order's own aiming height).
  const TVector3& aim = static_cast<const TOpportunityAttackOrder*>(shot)->GetTargetPoint();
  EXPECT_EQ(TVector3(aim.x, aim.y, 0.0f), TVector3(10, 16, 0));
}

TEST_F(AIOrdersTest, AnExplorerFallsBackFromWhatItMeetsUnlessItIsStrongerThanTheDraw) {
  struct TCase {
    const char* type;
    bool spent;
    float draw;
    const char* sighting;
  };
  // An armed grunt counts 100 x 0.1 + 3 + 22 x 0.25 = 18.5, above any draw;
  // one without rounds counts nothing and halts only on a draw of 0; a drone
  // counts 55 x 0.1 + 1 + 18 x 0.25 = 11.
  const TCase cases[] = {{"Grunt", false, 14.99f, "halt"},
                         {"Grunt", true, 0.0f, "halt"},
                         {"Grunt", true, 0.01f, "retreat"},
                         {"Drone", false, 10.9f, "halt"},
                         {"Drone", false, 11.1f, "retreat"}};
  float y = 2.0f;
  for (const TCase& c : cases) {
    Combatant* unit = Unit(c.type, 1, 5, y);
    if (c.spent) unit->GetWeapon()->SetAmmunition(0.0f);
    ai_->Records().clear();
    AddRecord(*unit, kAIExplore, TVector3(25, y, 0));
    test_ai::TScriptedDraws& random = Script({}, {c.draw});
    ai_->AssignOrders(*session_);
    const Names expected{std::string("Rules:") + c.sighting, "Rules:" + unit->GetType().GetCombatReaction()};
    EXPECT_EQ(OrdersOf(*unit), expected) << c.type << c.draw;
    EXPECT_FLOAT_EQ(random.asked.back(), 15.0f);
    y += 3.0f;
  }
}

TEST_F(AIOrdersTest, EndedPlansGoBackToTheStandingAssignmentWithoutOrders) {
  Combatant* unit = Unit("Grunt", 1, 10, 10);
  struct TCase {
    int32_t state;
    TVector3 point;
    int32_t target;
  };
  const int32_t gone = 4321;
  const TCase cases[] = {
      {kAIExplore, TVector3(11.4f, 10, 0), -1},  // arrived
      {kAIRetreat, TVector3(10, 11, 0), -1},     // arrived
      {kAIAttack, TVector3(10, 10, 0), gone},    // target gone
      {kAIResupply, TVector3(10, 10, 0), gone},
      {kAIHeal, TVector3(10, 10, 0), gone},
      {kAIHunt, TVector3(10, 10, 0), gone},  // not remembered
  };
  for (const TCase& c : cases) {
    ai_->Records().clear();
    const int32_t index = AddRecord(*unit, kAIScriptAssignment, TVector3(7, 7, 0));
    Record(index).SaveState();
    Record(index).SetState(c.state);
    Record(index).SetPoint(c.point);
    Record(index).SetTargetId(c.target);
    ai_->AssignOrders(*session_);
    EXPECT_EQ(Record(index).State(), kAIScriptAssignment) << c.state;
    EXPECT_EQ(Record(index).Point(), TVector3(7, 7, 0)) << c.state;
    EXPECT_EQ(Record(index).SavedState(), 0) << c.state;
    EXPECT_TRUE(OrdersOf(*unit).empty()) << c.state;
  }
}

TEST_F(AIOrdersTest, SupportPlansGiveTheirActionAfterTheRules) {
  Combatant* patient = Unit("Grunt", 1, 12, 10);
  Combatant* healer = Unit("Scanner", 1, 10, 10);
  Combatant* queen = Unit("Queen", 1, 5, 5);
  Combatant* layer = Unit("Queen", 1, 20, 5);
  AddRecord(*patient, kAIAwaitHealer, TVector3(3, 3, 0));
  AddRecord(*healer, kAIHeal, healer->Position(), patient->GetId());
  AddRecord(*queen, kAIEatCorpse, queen->Position());
  AddRecord(*layer, kAILayEgg, layer->Position());
  ai_->AssignOrders(*session_);
  // The patient waits where it is; the scanner takes no combat rule.
  EXPECT_EQ(OrdersOf(*patient), (Names{"Rules:continue", "Rules:FireAtWill"}));
  EXPECT_EQ(Record(0).State(), kAIAwaitHealer);
  EXPECT_EQ(OrdersOf(*healer), (Names{"Rules:continue", "Heal"}));
  EXPECT_EQ(OrdersOf(*queen), (Names{"Rules:continue", "Rules:FireAtWill", "Eat"}));
  EXPECT_EQ(OrdersOf(*layer), (Names{"Rules:continue", "Rules:FireAtWill", "LayEgg"}));
}

// Records of objects that are not units, and units in the states the
// planner does not own, get no orders.
TEST_F(AIOrdersTest, IdleAndScriptedUnitsGetNoOrders) {
  Combatant* unit = Unit("Grunt", 1, 10, 10);
  for (int32_t state : {kAIIdle, kAIScriptAssignment, kAIMoveObjective, kAIScripted}) {
    AddRecord(*unit, state, TVector3(20, 10, 0), -1);
  }
  ai_->AssignOrders(*session_);
  EXPECT_TRUE(OrdersOf(*unit).empty());
}

}  // namespace
