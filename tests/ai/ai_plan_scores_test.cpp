// The planner's candidate scores, one table per candidate kind, each with a
// scripted chance, so every weight, cap and end-game bonus is pinned.
#include "ai/ai_plan_scores.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/ai_battle.h"

namespace {

using namespace ai_scores;

test_ai::TScriptedDraws Draws(std::vector<float> floats) {
  test_ai::TScriptedDraws draws;
  draws.floats = std::move(floats);
  return draws;
}

// --- explore -------------------------------------------------------------------------------

struct TExploreCase {
  const char* name;
  TExploreTerms terms;
  float draw;
  float pathSum;
  bool endGame;
  float before;  // before the route
  float after;
};

class ExploreScoreTest : public ::testing::TestWithParam<TExploreCase> {};

TEST_P(ExploreScoreTest, Sums) {
  const TExploreCase& c = GetParam();
  test_ai::TScriptedDraws random = Draws({c.draw});
  const float before = ExploreScore(c.terms, random);
  EXPECT_FLOAT_EQ(before, c.before);
  EXPECT_EQ(random.asked.size(), 1u);
  EXPECT_FLOAT_EQ(random.asked.back(), 10.0f);
  EXPECT_FLOAT_EQ(ExploreScoreAfterRoute(before, c.pathSum, c.endGame), c.after);
}

// s1 = 10 - |24 - 20| / 2 = 8; s2 = 20 - 4 x 2 = 12; s3 = 5 x 0.3846154 x 15;
// s4 = 20 / 4 = 5; s5 = 25 - 3 x 3 = 16; (.. + 4) x 0.775.
constexpr float kFast = 5.0f * 0.3846154f * 15.0f;
const float kExploreBase = (8.0f + 12.0f + kFast + 5.0f + 16.0f + 4.0f) * 0.775f;

INSTANTIATE_TEST_SUITE_P(
    Table, ExploreScoreTest,
    ::testing::Values(
        TExploreCase{"plain", {24.0f, 2, 5.0f, false, 4.0f, 3}, 4.0f, 2.5f, false, kExploreBase, kExploreBase - 2.5f},
        // The end game takes 30 off.
        TExploreCase{"endGame", {24.0f, 2, 5.0f, false, 4.0f, 3}, 4.0f, 2.5f, true, kExploreBase,
                     kExploreBase - 32.5f},
        // A tracker counts 20 whatever it costs.
        TExploreCase{"tracker", {24.0f, 2, 5.0f, true, 4.0f, 3}, 4.0f, 0.0f, false,
                     (8.0f + 12.0f + kFast + 20.0f + 16.0f + 4.0f) * 0.775f,
                     (8.0f + 12.0f + kFast + 20.0f + 16.0f + 4.0f) * 0.775f},
        // A type without a cost scores nothing for it rather than infinity;
        // far nodes, many explorers and a full memory count nothing either.
        TExploreCase{"zeroCost", {60.0f, 9, 0.0f, false, 0.0f, 20}, 9.5f, 0.0f, false, 9.5f * 0.775f,
                     9.5f * 0.775f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- attack --------------------------------------------------------------------------------

struct TAttackCase {
  const char* name;
  TAttackTerms terms;
  float draw;
  float expected;
};

class AttackScoreTest : public ::testing::TestWithParam<TAttackCase> {};

TEST_P(AttackScoreTest, Sums) {
  const TAttackCase& c = GetParam();
  test_ai::TScriptedDraws random = Draws({c.draw});
  EXPECT_FLOAT_EQ(AttackScore(c.terms, random), c.expected);
  EXPECT_EQ(random.asked.size(), 1u);
}

TAttackTerms BaseAttack() {
  TAttackTerms t;
  t.clearLine = true;          // 5
  t.splash = true;
  t.hitScore = 2.5f;           // 7.5
  t.firePositionDistance = 3;  // + 12 = 19.5
  t.rangeError = -4;           // + 6 = 25.5
  t.covering = 2;              // + (15 - 8) = 32.5
  t.attackers = 1;             // + (15 - 7.5) = 40
  t.targetArmed = true;
  t.targetDamage = 22;         // k = min(19, 10): + 0 = 40
  t.threatAtFirePosition = 4;  // + 6 = 46
  t.damage = 60;               // + min(20, 5) = 51
  t.strength = 9;              // + 0.5625
  t.endurance = 45;
  t.typeEndurance = 90;        // + 2.5 = 54.0625
  return t;                    // (+ 5) x 1.1 = 64.96875
}

TAttackTerms With(TAttackTerms t, void (*change)(TAttackTerms&)) {
  change(t);
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttackScoreTest,
    ::testing::Values(
        TAttackCase{"plain", BaseAttack(), 5.0f, 64.96875f},
        TAttackCase{"endGame", With(BaseAttack(), [](TAttackTerms& t) { t.endGame = true; }), 5.0f, 94.96875f},
        // Three attackers already: 7.5 off instead of 7.5 on.
        TAttackCase{"crowdedTarget", With(BaseAttack(), [](TAttackTerms& t) { t.attackers = 3; }), 5.0f,
                    (59.0625f - 15.0f) * 1.1f},
        // Six covering: 15 - 3 x 2 = 9 instead of 7.
        TAttackCase{"manyCovering", With(BaseAttack(), [](TAttackTerms& t) { t.covering = 6; }), 5.0f,
                    (59.0625f + 2.0f) * 1.1f},
        // An unarmed target: 5 instead of 0.
        TAttackCase{"unarmedTarget", With(BaseAttack(), [](TAttackTerms& t) { t.targetArmed = false; }), 5.0f,
                    (59.0625f + 5.0f) * 1.1f},
        // A store in a headquarters game: the sum before the unit's health
        // is raised by a tenth.
        TAttackCase{"headquartersStore", With(BaseAttack(), [](TAttackTerms& t) { t.headquartersStore = true; }),
                    5.0f, (51.0f * 1.1f + 3.0625f + 5.0f) * 1.1f},
        // A blast is counted only for a splash weapon, and a type without
        // endurance adds nothing for it.
        TAttackCase{"noSplashNoEndurance", With(BaseAttack(),
                                                [](TAttackTerms& t) {
                                                  t.splash = false;
                                                  t.typeEndurance = 0;
                                                }),
                    5.0f, (59.0625f - 2.5f - 2.5f) * 1.1f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- retreat -------------------------------------------------------------------------------

TRetreatTerms BaseRetreat() {
  TRetreatTerms t;
  t.threatHere = 5.5f;      // 3 x (5.5 - 2) = 10.5
  t.supportHere = 2.0f;
  t.supportAtRefuge = 3.0f;  // + 6 = 16.5
  t.threatAtRefuge = 1.0f;   // + 9 = 25.5
  t.canFire = true;
  t.endurance = 100.0f;      // + (10 - 12.5) + (5 - 3) = 25
  t.armour = 3.0f;
  t.exposure = 13.0f;        // 38
  t.pathSum = 1.5f;          // 36.5
  t.nearestThreat = 12.0f;   // + 10 - 4 + draw
  return t;
}

TEST(RetreatScoreTest, Sums) {
  test_ai::TScriptedDraws random = Draws({2.0f, 2.0f, 2.0f});
  EXPECT_FLOAT_EQ(RetreatScore(BaseRetreat(), random), 44.5f * 0.8f);
  // A unit that cannot fire is eager to go: 15 in place of its health and armour.
  TRetreatTerms unarmed = BaseRetreat();
  unarmed.canFire = false;
  EXPECT_FLOAT_EQ(RetreatScore(unarmed, random), 60.0f * 0.8f);
  // The nearest threat counts up to 30.
  TRetreatTerms far = BaseRetreat();
  far.nearestThreat = 100.0f;
  EXPECT_FLOAT_EQ(RetreatScore(far, random), (44.5f + 4.0f - 10.0f) * 0.8f);
  EXPECT_EQ(random.asked.size(), 3u);
}

TEST(RetreatScoreTest, ExposureCountsThreatenedStepsFromTheSecondPoint) {
  struct TCase {
    int32_t points;
    uint32_t threatenedMask;  // bit i: point i is threatened
    float expected;
  };
  const TCase cases[] = {
      {0, 0u, 20.0f},         // no path
      {1, 1u, 20.0f},         // the first point is where the unit stands
      {4, 0b0110u, 6.0f},     // two threatened steps, then a safe one
      {4, 0b1010u, 13.0f},    // the walk stops at the first safe point
      {6, 0b111110u, -1.0f},  // stops once at or below zero
  };
  for (const TCase& c : cases) {
    const float bonus =
        RetreatExposureBonus(c.points, [&](int32_t i) { return ((c.threatenedMask >> i) & 1u) != 0; });
    EXPECT_FLOAT_EQ(bonus, c.expected) << c.points << " " << c.threatenedMask;
  }
}

// --- hunt ----------------------------------------------------------------------------------

THuntTerms BaseHunt() {
  THuntTerms t;
  t.firePositionDistance = 5;  // 10
  t.rangeError = 2;            // + 8 = 18
  t.attackers = 0;             // + (20 - 21) = 17
  t.danger = 5;                // + (10 - 2) = 25
  t.threatAtFirePosition = 0;  // + 10 = 35
  t.damage = 22;               // + 5 = 40
  t.strength = 10;             // + 1.25
  t.endurance = 100;
  t.typeEndurance = 100;       // + 10 = 51.25
  t.age = 6;                   // - 3 = 48.25
  return t;                    // + 7 = 55.25
}

TEST(HuntScoreTest, Sums) {
  test_ai::TScriptedDraws random = Draws({7.0f, 7.0f, 7.0f});
  EXPECT_FLOAT_EQ(HuntScore(BaseHunt(), random), 55.25f);
  THuntTerms endGame = BaseHunt();
  endGame.endGame = true;
  EXPECT_FLOAT_EQ(HuntScore(endGame, random), 105.25f);
  // Four hunters already: 7 off instead of 1 off.
  THuntTerms crowded = BaseHunt();
  crowded.attackers = 4;
  EXPECT_FLOAT_EQ(HuntScore(crowded, random), 55.25f - 6.0f);
}

// --- resupply and heal ---------------------------------------------------------------------

TEST(ResupplyScoreTest, SumsAndTheRoute) {
  // 30 (short of a shot) + (15 - 10/40 x 15) + (20 - 8) + 3.
  test_ai::TScriptedDraws random = Draws({3.0f, 3.0f});
  EXPECT_FLOAT_EQ(ResupplyScore({true, 10.0f, 40.0f, 8.0f}, random), 56.25f);
  EXPECT_FLOAT_EQ(ResupplyScore({false, 40.0f, 40.0f, 8.0f}, random), 15.0f);
  // The route adds 25 less its danger, never less than nothing; no route
  // ruins the candidate.
  EXPECT_FLOAT_EQ(ScoreAfterRoute(56.25f, true, 25.0f, 4.0f, true), 77.25f);
  EXPECT_FLOAT_EQ(ScoreAfterRoute(56.25f, true, 25.0f, 30.0f, true), 56.25f);
  EXPECT_FLOAT_EQ(ScoreAfterRoute(56.25f, false, 25.0f, 0.0f, true), 0.0f);
}

TEST(HealScoreTest, Sums) {
  test_ai::TScriptedDraws random = Draws({2.0f, 2.0f, 2.0f});
  // 20 (at 5 or less) + (1 - 5/50) x 30 + (20 - 4) + 2 - 2 x 8.
  EXPECT_FLOAT_EQ(HealScore({5.0f, 50.0f, 4.0f, 8.0f}, random), 49.0f);
  EXPECT_FLOAT_EQ(HealScore({5.5f, 50.0f, 4.0f, 8.0f}, random), 49.0f - 20.0f - 0.3f);
  // A type without endurance: the whole 30 rather than a division by zero.
  EXPECT_FLOAT_EQ(HealScore({6.0f, 0.0f, 4.0f, 0.0f}, random), 30.0f + 16.0f + 2.0f);
}

// --- the queen -----------------------------------------------------------------------------

TEST(QueenScoreTest, EatAndLay) {
  test_ai::TScriptedDraws random = Draws({4.0f, 10.0f});
  // 4 + (30 - 10) + (30 - 2 x 3).
  EXPECT_FLOAT_EQ(EatScore(10.0f, 3.0f, random), 48.0f);
  EXPECT_FLOAT_EQ(random.asked.back(), 10.0f);
  // The route's danger is taken off whole.
  EXPECT_FLOAT_EQ(ScoreAfterRoute(48.0f, true, 30.0f, 40.0f, false), 38.0f);
  // 10 + (30 - 2 x 2) + (50 - 4 x 1).
  EXPECT_FLOAT_EQ(LayEggScore(2.0f, 1.0f, random), 82.0f);
  EXPECT_FLOAT_EQ(random.asked.back(), 20.0f);
}

TEST(FightingStrengthTest, GreyUnitsCountTheirRounds) {
  EXPECT_FLOAT_EQ(FightingStrength(90.0f, 7, false), 9.0f);
  EXPECT_FLOAT_EQ(FightingStrength(90.0f, 7, true), 16.0f);
}

// A side closes in from three fifths of the turn limit on, in a game won by
// kills, unless it is ahead on score.
TEST(ClosingInTest, LateInAGameWonByKillsAndNotAhead) {
  struct TCase {
    bool wonByKills;
    int32_t turn;
    int32_t limit;
    float own;
    float enemy;
    bool closing;
  };
  const TCase cases[] = {
      {true, 12, 20, 0.0f, 0.0f, true},     // three fifths of 20, nobody has scored
      {true, 11, 20, 0.0f, 0.0f, false},    // too early
      {true, 19, 20, 10.0f, 18.0f, true},   // behind
      {true, 15, 20, 18.0f, 18.0f, true},   // level: a draw is no win
      {true, 15, 20, 22.0f, 18.0f, false},  // ahead: the score wins it
      {true, 13, 22, 0.0f, 0.0f, false},    // 13.2 of 22 not yet reached
      {true, 14, 22, 0.0f, 0.0f, true},
      {true, 12, 0, 0.0f, 0.0f, false},     // no turn limit, no score to lose on
      {false, 19, 20, 0.0f, 8.0f, false},   // a store decides the game, not kills
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsClosingIn(c.wonByKills, c.turn, c.limit, c.own, c.enemy), c.closing)
        << c.wonByKills << " turn " << c.turn << "/" << c.limit << " score " << c.own << "-" << c.enemy;
  }
}

}  // namespace
