// Runs the real program as the game server does: `dvx --server` creates a
// game and computes three turns from orders files that the game's own order
// code wrote; every kind of bad input fails with a message and leaves no
// file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/version_info.h"
#include "platform/text_encoding.h"
#include "session/orders_file.h"
#include "sim/game_record.h"
#include "session/server_game.h"  // tests/session
#include "session/turn_file_reader.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/process_state.h"
#include "support/program_copy.h"
#include "support/server_program.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/hold_orders.h"
#include "units/order_list.h"
#include "units/walk_orders.h"

namespace {

namespace fs = std::filesystem;

using server_game::kInfantry;

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ServerProgramTest : public ::testing::Test {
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

  // Starts `dvx --server` with the names, from the test's folder, standard
  // error into the file.
  pid_t StartServer(const std::vector<std::string>& names, const fs::path& errors, rlim_t fileSizeLimit = RLIM_INFINITY) {
    pid_t child = fork();
    if (child == 0) {
      std::freopen(errors.c_str(), "w", stderr);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      if (fileSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &limit);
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

  // Waits for the run; its standard error goes to `text`. Returns the exit
  // status.
  static int Finish(pid_t child, const fs::path& errors, std::string& text) {
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(errors);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // `dvx --server` with the names, from the test's folder; standard error
  // goes to `error_`. Returns the exit status.
  int Serve(const std::vector<std::string>& names, rlim_t fileSizeLimit = RLIM_INFINITY) {
    const fs::path errors = folder_.Path() / "stderr.txt";
    return Finish(StartServer(names, errors, fileSizeLimit), errors, error_);
  }

  // `dvx --server` on the set-up text, saved as start_x.cfg, into a new
  // output folder, whose name goes to `out`. Returns the exit status.
  int ServeSetUp(const std::string& setup, std::string& out) {
    out = "out" + std::to_string(setUps_++);
    std::ofstream("start_x.cfg", std::ios::binary | std::ios::trunc) << setup;
    fs::create_directories(out);
    return Serve({"start_x.cfg", out});
  }

  void NewGame() {
    fs::create_directories("T0");
    fs::copy_file(server_game::SetupSource(kInfantry), std::string("start_") + kInfantry + ".cfg");
    ASSERT_EQ(Serve({std::string("start_") + kInfantry + ".cfg", "T0"}), 0) << error_;
  }

  void Turn(int32_t turn) {
    std::string error;
    ASSERT_TRUE(server_game::WriteOrders(kInfantry, turn, error)) << error;
    fs::create_directories(server_game::Folder(turn));
    ASSERT_EQ(Serve({server_game::FileOf(kInfantry, "gamestate", turn - 1), server_game::OrdersFile(0, turn),
                     server_game::OrdersFile(1, turn), server_game::Folder(turn)}),
              0)
        << error_;
  }

  // Player 1's program after the turn files it received before `turn`.
  void LoadPlayerOne(TTurnSimulator& sim, TGameRecord& record, int32_t turn) {
    TTurnFileHead head;
    std::string error;
    for (const std::string& file : server_game::ReceivedFiles(kInfantry, 0, turn)) {
      ASSERT_TRUE(LoadTurnFile(sim, record, file, head, error)) << error;
    }
    record.FillFromPlayer();
    record.SetRace("marn");
  }

  // A turn with the given orders file of player 1 must fail and write
  // nothing.
  void ExpectRefusedTurn(int32_t turn, const std::string& ordersOne, const std::string& what, const std::string& message) {
    SCOPED_TRACE(what);
    fs::remove_all("bad");
    fs::create_directories("bad");
    EXPECT_NE(Serve({server_game::FileOf(kInfantry, "gamestate", turn - 1), ordersOne, server_game::OrdersFile(1, turn), "bad"}), 0);
    EXPECT_NE(error_.find(message), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("bad"));
  }

  TTempFolder folder_;
  fs::path program_;
  std::string error_;
  int setUps_ = 0;
};

TEST_F(ServerProgramTest, ANewGameAndThreeTurnsMatchTheGoldenFiles) {
  NewGame();
  for (int32_t turn = 1; turn <= 3 && !HasFatalFailure(); ++turn) Turn(turn);
  if (HasFatalFailure()) return;
  const fs::path golden = fs::path(DVX_TEST_FIXTURES) / "server" / kInfantry;
  for (int32_t turn = 0; turn <= 3; ++turn) {
    for (const char* kind : {"results1", "results2", "gamestate", "status"}) {
      const std::string file = server_game::FileOf(kInfantry, kind, turn);
      SCOPED_TRACE(file);
      EXPECT_TRUE(Bytes(file) == Bytes(golden / file));
    }
  }
}

// The libraries a run loads, as the dynamic loader reports them.
std::string LoaderReport(const fs::path& folder) {
  std::string text;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("loader.", 0) != 0) continue;
    std::ifstream in(entry.path());
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

// A server run opens no window, draws nothing, reads no picture, renders no
// glyph and plays no sound: the display, OpenGL, picture, font and sound
// libraries, which would cost more to load than much of its work, stay
// unloaded, while the ones it uses are loaded as ever.
TEST_F(ServerProgramTest, AServerRunLoadsNoDisplayOrSoundLibraries) {
  fs::create_directories("loader");
  {
    const TProcessStateGuard kept;
    setenv("LD_DEBUG", "libs", 1);
    setenv("LD_DEBUG_OUTPUT", (folder_.Path() / "loader" / "loader").c_str(), 1);
    NewGame();
  }
  if (HasFatalFailure()) return;
  const std::string report = LoaderReport("loader");
  ASSERT_NE(report.find("libz.so"), std::string::npos) << report;
  for (const char* library :
       {"libSDL2", "libasound", "libpulse", "libX11", "libwayland-client", "libepoxy", "libpng", "libfreetype"}) {
    EXPECT_EQ(report.find(library), std::string::npos) << library;
  }
}

// Every file and folder under the installation with its size and time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::uintmax_t size = entry.is_regular_file() ? entry.file_size() : 0;
    entries[fs::relative(entry.path(), folder).string()] = {size, entry.last_write_time()};
  }
  return entries;
}

void SetWritable(const fs::path& folder, bool writable) {
  const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!test_program::IsTheBuildsProgram(entry.path())) fs::permissions(entry.path(), write, options);
  }
  fs::permissions(folder, write, options);
}

// A game server computes many turns at once on one installation: each run
// only reads the installation, writes its log where it is told (standard
// error unless "--log=" names a file), and both runs succeed alike.
TEST_F(ServerProgramTest, TwoTurnsRunAtOnceFromOneReadOnlyInstallation) {
  NewGame();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  const fs::path installation = program_.parent_path();
  const auto before = Snapshot(installation);
  fs::create_directories("A");
  fs::create_directories("B");
  const std::vector<std::string> turn = {server_game::FileOf(kInfantry, "gamestate", 0), server_game::OrdersFile(0, 1),
                                         server_game::OrdersFile(1, 1)};
  std::vector<std::string> logged = {"--log=a.log"};
  logged.insert(logged.end(), turn.begin(), turn.end());
  logged.push_back("A");
  std::vector<std::string> plain = turn;
  plain.push_back("B");

  SetWritable(installation, false);
  const pid_t first = StartServer(logged, folder_.Path() / "a.err");
  const pid_t second = StartServer(plain, folder_.Path() / "b.err");
  std::string firstErrors;
  std::string secondErrors;
  const int firstStatus = Finish(first, folder_.Path() / "a.err", firstErrors);
  const int secondStatus = Finish(second, folder_.Path() / "b.err", secondErrors);
  SetWritable(installation, true);

  EXPECT_EQ(firstStatus, 0) << firstErrors;
  EXPECT_EQ(secondStatus, 0) << secondErrors;
  EXPECT_TRUE(Snapshot(installation) == before) << "the installation was written to";
  for (const char* kind : {"results1", "results2", "gamestate", "status"}) {
    const std::string file = fs::path(server_game::FileOf(kInfantry, kind, 1)).filename().string();
    SCOPED_TRACE(file);
    EXPECT_FALSE(Bytes(fs::path("A") / file).empty());
    EXPECT_TRUE(Bytes(fs::path("A") / file) == Bytes(fs::path("B") / file));
  }
  EXPECT_NE(folder_.Read("a.log").find("Server run\n"), std::string::npos) << folder_.Read("a.log");
  EXPECT_EQ(firstErrors, "");
  EXPECT_NE(secondErrors.find("Server run\n"), std::string::npos) << secondErrors;

  // A log that cannot be written is said, before anything is computed.
  fs::remove_all("C");
  fs::create_directories("C");
  std::vector<std::string> lost = {"--log=no-such-folder/c.log"};
  lost.insert(lost.end(), turn.begin(), turn.end());
  lost.push_back("C");
  EXPECT_NE(Serve(lost), 0);
  EXPECT_NE(error_.find("cannot be written"), std::string::npos) << error_;
  EXPECT_TRUE(fs::is_empty("C"));
}

TEST_F(ServerProgramTest, BadCommandLinesAreRefused) {
  fs::create_directories("out");
  fs::copy_file(server_game::SetupSource(kInfantry), "start_x.cfg");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"start_x.cfg"},
      {"start_x.cfg", "out", "extra"},
      {"gamestate_Gx_T0.dvx", "out"},
      {"start_x.cfg,out", "out"},
      {"start_missing.cfg", "out"},
      {"start_x.cfg", "no-such-folder"},
  };
  for (const auto& names : cases) {
    SCOPED_TRACE(names.empty() ? std::string("(none)") : names.front());
    EXPECT_NE(Serve(names), 0);
    EXPECT_FALSE(error_.empty());
    EXPECT_TRUE(fs::is_empty("out"));
  }
}

// A set-up refused for a value out of range says so once, in the server's
// own account of the refusal, on a line of its own.
TEST_F(ServerProgramTest, ARefusedSetUpIsSaidOnLinesOfTheirOwn) {
  fs::create_directories("out");
  std::ifstream in(server_game::SetupSource(kInfantry));
  std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t limit = setup.find("turnLimit = 25");
  ASSERT_NE(limit, std::string::npos);
  setup.replace(limit, 14, "turnLimit = 5000");
  std::ofstream("start_x.cfg") << setup;
  EXPECT_NE(Serve({"start_x.cfg", "out"}), 0);
  const std::size_t said = error_.find("is 5000, not 1 to ");
  ASSERT_NE(said, std::string::npos) << error_;
  const std::size_t end = error_.find('\n', said);
  ASSERT_NE(end, std::string::npos) << error_;
  const std::string line = error_.substr(said, end - said);
  EXPECT_EQ(line.find("Server:"), std::string::npos) << line;
  // Said once, as the run's verdict.
  EXPECT_EQ(error_.find("is 5000, not 1 to ", end), std::string::npos) << error_;
  EXPECT_EQ(error_.rfind("\n", said), error_.find("\ndvx --server: the set-up ")) << error_;
  EXPECT_TRUE(fs::is_empty("out"));
}

// A set-up is read leniently, but what it gives that sets nothing is named
// on standard error: a key of another case than the one read, a key beside
// the one read in another case, a misspelt key, a section of its own. The
// game is made with what was read, and the run ends well.
TEST_F(ServerProgramTest, WhatASetUpGivesThatSetsNothingIsNamed) {
  std::ifstream in(server_game::SetupSource(kInfantry));
  const std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(setup.back(), '\n');
  const auto line = [&](int after) {
    return "line " + std::to_string(std::count(setup.begin(), setup.end(), '\n') + after);
  };
  struct TCase {
    std::string added;
    std::vector<std::string> named;
    // The file ends without its final line end.
    bool cut = false;
  };
  // The five bytes Windows-1252 leaves undefined reach a terminal as C1
  // controls; the bytes beside them are characters.
  const std::string c1 = "\x81\x8D\x8F\x90\x9D";
  const TCase cases[] = {
      {"", {}},
      // The last key line without its line end is read as any other.
      {"", {}, true},
      {"turnlimit = 3\n", {"the key \"turnlimit\" of [GameStart]"}},
      {"MAP = Outpost\nbogusKey = 7\n", {"the key \"MAP\" of [GameStart]", "the key \"bogusKey\" of [GameStart]"}},
      {"ForcePoints1 = 1000\n", {"the key \"ForcePoints1\" of [GameStart]"}},
      {"forcePoints3 = 10\n[Other]\nturnLimit = 3\n",
       {"the key \"forcePoints3\" of [GameStart]", "the section [Other]"}},
      // Lines that are no key lines are named too; nothing of what is named
      // reaches the terminal as a control byte, nor as a byte that is no
      // UTF-8.
      {std::string("justaword\n= 5\n\x1b[2J\x07\0\n", 21),
       {line(1) + " (\"justaword\")", line(2) + " (\"= 5\")", line(3) + " (\"[2J\")"}},
      {"[\x1b[5mblink\x1b[0m\r\b\bFAKE OK]\n", {"the section [[5mblink [0m   FAKE OK]"}},
      // The code page's letters are a key's as any other: none is taken
      // for a blank before it.
      {"\xff\xfe = 1\n", {"the key \"\xc3\xbf\xc3\xbe\" of [GameStart]"}},
      // Windows-1252: each of the five is a blank; the euro sign, Z and Y
      // with their marks and the no-break space beside them stay.
      {"a" + c1.substr(0, 1) + "b" + c1.substr(1, 1) + "c\x80\x8e\x9f\xa0" + c1.substr(2) + "d = 1\nx" + c1 + "y\n",
       {"the key \"a b c\xe2\x82\xac\xc5\xbd\xc5\xb8\xc2\xa0   d\" of [GameStart]", line(2) + " (\"x     y\")"}},
      // UTF-8 is read as UTF-8, and its C1 controls are blanked as those
      // bytes are.
      {"K\xc3\xb6ln = 1\np\xc2\x81q\xc2\x9dr = 2\n",
       {"the key \"K\xc3\xb6ln\" of [GameStart]", "the key \"p q r\" of [GameStart]"}},
  };
  int made = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.added) + (c.cut ? " without the final line end" : ""));
    const std::string out = "out" + std::to_string(made++);
    fs::create_directories(out);
    const std::string text = setup + c.added;
    std::ofstream("start_x.cfg", std::ios::binary) << (c.cut ? text.substr(0, text.size() - 1) : text);
    EXPECT_EQ(Serve({"start_x.cfg", out}), 0) << error_;
    EXPECT_EQ(error_.find_first_of(std::string("\0\a\b\r\x1b\xff\xfe", 7)), std::string::npos) << error_;
    for (const char byte : c1) {
      EXPECT_EQ(error_.find(std::string("\xc2") + byte), std::string::npos) << static_cast<int>(byte & 0xFF) << error_;
    }
    std::size_t lines = 0;
    for (std::size_t at = error_.find("which is not read"); at != std::string::npos;
         at = error_.find("which is not read", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.named.size()) << error_;
    for (const std::string& part : c.named) {
      EXPECT_NE(error_.find("start_x.cfg gives " + part + ", which is not read and sets nothing"), std::string::npos)
          << error_;
    }
    EXPECT_FALSE(fs::is_empty(out));
  }
}

// A "[" within a line ends the set-up's section there, whatever its author
// meant by it (a clan tag in a name, a note after a value): the set-up is
// refused, naming the line that holds it, and nothing is computed.
TEST_F(ServerProgramTest, ABracketWithinALineOfTheSetUpIsRefusedNamingTheLine) {
  std::ifstream in(server_game::SetupSource(kInfantry));
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct TCase {
    std::string line;
    std::string written;
    int32_t number;
  };
  const TCase cases[] = {
      {"player1 = Marines", "player1 = Ann [the Bold]", 5},
      {"turnLimit = 25", "turnLimit = 25 [max]", 11},
      {"scenario = WipeOut", "scenario = WipeOut # or [HQ]", 3},
  };
  int made = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.written);
    std::string setup = shipped;
    const std::size_t at = setup.find(c.line + "\n");
    ASSERT_NE(at, std::string::npos);
    setup.replace(at, c.line.size(), c.written);
    std::ofstream("start_x.cfg", std::ios::binary) << setup;
    const std::string out = "out" + std::to_string(made++);
    fs::create_directories(out);
    EXPECT_EQ(Serve({"start_x.cfg", out}), 1);
    EXPECT_NE(error_.find("line " + std::to_string(c.number) + " (\"" + c.written + "\") holds a \"[\""),
              std::string::npos)
        << error_;
    EXPECT_NE(error_.find("a value may not hold one"), std::string::npos) << error_;
    EXPECT_EQ(error_.find("is missing"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty(out));
  }
}

using server_game::ShippedSetUpWith;

// Every piece of a set-up the server quotes (a value, a key, a section's
// name, a map name, a line) is shown one way: its control bytes blanks, its
// other bytes the characters the game reads them as, in UTF-8, cut after 64
// characters. A crafted set-up cannot retitle or reset the operator's
// terminal, and a refused one writes nothing.
TEST_F(ServerProgramTest, EveryPieceOfASetUpIsShownWithoutItsControlBytes) {
  const std::string osc = "\x1b]0;owned\x07";
  const std::string s64(64, 'S');
  struct TCase {
    std::string line;
    std::string written;
    int status;
    std::string said;
  };
  const TCase cases[] = {
      {"turnLimit = 25", "turnLimit = " + osc, 1,
       "the key \"turnLimit\" is \"]0;owned\", not a whole number from 1 to 1000"},
      {"forcePoints1 = 30", "forcePoints1 = 3\xe9" "0", 1,
       "the key \"forcePoints1\" is \"3\xc3\xa9" "0\", not a whole number"},
      {"maxFPPerUnit2 = 8", "maxFPPerUnit2 = 8" + osc, 1,
       "the key \"maxFPPerUnit2\" is \"8 ]0;owned\", not a whole number"},
      {"player1 = Marines", "player1 = Marines\nrace1 = Dra" + osc + "gons", 1,
       "the key \"race1\" is \"Dra ]0;owned gons\", not a race of the game (any, "},
      {"scenario = WipeOut", "scenario = Wipe\x9bOut", 1,
       "the key \"scenario\" is \"Wipe\xe2\x80\xbaOut\", not WipeOut or HQ"},
      {"scenario = WipeOut", "scenario = " + osc, 1, "the key \"scenario\" is \"]0;owned\", not WipeOut or HQ"},
      {"map = Foundry", "map = Foun\x1b" "c dry", 1, "the set-up names the map \"Foun c dry\", not a map of the game"},
      {"map = Foundry", "map = Foun\x9b" "dry", 1, "Unable to open file Map/Foun\xe2\x80\xba" "dry.map"},
      {"turnLimit = 25", "turnLimit = 25\nk" + osc + " = 1\nk" + osc + " = 2", 1,
       "the key \"k ]0;owned\" is given twice"},
      {"player1 = Marines", "player1 = Ann" + osc + " [the Bold]", 1,
       "line 5 (\"player1 = Ann ]0;owned  [the Bold]\") holds"},
      // A piece of 64 characters is shown whole, one of 65 cut.
      {"scenario = WipeOut", "scenario = " + s64, 1, "the key \"scenario\" is \"" + s64 + "\", not WipeOut"},
      {"scenario = WipeOut", "scenario = " + s64 + "T", 1,
       "the key \"scenario\" is \"" + s64 + "... (65 characters)\""},
      // What sets nothing is named, the game made.
      {"turnLimit = 25", "turnLimit = 25\nk" + osc + "ey = 3", 0,
       "gives the key \"k ]0;owned ey\" of [GameStart], which"},
      {"turnLimit = 25", "turnLimit = 25\njust" + osc + "word", 0, "gives line 12 (\"just ]0;owned word\"), which"},
      {"turnLimit = 25", "turnLimit = 25\n[Oth\x1b" "cer]", 0, "gives the section [Oth cer], which"},
      // No byte that is no control byte is lost, at a key's start either.
      {"turnLimit = 25", "turnLimit = 25\n\xe9t\xe9 = 1", 0,
       "gives the key \"\xc3\xa9t\xc3\xa9\" of [GameStart], which"},
      {"turnLimit = 25", "turnLimit = 25\n\xffK = 1", 0, "gives the key \"\xc3\xbfK\" of [GameStart], which"},
      // A set-up in UTF-8 is shown as it was written.
      {"scenario = WipeOut", "scenario = Wipe\xc3\xa9", 1, "the key \"scenario\" is \"Wipe\xc3\xa9\", not WipeOut"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.written));
    const std::string setup = ShippedSetUpWith(c.line, c.written);
    ASSERT_FALSE(setup.empty());
    std::string out;
    EXPECT_EQ(ServeSetUp(setup, out), c.status) << error_;
    EXPECT_NE(error_.find(c.said), std::string::npos) << error_;
    EXPECT_TRUE(server_program::SteersNoTerminal(error_)) << error_;
    EXPECT_EQ(fs::is_empty(out), c.status != 0);
  }
}

// A "[" after text on its line ends the section there whatever stands
// between (a TAB, a control byte, a letter of the code page): the set-up is
// refused naming the line, even when it is the section's last, and nothing
// is written.
TEST_F(ServerProgramTest, ABracketAfterABlankOrAControlByteIsRefusedNamingTheLine) {
  struct TCase {
    std::string line;
    std::string written;
    std::string shown;
  };
  const TCase cases[] = {
      {"forcePoints1 = 30", "forcePoints1 = 30\t[x]", "line 7 (\"forcePoints1 = 30 [x]\")"},
      {"turnLimit = 25", "turnLimit = 25\t[max]", "line 11 (\"turnLimit = 25 [max]\")"},
      {"player2 = Machina", "player2 = Machina\x01[x]", "line 6 (\"player2 = Machina [x]\")"},
      {"player1 = Marines", "player1 = Ren\xe9[x]", "line 5 (\"player1 = Ren\xc3\xa9[x]\")"},
      {"map = Foundry", "map = Foundry \x1b[x]", "line 4 (\"map = Foundry  [x]\")"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.written));
    const std::string setup = ShippedSetUpWith(c.line, c.written);
    ASSERT_FALSE(setup.empty());
    std::string out;
    EXPECT_EQ(ServeSetUp(setup, out), 1);
    EXPECT_NE(error_.find(c.shown + " holds a \"[\" that does not start the line"), std::string::npos) << error_;
    EXPECT_EQ(error_.find("is missing"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty(out));
  }
}

// A set-up of thousands of pieces that set nothing names the first few of
// each kind and says in one line how many more there were: the notes do
// not bury the operator's terminal.
TEST_F(ServerProgramTest, AFloodOfPiecesThatSetNothingIsNamedInPart) {
  std::ifstream in(server_game::SetupSource(kInfantry));
  std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int32_t many = 3000;
  for (int32_t i = 0; i < many; ++i) setup += "word" + std::to_string(i) + "\n";
  for (int32_t i = 0; i < many; ++i) setup += "key" + std::to_string(i) + " = 1\n";
  for (int32_t i = 0; i < many; ++i) setup += "[S" + std::to_string(i) + "]\n";
  std::string out;
  ASSERT_EQ(ServeSetUp(setup, out), 0) << error_.substr(0, 4000);
  std::size_t named = 0;
  for (std::size_t at = error_.find("which is not read"); at != std::string::npos;
       at = error_.find("which is not read", at + 1)) {
    ++named;
  }
  const std::size_t most = 30;
  EXPECT_EQ(named, 3 * most) << error_.substr(0, 4000);
  EXPECT_NE(error_.find("start_x.cfg gives line 12 (\"word0\"), which is not read"), std::string::npos);
  EXPECT_NE(error_.find("start_x.cfg gives the section [S29], which is not read"), std::string::npos);
  EXPECT_EQ(error_.find("[S30]"), std::string::npos);
  const std::string rest = std::to_string(many - most);
  EXPECT_NE(error_.find("start_x.cfg gives " + rest + " more keys of [GameStart], " + rest + " more lines and " + rest +
                        " more sections besides"),
            std::string::npos)
      << error_.substr(0, 4000);
  EXPECT_LT(error_.size(), 20000u);
  EXPECT_FALSE(fs::is_empty(out));
}

// A crafted map name of 10 KB is quoted by its start and its length.
TEST_F(ServerProgramTest, AVeryLongMapNameIsCutInTheMessage) {
  fs::create_directories("out");
  std::ifstream in(server_game::SetupSource(kInfantry));
  std::string setup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t map = setup.find("map = Foundry");
  ASSERT_NE(map, std::string::npos);
  setup.replace(map, 13, "map = " + std::string(10240, 'M'));
  std::ofstream("start_x.cfg") << setup;
  EXPECT_NE(Serve({"start_x.cfg", "out"}), 0);
  EXPECT_NE(error_.find("MMMM... (10248 characters)"), std::string::npos) << error_.size();
  EXPECT_LT(error_.size(), 2000u);
  EXPECT_TRUE(fs::is_empty("out"));
}

// A run that meets the file size limit is not killed by it: it fails as on
// a full disk, says so, and leaves no file of the game behind.
TEST_F(ServerProgramTest, TheFileSizeLimitIsToldAsAFullDisk) {
  fs::create_directories("out");
  fs::copy_file(server_game::SetupSource(kInfantry), "start_x.cfg");
  EXPECT_EQ(Serve({"start_x.cfg", "out"}, 2048), 1);
  EXPECT_NE(error_.find("the disk is full (the file size limit of this run was reached)"), std::string::npos) << error_;
  EXPECT_TRUE(fs::is_empty("out"));
}

TEST_F(ServerProgramTest, AGameNameWithAPathIsRefused) {
  fs::create_directories("out");
  // The refusal names the file; an escape sequence in its name must not
  // reach the operator's terminal.
  for (const char* setup : {"start_a\\b.cfg", "start_:x.cfg", "start_..cfg", "start_\x1b]0;owned\x07.cfg"}) {
    SCOPED_TRACE(setup);
    fs::copy_file(server_game::SetupSource(kInfantry), setup, fs::copy_options::overwrite_existing);
    EXPECT_NE(Serve({setup, "out"}), 0);
    EXPECT_FALSE(error_.empty());
    EXPECT_EQ(error_.find_first_of("\x1b\x07"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("out"));
  }
  EXPECT_NE(error_.find("the game id \" ]0;owned \" of "), std::string::npos) << error_;
  EXPECT_NE(error_.find("/start_ ]0;owned .cfg is not valid"), std::string::npos) << error_;
  EXPECT_NE(error_.find("is not valid: a game id is 1 to 32 characters"), std::string::npos) << error_;

  // A gamestate whose battle name leads out of the output folder.
  NewGame();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  for (const std::string name : {"../escape", "/tmp/escape", "a\\b"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(server_game::ForgeGameState(server_game::FileOf(kInfantry, "gamestate", 0), "T0/forged.dvx", {}, &name));
    fs::remove_all("bad");
    fs::create_directories("bad");
    EXPECT_NE(Serve({"T0/forged.dvx", server_game::OrdersFile(0, 1), server_game::OrdersFile(1, 1), "bad"}), 0);
    EXPECT_FALSE(error_.empty());
    EXPECT_TRUE(fs::is_empty("bad"));
    EXPECT_FALSE(fs::exists("escape"));
  }
}

// The game server may keep its games under any folder; a folder name that
// holds "start_" does not make a turn look like a new game.
TEST_F(ServerProgramTest, ATurnIsComputedUnderAFolderNamedLikeASetUp) {
  const std::string games = "restart_games/";
  fs::create_directories(games + "T0");
  fs::create_directories(games + "T1");
  fs::copy_file(server_game::SetupSource(kInfantry), std::string("start_") + kInfantry + ".cfg");
  ASSERT_EQ(Serve({std::string("start_") + kInfantry + ".cfg", games + "T0"}), 0) << error_;
  std::string error;
  for (int32_t player = 0; player < 2; ++player) {
    ASSERT_TRUE(WriteSampleOrders(kInfantry, {games + server_game::FileOf(kInfantry, "results" + std::to_string(player + 1), 0)},
                                  server_game::OrdersFile(player, 1), error))
        << error;
  }
  ASSERT_EQ(Serve({games + server_game::FileOf(kInfantry, "gamestate", 0), server_game::OrdersFile(0, 1),
                   server_game::OrdersFile(1, 1), games + "T1"}),
            0)
      << error_;
  EXPECT_TRUE(fs::exists(games + server_game::FileOf(kInfantry, "status", 1)));
}

// Deployment areas that no player's program could lay make no game: the
// server refuses them at set-up with the reason, and writes nothing. The
// crafted areas are kept with the fuzz inputs of the mission set-up (a part
// byte, then the body of the ".ara" file).
TEST_F(ServerProgramTest, AreasThatMakeNoPlayableGameAreRefusedAtSetUp) {
  const fs::path crafted = fs::path(DVX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "regressions" / "fuzz_mission_setup";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ara-five-area-lists", "hold 5 area lists for a game of 2 players"},
      {"ara-empty-area-list", "give player 2 no area"},
      {"ara-box-off-the-map", "lay an area of player 2 off the map"},
      {"ara-bytes-after-the-areas", "carry 100 bytes after the areas"},
      {"ara-nan-corner", "an area whose corner is not a finite number"},
      {"ara-infinite-corner", "an area whose corner is not a finite number"},
  };
  fs::copy_file(server_game::SetupSource(kInfantry), "start_x.cfg");
  const fs::path areas = program_.parent_path() / "Map" / "Foundry.ara";
  const std::vector<char> shipped = Bytes(areas);
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    const std::vector<char> input = Bytes(crafted / name);
    ASSERT_FALSE(input.empty());
    TDataStream stream(kVersionTag);
    stream.Body().assign(input.begin() + 1, input.end());
    ASSERT_TRUE(stream.SaveToFile(areas.string()));
    fs::remove_all("out");
    fs::create_directories("out");
    EXPECT_NE(Serve({"start_x.cfg", "out"}), 0);
    EXPECT_NE(error_.find(reason), std::string::npos) << error_;
    EXPECT_EQ(error_.find("more than"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("out"));
  }
  std::ofstream(areas, std::ios::binary).write(shipped.data(), static_cast<std::streamsize>(shipped.size()));
  fs::remove_all("out");
  fs::create_directories("out");
  EXPECT_EQ(Serve({"start_x.cfg", "out"}), 0) << error_;
}

// Set-ups whose values make no game, or that give one value twice, are
// refused with the value that is wrong, and write nothing. They are kept
// with the fuzz inputs of the game set-up (a version byte, then the text).
TEST_F(ServerProgramTest, ValuesThatMakeNoGameAreRefusedAtSetUp) {
  const fs::path crafted = fs::path(DVX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "regressions" / "fuzz_game_setup";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"force-points-nan", "the key \"forcePoints1\" is \"nan\", not a whole number from 1 to 1000"},
      {"force-points-inf", "the key \"forcePoints1\" is \"inf\", not a whole number from 1 to 1000"},
      {"race-unknown", "the key \"race1\" is \"Dragons\", not a race of the game (any, "},
      // The last player's race is judged as the first's.
      {"race2-unknown", "the key \"race2\" is \"Dragons\", not a race of the game (any, "},
      {"scenario-unknown", "the key \"scenario\" is \"KingOfTheHill\", not WipeOut or HQ"},
      // A second value would otherwise be passed over for the first.
      {"key-given-twice", "the key \"forcePoints1\" is given twice"},
      {"player-given-twice", "the key \"player1\" is given twice"},
      // A key read from the file is shown blanked: its bytes never steer
      // the operator's terminal.
      {"key-given-twice-with-control-bytes", "the key \"note ]0;owned\" is given twice"},
      {"section-given-twice", "the section \"GameStart\" is given twice"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    const std::vector<char> input = Bytes(crafted / name);
    ASSERT_FALSE(input.empty());
    std::ofstream("start_x.cfg", std::ios::binary)
        .write(input.data() + 1, static_cast<std::streamsize>(input.size() - 1));
    fs::remove_all("out");
    fs::create_directories("out");
    EXPECT_EQ(Serve({"start_x.cfg", "out"}), 1);
    EXPECT_NE(error_.find(reason), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("out"));
  }
}

TEST_F(ServerProgramTest, BadFilesOfATurnFailWithoutOutput) {
  NewGame();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;

  ExpectRefusedTurn(1, "no-such-orders.dvx", "missing orders file", "Unable to open file");
  {
    const std::vector<char> whole = Bytes(server_game::OrdersFile(0, 1));
    std::ofstream("cut_orders.dvx", std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
    ExpectRefusedTurn(1, "cut_orders.dvx", "truncated orders file", "is damaged");
  }

  {
    // Ten grunts cost more than the game's 30 force points.
    TTurnSimulator sim;
    TGameRecord record;
    LoadPlayerOne(sim, record, 1);
    TOrderList orders;
    for (int32_t i = 0; i < 10; ++i) {
      orders.Add(std::make_unique<TDeployOrder>("Grunt", 0, sim.GetResolver(), TVector3(2.0f + i, 18.0f, 0.0f)));
    }
    ASSERT_TRUE(SaveOrdersFile("expensive.dvx", record, orders, 1));
    ExpectRefusedTurn(1, "expensive.dvx", "too many deploy points", "beyond its force points");

    record.SetVersionText("Vorhelm-99-0");
    TOrderList none;
    ASSERT_TRUE(SaveOrdersFile("hostile.dvx", record, none, 1));
    ExpectRefusedTurn(1, "hostile.dvx", "hostile version tag", "names a version");
  }

  {
    const std::vector<char> whole = Bytes(server_game::FileOf(kInfantry, "gamestate", 0));
    std::ofstream("T0/gamestate_cut.dvx", std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
    fs::remove_all("bad");
    fs::create_directories("bad");
    EXPECT_NE(Serve({"T0/gamestate_cut.dvx", server_game::OrdersFile(0, 1), server_game::OrdersFile(1, 1), "bad"}), 0);
    EXPECT_NE(error_.find("is damaged"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("bad"));
  }
  {
    // The whole gamestate, with junk after its end.
    TDataStream state;
    ASSERT_TRUE(state.LoadFromFile(server_game::FileOf(kInfantry, "gamestate", 0)));
    const std::vector<uint8_t> junk(100, 0x5A);
    state.SeekEnd();
    state.WriteBytes(junk.data(), junk.size());
    ASSERT_TRUE(state.SaveToFile("T0/gamestate_junk.dvx"));
    fs::remove_all("bad");
    fs::create_directories("bad");
    EXPECT_NE(Serve({"T0/gamestate_junk.dvx", server_game::OrdersFile(0, 1), server_game::OrdersFile(1, 1), "bad"}), 0);
    EXPECT_NE(error_.find("holds bytes after its end"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("bad"));
  }

  // Two turns on, player 1 orders a unit of player 2 that it can see.
  for (int32_t turn = 1; turn <= 2 && !HasFatalFailure(); ++turn) Turn(turn);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 3, error)) << error;
  TTurnSimulator sim;
  TGameRecord record;
  LoadPlayerOne(sim, record, 3);
  const Combatant* enemy = nullptr;
  for (int32_t i = 0; i < sim.GetWorld().GetUnits().Count(); ++i) {
    const Combatant* unit = sim.GetWorld().GetUnits().UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 1) enemy = unit;
  }
  ASSERT_NE(enemy, nullptr) << "player 1 sees no unit of player 2";
  TOrderList orders;
  orders.Add(std::make_unique<TMovementOrder>(enemy->GetId(), sim.GetResolver(), TVector3(1.0f, 40.0f, 0.0f), false));
  ASSERT_TRUE(SaveOrdersFile("foreign.dvx", record, orders, 3));
  ExpectRefusedTurn(3, "foreign.dvx", "orders for the other side's units", "a unit it does not own");
  ExpectRefusedTurn(3, server_game::OrdersFile(1, 3), "player 2's file in player 1's place", "from player 2");
}

// Orders with bytes after their data are not the file the player's program
// wrote (nor what mail carried): the turn is refused with the reason, and
// the clean file computes it.
TEST_F(ServerProgramTest, OrdersWithBytesAfterTheirDataAreRefused) {
  NewGame();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  const std::vector<char> whole = Bytes(server_game::OrdersFile(0, 1));
  for (const std::size_t extra : {std::size_t{2}, std::size_t{200}}) {
    std::vector<char> longer = whole;
    longer.insert(longer.end(), extra, 'J');
    std::ofstream("long_orders.dvx", std::ios::binary).write(longer.data(), static_cast<std::streamsize>(longer.size()));
    ExpectRefusedTurn(1, "long_orders.dvx", std::to_string(extra) + " bytes appended",
                      "long_orders.dvx is damaged (" + std::to_string(extra) +
                          " bytes follow the end of its data)");
  }
  fs::create_directories(server_game::Folder(1));
  EXPECT_EQ(Serve({server_game::FileOf(kInfantry, "gamestate", 0), server_game::OrdersFile(0, 1),
                   server_game::OrdersFile(1, 1), server_game::Folder(1)}),
            0)
      << error_;
}

// A unit takes at most 64 orders in a turn: the server computes a turn with
// 64 and refuses one with 65 naming the limit, not as damage.
TEST_F(ServerProgramTest, OrdersBeyondTheLimitForOneUnitAreRefusedNamingTheLimit) {
  NewGame();
  if (HasFatalFailure()) return;
  Turn(1);
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 2, error)) << error;
  TTurnSimulator sim;
  TGameRecord record;
  LoadPlayerOne(sim, record, 2);
  const Combatant* own = nullptr;
  for (int32_t i = 0; i < sim.GetWorld().GetUnits().Count() && own == nullptr; ++i) {
    const Combatant* unit = sim.GetWorld().GetUnits().UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 0) own = unit;
  }
  ASSERT_NE(own, nullptr) << "player 1 has no unit on turn 2";
  for (const int32_t count : {64, 65}) {
    SCOPED_TRACE(count);
    TOrderList orders;
    for (int32_t i = 0; i < count; ++i) orders.Add(std::make_unique<THoldOrder>(own->GetId(), sim.GetResolver(), 0.1f));
    ASSERT_TRUE(SaveOrdersFile("many.dvx", record, orders, 2));
    fs::remove_all("out");
    fs::create_directories("out");
    const int status = Serve({server_game::FileOf(kInfantry, "gamestate", 1), "many.dvx", server_game::OrdersFile(1, 2), "out"});
    if (count == 64) {
      EXPECT_EQ(status, 0) << error_;
      continue;
    }
    EXPECT_NE(status, 0);
    EXPECT_NE(error_.find("the orders of player 1 are refused: they hold more than 64 orders for one unit"),
              std::string::npos)
        << error_;
    EXPECT_EQ(error_.find("damaged"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_empty("out"));
  }
}

// The orders file with the message line of its request set to the text, as
// the player's program writes it: the game's Windows-1252 text.
bool SetOrdersMessage(const std::string& file, const std::string& message) {
  TDataStream orders;
  if (!orders.LoadFromFile(file)) return false;
  std::string request = orders.ReadString();
  const std::string key = "\nmessage = ";
  const std::size_t start = request.find(key);
  if (orders.HasFailed() || start == std::string::npos) return false;
  const std::size_t end = request.find('\n', start + key.size());
  request.replace(start + key.size(), end - start - key.size(), message);
  TDataStream written(orders.GetVersionTag());
  written.WriteString(request);
  written.WriteBytes(orders.Body().data() + orders.GetPosition(), orders.Remaining());
  return written.SaveToFile(file);
}

// What a player adds to his orders for his opponent leaves the server in
// the status text, which the game server mails on with the other player's
// turn: in UTF-8, on one line, no longer than the orders screen takes. A
// turn without messages has no message lines.
TEST_F(ServerProgramTest, EachPlayersMessageIsCarriedInTheStatusText) {
  NewGame();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  ASSERT_TRUE(SetOrdersMessage(server_game::OrdersFile(0, 1), "Gr\xFC\xDF" "e aus K\xF6ln, \x80 5 "));
  ASSERT_TRUE(SetOrdersMessage(server_game::OrdersFile(1, 1), "tab\there\x01" + std::string(400, 'x')));
  fs::create_directories("T1");
  ASSERT_EQ(Serve({server_game::FileOf(kInfantry, "gamestate", 0), server_game::OrdersFile(0, 1),
                   server_game::OrdersFile(1, 1), "T1"}),
            0)
      << error_;
  const std::vector<char> bytes = Bytes(server_game::FileOf(kInfantry, "status", 1));
  const std::string status(bytes.begin(), bytes.end());
  EXPECT_NE(status.find("\nmessage1 = Grüße aus Köln, € 5\n"), std::string::npos) << status;
  EXPECT_NE(status.find("\nmessage2 = tab here " + std::string(291, 'x') + "\n"), std::string::npos) << status;

  Turn(2);
  if (HasFatalFailure()) return;
  const std::vector<char> quiet = Bytes(server_game::FileOf(kInfantry, "status", 2));
  ASSERT_FALSE(quiet.empty());
  EXPECT_EQ(std::string(quiet.begin(), quiet.end()).find("message"), std::string::npos);
}

// The name a player signs his orders with names his seat on the other
// seat's screens from then on, when it is printable text by the rule the
// set-up's names follow; any other keeps the seat's name, and the log says
// whose signature was not taken, shown as characters only, and why.
TEST_F(ServerProgramTest, AnOrdersFileSignedWithNoPrintableNameKeepsTheSeatsName) {
  NewGame();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  const std::string signed1 = "signed1.dvx";
  const std::string printable = "it is no printable text (it holds a control character or one that reorders a line)";
  struct TCase {
    std::string signature;
    // The name the seat has after the turn, and the name the log shows with
    // why, when it keeps its own.
    std::string named;
    std::string shown;
    std::string why;
  };
  const TCase cases[] = {
      {"Anna", "Anna", "", ""},
      {"K\xF6ln", "K\xF6ln", "", ""},
      {"Caf\xE9 \x80", "Caf\xE9 \x80", "", ""},
      {"Ren\xC3\xA9", "Ren\xC3\xA9", "", ""},
      {"Mar\x1B]0;owned\x07ines", "Marines", "Mar ]0;owned ines", printable},
      {std::string("Ann\0a", 5), "Marines", "Ann a", printable},
      {"Anna\x7F", "Marines", "Anna ", printable},
      {"A\x81na", "Marines", "A na", printable},
      // A CSI and a right-to-left override in UTF-8: letters to the game,
      // controls to a terminal.
      {"\xC2\x9B" "2J", "Marines", "\xC3\x82\xE2\x80\xBA" "2J", printable},
      {"\xE2\x80\xAE" "KILLER", "Marines", "\xC3\xA2\xE2\x82\xAC\xC2\xAE" "KILLER", printable},
      {"A name far longer than any account keeps", "Marines", "A name far longer than any account keeps",
       "it is longer than an account keeps (20 characters)"},
      // As long as an account keeps, and one more.
      {"Annegret von Drannoc", "Annegret von Drannoc", "", ""},
      {"Annegret von Drannocs", "Marines", "Annegret von Drannocs", "it is longer than an account keeps (20 characters)"},
  };
  const std::string log = "run.log";
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.signature));
    ASSERT_TRUE(server_game::ForgeRecord(server_game::OrdersFile(0, 1), signed1,
                                         [&c](TGameRecord& record) { record.SetPlayerName(c.signature); }));
    fs::remove_all("T1");
    fs::create_directories("T1");
    ASSERT_EQ(Serve({"--log=" + log, server_game::FileOf(kInfantry, "gamestate", 0), signed1,
                     server_game::OrdersFile(1, 1), "T1"}),
              0)
        << error_;
    for (int32_t player = 0; player < 2; ++player) {
      TDataStream results;
      ASSERT_TRUE(results.LoadFromFile(server_game::FileOf(kInfantry, "results" + std::to_string(player + 1), 1)));
      TGameRecord record;
      ASSERT_TRUE(record.Load(results));
      EXPECT_EQ(player == 0 ? record.GetPlayerName() : record.GetOpponentName(), c.named) << "player " << player + 1;
    }
    const std::vector<char> bytes = Bytes(log);
    const std::string written(bytes.begin(), bytes.end());
    const std::string note = "The orders of player 1 are signed \"" + c.shown +
                             "\", which does not name the seat: " + c.why + "; the seat keeps the name \"Marines\"";
    EXPECT_EQ(written.find(note) != std::string::npos, !c.why.empty()) << written;
    EXPECT_EQ(written.find("are signed") != std::string::npos, !c.why.empty()) << written;
    EXPECT_TRUE(server_program::SteersNoTerminal(written)) << written;
  }
}

}  // namespace
