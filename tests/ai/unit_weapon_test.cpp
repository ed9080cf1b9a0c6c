// What the computer opponent reads of a unit's weapon, with and without one.
#include "ai/unit_weapon.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shipped_world.h"
#include "units/combatant.h"
#include "world/game_data.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using UnitWeaponTest = test_world::ShippedWorldTest;

// Both units are built outside any world from the shipped data, since the weapon helpers read only
// the unit itself.
TEST_F(UnitWeaponTest, AnUnarmedUnitIsHarmlessAndHasNothingToFire) {
  const TGameData& data = world_->GetGameData();
  const Combatant armed(*data.FindUnitType("Grunt"), data.FindWeaponType("Grunt"), 0, TVector3(), 0.0f);
  // Same type as the armed unit, with only the weapon missing, so the zeros below come from the
  // null weapon.
  const Combatant unarmed(*data.FindUnitType("Grunt"), nullptr, 0, TVector3(), 0.0f);
  ASSERT_NE(armed.GetWeapon(), nullptr);
  // Guards the zero checks below: a helper that answered zero for both units would fail here.
  EXPECT_GT(UnitWeaponDamage(armed), 0.0f);
  EXPECT_EQ(UnitWeaponDamage(armed), armed.GetWeapon()->GetDamage());
  EXPECT_EQ(UnitWeaponRange(armed), armed.GetWeapon()->GetRange());
  EXPECT_EQ(UnitAmmunition(armed), armed.GetWeapon()->GetAmmunition());
  EXPECT_EQ(UnitWeaponDamage(unarmed), 0.0f);
  EXPECT_EQ(UnitWeaponRange(unarmed), 0.0f);
  EXPECT_EQ(UnitAmmunition(unarmed), 0);
}

}  // namespace
