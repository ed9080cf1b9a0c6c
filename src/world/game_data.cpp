/*
 * Builds the unit, terrain and weapon tables from text, answers lookups by name or index, and
 * replaces tables when new text or another terrain set arrives. Units and weapons are tied: after
 * each load of the weapon table, units without a weapon record are removed from the unit table.
 * Terrain has its own path, which checks the set's name, reads its file and swaps the table. Empty
 * tables are logged and the object stays in use, so callers must look at the returned flag or ask
 * HasRules.
 */
#include "world/game_data.h"

#include "app/files.h"
#include "app/log.h"

namespace {

// Set names come from map files: only plain names may become part of a path.
bool IsPlainSetName(const std::string& name) {
  // A single dot passes: "a.b" is accepted, while "a..b" and "a/b" are refused.
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
         name.find("..") == std::string::npos;
}

}  // namespace

TGameData::TGameData(const std::string& dataText, const std::string& terrainSetName,
                     const std::string& terrainSetText, const std::string& weaponsText)
    : unitTypes_(dataText),
      terrainTypes_(terrainSetName, terrainSetText),
      weaponTypes_(dataText, weaponsText),
      weaponsText_(weaponsText) {
  // Needs the finished weapon table, since each unit's name is looked up in it.
  DropUnitsWithoutWeapons();
  if (!HasTerrain()) {
    ReportMissingTerrain();
  }
  ReportEmptyRules();
}

const TUnitType* TGameData::FindUnitType(const std::string& name) const { return unitTypes_.Find(name); }

const TUnitType* TGameData::GetUnitType(int32_t index) const { return unitTypes_.At(index); }

int32_t TGameData::GetUnitTypeCount() const { return unitTypes_.Count(); }

int32_t TGameData::UnitTypeIndex(const std::string& name) const { return unitTypes_.IndexOf(name); }

const TWeaponType* TGameData::FindWeaponType(const std::string& name) const {
  return weaponTypes_.Find(name);
}

int32_t TGameData::GetWeaponTypeCount() const { return weaponTypes_.Count(); }

bool TGameData::ReloadRules(const std::string& dataText) {
  unitTypes_.Load(dataText);
  weaponTypes_.Load(dataText, weaponsText_);
  DropUnitsWithoutWeapons();
  return ReportEmptyRules();
}

bool TGameData::ReloadWeapons(const std::string& dataText, const std::string& weaponsText) {
  // Kept because a later ReloadRules builds the weapon table from this copy. The unit table is not
  // read again here, so a unit dropped earlier stays out until ReloadRules.
  weaponsText_ = weaponsText;
  weaponTypes_.Load(dataText, weaponsText_);
  DropUnitsWithoutWeapons();
  return ReportEmptyRules();
}

// Every unit entry is also its own weapon record; a unit whose record the
// weapon table refused could not fight as written, so it is not offered.
void TGameData::DropUnitsWithoutWeapons() {
  const auto dropped =
      unitTypes_.RemoveIf([this](const TUnitType& type) { return weaponTypes_.Find(type.GetName()) == nullptr; });
  for (const std::string& name : dropped) {
    WriteLog("Error: unit type \"" + name + "\" is left out: its weapon record is refused\n");
  }
}

bool TGameData::HasRules() const {
  // Both weapon counts are needed: unit entries also make weapon records, so Count can be above
  // zero while the weapons text gave none.
  return unitTypes_.Count() > 0 && HasTerrain() && weaponTypes_.Count() > 0 &&
         weaponTypes_.WeaponDataCount() > 0;
}

// Rules missing from a data file would let a world run on nothing; say so
// where the failure can be traced.
bool TGameData::ReportEmptyRules() const {
  if (unitTypes_.Count() == 0) {
    WriteLog("Error: the game data holds no unit types (\"" + std::string(TUnitTypeList::kSectionName) +
             "\")\n");
  }
  if (weaponTypes_.WeaponDataCount() == 0) {
    WriteLog("Error: the weapons data holds no weapon records (\"" +
             std::string(TWeaponTypeList::kWeaponSection) + "\")\n");
  }
  // Also false when terrain is missing, which gets no log line here.
  return HasRules();
}

const TTerrainType* TGameData::FindTerrainType(const std::string& name) const {
  return terrainTypes_.Find(name);
}

const TTerrainType* TGameData::GetTerrainType(int32_t index) const {
  return terrainTypes_.At(index);
}

int32_t TGameData::GetTerrainTypeCount() const { return terrainTypes_.Count(); }

int32_t TGameData::TerrainTypeIndex(const std::string& name) const {
  return terrainTypes_.IndexOf(name);
}

std::string TGameData::TerrainSetPath(const std::string& name) {
  return GetConfigsFolder() + name + "Data.cfg";
}

bool TGameData::SetTerrainSet(const std::string& name) {
  if (!IsPlainSetName(name)) {
    WriteLog("Error: terrain set name \"" + name + "\" refused\n");
    return false;
  }
  const bool sameSet = name == terrainTypes_.GetTerrainSetName();
  if (sameSet && HasTerrain()) {
    return true;
  }
  TTextBuffer text;
  // A failed read does not return: the table is still replaced, and the HasTerrain check below
  // settles the result.
  if (!text.Load(TerrainSetPath(name))) {
    WriteLog("Error: cannot read " + ShownPath(TerrainSetPath(name)) + "\n");
  }
  if (sameSet) {
    // The set failed to load before: a later attempt may find its file.
    terrainTypes_.Clear();
    terrainTypes_.Load(text.Text());
  } else {
    terrainTypes_.SetTerrainSet(name, text.Text());
  }
  if (!HasTerrain()) {
    ReportMissingTerrain();
    return false;
  }
  return true;
}

void TGameData::ReportMissingTerrain() const {
  WriteLog("Error: terrain set \"" + terrainTypes_.GetTerrainSetName() +
           "\" has no terrain types\n");
}
