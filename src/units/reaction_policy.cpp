/*
 * Turns an idle unit's situation into at most one order, according to the policy its record holds.
 * MakeCombatOrders calls Act for units without orders in the first chain, queues the order it gets
 * back and marks it as a reaction. Each Act finds the unit by id, scans the world's lists afresh
 * and names any target to the new order by id, so nothing carries over from one call to the next.
 * HoldFire and FireAtWill share FindFood, while Pursue and Retreat never look for food.
 * CreateReactionPolicy turns a stored name back into a policy.
 */
#include "units/reaction_policy.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/data_stream.h"
#include "app/vector3.h"
#include "display/colour.h"
#include "sim/corpse.h"
#include "sim/world.h"
#include "units/close_combat_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/continuous_attack_order.h"
#include "units/pursue_orders.h"
#include "units/resupply_orders.h"
#include "units/sight_resolver.h"
#include "units/walk_orders.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/map.h"
#include "world/unit_type.h"
#include "world/volume.h"
#include "world/weapon.h"

TReactionPolicy::~TReactionPolicy() = default;

bool TReactionPolicy::Write(TDataStream& stream) const { return stream.WriteString(std::string(Name())); }

// The colours live as long as the program: markers copy them, never keep
// them.
const TColour& HoldFire::StaticColour() {
  // Built on the first call rather than at program start, so it does not depend on the order in
  // which source files set up their statics.
  static const TColour colour(0.0f, 0.9f, 0.0f, 1.0f);
  return colour;
}

const TColour& FireAtWill::StaticColour() {
  static const TColour colour(1.0f, 0.0f, 0.0f, 1.0f);
  return colour;
}

const TColour& Pursue::StaticColour() {
  static const TColour colour(0.0f, 0.0f, 1.0f, 1.0f);
  return colour;
}

const TColour& Retreat::StaticColour() {
  static const TColour colour(0.1f, 0.1f, 0.1f, 1.0f);
  return colour;
}

// HoldFire and FireAtWill toggle; Pursue leads through Retreat back into
// that pair.
std::unique_ptr<TReactionPolicy> HoldFire::Next() const { return std::make_unique<FireAtWill>(); }
std::unique_ptr<TReactionPolicy> FireAtWill::Next() const { return std::make_unique<HoldFire>(); }
std::unique_ptr<TReactionPolicy> Pursue::Next() const { return std::make_unique<Retreat>(); }
std::unique_ptr<TReactionPolicy> Retreat::Next() const { return std::make_unique<FireAtWill>(); }

std::unique_ptr<TReactionPolicy> CreateReactionPolicy(std::string_view name) {
  if (name == FireAtWill::kName) return std::make_unique<FireAtWill>();
  if (name == HoldFire::kName) return std::make_unique<HoldFire>();
  if (name == Pursue::kName) return std::make_unique<Pursue>();
  if (name == Retreat::kName) return std::make_unique<Retreat>();
  return nullptr;
}

std::unique_ptr<TReactionPolicy> ReadReactionPolicy(TDataStream& stream) {
  return CreateReactionPolicy(stream.ReadString());
}

// --- acting ------------------------------------------------------------------------

namespace {

constexpr float kTolerance = 0.0001f;

Combatant* FindUnit(TWorld& world, int32_t unitId) {
  // The cast passes a null through as null, so an unknown id and an object that is no Combatant
  // both end in the one null check the callers make.
  return dynamic_cast<Combatant*>(world.GetUnits().FindById(unitId));
}

float DistanceBetween(const TGameObject& a, const TGameObject& b) { return a.Position().DistanceTo(b.Position()); }

bool SamePoint(const TVector3& a, const TVector3& b) {
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
         std::fabs(a.z - b.z) <= kTolerance;
}

}  // namespace

std::unique_ptr<TOrder> TReactionPolicy::FindFood(int32_t unitId, TActionResolver* resolver, TWorld* world,
                                                  TSightResolver* sight, float reach) {
  if (resolver == nullptr || world == nullptr || sight == nullptr) return nullptr;
  const Combatant* unit = FindUnit(*world, unitId);
  if (unit == nullptr || !unit->GetType().IsQueenType()) return nullptr;
  const TCorpseList& corpses = world->GetCorpses();
  bool found = false;
  float nearest = 0.0f;
  for (int32_t i = 0; i < corpses.Count(); ++i) {
    const auto* corpse = dynamic_cast<const Corpse*>(corpses.GetAt(i));
    if (corpse == nullptr || !(corpse->GetFoodValue() > kTolerance)) continue;
    if (!corpse->TestFlag(unit->GetOwner()) || !sight->IsLineClear(*unit, *corpse)) continue;
    const float d = DistanceBetween(*corpse, *unit);
    // The distance runs between centres, so both radii are added to the reach. With radii 0.5 and
    // 0.25 and a reach of 1.2071 the limit is 1.9571: a corpse at 1.9 counts, one at 2.0 does not.
    if (unit->GetRadius() + corpse->GetRadius() + reach < d) continue;
    if (!found || d < nearest) {
      found = true;
      nearest = d;
    }
  }
  // The order picks its corpse itself when it starts.
  if (!found) return nullptr;
  return std::make_unique<TEatOrder>(unitId, *resolver, reach);
}

std::unique_ptr<TOrder> HoldFire::Act(int32_t unitId, TActionResolver* resolver, TWorld* world,
                                      TSightResolver* sight) const {
  // Needs no checks of its own, because FindFood refuses null services and an unknown unit.
  return FindFood(unitId, resolver, world, sight, kFoodReach);
}

std::unique_ptr<TOrder> FireAtWill::Act(int32_t unitId, TActionResolver* resolver, TWorld* world,
                                        TSightResolver* sight) const {
  if (resolver == nullptr || world == nullptr || sight == nullptr) return nullptr;
  Combatant* unit = FindUnit(*world, unitId);
  if (unit == nullptr) return nullptr;
  // Their strikes are aimed by the player alone.
  const TUnitType& type = unit->GetType();
  if (type.IsPsykerType() || type.IsWarpGunnerType()) return nullptr;

  // The lists are tried in order of importance, not pooled: an enemy unit far away is chosen
  // before an ammo dump close by, and eggs come last.
  TGameObject* target = FindTarget(*unit, world->GetUnits(), *sight);
  if (target == nullptr) target = FindTarget(*unit, world->GetAmmoDumps(), *sight);
  if (target == nullptr) target = FindTarget(*unit, world->GetEggs(), *sight);
  if (target != nullptr) {
    // A target alone does not guarantee an attack. Without a weapon, or with one that fits none of
    // the three cases below, the unit falls through to looking for food.
    if (const TWeapon* weapon = unit->GetWeapon()) {
      const int32_t targetId = target->GetId();
      if (weapon->GetRange() > kTolerance) {
        return std::make_unique<TContinuousAttackOrder>(unitId, *resolver, targetId, *world);
      }
      // A range of about zero marks a weapon that has to be carried to the target, so the unit
      // pursues instead of shooting from where it stands. This is tested before the Splatter case,
      // so a Splatter whose zero-range weapon does damage pursues as well.
      if (std::fabs(weapon->GetRange()) <= kTolerance && weapon->GetDamage() > kTolerance) {
        return std::make_unique<TOpportunityPursueOrder>(unitId, *resolver, targetId, *world);
      }
      if (type.IsSplatterType()) return std::make_unique<TSuicideAttackOrder>(unitId, *resolver, targetId, world);
    }
  }
  // The reach here is the reaction range of the unit's type, not the fixed kFoodReach that
  // HoldFire uses.
  return FindFood(unitId, resolver, world, sight, unit->GetType().GetReactionRange());
}

// One pass that keeps the best object so far. Objects without an owner, of the unit's own side or
// not flagged as seen by that side drop out before any distance is measured.
TGameObject* FireAtWill::FindTarget(const Combatant& unit, const TObjectList& list, TSightResolver& sight) {
  const int32_t owner = unit.GetOwner();
  TGameObject* best = nullptr;
  float bestDistance = 0.0f;
  for (int32_t i = 0; i < list.Count(); ++i) {
    TGameObject* object = list.GetAt(i);
    if (object == nullptr) continue;
    const std::optional<int32_t> side = OwnerOf(*object);
    if (!side || *side == owner || !object->TestFlag(owner)) continue;
    const float d = DistanceBetween(*object, unit);
    // An object that is no nearer cannot win, so it is dropped before the path and visibility
    // questions. The best distance changes only after those pass: with objects at 5, 3 and 4, of
    // which the one at 3 is blocked, the result is the one at 4.
    if (best != nullptr && !(d < bestDistance)) continue;
    if (!CanAttack(unit, *object, sight)) continue;
    if (!unit.CanSee(*object, sight.VisibilityFactor(*object))) continue;
    best = object;
    bestDistance = d;
  }
  return best;
}

bool FireAtWill::CanAttack(const Combatant& unit, TGameObject& object, TSightResolver& sight) {
  // The range limit applies to Guardians alone; other types may pick a target beyond their
  // weapon's range.
  if (unit.GetType().IsGuardianType() &&
      unit.GetRadius() + unit.GetWeaponRange() < DistanceBetween(unit, object)) {
    return false;
  }
  return sight.IsPathClear(unit, object);
}

// Chases the nearest enemy unit that the side sees; on equal distances the earlier one in the list
// stays. Dumps and eggs are not considered, and no clear line is asked for. The sight service must
// still be present, although it is not used otherwise.
std::unique_ptr<TOrder> Pursue::Act(int32_t unitId, TActionResolver* resolver, TWorld* world,
                                    TSightResolver* sight) const {
  if (resolver == nullptr || world == nullptr || sight == nullptr) return nullptr;
  const Combatant* unit = FindUnit(*world, unitId);
  if (unit == nullptr) return nullptr;
  const int32_t owner = unit->GetOwner();
  const TCombatantList& units = world->GetUnits();
  const Combatant* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* other = units.UnitAt(i);
    if (other == nullptr || other->GetOwner() == owner || !other->TestFlag(owner)) continue;
    const float d = DistanceBetween(*other, *unit);
    if (nearest == nullptr || d < nearestDistance) {
      nearest = other;
      nearestDistance = d;
    }
  }
  if (nearest == nullptr) return nullptr;
  return std::make_unique<TPursueOrder>(unitId, *resolver, nearest->GetId(), *world);
}

// Looks a single step ahead: it rates the unit's own place and its neighbouring points with Safety
// and walks to the best one. A longer flight comes from being asked again once that order has
// ended.
std::unique_ptr<TOrder> Retreat::Act(int32_t unitId, TActionResolver* resolver, TWorld* world,
                                     TSightResolver* sight) const {
  if (resolver == nullptr || world == nullptr || sight == nullptr) return nullptr;
  const Combatant* unit = FindUnit(*world, unitId);
  if (unit == nullptr) return nullptr;
  const int32_t owner = unit->GetOwner();
  const TVector3 here = unit->Position();
  TVector3 best = here;
  float score = Safety(owner, here, *world, *sight);
  for (const TVector3& point : here.Neighbours()) {
    const float s = Safety(owner, point, *world, *sight);
    // Strictly greater, so a tie never causes a move. A place that already rates kMaxSafety cannot
    // be beaten, and the unit stays there.
    if (s > score) {
      best = point;
      score = s;
    }
  }
  // No neighbour was better, so there is no order and the unit stays idle.
  if (SamePoint(best, here)) return nullptr;
  return std::make_unique<TMovementOrder>(unitId, *resolver, best, true);
}

// Starts at the cap and lowers it to the nearest enemy that counts. With seen enemies at 12 behind
// an obstacle, at 20 in a clear line and at 60, the result is 20; with none that count it is 50. A
// place that is not free gets 0, the lowest rating, so it can never beat another.
float Retreat::Safety(int32_t owner, const TVector3& point, TWorld& world, TSightResolver& sight) {
  TCompoundVolume empty;
  if (!world.GetMap().IsPlaceFree(point, empty)) return 0.0f;
  float value = kMaxSafety;
  const TCombatantList& units = world.GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* enemy = units.UnitAt(i);
    if (enemy == nullptr || enemy->GetOwner() == owner || !enemy->TestFlag(owner)) continue;
    const float d = enemy->Position().DistanceTo(point);
    // The distance is compared first, so the line is traced only for enemies that could lower the
    // value.
    if (d < value && sight.IsLineClearToPoint(*enemy, point)) value = d;
  }
  return value;
}
