// Whether the map view looks at the seated player's own force: the middle
// of the view stands on the middle of the player's living units, which is
// where the game screen opens a turn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "display/map_view.h"
#include "display/mapview/map_camera.h"
#include "session/battle_session.h"
#include "units/combatant.h"
#include "units/combatant_list.h"

namespace own_force_view {

// Success when the view's middle lies within `reach` (map units) of the
// middle of the player's living units; a failure that says where both are,
// or that the player has none on the map.
inline ::testing::AssertionResult ViewIsOnOwnForce(const TBattleSession& session, float reach = 1.0f) {
  const TCombatantList& units = session.GetCombatantList();
  float x = 0.0f;
  float y = 0.0f;
  int32_t count = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != session.GetPlayerNumber()) continue;
    x += unit->Position().x;
    y += unit->Position().y;
    ++count;
  }
  if (count == 0) return ::testing::AssertionFailure() << "player " << session.GetPlayerNumber() << " has no unit";
  if (!TMapView::Exists()) return ::testing::AssertionFailure() << "no map view";
  x /= static_cast<float>(count);
  y /= static_cast<float>(count);
  TVector3 centre;
  TMapView::Instance()->GetCamera().GetViewCentre(centre);
  if (centre.x - x > reach || x - centre.x > reach || centre.y - y > reach || y - centre.y > reach) {
    return ::testing::AssertionFailure() << "the view's middle stands at (" << centre.x << ", " << centre.y
                                         << "), the middle of the player's " << count << " units at (" << x
                                         << ", " << y << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace own_force_view
