/*
 * Turns a unit's place into a walking goal, an object to head for or an enemy to hunt. Each choice
 * comes as a pair: the overload taking a battle finds the unit by its id, gathers what is needed
 * from the battle and passes it to the overload that does the arithmetic. PickRoamPoint stores the
 * goal that FindObjectTowardGoal later reads, so a goal has to be picked before objects are
 * searched for.
 */
#include "ai/scripted_unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/random.h"
#include "session/battle.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"

namespace {

// Goals keep this far from the map's far edge, at most.
constexpr float kFarSideSpread = 10.0f;
// Within this (whole) distance the goal's coordinate is taken outright.
constexpr int32_t kNearGoal = 5;
constexpr float kMaxStepFactor = 7.0f;

// Rounded down and kept off the map's first row and column.
float OnMap(float value, int32_t size) {
  // Flooring comes before clamping, so 0.4 becomes 0 and then 1; on a map 64 wide, 70.2 ends at
  // 63. The inner max keeps the upper bound from falling below 1 on a tiny map, where std::clamp
  // would be undefined.
  return std::clamp(std::floor(value), 1.0f, static_cast<float>(std::max(1, size - 1)));
}

float RoamCoordinate(float value, int32_t size, TRandom& random) {
  if (random.Int(3) > 0) {
    // Drawn even when the near edge is chosen below, so skipping it there would shift the later
    // draws. With size 100, a value of 30 goes to about 89 to 99, and 70 to at most 10.
    const float far = static_cast<float>(size) - 1.0f - random.Float(kFarSideSpread);
    value = value < static_cast<float>(size) / 2.0f ? far : random.Float(kFarSideSpread);
  }
  return OnMap(value, size);
}

float StepCoordinate(float from, float goal, float speed, int32_t size, TRandom& random) {
  const float difference = goal - from;
  // The cast drops the fraction, so a difference of 4.9 or -4.9 takes the goal outright while 5.0
  // makes a step.
  if (std::abs(static_cast<int32_t>(difference)) < kNearGoal) return OnMap(goal, size);
  const float step = random.Float(kMaxStepFactor) * speed;
  return OnMap(difference > 0.0f ? from + step : from - step, size);
}

}  // namespace

void TScriptedUnit::PickRoamPoint(const TVector3& position, int32_t mapWidth, int32_t mapHeight, TRandom& random) {
  const float x = RoamCoordinate(position.x, mapWidth, random);
  const float y = RoamCoordinate(position.y, mapHeight, random);
  goal_ = TVector3(x, y, position.z);
}

int32_t TScriptedUnit::FindObjectTowardGoal(const TVector3& position, float speed, int32_t mapWidth,
                                            int32_t mapHeight, TRandom& random,
                                            const std::function<int32_t(const TVector3&)>& objectAt) const {
  for (int32_t i = 0; i < kObjectTries; ++i) {
    const float x = StepCoordinate(position.x, goal_.x, speed, mapWidth, random);
    const float y = StepCoordinate(position.y, goal_.y, speed, mapHeight, random);
    const int32_t id = objectAt(TVector3(x, y, position.z));
    if (id >= 0) return id;
  }
  return -1;
}

int32_t TScriptedUnit::FindNearestEnemy(const TScriptedUnitView& self, const std::vector<TScriptedUnitView>& units) {
  int32_t best = -1;
  float bestScore = 0.0f;
  for (const TScriptedUnitView& unit : units) {
    if (unit.owner == self.owner) continue;
    // The score grows as the distance shrinks: 12 away gives 8, 15 away gives 5. At 20 or more it
    // is not above the starting 0, so the unit is passed over.
    const float score = kEnemySearchRange - self.position.DistanceTo(unit.position);
    if (score > bestScore) {
      best = unit.id;
      bestScore = score;
    }
  }
  return best;
}

Combatant* TScriptedUnit::GetUnit(const TBattle& battle) const {
  // Looked up anew on each call, since only the id is kept between calls.
  Combatant* unit = AsCombatant(battle.GetCombatantList().FindById(unitId_));
  return unit != nullptr && !unit->IsDestroyed() ? unit : nullptr;
}

void TScriptedUnit::PickRoamPoint(const TBattle& battle) {
  const Combatant* unit = GetUnit(battle);
  if (unit == nullptr) return;
  const TMap& map = battle.GetMap();
  PickRoamPoint(unit->Position(), map.GetWidth(), map.GetHeight(), *GetRandom());
}

int32_t TScriptedUnit::FindObjectTowardGoal(const TBattle& battle) const {
  const Combatant* unit = GetUnit(battle);
  if (unit == nullptr) return -1;
  const TMap& map = battle.GetMap();
  return FindObjectTowardGoal(unit->Position(), unit->GetType().GetSpeed(), map.GetWidth(), map.GetHeight(),
                              *GetRandom(), [&map](const TVector3& point) {
                                const TTerrainObject* object = map.TopObjectAt(point);
                                return object != nullptr ? object->GetId() : -1;
                              });
}

int32_t TScriptedUnit::FindNearestEnemy(const TBattle& battle) const {
  const Combatant* self = GetUnit(battle);
  if (self == nullptr) return -1;
  std::vector<TScriptedUnitView> units;
  const TCombatantList& list = battle.GetCombatantList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Combatant* unit = list.UnitAt(i);
    // The dead are no one to walk to.
    if (unit == nullptr || unit->IsDestroyed()) continue;
    units.push_back({unit->GetId(), unit->GetOwner(), unit->Position()});
  }
  return FindNearestEnemy({self->GetId(), self->GetOwner(), self->Position()}, units);
}
