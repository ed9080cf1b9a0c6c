/*
 * Exercises the effect objects in two ways: whole lists of them go through save, load and save
 * again at several stream versions, and the maker functions that other code calls are checked for
 * what they return. The base fixture supplies the rules, the record readers and a filled list, and
 * the parameterised fixture reuses them once per version tag. Makers sit in slots shared by the
 * whole process, so a test has to call RegisterEffectMakers before it makes anything, and the
 * fixture empties the slots afterwards.
 */
#include "sim/effect_registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/corpse.h"
#include "sim/effect_test_support.h"
#include "sim/explosion.h"
#include "sim/goo.h"
#include "sim/projectile.h"
#include "sim/shield.h"
#include "sim/smoke.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "world/shot_makers.h"
#include "world/world_effects.h"

namespace {

class EffectRegistrationTest : public ::testing::Test {
 protected:
  // The makers are static state and would otherwise stay set for later tests in the process. The
  // record readers need no line here, because the scope inside readers_ looks after them.
  ~EffectRegistrationTest() override {
    TWorldEffects::SetSmokeMaker({});
    TWorldEffects::SetExplosionMaker({});
    TShotMakers::SetProjectileMaker({});
    TShotMakers::SetPathProjectileMaker({});
    TShotMakers::SetCorpseMaker({});
    TShotMakers::SetUnitMaker({});
    TShotMakers::SetShotAdopter({});
  }

  // One object of every effect family that the world's lists save.
  void FillList(TObjectList& list) const {
    list.Add(std::make_unique<Smoke>(TVector3(1, 1, 0), 1.0f, 0.8f));
    list.Add(std::make_unique<Explosion>(TVector3(2, 1, 0), 20.0f, 2.0f, 1.0f, true));
    list.Add(std::make_unique<Goo>(TVector3(3, 1, 0), 1.0f));
    auto goo = std::make_unique<GooExplosion>(TVector3(4, 1, 0), 1.0f, 1.0f);
    // Has to happen while the pointer still has its concrete type, before the list takes it over.
    // It also means the round trip runs on a goo explosion that has something pending.
    goo->AddPendingGoo(TVector3(4.5f, 1, 0), 1.2f);
    list.Add(std::move(goo));
    list.Add(std::make_unique<Corpse>(TVector3(5, 1, 0), *data_->FindUnitType("Grunt"), 2, 1.0f, 0));
    list.Add(std::make_unique<Shield>(TVector3(6, 1, 0), 1.0f, 77, &list));
    list.Add(std::make_unique<Projectile>(*data_->FindWeaponType("Grunt"), TVector3(7, 1, 1), TVector3(0, 1, 0),
                                          1.0f));
    auto tailed = std::make_unique<TailedProjectile>(*data_->FindWeaponType("Grenadier"), TVector3(8, 1, 1),
                                                     TVector3(1, 0, 0), 1.0f);
    tailed->AddTail(7, &list);
    list.Add(std::move(tailed));
    // Gives the eight objects the ids 10 to 17, which differ from their list positions, so a
    // loader that merely numbered what it read would fail the id comparison.
    for (int32_t i = 0; i < list.Count(); ++i) list.GetAt(i)->SetId(10 + i);
  }

  TTempFolder folder_;
  effect_test::TEffectReaders readers_;
  std::unique_ptr<TGameData> data_ = effect_test::MakeRules();
};

TEST_F(EffectRegistrationTest, RegistersAReaderForEveryEffectFamily) {
  for (std::string_view name : {"Projectile", "TailedProjectile", "Corpse", "Explosion", "Smoke", "Special Effect",
                                "Goo", "GooExplosion", "Shield"}) {
    EXPECT_TRUE(TObjectRecordFactory::Instance().IsRegistered(name)) << name;
  }
}

class EffectListVersionTest : public EffectRegistrationTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EffectListVersionTest, AListOfEveryFamilySavesLoadsAndSavesAlike) {
  effect_test::TAnyList list;
  FillList(list);
  TDataStream first(GetParam());
  TStringList firstNames;
  ASSERT_TRUE(list.Save(first, firstNames));
  first.Rewind();

  effect_test::TAnyList loaded;
  ASSERT_TRUE(loaded.Load(first, *data_, firstNames));
  // Nothing left over shows that the loaders took exactly as many bytes as the savers wrote.
  EXPECT_EQ(first.Remaining(), 0u);
  ASSERT_EQ(loaded.Count(), list.Count());
  for (int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(loaded.GetAt(i)->TypeName(), list.GetAt(i)->TypeName());
    EXPECT_EQ(loaded.GetAt(i)->GetId(), list.GetAt(i)->GetId());
    EXPECT_EQ(loaded.GetAt(i)->Position(), list.GetAt(i)->Position());
  }

  TDataStream second(GetParam());
  TStringList secondNames;
  ASSERT_TRUE(loaded.Save(second, secondNames));
  // Comparing bytes also covers saved fields that the three getters above do not look at, such as
  // a value lost on loading.
  EXPECT_EQ(second.Body(), first.Body());
}

// Each tag becomes a test of its own, so a failure names the stream version that broke.
INSTANTIATE_TEST_SUITE_P(Versions, EffectListVersionTest,
                         ::testing::Values("Vorhelm-1-05", "Vorhelm-2-089", "Vorhelm-2-15", "Vorhelm-3-04",
                                           "Vorhelm-3-10"));

TEST_F(EffectRegistrationTest, WorldAndUnitCodeMakeTheSimulationsObjects) {
  RegisterEffectMakers();
  const auto smoke = MakeSmoke(TVector3(1, 1, 0), 2.0f, 0.75f);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->TypeName(), "Smoke");
  EXPECT_FLOAT_EQ(static_cast<const Smoke&>(*smoke).GetInitialDensity(), 0.75f);

  const auto blast = MakeExplosion(TVector3(), 20.0f, 2.0f, 1.0f, 1);
  ASSERT_NE(blast, nullptr);
  // The last argument decides the kind: 1 gives a warp explosion, 0 an ordinary one.
  EXPECT_TRUE(static_cast<const Explosion&>(*blast).IsWarp());
  EXPECT_FALSE(static_cast<const Explosion&>(*MakeExplosion(TVector3(), 20.0f, 2.0f, 1.0f, 0)).IsWarp());

  const auto shot = MakeProjectile(*data_->FindWeaponType("Grunt"), TVector3(), TVector3(1, 0, 0), 3.0f);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->TypeName(), "Projectile");
  EXPECT_FLOAT_EQ(shot->GetCreationTime(), 3.0f);

  const auto pathShot = MakePathProjectile(*data_->FindWeaponType("Grenadier"), TVector3(), 3.0f,
                                           {TVector3(1, 0, 0)}, {3.5f});
  ASSERT_NE(pathShot, nullptr);
  EXPECT_EQ(static_cast<const Projectile&>(*pathShot).GetPathPoints().size(), 1u);

  const auto corpse = MakeCorpse(TVector3(), *data_->FindUnitType("Grunt"), 5, 3.0f, 1);
  ASSERT_NE(corpse, nullptr);
  EXPECT_EQ(corpse->TypeName(), "Corpse");
  EXPECT_EQ(static_cast<const Corpse&>(*corpse).GetFacing(), 5);

  const TUnitType& grunt = *data_->FindUnitType("Grunt");
  const auto hatchling = MakeUnit(grunt, data_->FindWeaponType("Grunt"), 1, TVector3(3, 4, 0), 6.0f);
  ASSERT_NE(hatchling, nullptr);
  ASSERT_EQ(hatchling->TypeName(), "Combatant");
  const auto& unit = static_cast<const Combatant&>(*hatchling);
  // Compares addresses: the unit must refer to the type object in the rules, not to an equal copy.
  EXPECT_EQ(&unit.GetType(), &grunt);
  EXPECT_EQ(unit.GetOwner(), 1);
  EXPECT_EQ(unit.Position(), TVector3(3, 4, 0));
  EXPECT_FLOAT_EQ(unit.GetCreationTime(), 6.0f);

  effect_test::TAnyList list;
  TailedProjectile missile(*data_->FindWeaponType("Grenadier"), TVector3(), TVector3(1, 0, 0), 1.0f);
  // The tail starts without an owner, so the list found below can only have come from AdoptShot.
  missile.AddTail(4, nullptr);
  AdoptShot(missile, list);
  EXPECT_EQ(missile.GetTail()[0]->GetOwner(), &list);
}

TEST_F(EffectRegistrationTest, WithoutTheSimulationsMakerNoUnitIsMade) {
  // Emptied here as well, so the result does not depend on what ran earlier in the process.
  TShotMakers::SetUnitMaker({});
  EXPECT_FALSE(TShotMakers::HasUnitMaker());
  EXPECT_EQ(MakeUnit(*data_->FindUnitType("Grunt"), nullptr, 0, TVector3(), 1.0f), nullptr);
  RegisterEffectMakers();
  EXPECT_TRUE(TShotMakers::HasUnitMaker());
}

}  // namespace
