// A crowded battle, where every step is tested against the units near it
// and every unit looks only at the objects within its sight, computes the
// very same turn as when each step is tested against every unit and each
// unit looks at every object: the same events in the same order, the same
// world at the end, the same flags of the units on every tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "sim/action_resolver.h"
#include "sim/unit_events.h"
#include "support/reference_battle.h"
#include "support/sanitizer_sample.h"
#include "support/temp_folder.h"
#include "units/combatant_list.h"
#include "units/movement_order.h"
#include "units/order_list.h"
#include "world/map.h"
#include "sim/world.h"
#include "units/sight_resolver.h"

namespace {

// Each unit's place and both sides' flags (after a bar), a line a tick.
void AppendUnits(const TTurnSimulator& battle, std::string& text) {
  const TCombatantList& units = battle.GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const TGameObject* unit = units.GetAt(i);
    text += std::to_string(unit->Position().x) + "," + std::to_string(unit->Position().y) + '|' +
            static_cast<char>('0' + (unit->TestFlag(0) ? 1 : 0) + (unit->TestFlag(1) ? 2 : 0)) + ' ';
  }
  text += '\n';
}

struct TTurnResult {
  std::string units;
  std::vector<uint8_t> events;
  std::vector<uint8_t> world;
  int32_t refusedSteps = 0;
};

class CrowdedBattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    DestroyGameDataConfig();
  }
  void TearDown() override { DestroyGameDataConfig(); }

  // The armies stand in two columns a few squares either side of the middle
  // of the map, with less than a square between units, and walk across the
  // map through one another.
  static std::unique_ptr<TTurnSimulator> MakeCrowdedBattle(int32_t perSide) {
    auto sim = std::make_unique<TTurnSimulator>();
    TWorld& world = sim->GetWorld();
    if (!world.LoadMapFile("Map\\Foundry.map")) return nullptr;
    const float middle = static_cast<float>(world.GetMap().GetWidth()) * 0.5f;
    reference_battle::TArmy attackers = reference_battle::FoundryAttackers();
    reference_battle::TArmy defenders = reference_battle::FoundryDefenders(0.0f);
    attackers.column = middle - 3.0f;
    defenders.column = middle + 3.0f;
    const std::vector<Combatant*> left = reference_battle::PlaceArmy(world, attackers, perSide);
    const std::vector<Combatant*> right = reference_battle::PlaceArmy(world, defenders, perSide);
    // They hold their fire: the walks and the sightings are what is tested.
    const float width = static_cast<float>(world.GetMap().GetWidth());
    for (const std::vector<Combatant*>* army : {&left, &right}) {
      for (Combatant* unit : *army) {
        sim->GetResolver().SetReactionRules(*unit, 0.0f, "HoldFire", "Combat");
        const TVector3 at = unit->Position();
        const float across = at.x < middle ? width - 3.0f : 2.0f;
        sim->GetOrders().Add(
            std::make_unique<TMovementOrder>(unit->GetId(), sim->GetResolver(), TVector3(across, at.y, 0.0f), true));
      }
    }
    return sim;
  }

  static TTurnResult Compute(int32_t perSide, bool unitIndex, bool sightShortcuts) {
    TTurnResult result;
    std::unique_ptr<TTurnSimulator> sim = MakeCrowdedBattle(perSide);
    if (sim == nullptr) return result;
    TTurnSimulator& battle = *sim;
    battle.GetResolver().SetUnitIndex(unitIndex);
    battle.GetSight().SetPassShortcuts(sightShortcuts);
    reference_battle::RunServerTurn(
        battle, [&battle, &result] { AppendUnits(battle, result.units); }, sanitizer_sample::TickLimit(60));
    result.events = reference_battle::EventBytes(battle);
    result.world = reference_battle::WorldBytes(battle);
    // A refused step turns the unit to face it, in place.
    const TEventList& events = battle.GetEvents();
    for (int32_t i = 0; i < events.GetEventCount(); ++i) {
      if (dynamic_cast<const TFacingEvent*>(events.GetEvent(i)) != nullptr) ++result.refusedSteps;
    }
    return result;
  }

  TTempFolder folder_;
};

TEST_F(CrowdedBattleTest, UnitsNearOnlyGiveTheSameTurnAsEveryPair) {
  struct TWay {
    const char* name;
    bool unitIndex;
    bool sightShortcuts;
  };
  const TWay ways[] = {{"every pair again", false, false}, {"steps near only", true, false}, {"sight near only", false, true}, {"both", true, true}};
  for (const int32_t perSide : {6, 24, 48}) {
    const TTurnResult everyPair = Compute(perSide, false, false);
    // A battle without crowding or sighting would prove nothing.
    ASSERT_GT(everyPair.events.size(), 10000u);
    EXPECT_GT(everyPair.refusedSteps, 0);
    // Some unit is seen by both sides.
    ASSERT_NE(everyPair.units.find("|3"), std::string::npos);
    for (const TWay& way : ways) {
      SCOPED_TRACE(std::to_string(perSide) + " a side, " + way.name);
      const TTurnResult nearOnly = Compute(perSide, way.unitIndex, way.sightShortcuts);
      EXPECT_EQ(everyPair.refusedSteps, nearOnly.refusedSteps);
      EXPECT_TRUE(everyPair.units == nearOnly.units);
      EXPECT_TRUE(everyPair.events == nearOnly.events);
      EXPECT_TRUE(everyPair.world == nearOnly.world);
    }
  }
}

TEST_F(CrowdedBattleTest, TheUnitIndexIsUsedByDefault) {
  TTurnSimulator sim;
  EXPECT_TRUE(sim.GetResolver().UsesUnitIndex());
}

}  // namespace
