/*
 * Exercises the simulation world end to end: the order and indexing of its object lists, id
 * handling, loading of rules and maps, unit naming, deaths and remains, doors, snapshots,
 * versioned save streams and the tick. The fixture's helpers build on one another: Deploy makes an
 * object from the rules, Place passes it to the world, and Populate fills a world for the save and
 * snapshot tests. Tests that kill units or move doors finish a step with AddNewObjects followed by
 * RemoveDestroyedAll. Tests that damage the input delete or rewrite files in the temporary folder,
 * or edit the stream's bytes, before the code under test reads them.
 */
#include "sim/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/log.h"
#include "sim/corpse.h"
#include "sim/explosion.h"
#include "sim/goo.h"
#include "sim/projectile.h"
#include "sim/shield.h"
#include "sim/smoke.h"
#include "sim/world_effect.h"
#include "sound/ambient_sound.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"
#include "world/egg.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/surrogate.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

const char* const kOutpostMap = "Map\\Outpost.map";

// Every test works on a copy of the shipped data set in a folder of its own.
class WorldTest : public ::testing::Test {
 protected:
  // The shared config is dropped here and again in TearDown, so that rules read by one test don't
  // carry over into the next, which may have deleted or rewritten a rule file.
  void SetUp() override {
    // Without the recursive option only files directly in the data folder would be copied, and
    // subfolders such as Configs would be missing.
    fs::copy(DVX_DATA_DIR, folder_.Path(), fs::copy_options::recursive);
    DestroyGameDataConfig();
  }
  void TearDown() override { DestroyGameDataConfig(); }

  // Reads the log file afresh on each call, so the result covers what has been logged up to that
  // moment; call it after the action under test.
  std::string Log() const {
    TTextBuffer text;
    text.Load(GetLogPath());
    return text.Text();
  }

  // What deployment places for a unit type: headquarters as ammunition
  // dumps, everything else as a unit.
  static std::unique_ptr<TGameObject> Deploy(const TWorld& world, const std::string& typeName, int32_t owner,
                                             const TVector3& position) {
    const TGameData& data = world.GetGameData();
    const TUnitType* type = data.FindUnitType(typeName);
    // An unknown type name yields null rather than a test failure, so callers that can't be sure
    // of the name check the placed pointer.
    if (type == nullptr) return nullptr;
    if (type->IsStoreType()) return std::make_unique<AmmoDump>(position, *type, owner);
    // The weapon is looked up under the unit type's own name; there is no separate mapping from
    // unit to weapon.
    return std::make_unique<Combatant>(*type, data.FindWeaponType(typeName), owner, position, 0.0f);
  }

  // Hands the object to the world as a step hands over new objects.
  static TGameObject* Place(TWorld& world, std::unique_ptr<TGameObject> object) {
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It stays
    // valid only while the world keeps the object, so an object that belongs to no list must not
    // go through here: the world drops it and the returned pointer would dangle.
    TGameObject* placed = object.get();
    TNewObjects objects;
    objects.push_back(std::move(object));
    world.AddObjects(objects);
    return placed;
  }

  // Callers use the result without a check, so the type has to be one that Deploy builds as a
  // Combatant, not a headquarters.
  static Combatant* PlaceUnit(TWorld& world, const std::string& typeName, int32_t owner, const TVector3& position) {
    return AsCombatant(Place(world, Deploy(world, typeName, owner, position)));
  }

  // A world with something in every list but the projectiles.
  static void Populate(TWorld& world) {
    const TGameData& data = world.GetGameData();
    for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
      const std::string name = data.GetUnitType(i)->GetName();
      // Eggs aren't deployed like units; one is added further down through Egg::Lay.
      if (name == "Egg") continue;
      // Owners alternate by index and x grows by one each time, so type 0 stands at x = 2 for side
      // 0 and type 1 at x = 3 for side 1.
      Place(world, Deploy(world, name, i % 2, TVector3(2.0f + static_cast<float>(i), 3.0f, 0.0f)));
    }
    // Killing this unit of side 0 and finishing the step is what fills the corpse and surrogate
    // lists. It also gives side 1 a score, so the save and snapshot tests compare more than zeros.
    Combatant* victim = PlaceUnit(world, "Grunt", 0, TVector3(5.0f, 8.0f, 0.0f));
    victim->TakeDamage(1.0e6f);
    world.AddNewObjects(1.5f);
    world.RemoveDestroyedAll();
    Place(world, Egg::Lay(data, TVector3(7.0f, 9.0f, 0.0f), 1, 2.0f));
    Place(world, std::make_unique<Smoke>(TVector3(4.0f, 4.0f, 0.0f), 1.0f, 1.0f));
    Place(world, std::make_unique<Goo>(TVector3(6.0f, 6.0f, 0.0f), 1.0f));
    Place(world, std::make_unique<GooExplosion>(TVector3(6.0f, 7.0f, 0.0f), 2.0f, 1.0f));
    Place(world, std::make_unique<Explosion>(TVector3(8.0f, 6.0f, 0.0f), 20.0f, 2.0f, 1.0f, false));
    Place(world, std::make_unique<DeployTile>(TVector3(1.0f, 1.0f, 0.0f), 0));
    // The shield's constructor takes the unit it covers by reference, so that unit has to be in
    // the world first.
    Combatant* shielded = PlaceUnit(world, "Grunt", 1, TVector3(9.0f, 9.0f, 0.0f));
    Place(world, std::make_unique<Shield>(shielded->Position(), 1.0f, *shielded));
  }

  // The tag selects the stream version, so the same world gives different bytes for "Vorhelm-1-05"
  // and "Vorhelm-3-10". Compare only results saved under the same tag.
  static std::vector<uint8_t> SaveBytes(const TWorld& world, const std::string& tag) {
    TDataStream stream(tag);
    // An EXPECT is needed because googletest's ASSERT macros return without a value and don't
    // compile in a function that returns one.
    EXPECT_TRUE(world.Save(stream));
    return stream.Body();
  }

  // Entry i belongs to list i, so constants such as TWorld::kDeployTileList can index the result
  // directly.
  static std::vector<int32_t> ListCounts(const TWorld& world) {
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < TWorld::GetListCount(); ++i) counts.push_back(world.GetList(i)->Count());
    return counts;
  }

  TTempFolder folder_;
};

// --- lists --------------------------------------------------------------------------

TEST_F(WorldTest, ListsStandInTheirSavedOrder) {
  const TWorld world;
  const char* const names[] = {"Combatant", "Projectile", "Corpse", "MapTile",      "Explosion", "Smoke", "Surrogate",
                               "AmmoDump",  "Goo",        "GooExplosion", "Egg", "DeployTile", "Shield"};
  // Has to be an ASSERT: with more lists than names, the loop below would read past the end of the
  // array.
  ASSERT_EQ(TWorld::GetListCount(), 13);
  for (int32_t i = 0; i < TWorld::GetListCount(); ++i) EXPECT_EQ(world.GetList(i)->ElementTypeName(), names[i]) << i;
  EXPECT_EQ(world.GetList(13), nullptr);
  EXPECT_EQ(world.GetList(-1), nullptr);
  EXPECT_EQ(world.ElementTypeName(), "Everything");
  // The map is itself one of the thirteen lists, so its tiles count among the world's objects and
  // are found by At and FindById.
  EXPECT_EQ(static_cast<TObjectList*>(&world.GetMap()), world.GetList(TWorld::kMapList));
  EXPECT_EQ(world.GetMap().GetWidth(), TWorld::kEmptyMapWidth);
  EXPECT_EQ(world.GetMap().GetHeight(), TWorld::kEmptyMapHeight);
}

// At treats the lists as one sequence in saved order. The two units take indices 0 and 1, the
// projectile list is empty, and the three corpses follow at 2, 3 and 4, so 5 is the first index
// past the end.
TEST_F(WorldTest, AtRunsOverTheListsInOrder) {
  TWorld world;
  const TUnitType& grunt = *world.GetGameData().FindUnitType("Grunt");
  PlaceUnit(world, "Grunt", 0, TVector3(1.0f, 1.0f, 0.0f));
  PlaceUnit(world, "Grunt", 1, TVector3(2.0f, 1.0f, 0.0f));
  std::vector<TGameObject*> corpses;
  for (int i = 0; i < 3; ++i) {
    corpses.push_back(Place(world, std::make_unique<Corpse>(TVector3(3.0f + i, 1.0f, 0.0f), grunt, 0, 1.0f, 0)));
  }
  ASSERT_EQ(world.Count(), 5);
  EXPECT_EQ(world.At(2), corpses[0]);
  EXPECT_EQ(world.At(4), corpses[2]);
  EXPECT_EQ(world.At(5), nullptr);
  EXPECT_EQ(world.At(-1), nullptr);
  EXPECT_EQ(world.FindById(corpses[1]->GetId()), corpses[1]);
  EXPECT_EQ(world.FindById(12345), nullptr);
}

// An object without an id gets the counter's value, while one that already has an id keeps it and
// pushes the counter past it. After id 57 the next must be at least 58, or a later object could
// end up with the same id.
TEST_F(WorldTest, IdsComeFromTheCounterAndKeptIdsRaiseIt) {
  TWorld world;
  const int32_t next = world.PeekNextId();
  TGameObject* fresh = PlaceUnit(world, "Grunt", 0, TVector3(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(fresh->GetId(), next);

  auto loaded = Deploy(world, "Grunt", 1, TVector3(2.0f, 1.0f, 0.0f));
  loaded->SetId(57);
  TGameObject* kept = Place(world, std::move(loaded));
  EXPECT_EQ(kept->GetId(), 57);
  EXPECT_GE(world.PeekNextId(), 58);
  EXPECT_GE(world.NextId(), 58);
}

TEST_F(WorldTest, ObjectOfNoListIsDroppedAndLogged) {
  TWorld world;
  const int32_t before = world.Count();
  // Both ways in are tried, Add for a single object and AddObjects for a batch. The objects are
  // built in place and not through Place, because no pointer to them may be used once the world
  // has dropped them.
  world.Add(std::make_unique<TSpecialEffectObject>(TVector3(1.0f, 1.0f, 0.0f), "Spark", "", 1.0f));
  TNewObjects objects;
  objects.push_back(std::make_unique<TSpecialEffectObject>(TVector3(1.0f, 2.0f, 0.0f), "Spark", "", 1.0f));
  world.AddObjects(objects);
  EXPECT_EQ(world.Count(), before);
  // The batch is emptied even though its object found no list, so the caller is not left holding
  // it.
  EXPECT_TRUE(objects.empty());
  EXPECT_NE(Log().find("\"Special Effect\" belongs to no list"), std::string::npos);
}

// --- rules and maps -------------------------------------------------------------------

class ShippedMapTest : public WorldTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedMapTest, WorldFromTheShippedDataLoadsTheMap) {
  const TWorld world(GetParam());
  EXPECT_TRUE(world.HasRules());
  EXPECT_GT(world.GetGameData().GetUnitTypeCount(), 0);
  EXPECT_GT(world.GetGameData().GetWeaponTypeCount(), 0);
  EXPECT_GT(world.GetMap().Count(), 0);
  EXPECT_EQ(world.GetMap().GetTerrainSet(), "city");
  // A freshly loaded world holds map tiles and nothing else; a higher total would mean that
  // loading also created objects in other lists.
  EXPECT_EQ(world.Count(), world.GetMap().Count());
}

INSTANTIATE_TEST_SUITE_P(Maps, ShippedMapTest, ::testing::Values("Map\\Outpost.map", "Map\\Foundry.map"));

TEST_F(WorldTest, MapFileThatDoesNotLoadLeavesAnEmptyMap) {
  // A failed load in the constructor still leaves a usable world of the default size, and a failed
  // LoadMapFile doesn't prevent a later one from succeeding on the same world.
  TWorld world("Map\\Nowhere.map");
  EXPECT_EQ(world.GetMap().Count(), 0);
  EXPECT_EQ(world.GetMap().GetWidth(), TWorld::kEmptyMapWidth);
  EXPECT_FALSE(world.LoadMapFile("Map\\Nowhere.map"));
  EXPECT_TRUE(world.LoadMapFile(kOutpostMap));
  EXPECT_EQ(world.GetMap().GetWidth(), 30);
}

// Map files hold tiles without ids; in the world every object has its own,
// and units take none of them.
TEST_F(WorldTest, EveryMapLoadGivesTilesTheirOwnIds) {
  // The three ways to load a map are run through the same checks, since each of them has to give
  // the tiles ids.
  enum class ELoad { Constructor, File, KeepView };
  for (const ELoad load : {ELoad::Constructor, ELoad::File, ELoad::KeepView}) {
    SCOPED_TRACE(static_cast<int>(load));
    TWorld world(load == ELoad::Constructor ? kOutpostMap : "");
    if (load == ELoad::File) {
      ASSERT_TRUE(world.LoadMapFile(kOutpostMap));
    } else if (load == ELoad::KeepView) {
      ASSERT_TRUE(world.LoadMapFileKeepView(kOutpostMap));
    }
    const TGameObject* unit = PlaceUnit(world, "Grunt", 0, TVector3(1.0f, 1.0f, 0.0f));
    // The set drops duplicates, so its size equals the object count only if no two objects share
    // an id.
    std::set<int32_t> ids;
    for (int32_t i = 0; i < world.Count(); ++i) {
      const int32_t id = world.At(i)->GetId();
      // The value -1 marks an object that has not been given an id.
      EXPECT_NE(id, -1);
      EXPECT_LT(id, world.PeekNextId());
      ids.insert(id);
    }
    EXPECT_EQ(static_cast<int32_t>(ids.size()), world.Count());
    EXPECT_EQ(world.FindById(unit->GetId()), unit);
  }
}

class MissingRuleFileTest : public WorldTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingRuleFileTest, WorldWithoutARuleFileSaysSo) {
  // The file has to go before the world is built, because the constructor is what reads the rules.
  fs::remove(folder_.Path(std::string("Configs/") + GetParam()));
  const TWorld world(kOutpostMap);
  EXPECT_FALSE(world.HasRules());
  EXPECT_NE(Log().find(std::string("Error: rule file Configs/") + GetParam()), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Files, MissingRuleFileTest,
                         ::testing::Values("Drannoc Data.cfg", "Weapons.cfg", "cityData.cfg"));

TEST_F(WorldTest, ReloadedWeaponsComeFromTheWeaponsFile) {
  TWorld world;
  const int32_t weapons = world.GetGameData().GetWeaponTypeCount();
  EXPECT_TRUE(world.ReloadWeapons());
  EXPECT_EQ(world.GetGameData().GetWeaponTypeCount(), weapons);
  // Deleting the file after a successful reload shows that ReloadWeapons goes back to disk and
  // reports failure, rather than reusing what the world already holds.
  fs::remove(folder_.Path("Configs/Weapons.cfg"));
  EXPECT_FALSE(world.ReloadWeapons());
}

// --- units -----------------------------------------------------------------------------

TEST_F(WorldTest, UnitsOfAllFourRacesArePlacedAndNamed) {
  TWorld world(kOutpostMap);
  const TGameData& data = world.GetGameData();
  std::set<std::string> races;
  std::set<std::string> dumps;
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    const TUnitType& type = *data.GetUnitType(i);
    if (type.GetName() == "Egg") continue;
    TGameObject* placed =
        Place(world, Deploy(world, type.GetName(), i % 2, TVector3(3.0f + static_cast<float>(i), 5.0f, 0.0f)));
    ASSERT_NE(placed, nullptr) << type.GetName();
    ASSERT_EQ(world.FindById(placed->GetId()), placed);
    races.insert(type.GetRace());
    // The object's own type name tells which types became dumps, so the set compared below comes
    // from what was placed and not from the rule flag that Deploy looked at.
    if (placed->TypeName() == AmmoDump::kTypeName) dumps.insert(type.GetName());
  }
  EXPECT_EQ(races, (std::set<std::string>{"grey", "marn", "mech", "spwn"}));
  EXPECT_EQ(dumps, (std::set<std::string>{"Marine HQ", "Mech HQ", "Regenerator"}));
  EXPECT_EQ(world.GetAmmoDumps().Count(), 3);

  // Each unit took the first name of its section; a second of a type the next.
  struct Expected {
    const char* type;
    const char* name;
  };
  const Expected firsts[] = {{"Grunt", "Abel"},   {"Missile Tank", "Anvil"}, {"Psyker", "Ixa"},
                             {"Queen", "Mother"}, {"Drone", "Scuttle"}, {"Goo Spitter", "Slick"},
                             {"Guardian", "Bulwark"}};
  for (const Expected& expected : firsts) {
    bool found = false;
    for (int32_t i = 0; i < world.GetUnits().Count(); ++i) {
      const Combatant* unit = world.GetUnits().UnitAt(i);
      if (unit->GetType().GetName() != expected.type) continue;
      EXPECT_EQ(unit->GetName(), expected.name);
      found = true;
    }
    EXPECT_TRUE(found) << expected.type;
  }
  // The loop placed one unit of each type, so these are the second Grunt and the second Queen and
  // take the second name of their sections.
  EXPECT_EQ(PlaceUnit(world, "Grunt", 0, TVector3(3.0f, 7.0f, 0.0f))->GetName(), "Brody");
  EXPECT_EQ(PlaceUnit(world, "Queen", 1, TVector3(4.0f, 7.0f, 0.0f))->GetName(), "Matriarch");
}

TEST_F(WorldTest, NamesAreCleanedAndTakenInOrder) {
  folder_.Write("Configs/name.cfg",
                "# test names\n[Grunt]\n  Very Long Name Of A Soldier | Bad/Na!me|  | Jos\xE9\xD7 | Abel\n");
  TWorld world;
  // Entries are split at the bar, trimmed, stripped of characters that aren't allowed and cut to
  // 20. The first keeps its trailing blank because the cut falls right after "Of A ", the blank
  // entry is skipped, and byte E9 stays while D7 goes. The fifth Grunt finds the list used up and
  // gets no name.
  const char* const expected[] = {"Very Long Name Of A ", "BadName", "Jos\xE9", "Abel", ""};
  for (const char* name : expected) {
    EXPECT_EQ(PlaceUnit(world, "Grunt", 0, TVector3(1.0f, 1.0f, 0.0f))->GetName(), name);
  }
  // A type without a section stays unnamed; so does every unit without the file.
  EXPECT_EQ(PlaceUnit(world, "Psyker", 0, TVector3(2.0f, 1.0f, 0.0f))->GetName(), "");
  fs::remove(folder_.Path("Configs/name.cfg"));
  EXPECT_EQ(PlaceUnit(world, "Grunt", 1, TVector3(3.0f, 1.0f, 0.0f))->GetName(), "");
}

// Every kind of unit, killed by damage, leaves its surrogate linked to its
// corpse and its death explosion, and scores its cost for the other side.
TEST_F(WorldTest, KilledUnitLeavesItsRemainsAndScores) {
  TWorld world(kOutpostMap);
  const TGameData& data = world.GetGameData();
  // Indexed by side and summed over the whole loop, because the world's score keeps growing from
  // kill to kill.
  float expectedScore[2] = {0.0f, 0.0f};
  for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
    const TUnitType& type = *data.GetUnitType(i);
    if (type.GetName() == "Egg" || type.IsStoreType()) continue;
    SCOPED_TRACE(type.GetName());
    const int32_t owner = i % 2;
    Combatant* unit = PlaceUnit(world, type.GetName(), owner, TVector3(10.0f, 10.0f, 0.0f));
    const int32_t unitId = unit->GetId();
    // The counts before the kill double as indices: new objects go to the end of their list, so
    // with 4 surrogates before, the new one is GetAt(4).
    const int32_t surrogates = world.GetSurrogates().Count();
    const int32_t corpses = world.GetCorpses().Count();
    const int32_t explosions = world.GetExplosions().Count();

    unit->TakeDamage(1.0e6f);
    ASSERT_TRUE(unit->IsDestroyed());
    // The remains are added before the dead unit is removed, the same order as in the other tests
    // that finish a step.
    world.AddNewObjects(3.0f);
    world.RemoveDestroyedAll();

    EXPECT_EQ(world.FindById(unitId), nullptr);
    ASSERT_EQ(world.GetSurrogates().Count(), surrogates + 1);
    ASSERT_EQ(world.GetCorpses().Count(), corpses + 1);
    const auto* surrogate = static_cast<const Surrogate*>(world.GetSurrogates().GetAt(surrogates));
    TGameObject* corpse = world.GetCorpses().GetAt(corpses);
    // The surrogate keeps the id of the unit it stands for, even though that id no longer finds
    // anything in the world.
    EXPECT_EQ(surrogate->KeptRecordId(), unitId);
    ASSERT_EQ(surrogate->GetLinks().size(), 1u);
    EXPECT_EQ(surrogate->GetLinks()[0]->Resolve(), corpse);
    EXPECT_NE(corpse->GetId(), -1);
    // Only types with a death explosion damage above zero leave a blast; for the others the
    // explosion count must stay as it was.
    const bool explodes = type.GetDeathExplosionDamage() > 0.0f;
    EXPECT_EQ(world.GetExplosions().Count(), explosions + (explodes ? 1 : 0));

    // The cost goes to the opponent, 1 - owner: a lost unit of side 1 raises score 0. Checking
    // both sides also catches a score given to the owner.
    expectedScore[1 - owner] += type.GetCost();
    EXPECT_FLOAT_EQ(world.GetScore(1 - owner), expectedScore[1 - owner]);
    EXPECT_FLOAT_EQ(world.GetScore(owner), expectedScore[owner]);
  }
}

// A destroyed headquarters leaves a surrogate linked to its explosion; the
// explosion burns out and goes long before nobody sees the surrogate any
// more, and the link must then find nothing rather than the freed blast.
TEST_F(WorldTest, ASurrogateOutlivesTheExplosionItLinksTo) {
  TWorld world(kOutpostMap);
  TGameObject* dump = Place(world, Deploy(world, "Marine HQ", 1, TVector3(10.0f, 10.0f, 0.0f)));
  ASSERT_NE(dump, nullptr);
  dump->TakeDamage(1.0e6f);
  ASSERT_TRUE(dump->IsDestroyed());
  const int32_t surrogates = world.GetSurrogates().Count();
  world.AddNewObjects(3.0f);
  world.RemoveDestroyedAll();
  ASSERT_EQ(world.GetSurrogates().Count(), surrogates + 1);
  auto* surrogate = static_cast<Surrogate*>(world.GetSurrogates().GetAt(surrogates));
  ASSERT_EQ(surrogate->GetLinks().size(), 1u);
  TGameObject* blast = surrogate->GetLinks()[0]->Resolve();
  ASSERT_NE(blast, nullptr);
  ASSERT_EQ(blast->TypeName(), Explosion::kTypeName);
  // The id is saved now because the blast pointer dangles once RemoveDestroyedAll has run; from
  // there on the object may be looked up only by id.
  const int32_t blastId = blast->GetId();

  // The blast was created at time 3, so this moment lies one second beyond its full duration.
  blast->Update(3.0f + Explosion::DurationFor(100.0f) + 1.0f);
  ASSERT_TRUE(blast->IsDestroyed());
  world.RemoveDestroyedAll();
  ASSERT_EQ(world.FindById(blastId), nullptr);
  EXPECT_EQ(surrogate->GetLinks()[0]->Resolve(), nullptr);
  // The sight pass asks every surrogate for the other side's bit of what it
  // links to.
  ASSERT_FALSE(surrogate->TestFlag(0));
  // The dump belonged to side 1, so bit 0 is the other side's. With the link dead there is nothing
  // to pull the bit from, and it must stay clear.
  surrogate->PullFlag(0);
  EXPECT_FALSE(surrogate->TestFlag(0));
}

TEST_F(WorldTest, ADoorNearAUnitOpensThroughTheWorldStep) {
  TWorld world(kOutpostMap);
  ASSERT_FALSE(world.GetMap().GetSingleDoors().empty());
  const TTerrainObject* door = world.GetMap().GetSingleDoors().front();
  // Position and name are copied before the step, because opening swaps the tile and the door
  // pointer can't be relied on afterwards. The result is looked up by position for the same
  // reason.
  const TVector3 at = door->Position();
  const std::string closedName = door->GetTypeName();
  PlaceUnit(world, "Grunt", 0, TVector3(at.x + 1.0f, at.y, 0.0f));
  world.Update(1.0f);
  world.AddNewObjects(1.0f);
  world.RemoveDestroyedAll();
  const TTerrainObject* now = world.GetMap().TopObjectAt(at);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetTypeName(), world.DoorStateTypeName(closedName, "Opening"));
  // Guards the check above: it would also pass on an unopened door if DoorStateTypeName gave back
  // the closed name.
  EXPECT_NE(now->GetTypeName(), closedName);
}

// Both halves of a double door are queued in the same tick, so both open.
TEST_F(WorldTest, BothHalvesOfADoubleDoorOpen) {
  TWorld world(kOutpostMap);
  ASSERT_FALSE(world.GetMap().GetDoubleDoors().empty());
  const auto [first, second] = world.GetMap().GetDoubleDoors().front();
  const TVector3 a = first->Position();
  const TVector3 b = second->Position();
  const std::string nameA = first->GetTypeName();
  const std::string nameB = second->GetTypeName();
  // The unit stands midway between the halves, equally near to both: with halves at x = 4 and x =
  // 5 it is placed at 4.5.
  PlaceUnit(world, "Grunt", 0, TVector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f));
  world.Update(1.0f);
  world.AddNewObjects(1.0f);
  world.RemoveDestroyedAll();
  EXPECT_EQ(world.GetMap().TopObjectAt(a)->GetTypeName(), world.DoorStateTypeName(nameA, "Opening"));
  EXPECT_EQ(world.GetMap().TopObjectAt(b)->GetTypeName(), world.DoorStateTypeName(nameB, "Opening"));
}

// --- snapshots, save and load ------------------------------------------------------

TEST_F(WorldTest, SnapshotRestoreBringsBackObjectsAndIds) {
  TWorld world(kOutpostMap);
  Populate(world);
  world.TakeSnapshot();
  const std::vector<int32_t> counts = ListCounts(world);
  const int32_t next = world.PeekNextId();
  const float score = world.GetScore(1);
  // The saved bytes serve as a fingerprint of the world, covering object state that the counts,
  // the counter and the score don't show.
  const std::vector<uint8_t> bytes = SaveBytes(world, "Vorhelm-3-10");

  PlaceUnit(world, "Grunt", 0, TVector3(12.0f, 12.0f, 0.0f))->TakeDamage(1.0e6f);
  world.AddNewObjects(4.0f);
  world.RemoveDestroyedAll();
  // Makes sure the kill really changed the world; otherwise a restore that did nothing would pass.
  ASSERT_NE(world.PeekNextId(), next);

  EXPECT_TRUE(world.RestoreSnapshot());
  EXPECT_EQ(ListCounts(world), counts);
  EXPECT_EQ(world.PeekNextId(), next);
  EXPECT_FLOAT_EQ(world.GetScore(1), score);
  EXPECT_EQ(SaveBytes(world, "Vorhelm-3-10"), bytes);
}

TEST_F(WorldTest, SaveLoadAt310SavesAgainToIdenticalBytes) {
  TWorld world(kOutpostMap);
  Populate(world);
  const std::vector<uint8_t> first = SaveBytes(world, "Vorhelm-3-10");

  TWorld loaded;
  TDataStream stream("Vorhelm-3-10");
  stream.Body() = first;
  ASSERT_TRUE(loaded.Load(stream));
  // A remainder of zero shows that the loader read exactly what the saver wrote, with no list left
  // over at the end.
  EXPECT_EQ(stream.Remaining(), 0u);
  // Streams after 2.03 hold no deployment squares.
  std::vector<int32_t> expected = ListCounts(world);
  // The source world does hold a deployment tile from Populate, so its count has to be cleared
  // before comparing.
  expected[TWorld::kDeployTileList] = 0;
  EXPECT_EQ(ListCounts(loaded), expected);
  EXPECT_EQ(loaded.PeekNextId(), world.PeekNextId());
  EXPECT_FLOAT_EQ(loaded.GetScore(0), world.GetScore(0));
  EXPECT_FLOAT_EQ(loaded.GetScore(1), world.GetScore(1));
  EXPECT_EQ(SaveBytes(loaded, "Vorhelm-3-10"), first);

  // The surrogate finds its corpse in the loaded world.
  const auto* surrogate = static_cast<const Surrogate*>(loaded.GetSurrogates().GetAt(0));
  // Populate kills a single unit, so surrogate 0 is that victim's.
  ASSERT_EQ(surrogate->GetLinks().size(), 1u);
  const TGameObject* corpse = surrogate->GetLinks()[0]->Resolve();
  ASSERT_NE(corpse, nullptr);
  EXPECT_EQ(corpse->TypeName(), Corpse::kTypeName);
}

TEST_F(WorldTest, StreamAt105LoadsEightLists) {
  TWorld world(kOutpostMap);
  Populate(world);
  const std::vector<uint8_t> old = SaveBytes(world, "Vorhelm-1-05");

  TWorld loaded;
  // The target is filled first, so that the lists the old stream doesn't hold have something to
  // lose. They must come out empty, not keep their former objects.
  Populate(loaded);
  TDataStream stream("Vorhelm-1-05");
  stream.Body() = old;
  ASSERT_TRUE(loaded.Load(stream));
  EXPECT_EQ(stream.Remaining(), 0u);
  const std::vector<int32_t> counts = ListCounts(loaded);
  const std::vector<int32_t> source = ListCounts(world);
  for (int32_t i = 0; i < TWorld::GetListCount(); ++i) {
    if (i < TWorld::kOldListCount) {
      EXPECT_EQ(counts[i], source[i]) << i;
    } else {
      EXPECT_EQ(counts[i], 0) << i;
    }
  }
  EXPECT_EQ(SaveBytes(loaded, "Vorhelm-1-05"), old);
}

TEST_F(WorldTest, CounterBehindTheLoadedIdsMovesBeyondThem) {
  TWorld world(kOutpostMap);
  Populate(world);
  std::vector<uint8_t> bytes = SaveBytes(world, "Vorhelm-3-10");
  // The counter follows the set name "city": 4 + 4 bytes in.
  ASSERT_EQ(bytes[0], 4u);
  // Bytes 0 to 3 hold the name's length, 4 to 7 the letters of "city" and 8 to 11 the counter.
  // Zeroing the counter puts it behind the ids stored later in the stream.
  for (std::size_t i = 8; i < 12; ++i) bytes[i] = 0;
  TWorld loaded;
  TDataStream stream("Vorhelm-3-10");
  stream.Body() = bytes;
  ASSERT_TRUE(loaded.Load(stream));
  int32_t highest = -1;
  for (int32_t i = 0; i < loaded.Count(); ++i) highest = std::max(highest, loaded.At(i)->GetId());
  // Without an id above zero the zeroed counter would not be behind anything, and the checks below
  // would show little.
  ASSERT_GT(highest, 0);
  EXPECT_GT(loaded.PeekNextId(), highest);
  EXPECT_EQ(loaded.FindById(loaded.NextId()), nullptr);
}

// A stream of the fixed head (terrain set, next id, name table) and a count.
std::vector<uint8_t> HeadWithCount(const std::string& tag, const std::string& setName, int32_t count) {
  // The calls must follow the order in which Load reads the head. The next id is 9, which a test
  // below expects to get back, and the name table is empty.
  TDataStream stream(tag);
  stream.WriteString(setName);
  stream.WriteInt(9);
  TStringList().Save(stream);
  // The cast keeps the bit pattern, so -1 is written as FFFFFFFF and tests how the loader treats a
  // negative count.
  stream.WriteInt(static_cast<uint32_t>(count));
  return stream.Body();
}

class ListCountTest : public WorldTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ListCountTest, CountOutsideTheListsIsRefused) {
  TWorld world;
  TDataStream stream("Vorhelm-3-10");
  stream.Body() = HeadWithCount("Vorhelm-3-10", "city", GetParam());
  EXPECT_FALSE(world.Load(stream));
  EXPECT_TRUE(stream.HasFailed());
}

// With 13 lists, 14 is the first count too many; -1 and INT_MIN cover the negative end.
INSTANTIATE_TEST_SUITE_P(Counts, ListCountTest, ::testing::Values(-1, 14, 1000, INT_MIN));

// The world starts full, so the zero count proves that Load clears every list, the map's tiles
// included, and takes the counter from the stream.
TEST_F(WorldTest, CountOfNoListsLeavesAnEmptyWorld) {
  TWorld world(kOutpostMap);
  Populate(world);
  TDataStream stream("Vorhelm-3-10");
  stream.Body() = HeadWithCount("Vorhelm-3-10", "city", 0);
  ASSERT_TRUE(world.Load(stream));
  EXPECT_EQ(world.Count(), 0);
  EXPECT_EQ(world.PeekNextId(), 9);
}

// Worlds saved before 2.08 were all "city", whatever name they hold; later
// worlds name their set, and an unknown one is refused.
TEST_F(WorldTest, TerrainSetOfTheStreamByVersion) {
  struct Case {
    const char* tag;
    const char* setName;
    bool loads;
  };
  // The same unknown name "desert" loads at 2.0, where the set becomes "city", and fails at 3.10.
  // The last name only ends in a known set and must be refused as well, so the whole name has to
  // match.
  const Case cases[] = {{"Vorhelm-2-0", "desert", true}, {"Vorhelm-3-10", "desert", false},
                        {"Vorhelm-3-10", "city", true},  {"Vorhelm-3-10", "..\\city", false}};
  for (const Case& c : cases) {
    TWorld world;
    TDataStream stream(c.tag);
    stream.Body() = HeadWithCount(c.tag, c.setName, 0);
    EXPECT_EQ(world.Load(stream), c.loads) << c.tag << " " << c.setName;
    if (c.loads) {
      EXPECT_EQ(world.GetGameData().GetTerrainSetName(), "city");
    }
  }
}

TEST_F(WorldTest, TruncatedStreamsFail) {
  TWorld world(kOutpostMap);
  Populate(world);
  const std::vector<uint8_t> bytes = SaveBytes(world, "Vorhelm-3-10");
  // The cuts fall before the first byte, inside the 4-byte length of the set name, a third of the
  // way in, and one byte short of the end. The last shows that even a single missing byte is
  // noticed.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() / 3, bytes.size() - 1}) {
    TWorld loaded;
    TDataStream stream("Vorhelm-3-10");
    stream.Body().assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(loaded.Load(stream)) << cut;
  }
}

// --- the tick ---------------------------------------------------------------------------

class CountingSound : public TAmbientSound {
 public:
  // The play count lives in the test and is held by reference, so it must outlive the sound. The
  // playing flag is public so that a test can end the sound by hand.
  explicit CountingSound(int& plays) : plays_(plays) {}
  void Play() override {
    ++plays_;
    playing = true;
  }
  bool IsPlaying() const override { return playing; }
  void Update() override { ++updates; }

  bool playing = false;
  int updates = 0;

 private:
  int& plays_;
};

TEST_F(WorldTest, AmbientSoundRestartsOnTheTickAfterItEnds) {
  TWorld world;
  int plays = 0;
  auto sound = std::make_unique<CountingSound>(plays);
  // The world takes ownership in SetAmbientSound; this pointer lets the test go on steering the
  // sound and stays valid while the world keeps it.
  CountingSound* node = sound.get();
  world.SetAmbientSound(std::move(sound));
  world.Update(0.1f);
  world.Update(0.2f);
  // The first tick starts the sound and the second finds it still playing, so two ticks make one
  // play.
  EXPECT_EQ(plays, 1);
  node->playing = false;
  world.Update(0.3f);
  EXPECT_EQ(plays, 2);
  world.NotifyTurnEnd();
  // Three ticks have passed, yet the sound was updated once: its Update is driven by the end of a
  // turn, not by the tick.
  EXPECT_EQ(node->updates, 1);
}

// Effects of this kind belong to no list of the world, so they are handed out through the caller's
// batch. One attacking Psyker yields exactly one.
TEST_F(WorldTest, CollectEffectsGathersWhatUnitsStarted) {
  TWorld world;
  Combatant* psyker = PlaceUnit(world, "Psyker", 0, TVector3(2.0f, 2.0f, 0.0f));
  psyker->SetPsychicAttack(true);
  TNewObjects effects;
  world.CollectEffects(effects, 1.0f);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->TypeName(), TSpecialEffectObject::kTypeName);
}

}  // namespace
