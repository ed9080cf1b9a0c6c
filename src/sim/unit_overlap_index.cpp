#include "sim/unit_overlap_index.h"

#include <cmath>

#include "units/combatant.h"
#include "world/object_list.h"
#include "world/volume.h"

namespace {

// Adds each member of the unit's shape where it stands when the shape
// follows the unit: its offset from the point it follows, from the unit's
// place. False for a member that follows no point.
bool AddMembers(TPointGrid& grid, int32_t key, const TGameObject& unit) {
  const TCompoundVolume& volume = unit.GetLofVolume();
  const TVector3& at = unit.Position();
  for (std::size_t m = 0; m < volume.Count(); ++m) {
    const TVolume& member = *volume.At(m);
    const TVector3* followed = member.PositionRef();
    if (followed == nullptr) return false;
    TVector3 centre;
    member.GetCentre(centre);
    const float x = at.x + (centre.x - followed->x);
    const float y = at.y + (centre.y - followed->y);
    // Radii are doubled in the test; a NaN lands the member everywhere.
    grid.Add(key, x, y, 2.0f * member.BoundingRadius());
  }
  return true;
}

}  // namespace

void TUnitOverlapIndex::Refresh(const TObjectList& units) {
  const TStamp now{&units, units.Count(), units.RemovalCount(), Combatant::PlacementCount()};
  if (taken_ && now == stamp_) return;
  taken_ = true;
  stamp_ = now;
  usable_ = false;
  grid_.Clear();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const TGameObject* object = units.At(i);
    if (object == nullptr) continue;
    // Only a unit tells the placement count when it moves.
    if (AsCombatant(object) == nullptr) return;
    if (!AddMembers(grid_, i, *object)) return;
  }
  grid_.Build();
  usable_ = true;
}

bool TUnitOverlapIndex::Candidates(const std::vector<TReach>& reaches, float slack, std::vector<int32_t>& out) const {
  out.clear();
  if (!usable_) return false;
  for (const TReach& reach : reaches) grid_.Query(reach.centre.x, reach.centre.y, 2.0f * reach.radius + slack, out);
  TPointGrid::SortKeys(out);
  return true;
}
