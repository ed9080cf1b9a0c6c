// The computer opponent's candidate scores: each candidate action of a unit
// (explore, attack, retreat, hunt, resupply, heal, and for a queen eat and
// lay) is a sum of terms over distances, the tactical measures and a random
// draw. The planner measures the terms on the battle; these functions only
// add them up and draw their chance, so that a table can pin each sum.
//
// A division by a unit type's value that is 0 (a cost or an endurance the
// data leaves out) gives 0 for that term rather than an infinite score.
#pragma once

#include <cstdint>

class TAIRandomSource;

namespace ai_scores {

// Points a plan still under way keeps against new candidates.
constexpr float kKeepPlan = 45.0f;
// Added in the end game, when either side is down to one or two units.
constexpr float kEndGameAttack = 30.0f;
constexpr float kEndGameHunt = 50.0f;
constexpr float kEndGameExplore = -30.0f;
// What the walk towards the enemy scores while the side closes in: above a
// plan under way, below most attacks and hunts, which get there sooner.
constexpr float kCloseInScore = 60.0f;
// The share of the turn limit after which a side not ahead closes in.
constexpr float kCloseInShare = 0.6f;

// Whether a side closes in on the enemy: in a game won by kills, once the
// share of the turn limit has passed while the side is not ahead on score.
// A force that waits is then only beaten by going to it; exploring or
// falling back would leave the game to the score.
bool IsClosingIn(bool wonByKills, int32_t turn, int32_t turnLimit, float ownScore, float enemyScore);

// a / b, or 0 when b is 0.
float SafeRatio(float a, float b);

// What a unit is worth in a fight: a tenth of its endurance, and for a grey
// unit, whose ammunition is its armour, its rounds as well.
float FightingStrength(float endurance, int32_t ammunition, bool grey);

struct TExploreTerms {
  float distance = 0.0f;         // unit to the node
  int32_t exploring = 0;         // units of the side exploring already
  float speed = 0.0f;            // unit type's Speed
  bool tracking = false;         // the unit has a tracking range
  float cost = 0.0f;             // unit type's Cost
  int32_t sightingRecords = 0;   // records of the sighting memory
};
// Before the route: draws rand(10).
float ExploreScore(const TExploreTerms& terms, TAIRandomSource& random);
// After the route: the path's danger off, and less eagerness in the end game.
float ExploreScoreAfterRoute(float score, float pathSum, bool endGame);

struct TAttackTerms {
  bool clearLine = false;        // a clear line of fire from where the unit stands
  bool splash = false;           // the weapon has a blast
  float hitScore = 0.0f;         // what the aimed blast is worth (splash only)
  float firePositionDistance = 0.0f;  // unit to its firing position
  float rangeError = 0.0f;       // firing position to target minus the preferred range
  int32_t covering = 0;          // own units with a line of fire on the aim point
  int32_t attackers = 0;         // own units already attacking the target
  bool targetArmed = false;      // the target is a unit that can fire
  float targetDamage = 0.0f;
  float threatAtFirePosition = 0.0f;
  float damage = 0.0f;           // the unit's weapon Damage
  bool headquartersStore = false;  // an ammunition store in a headquarters game
  float strength = 0.0f;         // FightingStrength of the unit
  float endurance = 0.0f;
  float typeEndurance = 0.0f;
  bool endGame = false;
};
// Draws rand(10).
float AttackScore(const TAttackTerms& terms, TAIRandomSource& random);

struct TRetreatTerms {
  float threatHere = 0.0f;
  float supportHere = 0.0f;
  float supportAtRefuge = 0.0f;
  float threatAtRefuge = 0.0f;
  bool canFire = false;
  float endurance = 0.0f;        // plus the rounds of a grey unit
  float armour = 0.0f;
  float exposure = 0.0f;         // the route's threatened-steps bonus (RetreatExposureBonus)
  float pathSum = 0.0f;
  float nearestThreat = 0.0f;    // NearestThreatDistance
};
// Draws rand(10).
float RetreatScore(const TRetreatTerms& terms, TAIRandomSource& random);
// 20, less 7 for each threatened point from the route's second point on
// until one is unthreatened, never below 0; `threatened(i)` tells point i.
template <typename Threatened>
float RetreatExposureBonus(int32_t pointCount, Threatened threatened) {
  float bonus = 20.0f;
  for (int32_t i = 1; i < pointCount; ++i) {
    if (!threatened(i)) break;
    bonus -= 7.0f;
    if (bonus < 0.0001f) break;
  }
  return bonus;
}

struct THuntTerms {
  float firePositionDistance = 0.0f;
  float rangeError = 0.0f;
  int32_t attackers = 0;
  float danger = 0.0f;           // the record's danger
  float threatAtFirePosition = 0.0f;
  float damage = 0.0f;
  float strength = 0.0f;
  float endurance = 0.0f;
  float typeEndurance = 0.0f;
  float age = 0.0f;              // time since the record was seen
  bool endGame = false;
};
// Draws rand(10).
float HuntScore(const THuntTerms& terms, TAIRandomSource& random);

struct TResupplyTerms {
  bool short_ = false;           // can fire at all but lacks the rounds for a shot
  float ammunition = 0.0f;
  float maxAmmunition = 0.0f;
  float distance = 0.0f;         // store to unit
};
// Before the route: draws rand(10).
float ResupplyScore(const TResupplyTerms& terms, TAIRandomSource& random);

struct THealTerms {
  float patientEndurance = 0.0f;
  float patientTypeEndurance = 0.0f;
  float distance = 0.0f;
  float healerDamage = 0.0f;
};
// Before the route: draws rand(10).
float HealScore(const THealTerms& terms, TAIRandomSource& random);

// Before the route: draws rand(10). `danger` is the threat plus the
// remembered danger at the corpse.
float EatScore(float distance, float danger, TAIRandomSource& random);
// Draws rand(20).
float LayEggScore(float distance, float danger, TAIRandomSource& random);

// A route found adds up to `bonus` less its danger, capped at `bonus` when
// `capped`; no route ruins the candidate (0).
float ScoreAfterRoute(float score, bool found, float bonus, float pathSum, bool capped);

}  // namespace ai_scores
