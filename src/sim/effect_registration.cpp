/*
 * Connects the concrete effect classes to registries that know them only by type name or by maker
 * function, so code using the registries need not include these classes. One function fills the
 * record factory, the other installs the makers and the shot adopter. The lambdas capture nothing,
 * so they stay valid after the function returns.
 */
#include "sim/effect_registration.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/corpse.h"
#include "sim/explosion.h"
#include "sim/goo.h"
#include "sim/projectile.h"
#include "sim/shield.h"
#include "sim/smoke.h"
#include "sim/world_effect.h"
#include "units/combatant.h"
#include "world/object_record.h"
#include "world/shot_makers.h"
#include "world/world_effects.h"

void RegisterEffectRecordReaders() {
  TObjectRecordFactory& factory = TObjectRecordFactory::Instance();
  factory.Register(Projectile::kTypeName, &TProjectileRecord::Read);
  // This key comes from the record class itself, while the other entries use the name of the
  // object class.
  factory.Register(TTailedProjectileRecord::kTypeName, &TTailedProjectileRecord::Read);
  factory.Register(Corpse::kTypeName, &TCorpseRecord::Read);
  factory.Register(Explosion::kTypeName, &TExplosionRecord::Read);
  factory.Register(Smoke::kTypeName, &TSmokeRecord::Read);
  factory.Register(TSpecialEffectObject::kTypeName, &TSpecialEffectRecord::Read);
  factory.Register(Goo::kTypeName, &TGooRecord::Read);
  factory.Register(GooExplosion::kTypeName, &TGooExplosionRecord::Read);
  factory.Register(Shield::kTypeName, &TShieldRecord::Read);
}

void RegisterEffectMakers() {
  // A destroyed tile's smoke is given its density where the maker says duration.
  TWorldEffects::SetSmokeMaker([](const TVector3& position, float startTime, float density) {
    return std::make_unique<Smoke>(position, startTime, density);
  });
  TWorldEffects::SetExplosionMaker(
      [](const TVector3& position, float damage, float radius, float time, uint8_t warp) {
        // The warp byte becomes a bool here: 0 gives false, any other value, such as 2, gives
        // true.
        return std::make_unique<Explosion>(position, damage, radius, time, warp != 0);
      });
  TShotMakers::SetProjectileMaker(
      [](const TWeaponType& weapon, const TVector3& start, const TVector3& direction, float t) {
        return std::make_unique<Projectile>(weapon, start, direction, t);
      });
  TShotMakers::SetPathProjectileMaker([](const TWeaponType& weapon, const TVector3& start, float t,
                                         const std::vector<TVector3>& path, const std::vector<float>& times) {
    // This overload takes the time before the path, unlike the straight shot above, where the time
    // comes last.
    return std::make_unique<Projectile>(weapon, start, t, path, times);
  });
  TShotMakers::SetCorpseMaker(
      [](const TVector3& position, const TUnitType& unitType, int32_t facing, float time, int32_t owner) {
        // The corpse keeps only a pointer to the unit type, so callers must pass one that outlives
        // it, not a temporary.
        return std::make_unique<Corpse>(position, unitType, facing, time, owner);
      });
  TShotMakers::SetUnitMaker([](const TUnitType& unitType, const TWeaponType* weapon, int32_t owner,
                                const TVector3& position, float time) {
    return std::make_unique<Combatant>(unitType, weapon, owner, position, time);
  });
  TShotMakers::SetShotAdopter([](TGameObject& shot, TObjectList& ownerList) {
    // The name test guards the unchecked downcast: an object reporting another type name is left
    // untouched.
    if (shot.TypeName() == Projectile::kTypeName) static_cast<Projectile&>(shot).SetReferenceList(&ownerList);
  });
}
