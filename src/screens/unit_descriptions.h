// "Configs\UnitDescriptions.cfg": per race code a section whose i-th entry
// describes the race's i-th unit type: "UnitName" i (the unit type's name),
// "UnitDescription" i (a text or text number) and its ability lines
// "Unit" i "SpecialAbility" j, each pieces separated by "," that are texts
// or the unit type's figures named by a token.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class TConfigParser;
class TUnitType;

struct TUnitDescriptions {
  // By the unit type's name: the description as written, translated when
  // shown.
  std::map<std::string, std::string> descriptions;
  // By "Unit" i "SpecialAbility" j: the line with its tokens expanded.
  std::map<std::string, std::string> abilities;
};

// The race's i-th unit type, or null.
using TRaceUnitAt = std::function<const TUnitType*(int32_t)>;

// Reads the race's section, entries 0, 1, 2 ... while "UnitName" i is
// there, and each entry's lines while "Unit" i "SpecialAbility" j is.
TUnitDescriptions ReadUnitDescriptions(TConfigParser& file, const std::string& race, const TRaceUnitAt& unitAt);

std::string UnitAbilityKey(int32_t unit, int32_t line);
// A figure truncated toward zero; one beyond any the data can mean gives 0
// rather than overflowing the integer.
int64_t TruncatedFigure(float value);
// The pieces of the line (split at ",", trimmed, empty ones dropped), each
// expanded, joined with nothing between them.
std::string ExpandUnitAbilities(const std::string& line, const TUnitType* unit);
// The tokens HEALINGRATE, GOODAMAGE, DEATHEXPLOSIONDAMAGE and SCANRADIUS give
// the unit type's figure between blanks (nothing without a unit type); any
// other piece is translated in the language's "UnitDescriptions" texts.
std::string ExpandUnitAbilityText(const std::string& piece, const TUnitType* unit);

inline constexpr const char* kUnitDescriptionTexts = "UnitDescriptions";
