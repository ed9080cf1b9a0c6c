// What the computer opponent reads of a unit's weapon. A unit without a
// weapon (a scanner, a queen) is harmless at any distance and has nothing
// to fire: damage 0, range 0, no ammunition.
#pragma once

#include <cstdint>

class Combatant;

float UnitWeaponDamage(const Combatant& unit);
float UnitWeaponRange(const Combatant& unit);
int32_t UnitAmmunition(const Combatant& unit);
