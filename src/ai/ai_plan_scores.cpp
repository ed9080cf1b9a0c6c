/*
 * Turns the measured terms of each candidate action into one number, so that the planner can
 * compare unlike actions and keep the highest. Nothing is stored here: chance comes from the
 * caller's random source, one draw per scoring call, so an added or skipped call shifts every
 * later draw. Explore, resupply, heal and eat are scored first and corrected by
 * ExploreScoreAfterRoute or ScoreAfterRoute once a path has been searched; the other scores are
 * final as returned.
 */
#include "ai/ai_plan_scores.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_player.h"

namespace ai_scores {

float SafeRatio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

float FightingStrength(float endurance, int32_t ammunition, bool grey) {
  float strength = endurance * 0.1f;
  if (grey) strength += static_cast<float>(ammunition);
  return strength;
}

bool IsClosingIn(bool wonByKills, int32_t turn, int32_t turnLimit, float ownScore, float enemyScore) {
  // Without the limit test, a limit of 0 would count every turn as late.
  if (!wonByKills || turnLimit <= 0) return false;
  // A tie on score counts as not ahead. With a limit of 30, turn 17 is too early and turn 18
  // qualifies.
  return static_cast<float>(turn) >= kCloseInShare * static_cast<float>(turnLimit) && ownScore <= enemyScore;
}

float ExploreScore(const TExploreTerms& terms, TAIRandomSource& random) {
  // About twenty squares away is the walk worth making.
  const float near = std::max(0.0f, 10.0f - std::fabs(terms.distance - 20.0f) * 0.5f);
  const float fewOut = std::max(0.0f, 20.0f - 4.0f * static_cast<float>(terms.exploring));
  const float fast = terms.speed * 0.3846154f * 15.0f;
  const float scout = terms.tracking ? 20.0f : SafeRatio(20.0f, terms.cost);
  const float unknown = std::max(0.0f, 25.0f - 3.0f * static_cast<float>(terms.sightingRecords));
  return (near + fewOut + fast + scout + unknown + random.Float(10.0f)) * 0.775f;
}

float ExploreScoreAfterRoute(float score, float pathSum, bool endGame) {
  score -= pathSum;
  // The constant is negative, so this addition lowers the score.
  if (endGame) score += kEndGameExplore;
  return score;
}

namespace {

// More friends with a line on the target help up to four; beyond that the
// fire is wasted.
float CoveringTerm(int32_t covering) {
  if (covering > 4) return std::max(0.0f, 15.0f - 3.0f * static_cast<float>(covering - 4));
  // Four gives the full 15 and three gives 11; none would give -1 and is held at 0. On the crowded
  // side five gives 12 and nine gives 0.
  return std::max(0.0f, 15.0f - 4.0f * static_cast<float>(4 - covering));
}

}  // namespace

float AttackScore(const TAttackTerms& terms, TAIRandomSource& random) {
  float s = terms.clearLine ? 5.0f : 0.0f;
  if (terms.splash) s += terms.hitScore;
  s += 15.0f - terms.firePositionDistance;
  s += std::max(0.0f, 10.0f - std::fabs(terms.rangeError));
  s += CoveringTerm(terms.covering);
  const float m = static_cast<float>(terms.attackers);
  // The term climbs from 0 with no attackers to 15 with two, then drops to -7.5 at three and keeps
  // falling.
  if (terms.attackers >= 3) {
    s -= 7.5f * (m - 2.0f);
  } else {
    s += 15.0f - 7.5f * (2.0f - m);
  }
  const float returnFire = terms.targetArmed ? std::min(terms.targetDamage - 3.0f, 10.0f) : 0.0f;
  s += 5.0f - 0.5f * returnFire;
  s += 10.0f - std::min(terms.threatAtFirePosition, 10.0f);
  s += std::min(terms.damage / 3.0f, 5.0f);
  // Scales only what has been summed so far, so moving a term across this line changes its weight
  // for stores.
  if (terms.headquartersStore) s *= 1.1f;
  s += terms.strength * 0.0625f + 5.0f * SafeRatio(terms.endurance, terms.typeEndurance);
  s = (s + random.Float(10.0f)) * 1.1f;
  if (terms.endGame) s += kEndGameAttack;
  return s;
}

float RetreatScore(const TRetreatTerms& terms, TAIRandomSource& random) {
  float s = 3.0f * (terms.threatHere - terms.supportHere);
  s += std::min(2.0f * terms.supportAtRefuge, 10.0f);
  s += 10.0f - std::min(terms.threatAtRefuge, 10.0f);
  if (!terms.canFire) {
    s += 15.0f;
  } else {
    s += (10.0f - terms.endurance * 0.125f) + (5.0f - terms.armour);
  }
  s += terms.exposure;
  s -= terms.pathSum;
  // Threats 30 or more away add nothing; one at 6 adds 8 before the final scaling.
  const float nearest = std::min(terms.nearestThreat, 30.0f);
  return (s + 10.0f - nearest / 3.0f + random.Float(10.0f)) * 0.8f;
}

float HuntScore(const THuntTerms& terms, TAIRandomSource& random) {
  float s = 15.0f - terms.firePositionDistance;
  s += std::max(0.0f, 10.0f - std::fabs(terms.rangeError));
  const float m = static_cast<float>(terms.attackers);
  // Peaks one attacker later than in AttackScore: three give 20, four give -7.
  if (terms.attackers >= 4) {
    s -= 7.0f * (m - 3.0f);
  } else {
    s += 20.0f - 7.0f * (3.0f - m);
  }
  s += 10.0f - std::min(terms.danger - 3.0f, 10.0f);
  s += 10.0f - std::min(terms.threatAtFirePosition, 10.0f);
  s += std::min(terms.damage / 3.0f, 5.0f);
  s += terms.strength * 0.125f + 10.0f * SafeRatio(terms.endurance, terms.typeEndurance);
  // Has no floor, so an old enough record sinks below 0 and can't win.
  s -= terms.age * 0.5f;
  s += random.Float(10.0f);
  if (terms.endGame) s += kEndGameHunt;
  return s;
}

float ResupplyScore(const TResupplyTerms& terms, TAIRandomSource& random) {
  float s = terms.short_ ? 30.0f : 0.0f;
  s += 15.0f - SafeRatio(terms.ammunition, terms.maxAmmunition) * 15.0f;
  s += (20.0f - terms.distance) + random.Float(10.0f);
  return s;
}

float HealScore(const THealTerms& terms, TAIRandomSource& random) {
  float s = terms.patientEndurance <= 5.0f ? 20.0f : 0.0f;
  s += (1.0f - SafeRatio(terms.patientEndurance, terms.patientTypeEndurance)) * 30.0f;
  s += (20.0f - terms.distance) + random.Float(10.0f);
  s -= 2.0f * terms.healerDamage;
  return s;
}

float EatScore(float distance, float danger, TAIRandomSource& random) {
  const float t = 2.0f * danger;
  return random.Float(10.0f) + (30.0f - distance) + (30.0f - t);
}

float LayEggScore(float distance, float danger, TAIRandomSource& random) {
  const float t = 4.0f * danger;
  return random.Float(20.0f) + (30.0f - 2.0f * distance) + (50.0f - t);
}

float ScoreAfterRoute(float score, bool found, float bonus, float pathSum, bool capped) {
  if (!found) return 0.0f;
  // With a bonus of 25 and a path sum of 40, a capped score stays as it was, while an uncapped one
  // loses 15.
  return score + bonus - (capped ? std::min(pathSum, bonus) : pathSum);
}

}  // namespace ai_scores
