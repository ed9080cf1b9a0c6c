/*
 * Answers questions about the units by walking the object list in index order; entries that are
 * not units come back null from UnitAt and are skipped. The selection is kept as an id and
 * resolved when the unit itself is needed, so a unit re-created under the same id becomes the
 * selected one again. The marker on the unit's animator is separate state, which Add, Select and
 * ClearSelection keep in step with that id.
 */
#include "units/combatant_list.h"

#include <algorithm>

#include "world/unit_type.h"
#include "world/unit_visual_state.h"
#include "world/volume.h"
#include "world/weapon.h"

TCombatantList::TCombatantList() : selection_(std::make_unique<TObjectRef>(-1, this)) {}

TCombatantList::~TCombatantList() {
  // The selection refers into the children; it goes first.
  selection_.reset();
}

void TCombatantList::Add(std::unique_ptr<TGameObject> object) {
  // Taken before the move, which leaves object empty; from then on the base list owns the unit.
  Combatant* unit = AsCombatant(object.get());
  TObjectList::Add(std::move(object));
  if (unit != nullptr && selection_->IsValid() && selection_->GetId() == unit->GetId()) {
    unit->GetAnimator().ShowSelected(true);
  }
}

void TCombatantList::BeginTurn() {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Combatant* unit = UnitAt(i)) unit->ResetToStand();
  }
}

Combatant* TCombatantList::GetSelected() const { return AsCombatant(selection_->ResolveCombatant()); }

void TCombatantList::Select(Combatant* unit) {
  // The old marker goes off while the reference still names the old unit. Selecting the same unit
  // twice turns its marker off and on again, so it ends up marked.
  if (Combatant* previous = GetSelected()) previous->GetAnimator().ShowSelected(false);
  if (unit == nullptr) {
    selection_->Reset();
    return;
  }
  *selection_ = TObjectRef(unit->GetId(), this);
  unit->GetAnimator().ShowSelected(true);
}

void TCombatantList::ClearSelection() {
  if (Combatant* selected = GetSelected()) selected->GetAnimator().ShowSelected(false);
  selection_->Reset();
}

Combatant* TCombatantList::FindAtPoint(const TVector3& point) const { return NearestAt(point, false); }

Combatant* TCombatantList::FindLivingAtPoint(const TVector3& point) const { return NearestAt(point, true); }

Combatant* TCombatantList::NearestAt(const TVector3& point, bool livingOnly) const {
  Combatant* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (int32_t i = 0; i < Count(); ++i) {
    Combatant* unit = UnitAt(i);
    if (unit == nullptr || (livingOnly && unit->IsDestroyed())) continue;
    const float distance = unit->Position().DistanceTo(point);
    // The radius only decides whether a unit qualifies; among those that do, the distance to the
    // position decides. A large unit 1.5 away that covers the point loses to a small one 0.4 away.
    if (distance > std::max(unit->GetRadius(), kMinPickRadius)) continue;
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = unit;
      nearestDistance = distance;
    }
  }
  return nearest;
}

bool TCombatantList::SelectAt(const TVector3& point, int32_t player) {
  Combatant* unit = FindAtPoint(point);
  // The owner is checked after the nearest unit is found, so another player's unit standing nearer
  // hides the player's own. A failed pick leaves the selection as it was.
  if (unit == nullptr || unit->GetOwner() != player) return false;
  Select(unit);
  return true;
}

bool TCombatantList::IsClearOf(TCompoundVolume& volume) const {
  for (int32_t i = 0; i < Count(); ++i) {
    Combatant* unit = UnitAt(i);
    // Compared by address: a copy of a unit's volume would be tested against the original.
    if (unit == nullptr || &unit->GetLofVolume() == &volume) continue;
    if (unit->GetLofVolume().AnyIntersects(volume)) return false;
  }
  return true;
}

bool TCombatantList::HasUnitOfPlayer(int32_t player) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const Combatant* unit = UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == player) return true;
  }
  return false;
}

bool TCombatantList::CanPlayerFight(int32_t player, bool flag) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const Combatant* unit = UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == player && unit->CanFire(flag)) return true;
  }
  // With flag set, the first loop has already asked the player's units the question that the loops
  // below ask with CanFire(true), so they could find nothing new.
  if (flag) return false;
  // A supplier with ammunition left keeps the player in the fight while it
  // has another unit that could fire once resupplied.
  for (int32_t i = 0; i < Count(); ++i) {
    const Combatant* supplier = UnitAt(i);
    if (supplier == nullptr || supplier->GetOwner() != player || !supplier->GetType().HasResupplyEnergy()) continue;
    if (supplier->GetWeapon() == nullptr || !supplier->GetWeapon()->HasAmmunition()) continue;
    for (int32_t j = 0; j < Count(); ++j) {
      const Combatant* other = UnitAt(j);
      // A supplier does not count as its own customer, so a lone supplier that cannot fire does
      // not keep its player in the fight.
      if (other != nullptr && other != supplier && other->GetOwner() == player && other->CanFire(true)) return true;
    }
  }
  return false;
}

std::vector<const Combatant*> TCombatantList::OutOfRounds(int32_t player) const {
  std::vector<const Combatant*> out;
  for (int32_t i = 0; i < Count(); ++i) {
    const Combatant* unit = UnitAt(i);
    // The pointers are borrowed from the list and hold only while it keeps those units.
    if (unit != nullptr && unit->GetOwner() == player && unit->IsOutOfRounds()) out.push_back(unit);
  }
  return out;
}

bool TCombatantList::HasHeadquarters(int32_t player) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const Combatant* unit = UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == player && unit->GetType().IsHeadquartersType()) return true;
  }
  return false;
}
