/*
 * Pins down how TGameData turns configuration text into terrain, unit and weapon tables, and what
 * it does when a text is missing, refused or read again. The first tests feed it the small
 * constants below, so expected counts and indices can be read off them. The two fixtures load the
 * shipped files from DVX_DATA_DIR and check names that refer to each other, such as doors,
 * destroyed types, power parts and weapons. A TTempFolder has to exist before the TGameData,
 * because the log and the terrain files are looked for inside it.
 */
#include "world/game_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/config_parser.h"
#include "app/text_utils.h"
#include "app/string_table.h"
#include "support/temp_folder.h"

namespace {

// Order matters here: Floor becomes index 0 and Wall index 1, and the tests rely on both.
const char* const kTwoTypes =
    "# two types\n[Terrain Data]\n[Floor]\nType = ground\n[Wall]\nType = wall\n";
// Shares no type name with kTwoTypes, so a test can tell from one look-up which of the two texts
// is loaded.
const char* const kOneType = "# one type\n[Terrain Data]\n[Sand]\nType = ground\n";

// Reads from the data directory of the build, not from the temporary folder. Binary mode keeps the
// bytes as shipped, line ends included. A file that cannot be opened yields an empty string rather
// than a failure, which is why callers that depend on the content assert that it is not empty.
std::string ShippedText(const std::string& relative) {
  std::ifstream in(std::string(DVX_DATA_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShippedCityText() { return ShippedText("Configs/cityData.cfg"); }

// The terrain text goes straight to the constructor here, so no terrain file has to exist in the
// folder.
TEST(WorldGameDataTest, TerrainLookUps) {
  TTempFolder folder;
  const TGameData data("", "city", kTwoTypes);
  EXPECT_TRUE(data.HasTerrain());
  EXPECT_EQ(data.GetTerrainSetName(), "city");
  ASSERT_EQ(data.GetTerrainTypeCount(), 2);
  EXPECT_EQ(data.GetTerrainType(1)->GetName(), "Wall");
  // With two types the valid indices are 0 and 1. One past the end and -1 both give null instead
  // of reading outside the table.
  EXPECT_EQ(data.GetTerrainType(2), nullptr);
  EXPECT_EQ(data.GetTerrainType(-1), nullptr);
  EXPECT_EQ(data.FindTerrainType("Wall"), data.GetTerrainType(1));
  EXPECT_EQ(data.TerrainTypeIndex("Wall"), 1);
  EXPECT_EQ(data.FindTerrainType("Lava"), nullptr);
  // An unknown name gives index 0, the same answer as for the first type, Floor. Only
  // FindTerrainType() tells the two cases apart, by returning null.
  EXPECT_EQ(data.TerrainTypeIndex("Lava"), 0);
  // The path is built with a backslash, whereas the log and the files in these tests use a forward
  // slash for the same file.
  EXPECT_EQ(TGameData::TerrainSetPath("city"), "Configs\\cityData.cfg");
}

TEST(WorldGameDataTest, MissingTerrainIsVisible) {
  TTempFolder folder;
  // A set name with an empty text: the object is still built and usable, it just has no types, and
  // the log says so.
  const TGameData data("", "city", "");
  EXPECT_FALSE(data.HasTerrain());
  EXPECT_EQ(data.GetTerrainTypeCount(), 0);
  EXPECT_EQ(data.GetTerrainType(0), nullptr);
  const std::string log = folder.Read("VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("Error: terrain set \"city\" has no terrain types"), std::string::npos)
      << log;
}

TEST(WorldGameDataTest, MissingTerrainFileIsVisibleAndMayBeRetried) {
  TTempFolder folder;
  TGameData data("", "", "");
  EXPECT_FALSE(data.SetTerrainSet("city"));
  EXPECT_FALSE(data.HasTerrain());
  // The name is taken over even though the file could not be read. Having the name therefore does
  // not mean having the terrain; HasTerrain() answers that.
  EXPECT_EQ(data.GetTerrainSetName(), "city");
  const std::string log = folder.Read("VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("Error: cannot read Configs/cityData.cfg"), std::string::npos) << log;

  // The same name again reads the file, since nothing of the set is loaded.
  folder.Write("Configs/cityData.cfg", kTwoTypes);
  EXPECT_TRUE(data.SetTerrainSet("city"));
  EXPECT_EQ(data.GetTerrainTypeCount(), 2);
}

TEST(WorldGameDataTest, SetTerrainSetReadsTheSetsFile) {
  TTempFolder folder;
  folder.Write("Configs/cityData.cfg", kTwoTypes);
  folder.Write("Configs/desertData.cfg", kOneType);
  TGameData data("", "", "");
  ASSERT_TRUE(data.SetTerrainSet("city"));
  EXPECT_EQ(data.GetTerrainTypeCount(), 2);
  // Switching sets replaces the table instead of adding to it: the count drops from 2 to 1, where
  // a merge would have given 3.
  ASSERT_TRUE(data.SetTerrainSet("desert"));
  EXPECT_EQ(data.GetTerrainSetName(), "desert");
  ASSERT_EQ(data.GetTerrainTypeCount(), 1);
  EXPECT_NE(data.FindTerrainType("Sand"), nullptr);
}

TEST(WorldGameDataTest, SetTerrainSetWithTheSameNameDoesNotReload) {
  TTempFolder folder;
  folder.Write("Configs/cityData.cfg", kTwoTypes);
  TGameData data("", "", "");
  ASSERT_TRUE(data.SetTerrainSet("city"));
  // The file changes on disk between the two calls. Had the second call read it again, the count
  // would be 1 and Wall would be gone, so the two checks below prove that the loaded table was
  // kept.
  folder.Write("Configs/cityData.cfg", kOneType);
  EXPECT_TRUE(data.SetTerrainSet("city"));
  EXPECT_EQ(data.GetTerrainTypeCount(), 2);
  EXPECT_NE(data.FindTerrainType("Wall"), nullptr);
}

TEST(WorldGameDataTest, SetNamesThatAreNoPlainNamesAreRefused) {
  TTempFolder folder;
  // Lies one level above Configs, exactly where "../secret" would lead. Without this file the call
  // would fail anyway for want of a file, and the test would say nothing about the refusal.
  folder.Write("secretData.cfg", kOneType);
  TGameData data("", "city", kTwoTypes);
  // Covers both kinds of separator, the step to the parent folder, the empty name and a colon. A
  // refused name leaves the old set fully in place, unlike a plain name whose file is missing,
  // which does replace the name.
  for (const char* name : {"..\\secret", "../secret", "a/b", "a\\b", "", "C:x"}) {
    EXPECT_FALSE(data.SetTerrainSet(name)) << name;
    EXPECT_EQ(data.GetTerrainSetName(), "city") << name;
    EXPECT_EQ(data.GetTerrainTypeCount(), 2) << name;
  }
  EXPECT_NE(folder.Read("VorhelmDocs/DVX.log").find("refused"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The shipped terrain set "city".

class ShippedCityTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so data_ starts out empty and gets its terrain here through
  // the same file path the game data uses itself. A failed ASSERT in SetUp() keeps the test body
  // from running on an empty table.
  void SetUp() override {
    folder_.MakeFolder("Configs");
    folder_.Write("Configs/cityData.cfg", ShippedCityText());
    ASSERT_TRUE(data_.SetTerrainSet("city"));
  }

  const TTerrainType& Type(const std::string& name) const {
    const TTerrainType* type = data_.FindTerrainType(name);
    EXPECT_NE(type, nullptr) << name;
    return type != nullptr ? *type : Missing();
  }
  // Stands in for a type that is missing, so that a failure reads as one.
  static const TTerrainType& Missing() {
    // Both objects are static because the caller receives a reference that has to outlive this
    // call. They are built once, on first use, from an empty text.
    static TConfigParser empty("");
    static const TTerrainType missing(empty);
    return missing;
  }
  bool Has(const std::string& name) const { return data_.FindTerrainType(name) != nullptr; }

  // Declared before data_ on purpose: members are built in this order and destroyed in reverse, so
  // the folder exists for the whole life of data_.
  TTempFolder folder_;
  TGameData data_{"", "", ""};
};

TEST(WorldGameDataTest, ShippedCitySetParsesWithoutAProblem) {
  TTempFolder folder;
  const std::string text = ShippedCityText();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], '#');
  // All three texts are given, since HasRules() needs units, terrain and weapons together.
  const TGameData data(ShippedText("Configs/Drannoc Data.cfg"), "city", text,
                       ShippedText("Configs/Weapons.cfg"));
  EXPECT_TRUE(data.HasTerrain());
  EXPECT_TRUE(data.HasRules());
  // The log has to be empty, not merely free of errors, so any line written while parsing fails
  // the test and is printed with it.
  EXPECT_TRUE(folder.Read("VorhelmDocs/DVX.log").empty()) << folder.Read("VorhelmDocs/DVX.log");
}

TEST_F(ShippedCityTest, NamedTypesAreThere) {
  for (const char* name :
       {"Floor", "Rubble", "Wall", "Wall_window", "Crate_explosive", "Door", "Opening_Door",
        "Open_Door", "Closing_Door", "mil_door_red_1", "mil_door_green_1_closed",
        "door_control_north", "power_cell_off_1", "power_cell_on_1", "power_control_off_1",
        "power_control_on_1", "conduit_ns", "conduit_ew", "relay_post_off_1", "relay_post_on_1",
        "field_000", "field_001"}) {
    // EXPECT rather than ASSERT, so one run lists all the names that are missing.
    EXPECT_TRUE(Has(name)) << name;
  }
}

TEST_F(ShippedCityTest, KindsAndStrengths) {
  const TTerrainType* floor = data_.FindTerrainType("Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_TRUE(floor->IsGround());
  // The word "none" says that nothing is left behind. It is a value of its own, distinct from an
  // empty name, which a later test forbids.
  EXPECT_EQ(floor->GetDestroyedName(), "none");
  EXPECT_EQ(floor->GetMovement(), kTerrainMovementEmpty);

  const TTerrainType* wall = data_.FindTerrainType("Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->IsWall());
  EXPECT_FLOAT_EQ(wall->GetStrength(), 10.0f);
  // Compares pointers: the destroyed name has to be resolved to the very entry in the table, not
  // to a copy of it.
  EXPECT_EQ(wall->GetDestroyedType(), data_.FindTerrainType("Rubble"));
  EXPECT_EQ(wall->GetMovement(), kTerrainMovementBlocked);
  EXPECT_FALSE(wall->GetSightShapes().empty());
  EXPECT_FALSE(wall->IsWindow());

  EXPECT_TRUE(data_.FindTerrainType("Wall_window")->IsWindow());
  EXPECT_EQ(data_.FindTerrainType("Rubble")->GetMovement(), kTerrainMovementEmpty);

  const TTerrainType* crate = data_.FindTerrainType("Crate_explosive");
  ASSERT_NE(crate, nullptr);
  EXPECT_TRUE(crate->IsObject());
  EXPECT_TRUE(crate->HasExplosion());
  EXPECT_GT(crate->GetExplosionDamage(), 0.0f);
  EXPECT_GT(crate->GetExplosionRadius(), 0.0f);

  // Force fields are recognised by their material and still count as objects, not as walls or
  // ground.
  for (const char* name : {"field_000", "field_001"}) {
    const TTerrainType* field = data_.FindTerrainType(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(field->GetMaterial(), "forceField") << name;
    EXPECT_TRUE(field->IsObject()) << name;
  }
}

TEST_F(ShippedCityTest, EveryNextDoorAndDestroyedNameExists) {
  for (int32_t i = 0; i < data_.GetTerrainTypeCount(); ++i) {
    const TTerrainType* type = data_.GetTerrainType(i);
    const std::string& destroyed = type->GetDestroyedName();
    // The destroyed name must be given for each type, if only as "none", so that a forgotten entry
    // shows up here.
    EXPECT_FALSE(destroyed.empty()) << type->GetName();
    if (destroyed != "none") {
      EXPECT_NE(type->GetDestroyedType(), nullptr) << type->GetName() << " -> " << destroyed;
    }
    // An empty next name is fine for types that are no doors. The reverse is not: whatever names a
    // next door has to be a door state itself.
    if (!type->GetNextDoor().empty()) {
      EXPECT_TRUE(type->IsDoorState()) << type->GetName();
      EXPECT_TRUE(Has(type->GetNextDoor())) << type->GetName() << " -> " << type->GetNextDoor();
    }
    // Each name once: the rules find types by name.
    EXPECT_EQ(data_.TerrainTypeIndex(type->GetName()), i) << type->GetName();
  }
}

// Every door runs closed, opening, open, closing and back to where it began.
TEST_F(ShippedCityTest, DoorChainsRunThroughTheFourStates) {
  // The order is the order of the chain, so the state expected after any number of steps follows
  // from the position in this array.
  const char* const cycle[] = {"closed", "opening", "open", "closing"};
  int doors = 0;
  for (int32_t i = 0; i < data_.GetTerrainTypeCount(); ++i) {
    const TTerrainType* start = data_.GetTerrainType(i);
    if (!start->IsDoorState()) {
      continue;
    }
    ++doors;
    // Starts the walk at the state the type is in, so each of the four states of a door serves as
    // a starting point once.
    int at = 0;
    while (start->GetDoorState() != cycle[at]) {
      ++at;
    }
    const TTerrainType* type = start;
    // Four steps make one full round. Starting at "opening", at is 1, and the expected positions
    // are 2, 3, 4 % 4 = 0 and 5 % 4 = 1: open, closing, closed, opening.
    for (int step = 1; step <= 4; ++step) {
      type = data_.FindTerrainType(type->GetNextDoor());
      // Has to end the test, because the next step asks this type for its successor.
      ASSERT_NE(type, nullptr) << start->GetName();
      EXPECT_EQ(type->GetDoorState(), cycle[(at + step) % 4]) << start->GetName();
    }
    // The same state is not enough; it has to be the same entry. Otherwise the chain of one door
    // could lead into that of another and still show the right states.
    EXPECT_EQ(type, start);
  }
  // Counts door states, not doors: with chains of four states each, 8 means two complete doors.
  EXPECT_EQ(doors, 8);
  // The plain door's states carry the prefixes that name them.
  EXPECT_EQ(Type("Door").GetNextDoor(), "Opening_Door");
  EXPECT_EQ(Type("Opening_Door").GetNextDoor(), "Open_Door");
  EXPECT_EQ(Type("Open_Door").GetNextDoor(), "Closing_Door");
  EXPECT_EQ(Type("Closing_Door").GetNextDoor(), "Door");
  EXPECT_EQ(Type("Open_Door").GetMovement(), kTerrainMovementEmpty);
  EXPECT_EQ(Type("Door").GetMovement(), kTerrainMovementBlocked);
}

// The military door and its switch: red turns into green and "_closed" is
// appended; the way back takes both off again.
TEST_F(ShippedCityTest, MilitaryDoorNamesToggle) {
  int redDoors = 0;
  for (int32_t i = 0; i < data_.GetTerrainTypeCount(); ++i) {
    const std::string& name = data_.GetTerrainType(i)->GetName();
    if (!ContainsText(name, "mil_door_red")) {
      continue;
    }
    ++redDoors;
    // For "mil_door_red_1" this gives "mil_door_green_1_closed". ReplaceAll() changes each
    // occurrence, so the colour word may appear in a name only where the colour is meant.
    const std::string green = ReplaceAll(name, "red", "green") + "_closed";
    ASSERT_TRUE(Has(green)) << green;
    // Undoes the steps above: "mil_door_red_1_closed" first, then "mil_door_red_1" once the ending
    // is replaced by nothing.
    std::string back = ReplaceAll(green, "green", "red");
    EXPECT_EQ(ReplaceAll(back, "_closed", ""), name);
    // The red type stands outside the door chain. Only the green one is a door state, and it
    // enters the chain as closed.
    EXPECT_FALSE(Type(name).IsDoorState());
    EXPECT_TRUE(Type(green).IsClosed());
  }
  EXPECT_EQ(redDoors, 1);

  const char* const directions[] = {"North", "East", "South", "West"};
  int switches = 0;
  for (int32_t i = 0; i < data_.GetTerrainTypeCount(); ++i) {
    const TTerrainType* type = data_.GetTerrainType(i);
    if (!ContainsText(type->GetName(), "door_control")) {
      continue;
    }
    ++switches;
    bool known = false;
    for (const char* direction : directions) {
      // The action has to be "ToggleDoor" followed by exactly one of the four words, as in
      // "ToggleDoorNorth". A different spelling or a missing direction leaves known false.
      known = known || type->GetAction() == std::string("ToggleDoor") + direction;
    }
    EXPECT_TRUE(known) << type->GetName() << ": " << type->GetAction();
    // A default TVector3 is all zeros, so this demands that the switch sets an offset of its own.
    EXPECT_NE(type->GetActionOffset(), TVector3()) << type->GetName();
  }
  // Keeps the test from passing just because no name matched and the loop checked nothing.
  EXPECT_GE(switches, 1);
}

// Power parts come in "_off_"/"_on_" pairs and end power lines; conduits
// carry them.
TEST_F(ShippedCityTest, PowerPartsPairUpAndConduitsCarry) {
  int parts = 0;
  for (int32_t i = 0; i < data_.GetTerrainTypeCount(); ++i) {
    const TTerrainType* type = data_.GetTerrainType(i);
    const std::string& name = type->GetName();
    // The three families are found by name, so a type added to one of them is checked without a
    // change here, apart from the total further down.
    const bool isPart = ContainsText(name, "power_cell") || ContainsText(name, "power_control") ||
                        ContainsText(name, "relay_post");
    if (!isPart) {
      continue;
    }
    ++parts;
    EXPECT_FALSE(type->HasPowerConnection()) << name;
    if (ContainsText(name, "_off_")) {
      // Checked from both sides: "power_cell_off_1" needs "power_cell_on_1" and the other way
      // round. The underscores are part of the pattern, so "on" or "off" inside another word is
      // left alone.
      EXPECT_TRUE(Has(ReplaceAll(name, "_off_", "_on_"))) << name;
    } else {
      // A part with neither tag has no counterpart to look for, so the test stops there.
      ASSERT_TRUE(ContainsText(name, "_on_")) << name;
      EXPECT_TRUE(Has(ReplaceAll(name, "_on_", "_off_"))) << name;
    }
  }
  // Three families with one pair each.
  EXPECT_EQ(parts, 6);
  EXPECT_EQ(Type("power_control_off_1").GetAction(), "PowerCellOff");
  EXPECT_EQ(Type("power_control_on_1").GetAction(), "PowerCellOn");

  // Straight pieces and the cross answer with the index they are asked about. The two straight
  // pieces are asked about different pairs, 0 and 2 against 1 and 3, which together make up the
  // four indices.
  EXPECT_EQ(Type("conduit_ns").PowerExit(0), 0);
  EXPECT_EQ(Type("conduit_ns").PowerExit(2), 2);
  EXPECT_EQ(Type("conduit_ew").PowerExit(1), 1);
  EXPECT_EQ(Type("conduit_ew").PowerExit(3), 3);
  EXPECT_EQ(Type("conduit_cross").PowerExit(3), 3);
}

}  // namespace

// ---------------------------------------------------------------------------
// Unit and weapon tables.

namespace {

// Grunt describes a weapon and Queen does not, so the tests cover unit entries with and without
// weapon keys. Unit Data stands last, which lets a test append further units to the end of this
// text.
const char* const kUnits =
    "# units\n[Version Info]\nVersion = 2\n[Unit Data]\n"
    "[Grunt]\nRace = marn\nCost = 4\nWeapon Range = 12\nWeapon Speed = 200\nDamage = 20\n"
    "Explosive Radius = 0\nDamage Effect = Bullet\nAmmunition = 40\n"
    "[Queen]\nRace = spwn\nCost = 10\n";
// Shrapnel belongs to no unit, so finding it proves that the weapons text was read.
const char* const kWeapons = "# weapons\n[Weapon Data]\n[Shrapnel]\nWeapon Range = 4\nWeapon Speed = 20\n";

}  // namespace

TEST(WorldGameDataTest, UnitAndWeaponLookUps) {
  TTempFolder folder;
  const TGameData data(kUnits, "city", kTwoTypes, kWeapons);
  EXPECT_TRUE(data.HasRules());
  ASSERT_EQ(data.GetUnitTypeCount(), 2);
  EXPECT_EQ(data.GetUnitType(1)->GetName(), "Queen");
  EXPECT_EQ(data.GetUnitType(2), nullptr);
  EXPECT_EQ(data.GetUnitType(-1), nullptr);
  EXPECT_EQ(data.FindUnitType("Queen"), data.GetUnitType(1));
  EXPECT_EQ(data.UnitTypeIndex("Queen"), 1);
  // As with terrain, an unknown name gives 0, which is also the index of Grunt. Callers that must
  // know whether a unit exists have to use FindUnitType().
  EXPECT_EQ(data.UnitTypeIndex("Drone"), 0);
  EXPECT_EQ(data.FindUnitType("Drone"), nullptr);
  // Every unit entry is also a weapon record; the weapons file adds its own.
  EXPECT_EQ(data.GetWeaponTypeCount(), 3);
  ASSERT_NE(data.FindWeaponType("Grunt"), nullptr);
  // The name comes from the race, not from the unit: "marn" with "Visual" appended.
  EXPECT_EQ(data.FindWeaponType("Grunt")->GetVisualName(), "marnVisual");
  EXPECT_NE(data.FindWeaponType("Shrapnel"), nullptr);
  EXPECT_EQ(data.FindWeaponType("Laser"), nullptr);
}

TEST(WorldGameDataTest, UnitWhoseWeaponIsRefusedIsLeftOut) {
  TTempFolder folder;
  // The added entry has a range of 10 but a weapon speed of 0. Its weapon record is refused and
  // the unit goes with it, so the count stays at 2 rather than 3, and the log names the unit.
  const std::string units = std::string(kUnits) +
                            "[Stalled]\nRace = mech\nCost = 3\nWeapon Range = 10\nWeapon Speed = 0\nDamage = 5\n";
  TGameData data(units, "city", kTwoTypes, kWeapons);
  EXPECT_EQ(data.GetUnitTypeCount(), 2);
  EXPECT_EQ(data.FindUnitType("Stalled"), nullptr);
  EXPECT_NE(folder.Read("VorhelmDocs/DVX.log").find("\"Stalled\" is left out"), std::string::npos);
  // The same holds after the rules are read again.
  data.ReloadRules(units);
  EXPECT_EQ(data.FindUnitType("Stalled"), nullptr);
  EXPECT_NE(data.FindUnitType("Grunt"), nullptr);
}

TEST(WorldGameDataTest, MissingRuleFilesAreVisible) {
  // Each case leaves out one of the three texts and names the words the log must then contain.
  struct Case {
    std::string units;
    std::string terrain;
    std::string weapons;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"", kTwoTypes, kWeapons, "no unit types"},
      {kUnits, kTwoTypes, "", "no weapon records"},
      {kUnits, "", kWeapons, "has no terrain types"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the log holds only what that case wrote and an earlier
    // message cannot satisfy a later check.
    TTempFolder folder;
    const TGameData data(c.units, "city", c.terrain, c.weapons);
    EXPECT_FALSE(data.HasRules()) << c.logged;
    const std::string log = folder.Read("VorhelmDocs/DVX.log");
    EXPECT_NE(log.find("Error: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST(WorldGameDataTest, ReloadRulesKeepsTheTerrain) {
  TTempFolder folder;
  TGameData data(kUnits, "city", kTwoTypes, kWeapons);
  // Replaces the unit table and with it the weapon records that came from units: Grunt disappears
  // from both tables and Drone appears in both.
  EXPECT_TRUE(data.ReloadRules("# other\n[Unit Data]\n[Drone]\nRace = spwn\nCost = 1\n"));
  ASSERT_EQ(data.GetUnitTypeCount(), 1);
  EXPECT_NE(data.FindUnitType("Drone"), nullptr);
  EXPECT_EQ(data.FindUnitType("Grunt"), nullptr);
  EXPECT_EQ(data.FindWeaponType("Grunt"), nullptr);
  EXPECT_NE(data.FindWeaponType("Drone"), nullptr);
  // The weapons text stays with the tables.
  EXPECT_NE(data.FindWeaponType("Shrapnel"), nullptr);
  EXPECT_EQ(data.GetTerrainTypeCount(), 2);

  // A failed reload does not fall back to the previous units; the table is left empty. A later
  // good text is enough to recover, which shows that terrain and weapons text were kept meanwhile.
  EXPECT_FALSE(data.ReloadRules(""));
  EXPECT_FALSE(data.HasRules());
  EXPECT_EQ(data.GetUnitTypeCount(), 0);
  EXPECT_TRUE(data.ReloadRules(kUnits));
  EXPECT_TRUE(data.HasRules());

  // Takes the units text as well, because the weapon table is built from both. With an empty
  // weapons text the call reports failure, yet the records of the units are still there.
  EXPECT_FALSE(data.ReloadWeapons(kUnits, ""));
  EXPECT_EQ(data.FindWeaponType("Shrapnel"), nullptr);
  EXPECT_NE(data.FindWeaponType("Grunt"), nullptr);
  EXPECT_TRUE(data.ReloadWeapons(kUnits, kWeapons));
  EXPECT_TRUE(data.HasRules());
}

// ---------------------------------------------------------------------------
// The shipped data set.

class ShippedRulesTest : public ::testing::Test {
 protected:
  TTempFolder folder_;
  // Has to stand before data_, whose initialiser uses it.
  const std::string dataText_ = ShippedText("Configs/Drannoc Data.cfg");
  // The terrain is handed over as text, so this fixture needs no Configs folder, unlike
  // ShippedCityTest.
  TGameData data_{dataText_, "city", ShippedCityText(), ShippedText("Configs/Weapons.cfg")};
};

TEST_F(ShippedRulesTest, FilesReadTheSameForEveryReader) {
  for (const char* file : {"Configs/Drannoc Data.cfg", "Configs/Weapons.cfg", "Configs/name.cfg",
                           "Languages/ENG/Drannoc Data_ENG.cfg"}) {
    const std::string text = ShippedText(file);
    ASSERT_FALSE(text.empty()) << file;
    // The first byte has to be the comment sign itself. A byte order mark or a blank line in front
    // of it would fail here.
    EXPECT_EQ(text[0], '#') << file;
  }
  // The version stands before the unit entries, which run to the end.
  const std::size_t version = dataText_.find("[Version Info]");
  const std::size_t units = dataText_.find("[Unit Data]");
  ASSERT_NE(version, std::string::npos);
  ASSERT_NE(units, std::string::npos);
  EXPECT_LT(version, units);
  // Reads the version with a parser of its own, independent of what TGameData makes of the text.
  TConfigParser parser(dataText_);
  ASSERT_TRUE(parser.SelectSection("Version Info"));
  std::string value;
  EXPECT_TRUE(parser.GetString("Version", value));
  EXPECT_FALSE(value.empty());
}

TEST_F(ShippedRulesTest, RosterOfFourRaces) {
  // The complete roster, by race. A unit added to or removed from the shipped data has to be
  // changed here too, because the total is compared below.
  const std::vector<std::pair<std::string, std::vector<std::string>>> races = {
      {"marn", {"Grunt", "Grenadier", "Marine HQ"}},
      {"mech", {"Missile Tank", "Spiker", "Mech HQ"}},
      {"grey", {"Psyker", "Warp Gunner", "Scanner", "Regenerator"}},
      {"spwn", {"Queen", "Egg", "Splatter", "Goo Spitter", "Drone", "Guardian"}},
  };
  std::set<std::string> named;
  for (const auto& [race, names] : races) {
    for (const std::string& name : names) {
      const TUnitType* type = data_.FindUnitType(name);
      ASSERT_NE(type, nullptr) << name;
      EXPECT_EQ(type->GetRace(), race) << name;
      // Look-up by name and look-up by index have to meet in the same entry. For a unit that
      // exists, this also rules out the 0 given for unknown names, except for the first.
      EXPECT_EQ(data_.GetUnitType(data_.UnitTypeIndex(name)), type) << name;
      named.insert(name);
    }
  }
  // Since each of the 16 names was found, equal totals mean that the data holds no type outside
  // the roster.
  EXPECT_EQ(data_.GetUnitTypeCount(), static_cast<int32_t>(named.size()));

  int32_t hatchable = 0;
  for (int32_t i = 0; i < data_.GetUnitTypeCount(); ++i) {
    const TUnitType* type = data_.GetUnitType(i);
    // The conditional applies to the whole && expression: only a type that is of the spawn race
    // and costs exactly 1 adds one.
    hatchable += type->IsSpawnRace() && type->GetCost() == 1.0f ? 1 : 0;
  }
  EXPECT_GE(hatchable, 1);
  // The egg itself must not fall under the rule counted above.
  EXPECT_NE(data_.FindUnitType("Egg")->GetCost(), 1.0f);
  // Its name does not show it, but this type counts as a headquarters like those with HQ in their
  // names.
  EXPECT_TRUE(data_.FindUnitType("Regenerator")->IsHeadquartersType());
  EXPECT_GT(data_.FindUnitType("Splatter")->GetDeathExplosionDamage(), 0.0f);
  EXPECT_GT(data_.FindUnitType("Queen")->GetFoodValue(), 0.0f);
  EXPECT_GT(data_.FindWeaponType("Psyker")->GetAmmoPerShot(), 1);
  EXPECT_TRUE(data_.FindWeaponType("Grenadier")->IsAffectedByGravity());
}

TEST_F(ShippedRulesTest, EveryTypeIsCompleteAndArmedByName) {
  GetStringTable()->SetLanguage("ENG");
  for (int32_t i = 0; i < data_.GetUnitTypeCount(); ++i) {
    const TUnitType* type = data_.GetUnitType(i);
    // The link between a unit and its weapon is the shared name alone; the weapon table is asked
    // for the name of the unit.
    const TWeaponType* weapon = data_.FindWeaponType(type->GetName());
    ASSERT_NE(weapon, nullptr) << type->GetName();
    EXPECT_EQ(weapon->GetVisualName(), type->GetRace() + "Visual") << type->GetName();
    EXPECT_FALSE(weapon->GetDamageEffect().empty()) << type->GetName();
    EXPECT_FALSE(type->GetSightShapes().empty()) << type->GetName();
    EXPECT_GT(type->GetEndurance(), 0.0f) << type->GetName();
    EXPECT_GT(type->GetCost(), 0.0f) << type->GetName();
  }
  // Goes over the weapon table itself, since it also holds records that belong to no unit and that
  // the loop above never reaches.
  for (int32_t i = 0; i < data_.GetWeaponTypeCount(); ++i) {
    EXPECT_FALSE(data_.GetWeaponTypes().At(i)->GetDamageEffect().empty()) << data_.GetWeaponTypes().At(i)->GetName();
  }
  EXPECT_NE(data_.FindWeaponType("Shrapnel"), nullptr);
}

TEST_F(ShippedRulesTest, DisplayNamesAndUnitNamesExist) {
  // The string table finds its file in the temporary folder, so the shipped one is copied there
  // first. The order from here on matters: file, then a new table, then the language, then the
  // game data.
  folder_.Write("Languages/ENG/Drannoc Data_ENG.cfg", ShippedText("Languages/ENG/Drannoc Data_ENG.cfg"));
  // Drops a table an earlier test may have filled, so that the next GetStringTable() starts afresh
  // with the file just written.
  DestroyStringTable();
  GetStringTable()->SetLanguage("ENG");
  // The data_ of the fixture was built before the language file was in place, so the names are
  // checked on a second object.
  const TGameData data(dataText_, "city", ShippedCityText(), ShippedText("Configs/Weapons.cfg"));
  TConfigParser names(ShippedText("Configs/name.cfg"));
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    const TUnitType* type = data.GetUnitType(i);
    EXPECT_FALSE(type->GetDisplayName().empty()) << type->GetName();
    EXPECT_NE(type->GetDisplayName()[0], '@') << type->GetName();
    // Units (not the stores, not the egg) are named from name.cfg.
    const bool placedAsUnit = type->GetSpeed() > 0.0f;
    if (placedAsUnit) {
      EXPECT_TRUE(names.SelectSection(type->GetName())) << type->GetName();
      // The section is taken as one body and split at "|"; it is not read key by key.
      const std::vector<std::string> candidates = SplitString(names.GetSectionBody(), "|");
      EXPECT_GE(candidates.size(), 4u) << type->GetName();
    }
  }
  // Leaves no table behind whose texts come from a folder that is about to go. The checks above
  // are all EXPECT, so a failed one does not skip this.
  DestroyStringTable();
}
