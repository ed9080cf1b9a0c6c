// The first mission of the data set played headless through the screens
// with crafted files in place of its own: a group that names one unit many
// times, and a node graph of one long chain given with the map or as the
// saved graph of a level that is continued. The computer's turns are
// computed and the game goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_group.h"
#include "ai/ai_player.h"
#include "ai/movement_class.h"
#include "ai/node_graph.h"
#include "app/files.h"
#include "app/log.h"
#include "program/mission_runner.h"
#include "mission_folder_test.h"
#include "support/sanitizer_sample.h"

namespace {

constexpr const char* kScenario = "SinglePlayer/Campaign1/Scenario1/scenario1.cfg";
constexpr int32_t kChainNodes = 300000;

// A chain of nodes, each joined to the next at a twentieth of a tile, in
// rows that turn at the map's sides; every class may pass.
void WriteChainGraph(const std::string& path, int32_t nodes = kChainNodes) {
  constexpr int32_t kRow = 600;
  TNodeGraph chain;
  for (int32_t i = 0; i < nodes; ++i) {
    const int32_t row = i / kRow;
    const int32_t column = row % 2 == 0 ? i % kRow : kRow - 1 - i % kRow;
    chain.AddNode(TVector3(0.5f + 0.05f * static_cast<float>(column), 0.5f + 0.06f * static_cast<float>(row), 0.0f));
  }
  const std::vector<float> open(kMovementClassCount, 0.05f);
  for (int32_t i = 0; i + 1 < nodes; ++i) {
    ASSERT_TRUE(chain.Connect(i, i + 1));
    chain.Node(i)->SetCostsOfConnectionTo(i + 1, open);
    chain.Node(i + 1)->SetCostsOfConnectionTo(i, open);
  }
  ASSERT_TRUE(chain.Save(path));
}

std::string Log() {
  TTextBuffer log;
  return log.Load(GetLogPath()) ? log.Text() : std::string();
}

class CraftedMissionFilesTest : public MissionFolderTest {
 protected:
  static TMissionSetup AtLevelThree() {
    TMissionSetup setup;
    setup.level = 3;
    setup.seed = 1;
    return setup;
  }
  // The shipped scenario with a first group line of its own.
  void PutGroupFirst(const std::string& groupLine) {
    std::string text = folder_.Read(kScenario);
    const std::size_t groups = text.find("[Groups]\n");
    ASSERT_NE(groups, std::string::npos);
    text.insert(groups + 9, groupLine + "\n");
    folder_.Write(kScenario, text);
  }
  static int32_t ShippedGraphNodes() {
    TNodeGraph shipped;
    EXPECT_TRUE(shipped.Load("Map/Foundry.nde"));
    return shipped.NodeCount();
  }
};

// The strike group names s1 65 times: its commands reach s1 once, and the
// computer's orders of every turn are computed.
TEST_F(CraftedMissionFilesTest, AGroupNamingOneUnitManyTimesCommandsItOnce) {
  std::string group = "Group | id = strike";
  for (int32_t i = 0; i < 65; ++i) group += " | id = s1";
  PutGroupFirst(group);
  ASSERT_FALSE(HasFailure());
  TMissionRunner runner(AtLevelThree());
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  const TMissionOutcome outcome = runner.Run(5);
  EXPECT_EQ(outcome.failure, "");
  // The computer's force may have won by then.
  EXPECT_TRUE(outcome.over || runner.Turn() == 5);
  const TAIPlayer& computer = *runner.Computer();
  const int32_t strike = computer.FindGroup("strike");
  ASSERT_GE(strike, 0);
  const TAIGroup& members = *computer.Groups()[static_cast<std::size_t>(strike)];
  ASSERT_EQ(members.GetMemberCount(), 1);
  EXPECT_EQ(members.GetMember(0), "s1");
}

// A chain of 300,000 nodes with the map: the graph is refused with a word
// in the log, and the computer plays without one.
TEST_F(CraftedMissionFilesTest, AMapGraphOfAVeryLongChainIsRefusedAndTheMissionPlaysOn) {
  WriteChainGraph("Map/Foundry.nde");
  ASSERT_FALSE(HasFailure());
  TMissionRunner runner(AtLevelThree());
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  EXPECT_EQ(runner.Computer()->GetNodeGraph().NodeCount(), 0);
  EXPECT_NE(Log().find("AI: the mission map \"Map\\Foundry\" has no node graph"), std::string::npos);
  EXPECT_NE(Log().find("Foundry.nde is damaged or holds more than " + std::to_string(TNodeGraph::kMaxNodes) + " nodes"),
            std::string::npos)
      << Log();
  const TMissionOutcome outcome = runner.Run(5);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(runner.Turn(), 5);
}

// A chain as long as a graph may be is taken, and the computer plans over
// it turn after turn: its searches walk the chain without a call per node.
TEST_F(CraftedMissionFilesTest, AMapGraphOfAChainAtTheBoundIsWalkedAndTheMissionPlaysOn) {
  WriteChainGraph("Map/Foundry.nde", TNodeGraph::kMaxNodes);
  ASSERT_FALSE(HasFailure());
  TMissionRunner runner(AtLevelThree());
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  EXPECT_EQ(runner.Computer()->GetNodeGraph().NodeCount(), TNodeGraph::kMaxNodes);
  const TMissionOutcome outcome = runner.Run(4);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(runner.Turn(), 4);
}

// The same chain as the saved graph of a level that is continued: the
// computer takes the map's own graph instead and plays on.
TEST_F(CraftedMissionFilesTest, ASavedGraphOfAVeryLongChainGivesWayToTheMapsGraph) {
  if (!sanitizer_sample::Keeps(1, 2)) GTEST_SKIP() << "sampled out under the sanitizers";
  TMissionRunner runner(AtLevelThree());
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  ASSERT_EQ(runner.Run(3).failure, "");
  WriteChainGraph(runner.GameFolder() + TAIPlayer::kNodeFile);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(runner.ContinueComputerFromFiles()) << runner.GetFailure();
  const int32_t shipped = ShippedGraphNodes();
  EXPECT_GT(shipped, 0);
  EXPECT_EQ(runner.Computer()->GetNodeGraph().NodeCount(), shipped);
  const TMissionOutcome outcome = runner.Run(5);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(runner.Turn(), 5);
}

// A player's race that no unit belongs to would leave nothing to land and
// the mission lost at once: the level is refused with the reason instead.
TEST_F(CraftedMissionFilesTest, APlayerRaceWithoutUnitsIsRefusedWithTheReason) {
  std::string text = folder_.Read(kScenario);
  const std::size_t race = text.find("Player Race = marn");
  ASSERT_NE(race, std::string::npos);
  text.replace(race, 18, "Player Race = zzzz");
  folder_.Write(kScenario, text);
  TMissionRunner runner(AtLevelThree());
  EXPECT_FALSE(runner.Start());
  const std::string reason = "the player's race \"zzzz\" has no units in the game's data";
  EXPECT_NE(runner.GetFailure().find(reason), std::string::npos) << runner.GetFailure();
  EXPECT_NE(Log().find("level refused: " + reason), std::string::npos) << Log();
}

// The same for the computer's race: a computer without a force to land is
// refused with its reason before the level starts.
TEST_F(CraftedMissionFilesTest, AComputerRaceWithoutUnitsIsRefusedWithTheReason) {
  std::string text = folder_.Read(kScenario);
  const std::size_t race = text.find("AI Race = mech");
  ASSERT_NE(race, std::string::npos);
  text.replace(race, 14, "AI Race = yyyy");
  folder_.Write(kScenario, text);
  TMissionRunner runner(AtLevelThree());
  EXPECT_FALSE(runner.Start());
  const std::string reason = "the computer's race \"yyyy\" has no units in the game's data";
  EXPECT_NE(runner.GetFailure().find(reason), std::string::npos) << runner.GetFailure();
  EXPECT_NE(Log().find("level refused: " + reason), std::string::npos) << Log();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Lines of the computer's script that cannot be carried out are refused,
// each once with its reason in the log, and the mission plays on.
TEST_F(CraftedMissionFilesTest, ScriptLinesThatCannotBeCarriedOutAreToldOnceWithTheirReason) {
  std::string manyUnits;
  for (int32_t i = 0; i < 101; ++i) {
    manyUnits += "Deploy | Spiker | id = m" + std::to_string(i) + " | 12,29 | level = 1,2,3 | turn = 1\n";
  }
  const struct {
    const char* what;
    std::string line;
    std::string replacement;
    std::string told;
    std::string neverTold;
  } cases[] = {
      {"an unknown unit type", "Deploy | Spiker | id = s4 | 10,31", "Deploy | Zapper | id = s4 | 10,31",
       "Invalid Unit Type: Deploy | Zapper | id = s4 | 10,31", "Deploy: no unit type"},
      {"a deployment off the map", "Deploy | Spiker | id = s4 | 10,31", "Deploy | Spiker | id = s4 | 10,900",
       "Deployment off the map: Deploy | Spiker | id = s4 | 10,900", ""},
      {"a deployment at no finite point", "Deploy | Spiker | id = s4 | 10,31", "Deploy | Spiker | id = s4 | 1e39,31",
       "Position not finite: Deploy | Spiker | id = s4 | 1e39,31", ""},
      {"more than 100 units", "CombatReaction | id = strike", manyUnits + "CombatReaction | id = strike",
       "The script deploys more than 100 units; the lines after the last of them are left out", ""},
      {"an unknown patrol route", "route = yard", "route = nowhere", "Invalid Route: Patrol | id = s3 | route = nowhere",
       ""},
  };
  const std::string shipped = folder_.Read(kScenario);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = shipped;
    const std::size_t at = text.find(c.line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.line.size(), c.replacement);
    folder_.Write(kScenario, text);
    const std::size_t logBefore = Log().size();
    {
      TMissionRunner runner(AtLevelThree());
      ASSERT_TRUE(runner.Start()) << runner.GetFailure();
      const TMissionOutcome outcome = runner.Run(4);
      EXPECT_EQ(outcome.failure, "");
    }
    ResetGame();
    const std::string log = Log().substr(logBefore);
    EXPECT_EQ(Occurrences(log, c.told), 1U) << log;
    if (!c.neverTold.empty()) {
      EXPECT_EQ(log.find(c.neverTold), std::string::npos) << log;
    }
  }
}

}  // namespace
