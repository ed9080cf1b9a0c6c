// Small lookups the computer opponent's measures and aim choice share.
#pragma once

#include <cstdint>

#include "app/vector3.h"

class Combatant;
class TBattle;
class TGameObject;

namespace ai_measures {

// Points and values closer than this count as equal.
constexpr float kTolerance = 0.0001f;

// The world object with the id, null when it is gone.
TGameObject* FindObject(const TBattle& battle, int32_t id);
// The height the unit fires from: its weapon's, an unarmed unit's without one.
float FiringHeight(const Combatant& unit);
// The blast radius of the unit's weapon; 0 without a weapon.
float SplashRadius(const Combatant& unit);
TVector3 AimPointOf(const TGameObject& object);

}  // namespace ai_measures
