// The turns `dvx --server` computes for a game made from the test game data
// ("testConfig"): each from that data, as the game's first, or refused
// naming the file when it no longer gives that data; a game of the
// installation's data is computed from that data as it stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "session/server_battle.h"
#include "session/server_game.h"  // tests/session
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/data_set_folder_test.h"
#include "support/server_program.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

// The grunt of player 1 lands on turn 1 and on turn 2 walks away, farther
// than a turn takes it: its walk is its speed.
const char* const kRoundsBattle = "rounds";
const std::string kTestDataFile = "Configs/Test Drannoc Data.cfg";
// The grunt's "Speed" in the installation's data, distances per turn.
constexpr float kGruntSpeed = 5.0f;

using server_game::ReadText;

// The installation's game data with every unit twice as fast and the
// version given.
std::string FastGameData(const std::string& version) {
  std::istringstream in(ReadText(fs::path(DVX_DATA_DIR) / "Configs" / "Drannoc Data.cfg"));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    const std::size_t key = line.find_first_not_of(' ');
    if (key != std::string::npos && line.compare(key, 8, "Speed = ") == 0) {
      line = line.substr(0, key) + "Speed = " + std::to_string(2.0 * std::stod(line.substr(key + 8)));
    } else if (key != std::string::npos && line.compare(key, 10, "Version = ") == 0) {
      line = line.substr(0, key) + "Version = " + version;
    }
    text += line + "\n";
  }
  return text;
}

// The probes of the gamestates hold the game data of the game they read:
// the fixture makes that afresh after the test.
class ServerTestGameDataTest : public DataSetFolderTest {
 protected:
  void SetUp() override {
    DataSetFolderTest::SetUp();
    program_ = server_program::ProgramCopy(folder_.Path());
  }

  // Writes the test game data where the program reads it and where the
  // test's own probes do.
  void WriteTestGameData(const std::optional<std::string>& text) const {
    for (const fs::path& root : {program_.parent_path(), folder_.Path()}) {
      fs::remove(root / kTestDataFile);
      if (text) std::ofstream(root / kTestDataFile, std::ios::binary) << *text;
    }
  }

  // `dvx --server` makes the game into "T0", from the test game data when
  // asked; the folders of an earlier game go first.
  void NewGame(bool testData) {
    for (int32_t turn = 0; turn <= 2; ++turn) fs::remove_all(server_game::Folder(turn));
    fs::create_directories(server_game::Folder(0));
    const std::string setup = std::string("start_") + kRoundsBattle + ".cfg";
    std::ofstream(setup, std::ios::binary | std::ios::trunc) << server_game::SetUpWith(
        kRoundsBattle, "turnLimit = 25", std::string("turnLimit = 25\ntestConfig = ") + (testData ? "YES" : "NO"));
    const server_program::TServerRun run = server_program::Serve(folder_.Path(), {setup, server_game::Folder(0)});
    ASSERT_EQ(run.status, 0) << run.output;
  }

  // The scripted orders of the turn, then `dvx --server` on them into the
  // turn's folder.
  server_program::TServerRun Turn(int32_t turn) {
    std::string error;
    EXPECT_TRUE(server_game::WriteOrders(kRoundsBattle, turn, error)) << error;
    fs::create_directories(server_game::Folder(turn));
    return server_program::Serve(folder_.Path(), {server_game::FileOf(kRoundsBattle, "gamestate", turn - 1),
                                                  server_game::OrdersFile(0, turn), server_game::OrdersFile(1, turn),
                                                  server_game::Folder(turn)});
  }

  // Where player 1's grunt stands in the gamestate written by turn `turn`.
  static std::optional<TVector3> GruntAfter(int32_t turn) {
    TServerBattle probe;
    if (!probe.LoadGameState(server_game::FileOf(kRoundsBattle, "gamestate", turn))) {
      ADD_FAILURE() << probe.GetError();
      return std::nullopt;
    }
    const TCombatantList& units = probe.GetSimulator().GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit->GetOwner() == 0 && unit->GetType().GetName() == "Grunt") return unit->Position();
    }
    ADD_FAILURE() << "no grunt of player 1 after turn " << turn;
    return std::nullopt;
  }

  // How far player 1's grunt walked on turn 2 of a game played to it.
  static float GruntWalk() {
    const std::optional<TVector3> landed = GruntAfter(1);
    const std::optional<TVector3> walked = GruntAfter(2);
    return landed && walked ? landed->DistanceTo(*walked) : -1.0f;
  }

  fs::path program_;
};

// The installation's game and the test data's game play the same orders;
// the test data's units are twice as fast, and so its grunt walks farther
// on turn 2 than the installation's speed takes any grunt in a turn: turns
// 1 and 2 are computed from the test data, and the status says its version. The test data file lies there while the
// installation's game is played: the gamestate decides the data, not the
// file's presence.
TEST_F(ServerTestGameDataTest, TheTurnsOfATestDataGameAreComputedFromThatData) {
  WriteTestGameData(FastGameData("1.0-fast"));
  float walks[2] = {};
  for (const bool testData : {false, true}) {
    SCOPED_TRACE(testData ? "the test data's game" : "the installation's game");
    NewGame(testData);
    if (HasFatalFailure()) return;
    for (int32_t turn = 1; turn <= 2; ++turn) {
      const server_program::TServerRun run = Turn(turn);
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output.find("other game data"), std::string::npos) << run.output;
      const std::string status = ReadText(server_game::FileOf(kRoundsBattle, "status", turn));
      EXPECT_NE(status.find(testData ? "\ndataVersion = 1.0-fast\n" : "\ndataVersion = 1.0\n"), std::string::npos)
          << status;
    }
    walks[testData ? 1 : 0] = GruntWalk();
  }
  // No unit walks farther in a turn than its speed; the grunt sets out and
  // walks the turn through, farther than half of it.
  EXPECT_GT(walks[0], 0.5f * kGruntSpeed);
  EXPECT_LE(walks[0], kGruntSpeed);
  EXPECT_GT(walks[1], kGruntSpeed);
  EXPECT_LE(walks[1], 2.0f * kGruntSpeed);
}

// A test data game whose file is gone, or no longer gives the data the game
// was made with, has no turn computed: it is refused naming the file, and
// nothing is written. With the file as it was, the same turn is computed.
TEST_F(ServerTestGameDataTest, ATurnWithoutTheGamesTestDataIsRefusedNamingTheFile) {
  const std::string fast = FastGameData("1.0-fast");
  WriteTestGameData(fast);
  NewGame(true);
  if (HasFatalFailure()) return;
  const std::string unloaded = "of a game made from the test game data (testConfig), which does not load: ";
  const std::string changed = "of a game made from the test game data (testConfig), and the file " + kTestDataFile +
                              " now holds other game data than the game was made with (";
  struct TCase {
    std::string what;
    std::optional<std::string> data;
    std::string said;
  };
  const TCase cases[] = {
      {"removed", std::nullopt, unloaded + "Unable to open file " + kTestDataFile},
      {"emptied", "", unloaded + "the file " + kTestDataFile + " is empty"},
      {"without units", "# test data\n[Version Info]\n  Version = 1.0-fast\n",
       unloaded + "the file " + kTestDataFile + " gives no unit type"},
      {"another version", FastGameData("1.1-fast"),
       changed + "version \"1.1-fast\", the game's \"1.0-fast\"); its turns are computed from no other data"},
      {"changed, the same version", fast + "# a comment added\n", changed + "both of version \"1.0-fast\")"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestGameData(c.data);
    fs::remove_all(server_game::Folder(1));
    const server_program::TServerRun run = Turn(1);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("gamestate_G" + std::string(kRoundsBattle) + "_T0.dvx is " + c.said), std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_empty(server_game::Folder(1)));
  }
  WriteTestGameData(fast);
  fs::remove_all(server_game::Folder(1));
  const server_program::TServerRun run = Turn(1);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(ReadText(server_game::FileOf(kRoundsBattle, "status", 1)).find("\ndataVersion = 1.0-fast\n"), std::string::npos);
}

// A game of the installation's data is computed from that data even when it
// changed since the game was made, which the log notes: an update of the
// program must not stop the running games.
TEST_F(ServerTestGameDataTest, AnInstallationGameIsComputedFromTheDataAsItStandsWithANote) {
  NewGame(false);
  if (HasFatalFailure()) return;
  const fs::path data = program_.parent_path() / "Configs" / "Drannoc Data.cfg";
  std::ofstream(data, std::ios::binary | std::ios::app) << "# changed after the game was made\n";
  const server_program::TServerRun run = Turn(1);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("the gamestate was computed with other game data than this installation's"),
            std::string::npos)
      << run.output;
  EXPECT_NE(ReadText(server_game::FileOf(kRoundsBattle, "status", 1)).find("\ndataVersion = 1.0\n"), std::string::npos);
}

}  // namespace
