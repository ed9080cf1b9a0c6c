// A unit of the scripted tutorial opponent: which unit it is and where it
// roams to. The choices are made here from what the caller reads off the
// battle (the unit's place, the map's size, the units of the battle and the
// objects of the map), so the same draws give the same goals everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/vector3.h"

class Combatant;
class TBattle;
class TRandom;

// A unit as the scripted opponent sees it when looking for an enemy.
struct TScriptedUnitView {
  int32_t id = -1;
  int32_t owner = 0;
  TVector3 position;
};

class TScriptedUnit {
 public:
  // Enemies this near or farther are not worth walking to.
  static constexpr float kEnemySearchRange = 20.0f;
  // Tries at finding an object on the way to the goal.
  static constexpr int32_t kObjectTries = 10;

  explicit TScriptedUnit(int32_t unitId) : unitId_(unitId) {}

  int32_t UnitId() const { return unitId_; }
  const TVector3& Goal() const { return goal_; }

  // --- on the battle, with the game's random source -----------------------------------
  // The unit from the battle's unit list; null when it is gone or dead.
  Combatant* GetUnit(const TBattle& battle) const;
  // Nothing when the unit is gone.
  void PickRoamPoint(const TBattle& battle);
  // -1 when the unit is gone.
  int32_t FindObjectTowardGoal(const TBattle& battle) const;
  int32_t FindNearestEnemy(const TBattle& battle) const;

  // --- the choices, from what the caller reads off the battle ----------------------------

  // Per axis, two draws in three send the unit to the far side of the map.
  void PickRoamPoint(const TVector3& position, int32_t mapWidth, int32_t mapHeight, TRandom& random);
  // The id of a map object on the way to the goal, or -1 after the tries.
  // `objectAt` gives the id of the object at a point, or -1.
  int32_t FindObjectTowardGoal(const TVector3& position, float speed, int32_t mapWidth, int32_t mapHeight,
                               TRandom& random, const std::function<int32_t(const TVector3&)>& objectAt) const;
  // The nearest unit of another owner strictly within the search range, or
  // -1; of equally near units the first.
  static int32_t FindNearestEnemy(const TScriptedUnitView& self, const std::vector<TScriptedUnitView>& units);

 private:
  int32_t unitId_;
  TVector3 goal_;
};
