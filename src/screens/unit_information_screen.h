// The information pages of the four races: one button per unit type of the
// race, and for the chosen one its cost, health, armour, speed, weapon
// figures, ranges, reaction time, size, description, picture and special
// abilities. The figures come from the unit and weapon data, the
// descriptions and ability lines from "Configs\UnitDescriptions.cfg" (one
// section per race code), their texts from the language's
// "UnitDescriptions" texts. The four pages share one interface section; the
// name the page is opened under decides the race.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "screens/screen.h"

class TUnitType;
class TUnitTypeList;
class TWeaponTypeList;

class TUnitInformationScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TUnitInformationScreen";
  static const char* const kSectionName;
  static const char* const kDescriptionsFile;

  // One of the four page names; any other name shows the marines.
  explicit TUnitInformationScreen(const std::string& screenName);
  ~TUnitInformationScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }

  // Shows the race's unit n; an n beyond the race's unit types is ignored.
  // 0.
  int SetUnitInfo(int32_t n);
  bool GetUnitInfo(int32_t n) const { return currentUnit_ == n; }

  // The race code of a page name and the index of its picture set; false
  // for a name that is no page.
  static bool RaceOfPage(const std::string& screenName, std::string& race, int32_t& pictureSet);
  // The n-th unit type of the race, in the order of the unit data; null when
  // the race has fewer.
  const TUnitType* RaceUnitType(int32_t n) const;
  int32_t RaceUnitCount() const;

  const std::string& GetRace() const { return race_; }
  int32_t GetCurrentUnit() const { return currentUnit_; }
  // The element's text; empty when the page has no such element.
  std::string ElementText(const std::string& name);

 private:
  void SelectPictureSet();
  void MarkRaceTab();
  void BuildUnitButtons();
  void ReadDescriptions();
  void ShowFigures(const TUnitType& unit);
  void ShowPicture(int32_t n);
  void ShowSpecialAbility();
  // Sets the text of the named element, skipped when there is none.
  void SetElementText(const std::string& name, const std::string& text);

  std::unique_ptr<TUnitTypeList> unitTypes_;
  std::unique_ptr<TWeaponTypeList> weaponTypes_;
  std::string race_;
  int32_t pictureSet_ = 0;
  int32_t currentUnit_ = 0;
  std::map<std::string, std::string> descriptions_;
  std::map<std::string, std::string> abilities_;
};
