// The output folder of `dvx --server` as a game server meets it: runs
// started at once into one folder, runs killed before their files took
// their names, and a log that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "app/version_info.h"
#include "app/data_stream.h"
#include "platform/folder_lock.h"
#include "session/orders_file.h"
#include "session/server_game.h"  // tests/session
#include "session/turn_files.h"
#include "support/program_copy.h"
#include "sim/game_record.h"
#include "support/temp_folder.h"
#include "units/order_list.h"

namespace {

namespace fs = std::filesystem;

using server_game::kInfantry;
const char* const kKinds[] = {"results1", "results2", "gamestate", "status"};

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The four names a game's computation of `turn` writes.
std::set<std::string> SetOf(const std::string& game, int32_t turn) {
  std::set<std::string> names;
  for (const char* kind : kKinds) names.insert(std::string(kind) + "_G" + game + "_T" + std::to_string(turn) + ".dvx");
  return names;
}

class ServerOutputFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = test_program::CopyProgramWithData(folder_.Path());
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }
  void TearDown() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  pid_t Start(const std::vector<std::string>& names, const fs::path& errors) {
    const pid_t child = fork();
    if (child == 0) {
      std::freopen(errors.c_str(), "w", stderr);
      std::vector<std::string> arguments = {program_.string(), "--server"};
      arguments.insert(arguments.end(), names.begin(), names.end());
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return child;
  }

  static int Finish(pid_t child, const fs::path& errors, std::string& text) {
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(errors);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Serve(const std::vector<std::string>& names) {
    const fs::path errors = folder_.Path() / "stderr.txt";
    return Finish(Start(names, errors), errors, error_);
  }

  // The infantry game's first turn made ready: its set-up computed into T0
  // and both players' orders written.
  void PrepareFirstTurn() {
    fs::create_directories("T0");
    fs::copy_file(server_game::SetupSource(kInfantry), std::string("start_") + kInfantry + ".cfg");
    ASSERT_EQ(Serve({std::string("start_") + kInfantry + ".cfg", "T0"}), 0) << error_;
    std::string error;
    ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  }

  std::vector<std::string> FirstTurnInto(const std::string& folder) const {
    return {server_game::FileOf(kInfantry, "gamestate", 0), server_game::OrdersFile(0, 1), server_game::OrdersFile(1, 1),
            folder};
  }

  // Each file of the first turn in `folder` is the golden file.
  static void ExpectGoldenFirstTurn(const fs::path& folder) {
    const fs::path golden = fs::path(DVX_TEST_FIXTURES) / "server" / kInfantry;
    for (const char* kind : kKinds) {
      const std::string file = fs::path(server_game::FileOf(kInfantry, kind, 1)).filename().string();
      SCOPED_TRACE(file);
      const std::vector<char> written = Bytes(folder / file);
      EXPECT_FALSE(written.empty());
      EXPECT_TRUE(written == Bytes(golden / "T1" / file));
    }
  }

  // Player 1's orders of the first turn that land no unit: another turn
  // than the scripted one, from the same game.
  void WriteIdleOrders(const std::string& output) {
    TDataStream received;
    ASSERT_TRUE(received.LoadFromFile(server_game::FileOf(kInfantry, "results1", 0)));
    TGameRecord record;
    ASSERT_TRUE(record.Load(received));
    record.FillFromPlayer();
    record.SetRace("marn");
    ASSERT_TRUE(SaveOrdersFile(output, record, TOrderList(), 1));
  }

  // Every file of the folder by name.
  static std::map<std::string, std::vector<char>> Contents(const fs::path& folder) {
    std::map<std::string, std::vector<char>> contents;
    for (const std::string& name : Names(folder)) contents[name] = Bytes(folder / name);
    return contents;
  }

  // The message of a run refused a folder of the test's folder.
  std::string InUse(const std::string& folder) const {
    return "dvx --server: the output folder " + (folder_.Path() / folder).string() + "/ is in use by another run\n";
  }

  TTempFolder folder_;
  fs::path program_;
  std::string error_;
};

// Identical runs started together into one folder: the folder is taken by
// one run at a time, a run that finds it taken fails and says so, and the
// folder ends with one whole set of files.
TEST_F(ServerOutputFolderTest, RunsStartedTogetherIntoOneFolderLeaveOneWholeSet) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  fs::create_directories("T1");
  std::vector<pid_t> runs;
  for (int i = 0; i < 6; ++i) runs.push_back(Start(FirstTurnInto("T1"), folder_.Path("run" + std::to_string(i) + ".err")));
  int succeeded = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::string errors;
    const int status = Finish(runs[i], folder_.Path("run" + std::to_string(i) + ".err"), errors);
    SCOPED_TRACE("run " + std::to_string(i) + ": " + errors);
    if (status == 0) {
      ++succeeded;
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(errors.find(InUse("T1")), std::string::npos);
    }
  }
  EXPECT_GE(succeeded, 1);
  EXPECT_EQ(Names("T1"), SetOf(kInfantry, 1));
  ExpectGoldenFirstTurn("T1");
}

TEST_F(ServerOutputFolderTest, AFolderAnotherRunHoldsIsRefusedUntilItIsLetGo) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  fs::create_directories("T1");
  {
    platform::FolderLock holder;
    ASSERT_EQ(holder.TryTake("T1", kOutputFolderLock), platform::FolderLock::ETake::kTaken);
    EXPECT_EQ(Serve(FirstTurnInto("T1")), 1);
    EXPECT_NE(error_.find(InUse("T1")), std::string::npos) << error_;
    EXPECT_EQ(Names("T1"), std::set<std::string>{kOutputFolderLock});
  }
  // Once let go the folder is free, and the run leaves no lock behind.
  EXPECT_TRUE(fs::is_empty("T1"));
  ASSERT_EQ(Serve(FirstTurnInto("T1")), 0) << error_;
  EXPECT_EQ(Names("T1"), SetOf(kInfantry, 1));
  ExpectGoldenFirstTurn("T1");
}

// A link in the lock's place is not followed nor written through: the run
// is refused with the lock's name and why.
TEST_F(ServerOutputFolderTest, ALinkInTheLocksPlaceIsRefusedAndNamed) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  fs::create_directories("T1");
  std::ofstream("victim.txt") << "precious\n";
  fs::create_symlink(fs::absolute("victim.txt"), fs::path("T1") / kOutputFolderLock);
  EXPECT_EQ(Serve(FirstTurnInto("T1")), 1);
  EXPECT_NE(error_.find(std::string("cannot be written: its lock file ") + kOutputFolderLock +
                        " cannot be held, it is a symbolic link"),
            std::string::npos)
      << error_;
  EXPECT_EQ(folder_.Read("victim.txt"), "precious\n");
  EXPECT_EQ(Names("T1"), std::set<std::string>{kOutputFolderLock});
}

// A run killed during its renames left player 1's results under its final
// name and the rest staged; a run killed earlier left staged files and a
// writer's temporary. The next run into the folder finishes the set whose
// renames had begun and clears the rest.
TEST_F(ServerOutputFolderTest, WhatKilledRunsLeftIsSetRightByTheNextRun) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  fs::create_directories("T1");
  fs::create_directories("out");
  ASSERT_EQ(Serve(FirstTurnInto("T1")), 0) << error_;
  for (const std::string& name : SetOf(kInfantry, 1)) {
    const bool renamed = name.rfind("results1", 0) == 0;
    fs::copy_file(fs::path("T1") / name, fs::path("out") / (renamed ? name : name + ".part"));
  }
  folder_.Write("out/results2_Ginfantry_T1.dvx.part.tmp4242.3", "cut short");
  folder_.Write("out/results1_Gother_T5.dvx.part", "a set that never reached its renames");
  folder_.Write("out/gamestate_Gother_T5.dvx.part.tmp77.1", "cut short");
  folder_.Write("out/notes.txt", "the caller's own");

  ASSERT_EQ(Serve(FirstTurnInto("out")), 0) << error_;

  std::set<std::string> expected = SetOf(kInfantry, 1);
  expected.insert("notes.txt");
  EXPECT_EQ(Names("out"), expected);
  ExpectGoldenFirstTurn("out");
}

// A folder holding another game's files, or a later turn of the game, is
// not the run's to write: the run says why, fails, and leaves every file as
// it was. The same turn of the same game is computed again over its files.
TEST_F(ServerOutputFolderTest, AFolderOfAnotherGameOrALaterTurnIsRefused) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  fs::create_directories("T1");
  ASSERT_EQ(Serve(FirstTurnInto("T1")), 0) << error_;
  // Another game of the same name: the armour battle's set-up under the
  // infantry battle's name.
  fs::create_directories("other");
  fs::copy_file(server_game::SetupSource("armour"), "other/start_" + std::string(kInfantry) + ".cfg");
  fs::copy_file(server_game::SetupSource(kInfantry), "start_duel.cfg");
  struct TCase {
    const char* name;
    std::vector<std::string> run;
    std::string reason;
  };
  const std::string t0 = (folder_.Path() / "T0").string() + "/";
  const std::string t1 = (folder_.Path() / "T1").string() + "/";
  const TCase cases[] = {
      {"another game's name", {"start_duel.cfg", "T1"},
       "the output folder " + t1 + " holds the files of another game (gamestate_Ginfantry_T1.dvx)"},
      {"a later turn", {std::string("start_") + kInfantry + ".cfg", "T1"},
       "the output folder " + t1 + " holds a later turn of the game infantry (gamestate_Ginfantry_T1.dvx) than turn 0"},
      {"another game of the name",
       {"other/start_" + std::string(kInfantry) + ".cfg", "T0"},
       "the output folder " + t0 + " holds the files of another game named infantry (gamestate_Ginfantry_T0.dvx has "
       "another map or other players)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.run.back();
    std::map<std::string, std::vector<char>> before;
    for (const std::string& name : Names(folder)) before[name] = Bytes(fs::path(folder) / name);
    EXPECT_EQ(Serve(c.run), 1);
    EXPECT_NE(error_.find(c.reason), std::string::npos) << error_;
    std::map<std::string, std::vector<char>> after;
    for (const std::string& name : Names(folder)) after[name] = Bytes(fs::path(folder) / name);
    EXPECT_TRUE(after == before);
  }
  ASSERT_EQ(Serve(FirstTurnInto("T1")), 0) << error_;
  ExpectGoldenFirstTurn("T1");
}

// Another game's file is named as the desktop spells it, on standard error
// and in the log: an "é" of its game id, in UTF-8 on the disk or in the
// game's own byte as an older build wrote it, as "é", and a character the
// game's code page lacks as itself; in a folder named "Köln" as well. A
// long name is told by its first 64 characters and its length.
TEST_F(ServerOutputFolderTest, AnotherGamesFileIsNamedByItsCharacters) {
  fs::copy_file(server_game::SetupSource(kInfantry), std::string("start_") + kInfantry + ".cfg");
  const std::string folder = "K\xC3\xB6ln";
  fs::create_directories(folder);
  struct TCase {
    const char* name;
    std::string onDisk;
    std::string shown;
  };
  std::string longGame;
  for (int i = 0; i < 30; ++i) longGame += "caf\xC3\xA9";
  std::string longShown = "results1_G";
  for (int i = 0; i < 13; ++i) longShown += "caf\xC3\xA9";
  longShown += "ca... (137 characters)";
  const TCase cases[] = {
      {"an \"\xC3\xA9\" in UTF-8", "results1_Gcaf\xC3\xA9_T0.dvx", "results1_Gcaf\xC3\xA9_T0.dvx"},
      {"an \"\xC3\xA9\" in the game's byte", "results1_Gcaf\xE9_T0.dvx", "results1_Gcaf\xC3\xA9_T0.dvx"},
      {"characters the code page lacks", "results1_G\xC5\x81\xC3\xB3" "d\xC5\xBA_T0.dvx",
       "results1_G\xC5\x81\xC3\xB3" "d\xC5\xBA_T0.dvx"},
      {"a long game id", "results1_G" + longGame + "_T0.dvx", longShown},
  };
  const std::string reason = "the output folder " + (folder_.Path() / folder).string() +
                             "/ holds the files of another game (";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write(folder + "/" + c.onDisk, "another game's turn");
    EXPECT_EQ(Serve({"--log=server.log", std::string("start_") + kInfantry + ".cfg", folder}), 1);
    const std::string told = reason + c.shown + "); it is not written over";
    EXPECT_NE(error_.find(told), std::string::npos) << error_;
    const std::string log = folder_.Read("server.log");
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ((error_ + log).find("\xEF\xBF\xBD"), std::string::npos) << error_ << log;
    EXPECT_EQ(Names(folder), std::set<std::string>{c.onDisk});
    fs::remove(fs::path(folder) / c.onDisk);
  }
}

// A turn once written may be in a player's hands: a run that would write
// other files under its names is refused with the file that differs, and
// leaves the folder as it was; the same inputs computed again still pass.
TEST_F(ServerOutputFolderTest, AWrittenTurnIsNotReplacedByAnother) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  fs::create_directories("T1");
  ASSERT_EQ(Serve(FirstTurnInto("T1")), 0) << error_;
  ASSERT_NO_FATAL_FAILURE(WriteIdleOrders("idle1.dvx"));
  // Game B: the same id, map and players as the game in T0, other force
  // points.
  fs::create_directories("b");
  {
    std::ifstream in(server_game::SetupSource(kInfantry));
    std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t points = setup.find("forcePoints1 = 30");
    ASSERT_NE(points, std::string::npos);
    setup.replace(points, 17, "forcePoints1 = 25");
    std::ofstream("b/start_" + std::string(kInfantry) + ".cfg") << setup;
  }
  const std::string t0 = (folder_.Path() / "T0").string() + "/";
  const std::string t1 = (folder_.Path() / "T1").string() + "/";
  const char* const notReplaced = " with other contents than this run computed; a turn already written is not replaced";
  struct TCase {
    const char* name;
    std::vector<std::string> run;
    std::string reason;
  };
  const TCase cases[] = {
      {"turn 1 again with other orders",
       {server_game::FileOf(kInfantry, "gamestate", 0), "idle1.dvx", server_game::OrdersFile(1, 1), "T1"},
       "the output folder " + t1 + " holds results1_Ginfantry_T1.dvx" + notReplaced},
      {"another game of the id, map and players",
       {"b/start_" + std::string(kInfantry) + ".cfg", "T0"},
       "the output folder " + t0 + " holds results1_Ginfantry_T0.dvx" + notReplaced},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::string, std::vector<char>> before = Contents(c.run.back());
    EXPECT_EQ(Serve(c.run), 1);
    EXPECT_NE(error_.find("dvx --server: " + c.reason), std::string::npos) << error_;
    EXPECT_TRUE(Contents(c.run.back()) == before);
  }
  const std::map<std::string, std::vector<char>> first = Contents("T0");
  EXPECT_EQ(Serve({std::string("start_") + kInfantry + ".cfg", "T0"}), 0) << error_;
  EXPECT_TRUE(Contents("T0") == first);
  ASSERT_EQ(Serve(FirstTurnInto("T1")), 0) << error_;
  ExpectGoldenFirstTurn("T1");
}

// Two runs of one turn with other orders started together into one folder:
// exactly one succeeds, the other is refused (the folder in use, or its turn
// already written), and the folder holds the set of the one that succeeded.
TEST_F(ServerOutputFolderTest, RunsOfOtherOrdersStartedTogetherLeaveTheSetOfTheOneThatSucceeded) {
  PrepareFirstTurn();
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(WriteIdleOrders("idle1.dvx"));
  std::vector<std::vector<std::string>> turns = {FirstTurnInto(""), FirstTurnInto("")};
  turns[1][1] = "idle1.dvx";
  // Each run's own set, computed alone.
  std::vector<std::map<std::string, std::vector<char>>> sets;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const std::string alone = "alone" + std::to_string(i);
    fs::create_directories(alone);
    turns[i].back() = alone;
    ASSERT_EQ(Serve(turns[i]), 0) << error_;
    sets.push_back(Contents(alone));
  }
  ASSERT_FALSE(sets[0] == sets[1]);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = "race" + std::to_string(round);
    fs::create_directories(folder);
    for (std::vector<std::string>& turn : turns) turn.back() = folder;
    std::vector<pid_t> runs;
    for (std::size_t i = 0; i < turns.size(); ++i) {
      // Now one order, now the other, starts first.
      const std::size_t which = (i + static_cast<std::size_t>(round)) % turns.size();
      runs.push_back(Start(turns[which], folder_.Path(folder + "." + std::to_string(which) + ".err")));
    }
    std::vector<int> statuses(turns.size(), -1);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::size_t which = (i + static_cast<std::size_t>(round)) % turns.size();
      std::string errors;
      statuses[which] = Finish(runs[i], folder_.Path(folder + "." + std::to_string(which) + ".err"), errors);
      if (statuses[which] != 0) {
        EXPECT_EQ(statuses[which], 1);
        EXPECT_TRUE(errors.find(InUse(folder)) != std::string::npos ||
                    errors.find("a turn already written is not replaced") != std::string::npos)
            << errors;
      }
    }
    const auto won = std::find(statuses.begin(), statuses.end(), 0);
    ASSERT_NE(won, statuses.end());
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1);
    EXPECT_TRUE(Contents(folder) == sets[static_cast<std::size_t>(won - statuses.begin())]);
  }
}

// A log on a full disk: the run says so and fails, and gives no file its
// name.
TEST_F(ServerOutputFolderTest, ALogThatCannotBeWrittenFailsTheRun) {
  fs::create_directories("out");
  fs::copy_file(server_game::SetupSource(kInfantry), "start_duel.cfg");
  EXPECT_EQ(Serve({"--log=/dev/full", "start_duel.cfg", "out"}), 1);
  EXPECT_NE(error_.find("dvx --server: the log /dev/full cannot be written"), std::string::npos) << error_;
  EXPECT_TRUE(fs::is_empty("out"));
}

}  // namespace
