/*
 * Holds the process-wide callbacks through which world code makes projectiles, corpses and units
 * without knowing the classes behind them. The setters move a std::function into one shared
 * struct; the free functions look it up again on each call and forward their arguments unchanged.
 * A callback must therefore be registered before the first call that needs a real object, and
 * replacing it affects the next call at once.
 */
#include "world/shot_makers.h"

#include <utility>

#include "world/game_object.h"

namespace {

struct TMakers {
  TShotMakers::TProjectileMaker projectile;
  TShotMakers::TPathProjectileMaker pathProjectile;
  TShotMakers::TCorpseMaker corpse;
  TShotMakers::TUnitMaker unit;
  TShotMakers::TShotAdopter adopter;
};

// Built on first use, so a setter that runs during another source file's static initialisation
// still finds the struct ready. Only this construction is guarded against concurrent threads, so
// registration must not overlap with calls from other threads.
TMakers& Makers() {
  static TMakers makers;
  return makers;
}

}  // namespace

void TShotMakers::SetProjectileMaker(TProjectileMaker maker) { Makers().projectile = std::move(maker); }

void TShotMakers::SetPathProjectileMaker(TPathProjectileMaker maker) {
  Makers().pathProjectile = std::move(maker);
}

void TShotMakers::SetCorpseMaker(TCorpseMaker maker) { Makers().corpse = std::move(maker); }

void TShotMakers::SetUnitMaker(TUnitMaker maker) { Makers().unit = std::move(maker); }

void TShotMakers::SetShotAdopter(TShotAdopter adopter) { Makers().adopter = std::move(adopter); }

bool TShotMakers::HasProjectileMaker() { return static_cast<bool>(Makers().projectile); }

bool TShotMakers::HasCorpseMaker() { return static_cast<bool>(Makers().corpse); }

bool TShotMakers::HasUnitMaker() { return static_cast<bool>(Makers().unit); }

std::unique_ptr<TGameObject> MakeProjectile(const TWeaponType& weapon, const TVector3& start,
                                            const TVector3& direction, float t) {
  const TShotMakers::TProjectileMaker& maker = Makers().projectile;
  // Calling an empty std::function throws std::bad_function_call, hence the test before
  // forwarding; the other makers and AdoptShot do the same.
  return maker ? maker(weapon, start, direction, t) : nullptr;
}

std::unique_ptr<TGameObject> MakePathProjectile(const TWeaponType& weapon, const TVector3& start, float t,
                                                const std::vector<TVector3>& path,
                                                const std::vector<float>& times) {
  const TShotMakers::TPathProjectileMaker& maker = Makers().pathProjectile;
  return maker ? maker(weapon, start, t, path, times) : nullptr;
}

std::unique_ptr<TGameObject> MakeCorpse(const TVector3& position, const TUnitType& unitType, int32_t facing,
                                        float time, int32_t owner) {
  const TShotMakers::TCorpseMaker& maker = Makers().corpse;
  return maker ? maker(position, unitType, facing, time, owner) : nullptr;
}

std::unique_ptr<TGameObject> MakeUnit(const TUnitType& unitType, const TWeaponType* weapon, int32_t owner,
                                      const TVector3& position, float time) {
  const TShotMakers::TUnitMaker& maker = Makers().unit;
  return maker ? maker(unitType, weapon, owner, position, time) : nullptr;
}

void AdoptShot(TGameObject& shot, TObjectList& ownerList) {
  const TShotMakers::TShotAdopter& adopter = Makers().adopter;
  if (adopter) {
    adopter(shot, ownerList);
  }
}
