// The unit planner: once per computer turn every free unit scores a fixed
// menu of candidate actions and the best is written into its record for the
// order assignment. The candidates are scored in a fixed order and their
// chances drawn in that order, so a mission replays; on equal scores the
// earlier candidate stays.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ai/ai_plan_scores.h"
#include "ai/ai_player.h"
#include "ai/ai_world_lookup.h"
#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "ai/sighting_memory.h"
#include "ai/unit_weapon.h"
#include "session/battle_session.h"
#include "sim/clock.h"
#include "sim/corpse.h"
#include "sim/turn_simulator.h"
#include "sim/victory.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr float kArrivedWithin = 1.5f;
constexpr float kPlanTolerance = 0.0001f;
// A unit within this of where it stood when it was sent has not moved.
constexpr float kStoodStill = 0.01f;
// A walk that brought its unit less than this nearer its point in a whole
// turn got nowhere.
constexpr float kLeastHeadway = 0.5f;
constexpr int32_t kExploreAttempts = 5;
// Explorers walk to nodes within this of where they stand: beyond it the
// walk scores nothing for its length.
constexpr float kExploreReach = 40.0f;
// What a walk towards where the enemy must be scores when the unit has
// nothing else to do.
constexpr float kSeekScore = 1.0f;
// An own unit this near the last seen place has looked there.
constexpr float kLookedAt = 4.0f;
// Above this many sighting records the attack candidates are thinned.
constexpr int32_t kCrowdedAttack = 5;
constexpr int32_t kCrowdedHunt = 4;
// The reach of the thinning's distance test.
constexpr int32_t kThinningReach = 250;
constexpr float kHealReach = 10.0f;

bool IsScriptAssignment(int32_t state) { return state == kAIScriptAssignment || state == kAIMoveObjective; }

bool IsCombatant(const TGameObject* object) {
  return object != nullptr && object->TypeName() == Combatant::kTypeName;
}

bool HasSplash(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr && weapon->GetExplosiveRadius() > kPlanTolerance;
}

float Strength(const Combatant& unit) {
  return ai_scores::FightingStrength(unit.GetEndurance(), UnitAmmunition(unit), unit.GetType().IsGreyRace());
}

// Which sighting records a unit considers: all of them while the memory is
// small; once it is crowded at most `limit` tries, and records far from the
// unit are passed over at random while enough records remain behind them.
class TRecordThinning {
 public:
  TRecordThinning(int32_t count, int32_t limit) : count_(count), limit_(limit), crowded_(count > limit) {}

  bool IsDone() const { return crowded_ && tried_ >= limit_; }
  // Whether record j is tried; a record passed over does not count.
  bool Take(int32_t j, float distance, TAIRandomSource& random) {
    if (crowded_ && (j - tried_) + limit_ < count_) {
      const int32_t r = random.Int(kThinningReach);
      if (static_cast<float>(r) < distance) return false;
    }
    ++tried_;
    return true;
  }

 private:
  int32_t count_;
  int32_t limit_;
  bool crowded_;
  int32_t tried_ = 0;
};

}  // namespace

struct TAIPlayer::TPlanChoice {
  float best = 0.0f;
  int32_t action = kAIIdle;
  TVector3 point;
  int32_t target = -1;
  // A plan whose walk got nowhere last turn is not chosen again.
  int32_t barredAction = kAIIdle;
  std::optional<TVector3> barredPoint;

  bool IsBarred(int32_t candidate, const TVector3& at) const {
    return barredPoint && candidate == barredAction && at.IsWithin(*barredPoint, kPlanTolerance);
  }
  // Strictly greater wins: on a tie the earlier candidate stays.
  bool Offer(float score, int32_t candidate, const TVector3& at) {
    if (IsBarred(candidate, at)) return false;
    if (score <= best) return false;
    best = score;
    action = candidate;
    point = at;
    return true;
  }
  // A candidate with a target; one without leaves the target as it was.
  void Offer(float score, int32_t candidate, const TVector3& at, int32_t targetId) {
    if (Offer(score, candidate, at)) target = targetId;
  }
};

void TAIPlayer::PlanUnits(TBattleSession& battle) {
  ForgetLookedAtPlace(battle);
  FindUnseenDeployment(battle);
  for (int32_t i = 0; i < static_cast<int32_t>(records_.size()); ++i) PlanUnit(i, battle);
}

bool TAIPlayer::IsPlanStillValid(int32_t record, const TBattle& battle) const {
  if (record < 0 || record >= static_cast<int32_t>(records_.size())) return false;
  const TAIUnitRecord& rec = *records_[static_cast<std::size_t>(record)];
  const TGameObject* unit = FindStandingObject(battle, rec.UnitId());
  if (!IsCombatant(unit)) return false;
  switch (rec.State()) {
    case kAIExplore:
    case kAIRetreat:
      return unit->Position().DistanceTo(rec.Point()) >= kArrivedWithin;
    case kAIAttack: {
      // Set on a store before the enemy's armed units were seen, the plan
      // would go on spending every round into its walls.
      const TGameObject* target = FindStandingObject(battle, rec.TargetId());
      return target != nullptr && !IsStoreNotWorthRounds(*target, battle);
    }
    case kAIResupply:
    case kAIHeal:
      return FindStandingObject(battle, rec.TargetId()) != nullptr;
    case kAIHunt:
      return sightingMemory_->FindByTargetKey(rec.TargetId()) != nullptr;
    default:
      return false;
  }
}

void TAIPlayer::PlanUnit(int32_t index, const TBattle& battle) {
  if (index < 0 || index >= static_cast<int32_t>(records_.size())) return;
  TAIUnitRecord& record = *records_[static_cast<std::size_t>(index)];
  const int32_t state = record.State();
  if (!record.IsActive() || state == kAIScripted || state == kAIAwaitHealer) return;
  // A fallen unit's wreck stays in the world's lists; it plans nothing.
  TGameObject* object = battle.GetWorld().FindById(record.UnitId());
  if (!IsCombatant(object) || object->IsDestroyed()) return;
  Combatant& unit = static_cast<Combatant&>(*object);

  TPlanChoice choice;
  // A planned walk only: the script's assignments walk where the script says.
  const bool stuck = state != kAIIdle && !IsScriptAssignment(state) && IsStuck(unit.GetId());
  if (stuck) {
    choice.barredAction = state;
    choice.barredPoint = record.Point();
  }
  const float keep =
      state != kAIIdle && !stuck && IsPlanStillValid(index, battle) ? ai_scores::kKeepPlan : 0.0f;
  const bool canFire = unit.CanFire(false);
  const bool psyker = unit.GetType().IsPsykerType();

  // Closing in, an armed unit neither wanders off nor falls back: only
  // kills can still win the game.
  const bool closingIn = closingIn_ && canFire && !IsScriptAssignment(state);
  if (!closingIn && state != kAIExplore && !IsScriptAssignment(state)) OfferExplore(unit, state, choice, battle);
  if (canFire || psyker) OfferAttacks(unit, state, choice, battle);
  if (!closingIn && Threat(unit.Position(), battle) > kPlanTolerance) OfferRetreat(unit, choice, battle);
  if ((canFire || psyker) && !IsScriptAssignment(state)) OfferHunts(unit, choice, battle);
  OfferResupply(unit, choice, battle);
  if (closingIn) OfferCloseIn(unit, choice, battle);
  if (unit.GetType().CanHeal()) OfferHeal(unit, choice, battle);
  if (unit.GetType().IsQueenType()) {
    OfferEatCorpse(unit, choice, battle);
    if (unit.GetFoodStore() >= 1.0f - kPlanTolerance) OfferLayEgg(unit, choice, battle);
  }
  if (!IsScriptAssignment(state) && keep <= 0.0f && choice.best <= 0.0f) OfferSeek(unit, choice, battle);
  // Nothing else to do: standing still beats walking into the same bar.
  if (stuck && choice.best <= keep) {
    record.SetState(kAIIdle);
    return;
  }
  CommitPlan(record, choice, keep);
}

void TAIPlayer::FindStuckUnits(const TBattle& battle) {
  stuckUnits_.clear();
  for (const auto& [unitId, from] : sentFrom_) {
    const Combatant* unit = AsCombatant(FindStandingObject(battle, unitId));
    if (unit != nullptr && !MadeHeadway(*unit, from, battle)) stuckUnits_.insert(unitId);
  }
  sentFrom_.clear();
}

bool TAIPlayer::MadeHeadway(const Combatant& unit, const TVector3& from, const TBattle& battle) const {
  if (unit.Position().IsWithin(from, kStoodStill)) return false;
  // A unit that turns back at every sighting walks to and fro for the rest
  // of the mission without ever getting nearer: that is no walk either.
  // Nearer as the crow flies or along the graph's way (a detour round a
  // wall) are both headway.
  const int32_t index = FindUnitRecord(unit.GetId());
  if (index < 0) return true;
  const TVector3& point = records_[static_cast<std::size_t>(index)]->Point();
  if (unit.Position().DistanceTo(point) <= from.DistanceTo(point) - kLeastHeadway) return true;
  const std::optional<float> before = WayLength(from, point, unit, battle);
  const std::optional<float> now = WayLength(unit.Position(), point, unit, battle);
  return !before || !now || *now <= *before - kLeastHeadway;
}

std::optional<float> TAIPlayer::WayLength(const TVector3& from, const TVector3& to, const Combatant& unit,
                                          const TBattle& battle) const {
  std::vector<TVector3> path;
  if (!FindNodePath(from, to, unit, battle, path) || path.empty()) return std::nullopt;
  // As the walk goes: past the start node when the route has a next one.
  const std::size_t first = path.size() > 1 ? 1 : 0;
  float length = from.DistanceTo(path[first]) + path.back().DistanceTo(to);
  for (std::size_t i = first + 1; i < path.size(); ++i) length += path[i - 1].DistanceTo(path[i]);
  return length;
}

void TAIPlayer::CommitPlan(TAIUnitRecord& record, const TPlanChoice& choice, float keep) {
  if (choice.best <= keep) return;
  record.SaveState();
  record.SetState(choice.action);
  record.SetPoint(choice.point);
  record.SetTargetId(choice.target);
  if (choice.action != kAIHeal) return;
  const int32_t patient = FindUnitRecord(choice.target);
  if (patient < 0) return;
  TAIUnitRecord& patientRecord = *records_[static_cast<std::size_t>(patient)];
  patientRecord.SaveState();
  patientRecord.SetState(kAIAwaitHealer);
}

// --- paths ---------------------------------------------------------------------------------

float TAIPlayer::PathSum(const std::vector<TVector3>& path, const Combatant& unit, const TBattle& battle) const {
  float sum = 0.0f;
  for (std::size_t i = 1; i < path.size() && i <= 3; ++i) {
    sum += Threat(path[i], battle) + RememberedDanger(path[i], unit, battle);
  }
  return sum;
}

bool TAIPlayer::FindNodePath(const TVector3& from, const TVector3& to, const Combatant& unit, const TBattle& battle,
                             std::vector<TVector3>& path) const {
  path.clear();
  if (nodeGraph_->FindRouteBetween(from, to, unit.GetType().GetName(), battle.GetWorld(), path)) return true;
  path.clear();
  return false;
}

// --- explore -------------------------------------------------------------------------------

std::vector<int32_t> TAIPlayer::NodesWithinReach(const TVector3& from, float reach) const {
  std::vector<int32_t> near;
  for (int32_t k = 0; k < nodeGraph_->NodeCount(); ++k) {
    if (nodeGraph_->NodePosition(k).DistanceTo(from) <= reach) near.push_back(k);
  }
  return near;
}

void TAIPlayer::OfferExplore(const Combatant& unit, int32_t /*state*/, TPlanChoice& choice, const TBattle& battle) {
  TWorld& world = battle.GetWorld();
  const std::string& typeName = unit.GetType().GetName();
  const int32_t start = nodeGraph_->NodeIndexForUnitType(unit.Position(), typeName, world);
  if (start < 0) return;
  const std::vector<int32_t> near = NodesWithinReach(unit.Position(), kExploreReach);
  if (near.empty()) return;
  const int32_t movementClass = MovementClassForUnitType(typeName);
  // The attempts are drawn and scored in their order; a route only lowers a
  // score, so the routes are then searched best score first, and an attempt
  // that can no longer beat the best route found needs no search. The
  // winner is the one the attempts would give in their order: the highest
  // score after its route, the earliest on a tie.
  struct TAttempt {
    int32_t node;
    TVector3 point;
    float score;
  };
  std::vector<TAttempt> attempts;
  for (int32_t attempt = 0; attempt < kExploreAttempts; ++attempt) {
    const int32_t k = near[static_cast<std::size_t>(Random().Int(static_cast<int32_t>(near.size()) - 1))];
    const TVector3 candidate = nodeGraph_->NodePosition(k);
    if (AnyOwnUnitSees(candidate, battle)) continue;
    ai_scores::TExploreTerms terms;
    terms.distance = unit.Position().DistanceTo(candidate);
    terms.exploring = CountExploring(battle);
    terms.speed = unit.GetType().GetSpeed();
    terms.tracking = unit.HasTracking();
    terms.cost = unit.GetType().GetCost();
    terms.sightingRecords = sightingMemory_->Count();
    const float score = ai_scores::ExploreScore(terms, Random());
    if (score > choice.best) attempts.push_back({k, candidate, score});
  }
  std::vector<std::size_t> order(attempts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&attempts](std::size_t a, std::size_t b) { return attempts[a].score > attempts[b].score; });
  std::optional<std::size_t> chosen;
  float best = choice.best;
  const auto wins = [&chosen, &best](float score, std::size_t index) {
    return score > best || (chosen && score == best && index < *chosen);
  };
  for (const std::size_t i : order) {
    const TAttempt& attempt = attempts[i];
    if (!wins(attempt.score, i) || choice.IsBarred(kAIExplore, attempt.point)) continue;
    std::vector<TVector3> path;
    if (!nodeGraph_->FindRoute(start, attempt.node, movementClass, path)) continue;
    const float after = ai_scores::ExploreScoreAfterRoute(attempt.score, PathSum(path, unit, battle), endGame_);
    if (!wins(after, i)) continue;
    chosen = i;
    best = after;
  }
  if (chosen) choice.Offer(best, kAIExplore, attempts[*chosen].point);
}

// --- seek ----------------------------------------------------------------------------------

std::optional<TVector3> TAIPlayer::SeekGoal(const TVector3& from) const {
  if (sightingMemory_->LastSeen()) return sightingMemory_->LastSeen();
  std::optional<TVector3> nearest;
  for (const TVector3& place : unseenDeployment_) {
    if (!nearest || from.DistanceTo(place) < from.DistanceTo(*nearest)) nearest = place;
  }
  return nearest;
}

// --- closing in ----------------------------------------------------------------------------

bool TAIPlayer::IsWonByKills(const TBattle& battle) {
  const TScenario* scenario = battle.GetSimulator().GetScenario();
  return scenario != nullptr && scenario->TypeName() == TWipeOutScenario::kTypeName;
}

void TAIPlayer::CheckClosingIn(const TBattle& battle, const TBattle& gameBattle) {
  const TScenario* scenario = battle.GetSimulator().GetScenario();
  const int32_t limit = scenario != nullptr ? scenario->GetTurnLimit() : 0;
  const TWorld& world = gameBattle.GetWorld();
  closingIn_ = ai_scores::IsClosingIn(IsWonByKills(battle), battle.GetTurnClock().GetTurn(), limit,
                                      world.GetScore(kOwnPlayer), world.GetScore(1 - kOwnPlayer));
}

std::optional<TVector3> TAIPlayer::CloseInGoal(const TVector3& from) const {
  std::optional<TVector3> nearest;
  for (int32_t j = 0; j < sightingMemory_->Count(); ++j) {
    const TSightingRecord* record = sightingMemory_->At(j);
    if (record == nullptr || record->danger <= kPlanTolerance) continue;
    if (!nearest || from.DistanceTo(record->lastPosition) < from.DistanceTo(*nearest)) nearest = record->lastPosition;
  }
  return nearest ? nearest : SeekGoal(from);
}

void TAIPlayer::OfferCloseIn(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  OfferWalkTowards(unit, CloseInGoal(unit.Position()), ai_scores::kCloseInScore, choice, battle);
}

void TAIPlayer::FindUnseenDeployment(const TBattle& battle) {
  unseenDeployment_.clear();
  for (const TVector3& place : enemyDeploymentPlaces_) {
    if (!AnyOwnUnitWithin(place, kLookedAt, battle) && !AnyOwnUnitSees(place, battle)) {
      unseenDeployment_.push_back(place);
    }
  }
}

void TAIPlayer::ForgetLookedAtPlace(const TBattle& battle) {
  const std::optional<TVector3>& place = sightingMemory_->LastSeen();
  if (!place) return;
  if (AnyOwnUnitWithin(*place, kLookedAt, battle)) sightingMemory_->ClearLastSeen();
}

void TAIPlayer::OfferSeek(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  OfferWalkTowards(unit, SeekGoal(unit.Position()), kSeekScore, choice, battle);
}

void TAIPlayer::OfferWalkTowards(const Combatant& unit, const std::optional<TVector3>& goal, float score,
                                 TPlanChoice& choice, const TBattle& battle) {
  if (!goal) return;
  std::vector<TVector3> path;
  if (!FindNodePath(unit.Position(), *goal, unit, battle, path) || path.empty()) return;
  // At the node nearest the place and still not seeing it (a wall between,
  // or no node near it): the last steps go to the place itself.
  TVector3 point = path.back();
  if (unit.Position().DistanceTo(point) < kArrivedWithin) point = *goal;
  if (unit.Position().DistanceTo(point) < kArrivedWithin) return;
  choice.Offer(score, kAIExplore, point);
}

// --- attack --------------------------------------------------------------------------------

bool TAIPlayer::RemembersArmedEnemy() const {
  for (int32_t j = 0; j < sightingMemory_->Count(); ++j) {
    const TSightingRecord* record = sightingMemory_->At(j);
    if (record != nullptr && record->danger > kPlanTolerance) return true;
  }
  return false;
}

// Where the game is won by kills a store scores nothing: its walls eat the
// rounds while the armed enemy it stands beside waits.
bool TAIPlayer::IsStoreNotWorthRounds(const TGameObject& target, const TBattle& battle) const {
  return target.TypeName() == AmmoDump::kTypeName && IsWonByKills(battle) && RemembersArmedEnemy();
}

void TAIPlayer::OfferAttacks(const Combatant& unit, int32_t state, TPlanChoice& choice, const TBattle& battle) {
  const int32_t count = sightingMemory_->Count();
  TRecordThinning thinning(count, kCrowdedAttack);
  for (int32_t j = 0; j < count; ++j) {
    if (thinning.IsDone()) break;
    const TSightingRecord* record = sightingMemory_->At(j);
    if (record == nullptr || !record->IsCurrent()) continue;
    if (!thinning.Take(j, unit.Position().DistanceTo(record->lastPosition), Random())) continue;
    OfferAttack(unit, state, *record, choice, battle);
  }
}

void TAIPlayer::OfferAttack(const Combatant& unit, int32_t state, const TSightingRecord& record, TPlanChoice& choice,
                            const TBattle& battle) {
  const TGameObject* target = FindStandingObject(battle, record.objectId);
  if (target == nullptr) return;
  if (IsStoreNotWorthRounds(*target, battle)) return;
  TVector3 aim;
  target->GetAimPoint(aim);
  TVector3 firePosition;
  if (!FindFiringPosition(unit, record, firePosition, battle)) return;

  ai_scores::TAttackTerms terms;
  terms.clearLine = IsLineOfFireClear(unit.GetFiringPoint(), aim, unit, target->GetId(), battle);
  if (!terms.clearLine && IsScriptAssignment(state)) return;
  int32_t aimId = target->GetId();
  if (HasSplash(unit)) {
    int32_t hit = -1;
    aimId = ChooseAimObject(unit, firePosition, *target, hit, battle);
    terms.splash = true;
    terms.hitScore = ScoreHit(unit, hit, battle);
    if (terms.hitScore < 0.0f) return;
  }
  terms.firePositionDistance = unit.Position().DistanceTo(firePosition);
  if (15.0f - terms.firePositionDistance < 0.0f && IsScriptAssignment(state)) return;
  terms.rangeError = firePosition.DistanceTo(record.lastPosition) - unit.GetType().GetPreferredRange();
  terms.covering = CountCoveringUnits(aim, *target, battle);
  terms.attackers = CountAttackers(target->GetId(), battle);
  if (const Combatant* enemy = AsCombatant(target); enemy != nullptr && enemy->CanFire(false)) {
    terms.targetArmed = true;
    terms.targetDamage = UnitWeaponDamage(*enemy);
  }
  terms.threatAtFirePosition = Threat(firePosition, battle);
  terms.damage = UnitWeaponDamage(unit);
  const TScenario* scenario = battle.GetSimulator().GetScenario();
  terms.headquartersStore = target->TypeName() == AmmoDump::kTypeName && scenario != nullptr &&
                            scenario->TypeName() == THQScenario::kTypeName;
  terms.strength = Strength(unit);
  terms.endurance = unit.GetEndurance();
  terms.typeEndurance = unit.GetType().GetEndurance();
  terms.endGame = endGame_;
  choice.Offer(ai_scores::AttackScore(terms, Random()), kAIAttack, firePosition, aimId);
}

// --- retreat -------------------------------------------------------------------------------

void TAIPlayer::OfferRetreat(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  TVector3 refuge;
  FindRetreatPoint(refuge, unit, battle);
  ai_scores::TRetreatTerms terms;
  terms.threatHere = Threat(unit.Position(), battle);
  terms.supportHere = Support(unit.Position(), battle);
  terms.supportAtRefuge = Support(refuge, battle);
  terms.threatAtRefuge = Threat(refuge, battle);
  terms.canFire = unit.CanFire(false);
  terms.endurance = unit.GetEndurance();
  if (unit.GetType().IsGreyRace()) terms.endurance += static_cast<float>(UnitAmmunition(unit));
  terms.armour = unit.GetType().GetArmour();
  std::vector<TVector3> path;
  FindNodePath(unit.Position(), refuge, unit, battle, path);
  terms.exposure = ai_scores::RetreatExposureBonus(static_cast<int32_t>(path.size()), [&](int32_t i) {
    return std::fabs(Threat(path[static_cast<std::size_t>(i)], battle)) > kPlanTolerance;
  });
  terms.pathSum = PathSum(path, unit, battle);
  terms.nearestThreat = NearestThreatDistance(unit, battle);
  choice.Offer(ai_scores::RetreatScore(terms, Random()), kAIRetreat, refuge);
}

// --- hunt ----------------------------------------------------------------------------------

void TAIPlayer::OfferHunts(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  const int32_t count = sightingMemory_->Count();
  TRecordThinning thinning(count, kCrowdedHunt);
  for (int32_t j = 0; j < count; ++j) {
    if (thinning.IsDone()) break;
    const TSightingRecord* record = sightingMemory_->At(j);
    if (record == nullptr || record->IsCurrent()) continue;
    if (!thinning.Take(j, unit.Position().DistanceTo(record->lastPosition), Random())) continue;
    OfferHunt(unit, *record, choice, battle);
  }
}

void TAIPlayer::OfferHunt(const Combatant& unit, const TSightingRecord& record, TPlanChoice& choice,
                          const TBattle& battle) {
  TVector3 firePosition;
  if (!FindFiringPosition(unit, record, firePosition, battle)) return;
  ai_scores::THuntTerms terms;
  terms.firePositionDistance = unit.Position().DistanceTo(firePosition);
  terms.rangeError = firePosition.DistanceTo(record.lastPosition) - unit.GetType().GetPreferredRange();
  terms.attackers = CountAttackers(record.objectId, battle);
  terms.danger = record.danger;
  terms.threatAtFirePosition = Threat(firePosition, battle);
  terms.damage = UnitWeaponDamage(unit);
  terms.strength = Strength(unit);
  terms.endurance = unit.GetEndurance();
  terms.typeEndurance = unit.GetType().GetEndurance();
  terms.age = battle.GetTurnClock().GetTime() - record.time;
  terms.endGame = endGame_;
  choice.Offer(ai_scores::HuntScore(terms, Random()), kAIHunt, firePosition, record.TargetKey());
}

// --- resupply ------------------------------------------------------------------------------

void TAIPlayer::OfferResupply(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  const TWeapon* weapon = unit.GetWeapon();
  // A unit without a weapon, or with one that carries no ammunition at all,
  // has nothing to fetch.
  if (weapon == nullptr || weapon->GetMaxAmmunition() == 0 || weapon->IsFull()) return;
  const bool canFireAtAll = unit.CanFire(true);
  if (!canFireAtAll && !unit.GetType().IsGreyRace()) return;
  for (const auto& record : records_) {
    const TGameObject* store = FindStandingObject(battle, record->UnitId());
    if (store == nullptr || store->TypeName() != AmmoDump::kTypeName) continue;
    ai_scores::TResupplyTerms terms;
    terms.short_ = canFireAtAll && weapon->GetAmmunition() < weapon->GetAmmoPerShot();
    terms.ammunition = weapon->GetAmmunitionValue();
    terms.maxAmmunition = static_cast<float>(weapon->GetMaxAmmunition());
    terms.distance = store->Position().DistanceTo(unit.Position());
    float score = ai_scores::ResupplyScore(terms, Random());
    TVector3 point = store->Position();
    if (score + 25.0f > choice.best) {
      std::vector<TVector3> path;
      const bool found = FindNodePath(unit.Position(), store->Position(), unit, battle, path);
      score = ai_scores::ScoreAfterRoute(score, found, 25.0f, PathSum(path, unit, battle), true);
      if (found) point = path.size() > 1 ? path.back() : unit.Position();
    }
    choice.Offer(score, kAIResupply, point, store->GetId());
  }
}

// --- heal ----------------------------------------------------------------------------------

void TAIPlayer::OfferHeal(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  for (const auto& record : records_) {
    const TGameObject* object = FindStandingObject(battle, record->UnitId());
    if (!IsCombatant(object) || object == &unit) continue;
    const Combatant& patient = static_cast<const Combatant&>(*object);
    const float typeEndurance = patient.GetType().GetEndurance();
    const float distance = patient.Position().DistanceTo(unit.Position());
    if (patient.GetEndurance() >= typeEndurance - kPlanTolerance || distance > kHealReach) continue;
    ai_scores::THealTerms terms;
    terms.patientEndurance = patient.GetEndurance();
    terms.patientTypeEndurance = typeEndurance;
    terms.distance = distance;
    terms.healerDamage = UnitWeaponDamage(unit);
    float score = ai_scores::HealScore(terms, Random());
    TVector3 point = patient.Position();
    if (score + 20.0f > choice.best) {
      std::vector<TVector3> path;
      const bool found = FindNodePath(unit.Position(), patient.Position(), unit, battle, path);
      score = ai_scores::ScoreAfterRoute(score, found, 20.0f, PathSum(path, unit, battle), true);
      if (found) point = path.size() > 1 ? path.back() : unit.Position();
    }
    choice.Offer(score, kAIHeal, point, patient.GetId());
  }
}

// --- the queen -----------------------------------------------------------------------------

void TAIPlayer::OfferEatCorpse(const Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  const TCorpseList& corpses = battle.GetWorld().GetCorpses();
  for (int32_t i = 0; i < corpses.Count(); ++i) {
    const TGameObject* corpse = corpses.At(i);
    if (corpse == nullptr) continue;
    const TVector3& at = corpse->Position();
    const float danger = Threat(at, battle) + RememberedDanger(at, unit, battle);
    float score = ai_scores::EatScore(at.DistanceTo(unit.Position()), danger, Random());
    if (score + 30.0f > choice.best) {
      std::vector<TVector3> path;
      const bool found = FindNodePath(unit.Position(), at, unit, battle, path);
      score = ai_scores::ScoreAfterRoute(score, found, 30.0f, PathSum(path, unit, battle), false);
    }
    choice.Offer(score, kAIEatCorpse, at);
  }
}

void TAIPlayer::OfferLayEgg(Combatant& unit, TPlanChoice& choice, const TBattle& battle) {
  TWorld& world = battle.GetWorld();
  // An egg already where the queen stands leaves no room for another.
  if (!world.GetEggs().IsClearOf(unit.GetLofVolume())) return;
  std::vector<TVector3> candidates{unit.Position()};
  const std::string& typeName = unit.GetType().GetName();
  const int32_t nearest = nodeGraph_->NodeIndexForUnitType(unit.Position(), typeName, world);
  if (nearest >= 0) {
    candidates.push_back(nodeGraph_->NodePosition(nearest));
    nodeGraph_->CollectReachable(nearest, MovementClassForUnitType(typeName), candidates);
  }
  for (const TVector3& candidate : candidates) {
    const float danger = Threat(candidate, battle) + RememberedDanger(candidate, unit, battle);
    const float score = ai_scores::LayEggScore(unit.Position().DistanceTo(candidate), danger, Random());
    choice.Offer(score, kAILayEgg, candidate);
  }
}
