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
#include "app/files.h"
#include "app/string_table.h"
#include "session/battle_session.h"
#include "session/hot_seat_mode.h"
#include "session/server_battle.h"
#include "short_mission.h"
#include "sim/world.h"
#include "mission_folder_test.h"
#include "support/sanitizer_sample.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

using short_mission::kShippedScenario;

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

class MissionRunnerTest : public MissionFolderTest {
 protected:
  TMissionSetup MissionSetup(int32_t level, uint32_t seed = 1) const {
    TMissionSetup setup;
    setup.level = level;
    setup.seed = seed;
    return setup;
  }
};

// The set-up text of a mission, line by line from its "Description": the
// level's force points, the computer's fixed points, the player's points a
// unit (4 when absent), the title only when there is one, and the names and
// title in the language's "SinglePlayer" texts, each kept to its line.
TEST_F(MissionRunnerTest, TheGameStartTextIsBuiltFromTheDescriptionAtTheLevel) {
  folder_.Write("Languages/ENG/SinglePlayer_ENG.cfg",
                "# texts\n[1]\nFirst Landing\n[2]\nAnna\n[3]\nBors\n[9]\nTwo\nlines\n");
  GetStringTable()->SetLanguage("ENG");
  const std::string description =
      "# m\n[Description]\nScenario = HQ\nMap = Map\\Outpost\nForce Points = 20,15,10\nTurn Limit = 12\n"
      "Player Name = @2\nAI Name = @3\n";
  struct TCase {
    std::string extra;
    int32_t level;
    std::string expected;
  };
  const std::string head = "[GameStart]\nscenario = HQ\nmap = Map\\Outpost\n";
  const std::vector<TCase> cases = {
      {"MaxFPPerUnit = 7\nTitle = @1\n", 2,
       head + "player1 = Anna\nplayer2 = Bors\nforcePoints1 = 12\nforcePoints2 = 1000\nmaxFPPerUnit1 = 7\n"
              "maxFPPerUnit2 = 4\nturnLimit = 12\nscenarioName = First Landing\n"},
      {"Title =\n", 3,
       head + "player1 = Anna\nplayer2 = Bors\nforcePoints1 = 10\nforcePoints2 = 1000\nmaxFPPerUnit1 = 4\n"
              "maxFPPerUnit2 = 4\nturnLimit = 12\n"},
      {"Title = @9\n", 1,
       head + "player1 = Anna\nplayer2 = Bors\nforcePoints1 = 20\nforcePoints2 = 1000\nmaxFPPerUnit1 = 4\n"
              "maxFPPerUnit2 = 4\nturnLimit = 12\nscenarioName = Two lines\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.extra);
    EXPECT_EQ(MissionGameStartText(description + c.extra, c.level), c.expected);
  }
  // The shipped mission's scenario file is the first "scenario" entry of
  // its folder.
  EXPECT_EQ(FindScenarioFile("SinglePlayer\\Campaign1\\Scenario1"),
            "SinglePlayer\\Campaign1\\Scenario1\\scenario1.cfg");
  EXPECT_EQ(FindScenarioFile("SinglePlayer\\Campaign1"), "");
}

// Level 1 lands the headquarters, three spikers and a missile tank, level 3
// a fourth spiker beside them, each where its "Deploy" line puts it.
TEST_F(MissionRunnerTest, TheComputerLandsWhatItsInstructionsGiveAtTheLevel) {
  struct TCase {
    int32_t level;
    std::vector<std::pair<std::string, float>> units;  // type, x (all land on y = 31)
  };
  const std::vector<TCase> cases = {
      {1, {{"Mech HQ", 2}, {"Spiker", 4}, {"Spiker", 6}, {"Spiker", 8}, {"Missile Tank", 12}}},
      {3, {{"Mech HQ", 2}, {"Spiker", 4}, {"Spiker", 6}, {"Spiker", 8}, {"Spiker", 10}, {"Missile Tank", 12}}},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    // Under the sanitizers one level shows the memory faults the other would.
    if (!sanitizer_sample::Keeps(static_cast<uint32_t>(index), 2)) continue;
    const TCase& c = cases[index];
    SCOPED_TRACE("level " + std::to_string(c.level));
    TMissionRunner runner(MissionSetup(c.level));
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

// The computer writes "AI.dat" and "Node.dat" after each of its turns; a
// computer opponent made afresh from those files gives the same orders in
// the turns after as the one that ran on.
// A mission that opens with a briefing: the person at the machine presses
// the briefing's button, and only then can the player's force land. Each
// further briefing is pressed when its turn shows it.
TEST_F(MissionRunnerTest, TheBriefingsArePressedAwayAndThePlayersForceLands) {
  TMissionSetup setup = MissionSetup(1);
  setup.scenarioFolder = "SinglePlayer\\Campaign1\\Scenario2";
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  ASSERT_EQ(runner.Run(2).failure, "");
  ASSERT_FALSE(runner.IsOver());
  int32_t playerUnits = 0;
  const TCombatantList& units = runner.Mode().GetServerBattle().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    if (units.UnitAt(i) != nullptr && units.UnitAt(i)->GetOwner() == 0) ++playerUnits;
  }
  EXPECT_GT(playerUnits, 0);
  // The turn-1 briefing has gone from the screens and its line is passed.
  EXPECT_GE(runner.Mode().GetDirectionIndex(), 1U);
}

TEST_F(MissionRunnerTest, AComputerTakenUpFromItsFilesGivesTheOrdersOfTheOneThatRanOn) {
  constexpr int32_t kTakeUpTurn = 3;
  constexpr int32_t kLastTurn = 4;
  const auto ordersOf = [](const TMissionRunner& runner, int32_t turn) {
    return OrdersBody(runner.GameFolder() + "Orders/orders2_G00000001_T" + std::to_string(turn) + ".dvx");
  };
  std::map<int32_t, std::string> ranOn;
  {
    TMissionRunner runner(MissionSetup(1, 7));
    ASSERT_TRUE(runner.Start()) << runner.GetFailure();
    ASSERT_EQ(runner.Run(2).failure, "");
    // The deployment turn was the computer's first.
    EXPECT_TRUE(FileExists(runner.GameFolder() + TAIPlayer::kStateFile));
    EXPECT_TRUE(FileExists(runner.GameFolder() + TAIPlayer::kNodeFile));
    const TMissionOutcome outcome = runner.Run(kLastTurn);
    ASSERT_EQ(outcome.failure, "");
    ASSERT_FALSE(outcome.over);
    for (int32_t turn = kTakeUpTurn; turn < kLastTurn; ++turn) {
      ranOn[turn] = ordersOf(runner, turn);
      ASSERT_FALSE(ranOn[turn].empty()) << turn;
    }
  }
  TMissionRunner runner(MissionSetup(1, 7));
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  ASSERT_EQ(runner.Run(kTakeUpTurn).failure, "");
  const TAIPlayer* before = runner.Computer();
  ASSERT_TRUE(runner.ContinueComputerFromFiles()) << runner.GetFailure();
  ASSERT_NE(runner.Computer(), before);
  EXPECT_TRUE(runner.Computer()->IsStarted());
  EXPECT_FALSE(runner.Computer()->Records().empty());
  ASSERT_EQ(runner.Run(kLastTurn).failure, "");
  for (int32_t turn = kTakeUpTurn; turn < kLastTurn; ++turn) EXPECT_EQ(ordersOf(runner, turn), ranOn[turn]) << turn;
}

// Against a side that lands one unit (a grunt or a grenadier) and gives no
// orders, the computer's force at the highest level wins the mission within
// a short turn limit.
TEST_F(MissionRunnerTest, AMissionAgainstASideThatGivesNoOrdersEndsInTheComputersWin) {
  const std::string text = short_mission::Shortened(folder_.Read(kShippedScenario));
  ASSERT_FALSE(HasFailure());
  folder_.Write("SinglePlayer/Trial/Scenario1/scenario1.cfg", text);
  TMissionSetup setup = MissionSetup(3, 11);
  setup.scenarioFolder = "SinglePlayer\\Trial\\Scenario1";
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  const TMissionOutcome outcome = runner.Run();
  EXPECT_EQ(outcome.failure, "");
  EXPECT_TRUE(outcome.over);
  EXPECT_EQ(outcome.winner, 1);
  EXPECT_GE(outcome.turns, 2);
  EXPECT_LE(outcome.turns, runner.TurnLimit());
}

}  // namespace
