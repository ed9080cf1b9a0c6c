// The server job's entry run in this process with the rules and maps of a
// named folder: it writes what the server battle itself writes from the
// same files, and a folder it cannot enter fails the run with no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "app/version_info.h"
#include "session/server_battle.h"
#include "session/server_mode.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const char* const kGameFiles[] = {"results1_Gduel_T0.dvx", "results2_Gduel_T0.dvx", "gamestate_Gduel_T0.dvx",
                                  "status_Gduel_T0.dvx"};

class ServerCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(DVX_DATA_DIR, folder_.Path("data"), fs::copy_options::recursive);
    fs::copy_file(fs::path(DVX_DATA_DIR) / "Scenarios" / "GameStart WipeOut.cfg", folder_.Path("start_duel.cfg"));
    fs::create_directories(folder_.Path("command"));
    fs::create_directories(folder_.Path("direct"));
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }
  void TearDown() override {
    fs::current_path(folder_.Path());
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  // The entry's run of a new game into "command", reading from `programFolder`.
  int RunCommand(const fs::path& programFolder) {
    const int status = RunServerCommandIn({"--log=" + folder_.Path("server.log").string(),
                                           folder_.Path("start_duel.cfg").string(), folder_.Path("command").string()},
                                          programFolder.string());
    fs::current_path(folder_.Path());
    return status;
  }

  // The run chooses its log, sets the headless switch and enters the
  // program's folder, for the rest of the process.
  TProcessStateGuard kept_;
  TTempFolder folder_;
};

TEST_F(ServerCommandTest, ANewGameFromTheNamedFolderIsTheServerBattlesOwn) {
  ASSERT_EQ(RunCommand(folder_.Path("data")), 0);
  DestroyGameDataConfig();
  DestroyVersionInfo();
  fs::current_path(folder_.Path("data"));
  TServerBattle battle;
  ASSERT_TRUE(battle.ProcessFile({folder_.Path("start_duel.cfg").string(), folder_.Path("direct").string()}))
      << battle.GetError();
  for (const char* file : kGameFiles) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> command = folder_.ReadBytes(std::string("command/") + file);
    EXPECT_FALSE(command.empty());
    EXPECT_EQ(command, folder_.ReadBytes(std::string("direct/") + file));
  }
}

TEST_F(ServerCommandTest, AFolderWithoutTheRulesOrNotThereFailsAndWritesNothing) {
  fs::create_directories(folder_.Path("empty"));
  for (const fs::path& programFolder : {folder_.Path("missing"), folder_.Path("empty")}) {
    SCOPED_TRACE(programFolder.string());
    EXPECT_EQ(RunCommand(programFolder), 1);
    EXPECT_TRUE(fs::is_empty(folder_.Path("command")));
  }
}

}  // namespace
