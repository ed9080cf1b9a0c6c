// The first mission of the data set played headless through the screens:
// the computer lands what its instructions give at the level, writes its
// files after each of its turns, takes up a game from those files with the
// same orders as the game that ran on, and wins against a side that gives
// no orders within the turn limit.
#include "program/mission_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "app/data_stream.h"
#include "session/battle_session.h"
#include "session/hot_seat_mode.h"
#include "session/server_battle.h"
#include "support/game_folder_test.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/unit_type.h"
#include "world/ammo_dump.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScenario = "SinglePlayer/Campaign1/Scenario1/scenario1.cfg";

// The computer's units in the last computed turn (its headquarters is an
// ammunition dump), by type, with places, west to east.
std::vector<std::pair<std::string, TVector3>> ComputerUnits(TMissionRunner& runner) {
  std::vector<std::pair<std::string, TVector3>> units;
  const TWorld& world = runner.Mode().GetServerBattle().GetWorld();
  const TCombatantList& list = world.GetUnits();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Combatant* unit = list.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 1) units.emplace_back(unit->GetType().GetName(), unit->Position());
  }
  const TAmmoDumpList& dumps = world.GetAmmoDumps();
  for (int32_t i = 0; i < dumps.Count(); ++i) {
    const auto* dump = dynamic_cast<const AmmoDump*>(dumps.GetAt(i));
    if (dump != nullptr && dump->GetOwner() == 1) units.emplace_back(dump->GetType().GetName(), dump->Position());
  }
  std::sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
  return units;
}

std::string OrdersBody(const std::string& file) {
  TDataStream stream;
  if (!stream.LoadFromFile(file)) return std::string();
  return std::string(stream.Body().begin(), stream.Body().end());
}

class MissionRunnerTest : public GameFolderTest {
 protected:
  TMissionSetup Setup(int32_t level, uint32_t seed = 1) const {
    TMissionSetup setup;
    setup.level = level;
    setup.seed = seed;
    return setup;
  }
};

// Level 1 lands the headquarters and two spikers, level 3 two spikers
// more and a missile tank, each where its "Deploy" line puts it.
TEST_F(MissionRunnerTest, TheComputerLandsWhatItsInstructionsGiveAtTheLevel) {
  struct TCase {
    int32_t level;
    std::vector<std::pair<std::string, float>> units;  // type, x (all land on y = 31)
  };
  const std::vector<TCase> cases = {
      {1, {{"Mech HQ", 2}, {"Spiker", 4}, {"Spiker", 6}}},
      {3, {{"Mech HQ", 2}, {"Spiker", 4}, {"Spiker", 6}, {"Spiker", 8}, {"Spiker", 10}, {"Missile Tank", 12}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TMissionRunner runner(Setup(c.level));
    ASSERT_TRUE(runner.Start()) << runner.GetFailure();
    // The deployment is computed once the computer sits down to its
    // second turn.
    const TMissionOutcome outcome = runner.Run(2);
    ASSERT_EQ(outcome.failure, "");
    ASSERT_FALSE(outcome.over);
    const std::vector<std::pair<std::string, TVector3>> units = ComputerUnits(runner);
    ASSERT_EQ(units.size(), c.units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      EXPECT_EQ(units[i].first, c.units[i].first) << i;
      EXPECT_NEAR(units[i].second.x, c.units[i].second, 0.5f) << i;
      EXPECT_NEAR(units[i].second.y, 31.0f, 0.5f) << i;
    }
  }
}

}  // namespace
