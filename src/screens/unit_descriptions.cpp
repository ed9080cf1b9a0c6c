/*
 * Reads one race's section into two maps: descriptions keyed by translated unit name, and ability
 * lines keyed by entry and line number. ReadUnitDescriptions pairs each entry with the unit type
 * of the same index and passes its ability lines through ExpandUnitAbilities, which translates or
 * computes them piece by piece. Ability lines are therefore finished text once read, while
 * descriptions stay as written.
 */
#include "screens/unit_descriptions.h"

#include <cmath>

#include "app/config_parser.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "sim/goo.h"
#include "world/unit_type.h"

namespace {

std::string Whole(float value) { return IntToString(TruncatedFigure(value)); }

std::string Numbered(const char* head, int32_t i) { return head + IntToString(i); }

}  // namespace

int64_t TruncatedFigure(float value) {
  // The test is negated so that NaN, which fails every comparison, also gives 0; the cast below is
  // defined for whatever passes. 7.9 gives 7 and -7.9 gives -7.
  if (!(std::fabs(value) < 1.0e15f)) return 0;
  return static_cast<int64_t>(value);
}

std::string UnitAbilityKey(int32_t unit, int32_t line) {
  return "Unit" + IntToString(unit) + "SpecialAbility" + IntToString(line);
}

TUnitDescriptions ReadUnitDescriptions(TConfigParser& file, const std::string& race, const TRaceUnitAt& unitAt) {
  TUnitDescriptions read;
  if (!file.SelectSection(race)) return read;
  TStringTable* texts = GetStringTable();
  texts->EnsureSection(kUnitDescriptionTexts);
  std::string name;
  for (int32_t i = 0; file.GetString(Numbered("UnitName", i), name); ++i) {
    std::string description;
    file.GetString(Numbered("UnitDescription", i), description);
    // Two entries whose names translate alike share one key, and the later one wins.
    read.descriptions[texts->TranslateIn(kUnitDescriptionTexts, name)] = description;
    // The tokens take the figures of the race's unit of the same place.
    const TUnitType* unit = unitAt(i);
    std::string line;
    // The first missing number ends the list, so lines after a gap are not read.
    for (int32_t j = 0; file.GetString(UnitAbilityKey(i, j), line); ++j) {
      read.abilities[UnitAbilityKey(i, j)] = ExpandUnitAbilities(line, unit);
    }
  }
  return read;
}

std::string ExpandUnitAbilities(const std::string& line, const TUnitType* unit) {
  std::string text;
  // The blanks around a figure are the only spacing added: "Heals,HEALINGRATE,points" at a rate of
  // 1.5 becomes "Heals 1.5 points" where the texts translate to themselves.
  for (const std::string& piece : SplitString(line, ",")) text += ExpandUnitAbilityText(piece, unit);
  return text;
}

std::string ExpandUnitAbilityText(const std::string& piece, const TUnitType* unit) {
  const bool token = piece == "HEALINGRATE" || piece == "GOODAMAGE" || piece == "DEATHEXPLOSIONDAMAGE" ||
                     piece == "SCANRADIUS";
  if (!token) return GetStringTable()->TranslateIn(kUnitDescriptionTexts, piece);
  if (unit == nullptr) return std::string();
  if (piece == "HEALINGRATE") return " " + FloatToString(unit->GetHealingRate(), 1) + " ";
  // Scaled before truncation, so a damage of 0.25 shows as 2.
  if (piece == "GOODAMAGE") return " " + Whole(Goo::GetGooDamage() * 10.0f) + " ";
  if (piece == "DEATHEXPLOSIONDAMAGE") return " " + Whole(unit->GetDeathExplosionDamage()) + " ";
  return " " + Whole(unit->GetTrackingRange()) + " ";
}
