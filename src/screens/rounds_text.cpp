/*
 * Turns a weapon's rounds into display text, with IsLowOnAmmunition alone deciding both whether
 * the figure turns red and whether the map name carries it.
 */
#include "screens/rounds_text.h"

#include "app/text_utils.h"
#include "units/combatant.h"
#include "world/weapon.h"

namespace {

// The style of the red warnings, as the interface files name it.
constexpr const char* kWarningStyle = "^R";

}  // namespace

std::string AsWarning(const std::string& text) { return kWarningStyle + text; }

std::string RoundsFigure(const TWeapon& weapon) {
  const std::string figure = IntToString(weapon.GetAmmunition()) + "/" + IntToString(weapon.GetMaxAmmunition());
  return weapon.IsLowOnAmmunition() ? AsWarning(figure) : figure;
}

std::string NameOnMap(const Combatant& unit) {
  const TWeapon* weapon = unit.GetWeapon();
  if (weapon == nullptr || !weapon->IsLowOnAmmunition()) return unit.GetName();
  // A nameless unit gets the bare figure, so no blank stands before it.
  return unit.GetName().empty() ? RoundsFigure(*weapon) : unit.GetName() + " " + RoundsFigure(*weapon);
}
