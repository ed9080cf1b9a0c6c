/*
 * Tints one object's visual or gives back its own look, which is worked out anew from the object's
 * type and race, as no earlier tint is stored here.
 */
#include "screens/object_highlight.h"

#include <string_view>

#include "display/colour.h"
#include "display/unit_visual_hooks.h"
#include "display/visuals/visual.h"
#include "units/combatant.h"
#include "world/ammo_dump.h"
#include "world/game_object.h"
#include "world/unit_shapes.h"

void HighlightObject(TGameObject* object, const TColour* colour, float amount) {
  TVisual* visual = object != nullptr ? object->GetVisual() : nullptr;
  if (visual == nullptr) return;
  const std::string_view type = object->TypeName();
  // The amount counts only here; the branches without a colour ignore it.
  if (colour != nullptr) {
    visual->SetTint(colour, amount);
  } else if (type == Combatant::kTypeName) {
    // The type name matched above is what permits this unchecked cast.
    ApplyRaceTint(visual, GetRaceColour(static_cast<const Combatant&>(*object).GetType()));
  } else if (type == AmmoDump::kTypeName) {
    ApplyRaceTint(visual, GetRaceColour(static_cast<const AmmoDump&>(*object).GetType()));
  } else {
    visual->SetTint(nullptr, 0.0f);
  }
  visual->SetChanged(true);
}
