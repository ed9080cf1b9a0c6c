// The real program with a designed map: `dvx designer` opens the designer on
// its start screen, and the game server creates a game on a map the designer
// saved and computes its turns from the players' orders.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

#include "session/designer_map.h"  // tests/session
#include "session/game_record.h"
#include "session/map_designer_mode.h"
#include "session/server_game.h"  // tests/session
#include "session/turn_file_reader.h"
#include "sim/turn_simulator.h"
#include "support/headless_run.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/map.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

// The sample orders of the infantry battle deploy where the designed map's
// boxes lie.
const char* const kBattle = "infantry";

class DesignerProgramTest : public designer_map::DesignerFixture {
 protected:
  void SetUp() override {
    designer_map::DesignerFixture::SetUp();
    program_ = folder_.Path() / "bin" / "dvx";
    fs::create_directories(program_.parent_path());
    fs::copy_file(DVX_PROGRAM, program_);
    fs::copy(DVX_DATA_DIR, program_.parent_path(), fs::copy_options::recursive);
  }

  // Runs the program from the test's folder, headless, for a few frames;
  // standard error goes to `errors_`. Returns the exit status.
  int Run(const std::vector<std::string>& arguments) {
    const int status =
        test_program::RunHeadless(program_.string(), arguments, folder_.Path(), folder_.Path() / "stderr.txt");
    errors_ = folder_.Read("stderr.txt");
    return status;
  }

  // The designed map saved in the program's map folder and in the test's
  // (where the players' side reads it).
  void DesignMapInProgramFolder() {
    const fs::path here = fs::current_path();
    fs::current_path(program_.parent_path());
    {
      TMapDesignerMode mode;
      ASSERT_TRUE(designer_map::Build(mode));
    }
    fs::current_path(here);
    for (const char* extension : {".map", ".ara", ".pts", ".vsn", ".nde"}) {
      const std::string name = std::string(designer_map::kName) + extension;
      fs::copy_file(program_.parent_path() / "Map" / name, folder_.Path() / "Map" / name,
                    fs::copy_options::overwrite_existing);
    }
  }

  fs::path program_;
  std::string errors_;
};

TEST_F(DesignerProgramTest, TheDesignerOptionOpensTheDesignersStartScreen) {
  ASSERT_EQ(Run({"designer"}), 0) << errors_;
  const std::string log = folder_.Read("bin/VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("Map designer\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Screen shown: Map Designer Start\n"), std::string::npos) << log;
  EXPECT_NE(log.find("First loop completed\n"), std::string::npos) << log;
}

TEST_F(DesignerProgramTest, TheServerPlaysAGameOnADesignedMap) {
  DesignMapInProgramFolder();
  if (HasFatalFailure()) return;
  const std::string setup = std::string("start_") + kBattle + ".cfg";
  folder_.Write(setup, std::string("# a battle on the designed map\n[GameStart]\nscenario = WipeOut\nmap = ") +
                           designer_map::kName +
                           "\nplayer1 = Marines\nplayer2 = Machina\nforcePoints1 = 30\nforcePoints2 = 30\n"
                           "maxFPPerUnit1 = 8\nmaxFPPerUnit2 = 8\nturnLimit = 25\n");
  fs::create_directories("T0");
  ASSERT_EQ(Run({"--server", setup, "T0"}), 0) << errors_;
  for (int32_t turn = 1; turn <= 2; ++turn) {
    std::string error;
    ASSERT_TRUE(server_game::WriteOrders(kBattle, turn, error)) << error;
    fs::create_directories(server_game::Folder(turn));
    ASSERT_EQ(Run({"--server", server_game::FileOf(kBattle, "gamestate", turn - 1), server_game::OrdersFile(0, turn),
                   server_game::OrdersFile(1, turn), server_game::Folder(turn)}),
              0)
        << errors_;
  }
  // Player 1 reads the game back: the designed map, with both sides'
  // units placed in their boxes.
  TTurnSimulator sim;
  TGameRecord record;
  TTurnFileHead head;
  std::string error;
  for (const std::string& file : server_game::ReceivedFiles(kBattle, 0, 3)) {
    ASSERT_TRUE(LoadTurnFile(sim, record, file, head, error)) << error;
  }
  EXPECT_EQ(head.turn, 2);
  EXPECT_EQ(sim.GetWorld().GetMap().GetWidth(), designer_map::kSize);
  int32_t own = 0;
  const TCombatantList& units = sim.GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 0) ++own;
  }
  EXPECT_EQ(own, 3);
}

}  // namespace
