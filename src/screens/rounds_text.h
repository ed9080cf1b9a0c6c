// How the screens show a unit's rounds: the figure of its magazine, marked
// in the warning colour once it is down to a quarter or less, and the name
// drawn under the unit on the map, which then carries the same figure.
#pragma once

#include <string>

class Combatant;
class TWeapon;

// The text in the style of the red warnings.
std::string AsWarning(const std::string& text);
// "rounds/most"; the figure of a low magazine in the warning style.
std::string RoundsFigure(const TWeapon& weapon);
// The unit's name, followed by its rounds' figure while they run low.
std::string NameOnMap(const Combatant& unit);
