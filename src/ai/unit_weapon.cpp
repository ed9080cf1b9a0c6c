/*
 * Each function fetches the unit's weapon anew and reads one value from it, giving zero for a null
 * weapon so that callers need no check.
 */
#include "ai/unit_weapon.h"

#include "units/combatant.h"
#include "world/weapon.h"

float UnitWeaponDamage(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr ? weapon->GetDamage() : 0.0f;
}

float UnitWeaponRange(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr ? weapon->GetRange() : 0.0f;
}

int32_t UnitAmmunition(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  return weapon != nullptr ? weapon->GetAmmunition() : 0;
}
