/*
 * Exercises shields that protect an area around a unit and draw their side, aim height, strength
 * and position from it. A shield either gets the unit directly or finds it by id in a unit list,
 * so tests first put a unit into the fixture's list and then build the shield over it. The shield
 * list answers cover questions for points by asking the shields it holds. Once the owner is gone
 * or can no longer fire, the shield counts as destroyed.
 */
#include "sim/shield.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/effect_test_support.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

class ShieldTest : public ::testing::Test {
 protected:
  // A unit of the type in the units list, with the id.
  Combatant* AddUnit(const std::string& type, int32_t id, const TVector3& position, int32_t owner = 1) {
    // Both lookups use the same name, and the unit type is dereferenced unchecked, so the rules
    // must define that type.
    auto unit = std::make_unique<Combatant>(*data_->FindUnitType(type), data_->FindWeaponType(type), owner,
                                            position, 0.0f);
    unit->SetId(id);
    // Taken before the move below empties the pointer; the list owns the unit, so the result is
    // valid only until the unit is removed.
    Combatant* added = unit.get();
    units_.Add(std::move(unit));
    return added;
  }

  // A shield over the unit, looking its owner up in the units list.
  std::unique_ptr<Shield> ShieldOver(const Combatant& unit) {
    auto shield = std::make_unique<Shield>(unit.Position(), 1.0f, unit.GetId(), &units_);
    return shield;
  }

  TTempFolder folder_;
  effect_test::TEffectReaders readers_;
  std::unique_ptr<TGameData> data_ = effect_test::MakeRules();
  // Declared after the rules, so the units are destroyed before the data they were built from.
  effect_test::TAnyList units_;
};

TEST_F(ShieldTest, CoversUpToItsRadiusLessTheMargin) {
  Combatant* unit = AddUnit("Psyker", 1, TVector3(0, 0, 0));
  TShieldList shields;
  shields.Add(ShieldOver(*unit));
  // The limit lies between 2.97 and 2.98 for a radius of 3.0, and it applies along z as well as on
  // the ground.
  EXPECT_TRUE(shields.AnyCovers(TVector3(2.97f, 0, 0)));
  EXPECT_TRUE(shields.AnyCovers(TVector3(0, -2.97f, 0)));
  EXPECT_FALSE(shields.AnyCovers(TVector3(2.98f, 0, 0)));
  EXPECT_FALSE(shields.AnyCovers(TVector3(0, 0, 2.98f)));
  EXPECT_FLOAT_EQ(shields.GetAt(0)->GetRadius(), 3.0f);
}

TEST_F(ShieldTest, FollowsAndMarksItsOwner) {
  Combatant* unit = AddUnit("Psyker", 1, TVector3(10, 10, 0), 1);
  Shield shield(unit->Position(), 1.0f, *unit);
  // The flag set is the one numbered like the owner's side, here 1.
  EXPECT_TRUE(shield.TestFlag(1));
  EXPECT_FALSE(shield.TestFlag(0));
  EXPECT_FLOAT_EQ(shield.GetAimHeight(), 0.8f);
  TVector3 aim;
  shield.GetAimPoint(aim);
  // The aim height of 0.8 is added to the z of the shield's position.
  EXPECT_EQ(aim, TVector3(10, 10, 0.8f));
  unit->SetPosition(TVector3(12, 11, 0));
  // Moving the unit is not enough for this check: the update brings the shield to the owner's new
  // place.
  shield.Update(2.0f);
  EXPECT_EQ(shield.Position(), TVector3(12, 11, 0));
  EXPECT_EQ(shield.QueryOwner(), 1);
  EXPECT_FALSE(shield.IsDestroyed());
  EXPECT_FLOAT_EQ(shield.GetVisibility(), 0.0f);
  EXPECT_FLOAT_EQ(shield.GetSightWeight(), 0.0f);
  EXPECT_FLOAT_EQ(shield.GetCreationTime(), 1.0f);
}

TEST_F(ShieldTest, CoverFactorIsTheSmallestCloakingEffectBelowOne) {
  Combatant* grunt = AddUnit("Grunt", 1, TVector3(10, 10, 0));
  Combatant* psyker = AddUnit("Psyker", 2, TVector3(11, 10, 0));
  Combatant* scanner = AddUnit("Scanner", 3, TVector3(30, 30, 0));
  TShieldList shields;
  shields.Add(ShieldOver(*grunt));
  shields.Add(ShieldOver(*psyker));
  shields.Add(ShieldOver(*scanner));
  // Grunt and psyker shields both lie 0.5 away, so the smaller factor, 0.3, wins over 0.6.
  EXPECT_FLOAT_EQ(shields.CoverFactor(TVector3(10.5f, 10, 0)), 0.3f);
  // The grunt is 2 away and covers the point; the psyker is 3 away, beyond the margin, so 0.6
  // remains.
  EXPECT_FLOAT_EQ(shields.CoverFactor(TVector3(8, 10, 0)), 0.6f);
  // The scanner's shield is 1 away, yet the result stays at 1.0, the same as for a point without
  // cover.
  EXPECT_FLOAT_EQ(shields.CoverFactor(TVector3(30, 31, 0)), 1.0f);
  EXPECT_FLOAT_EQ(shields.CoverFactor(TVector3(50, 50, 0)), 1.0f);
}

TEST_F(ShieldTest, OnlyTheFirstCoveringShieldDecidesForTheSecondPoint) {
  Combatant* first = AddUnit("Grunt", 1, TVector3(10, 10, 0));
  Combatant* second = AddUnit("Psyker", 2, TVector3(14, 10, 0));
  TShieldList shields;
  shields.Add(ShieldOver(*first));
  shields.Add(ShieldOver(*second));
  // Lies 2 from both units, so both shields cover it and the order of adding makes the grunt's
  // shield the first.
  const TVector3 a(12, 10, 0);
  EXPECT_TRUE(shields.FirstCoverAlsoCovers(a, TVector3(9, 10, 0)));
  // Covered only by the later shield.
  EXPECT_FALSE(shields.FirstCoverAlsoCovers(a, TVector3(16, 10, 0)));
  // With no shield over the first point the answer is false, even though the second point is
  // covered.
  EXPECT_FALSE(shields.FirstCoverAlsoCovers(TVector3(40, 40, 0), TVector3(10, 10, 0)));
}

TEST_F(ShieldTest, DamageDrainsTheOwnersAmmunitionUntilTheShieldFails) {
  Combatant* unit = AddUnit("Psyker", 1, TVector3(10, 10, 0));
  ASSERT_TRUE(unit->GetCanFire());
  Shield shield(unit->Position(), 1.0f, *unit);
  EXPECT_FLOAT_EQ(shield.GetStrength(), 3.0f);
  // Damage of 5 against a strength of 3 empties the ammunition, which stops at 0, and true reports
  // that the shield failed.
  EXPECT_TRUE(shield.TakeDamage(5.0f));
  EXPECT_FLOAT_EQ(unit->GetWeapon()->GetAmmunitionValue(), 0.0f);
  EXPECT_FALSE(unit->GetCanFire());
  EXPECT_TRUE(shield.IsDestroyed());
  EXPECT_FLOAT_EQ(shield.GetStrength(), 0.0f);
}

TEST_F(ShieldTest, AShieldWithoutItsOwnerIsGone) {
  Combatant* unit = AddUnit("Psyker", 1, TVector3(10, 10, 0));
  const auto shield = ShieldOver(*unit);
  // This deletes the unit, so its pointer must not be used from here on; the shield holds the id
  // and finds nobody.
  units_.RemoveById(1);
  EXPECT_TRUE(shield->IsDestroyed());
  EXPECT_EQ(shield->QueryOwner(), -1);
  // An ownerless shield gives the neutral factor 1.0, so it cannot lower a cover result.
  EXPECT_FLOAT_EQ(shield->CoverValue(), 1.0f);
  EXPECT_FLOAT_EQ(shield->GetStrength(), 0.0f);
  EXPECT_TRUE(shield->TakeDamage(1.0f));
}

TEST_F(ShieldTest, TheListRelinksEveryShieldToTheWorld) {
  Combatant* unit = AddUnit("Grunt", 4, TVector3(10, 10, 0));
  TShieldList shields;
  // Without a unit list the id 4 cannot be resolved, so side and aim height fall back to -1 and 0
  // until the list's update supplies one.
  shields.Add(std::make_unique<Shield>(unit->Position(), 1.0f, 4, nullptr));
  auto* shield = static_cast<Shield*>(shields.GetAt(0));
  EXPECT_EQ(shield->QueryOwner(), -1);
  EXPECT_FLOAT_EQ(shield->GetAimHeight(), 0.0f);
  shields.Update(units_);
  EXPECT_EQ(shield->QueryOwner(), 1);
  EXPECT_FLOAT_EQ(shield->GetAimHeight(), 1.2f);
}

TEST_F(ShieldTest, RecordRoundTripFindsItsOwnerAgain) {
  // Side 0 differs from the helper's default of 1, so the side checked below must come from the
  // unit found through id 6.
  Combatant* unit = AddUnit("Psyker", 6, TVector3(10, 10, 0), 0);
  Shield shield(unit->Position(), 2.5f, *unit);
  shield.SetId(30);
  for (const char* tag : {"Vorhelm-1-05", "Vorhelm-3-10"}) {
    const auto read = effect_test::RoundTrip(*shield.MakeRecord(), tag);
    ASSERT_NE(read, nullptr) << tag;
    EXPECT_EQ(static_cast<const TShieldRecord&>(*read).GetOwnerId(), 6);
    // The record carries the owner's id; the list passed here must still hold that unit for the
    // side and aim height to come back.
    const auto spawned = read->Spawn(*data_, units_);
    ASSERT_NE(spawned, nullptr);
    const auto& rebuilt = static_cast<const Shield&>(*spawned);
    EXPECT_EQ(rebuilt.GetId(), 30);
    EXPECT_FLOAT_EQ(rebuilt.GetStartTime(), 2.5f);
    EXPECT_EQ(rebuilt.QueryOwner(), 0);
    EXPECT_TRUE(rebuilt.TestFlag(0));
    EXPECT_FLOAT_EQ(rebuilt.GetAimHeight(), 0.8f);
  }
}

}  // namespace
