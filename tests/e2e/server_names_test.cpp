// What `dvx --server` says of a set-up: the names it is given from outside
// (the set-up's path and folder, the game id in the file's name, the output
// folder) shown one way on the operator's terminal and in the log, a
// refusal naming what is wrong, and no note when nothing is.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "session/server_game.h"  // tests/session
#include "sim/game_record.h"
#include "support/server_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using server_game::kInfantry;
const char* const kLog = "run.log";

class ServerNamesTest : public ::testing::Test {
 protected:
  // `dvx --server`, its log in kLog, on the set-up text saved as `setup`
  // (its folder made) into the output folder `out` (made when it is "out",
  // holding the file `held` when one is named).
  server_program::TServerRun Serve(const std::string& setup, const std::string& text,
                                   const std::string& out = "out", const std::string& held = std::string()) {
    fs::remove_all("out");
    fs::create_directories("out");
    if (!held.empty()) std::ofstream(fs::path("out") / held, std::ios::binary) << "not this run's";
    fs::remove(kLog);
    const fs::path file(setup);
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(setup, std::ios::binary | std::ios::trunc) << text;
    return server_program::Serve(folder_.Path(), {std::string("--log=") + kLog, setup, out});
  }

  std::string Log() const { return folder_.Read(kLog); }

  TTempFolder folder_;
};

// A key the set-up does not read, so that a game that is made names its
// set-up in a note.
std::string SetUpGivingAnUnreadKey() {
  return server_game::SetUpWith(kInfantry, "turnLimit = 25", "turnLimit = 25\nextra = 1");
}

// The text with the first `from` in it written as `to`.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// A name from outside is shown one way wherever the server or its log
// prints it: UTF-8 as it is, each control character (C0, DEL, C1 raw or in
// UTF-8) a blank, each other byte that is no UTF-8 the mark U+FFFD; a
// quoted name cut after 64 characters, never inside one, and told by its
// length in characters.
TEST_F(ServerNamesTest, ANameFromOutsideIsShownAsCharactersOnly) {
  const std::string e = "\xc3\xa9";
  const std::string mark = "\xef\xbf\xbd";
  struct TCase {
    std::string setup;
    std::string out;
    int status;
    std::vector<std::string> said;
    // Whether the run had its log when it said so.
    bool logged = true;
  };
  const TCase cases[] = {
      // A CSI, UTF-8 encoded, in the game id.
      {"start_G\xc2\x9b" "2J.cfg", "out", 1, {"the game id \"G 2J\" of ", "/start_G 2J.cfg is not valid"}},
      // An OSC, raw and UTF-8 encoded.
      {"start_a\x1b]0;owned\x07" "b.cfg", "out", 1, {"the game id \"a ]0;owned b\" of ", "/start_a ]0;owned b.cfg is"}},
      {"start_a\xc2\x9d" "0;t\xc2\x9c" "b.cfg", "out", 1, {"the game id \"a 0;t b\" of ", "/start_a 0;t b.cfg is"}},
      // A folder holding a CSI, in a note and in a refusal.
      {"d\xc2\x9b" "2J/start_x.cfg", "out", 0, {"/d 2J/start_x.cfg gives the key \"extra\" of [GameStart]"}},
      {"d\xc2\x9b" "2J/start_a b.cfg", "out", 1, {"the game id \"a b\" of ", "/d 2J/start_a b.cfg is not valid"}},
      // Bytes that are no UTF-8: a C1 control and a mark.
      {"x\x9b\xffy/start_x.cfg", "out", 0, {"/x " + mark + "y/start_x.cfg gives the key \"extra\""}},
      // 41 characters in 81 bytes are shown whole; 71 are cut after the 64th.
      {"start_a" + Repeated(e, 40) + ".cfg", "out", 1, {"the game id \"a" + Repeated(e, 40) + "\" of "}},
      {"start_a" + Repeated(e, 70) + ".cfg", "out", 1,
       {"the game id \"a" + Repeated(e, 63) + "... (71 characters)\" of ", "/start_a" + Repeated(e, 70) + ".cfg is"}},
      // UTF-8 is shown as it is.
      {"K\xc3\xb6ln/start_x.cfg", "out", 0, {"/K\xc3\xb6ln/start_x.cfg gives the key \"extra\""}},
      // An output folder that is not there is named before the log is.
      {"start_x.cfg", "no\xc2\x9b" "2J\xff", 1, {"the output folder \"no 2J" + mark + "\" does not exist"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.setup) + " into " + testing::PrintToString(c.out));
    const server_program::TServerRun run = Serve(c.setup, SetUpGivingAnUnreadKey(), c.out);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(server_program::SteersNoTerminal(run.output)) << run.output;
    EXPECT_TRUE(server_program::SteersNoTerminal(Log())) << Log();
    for (const std::string& said : c.said) {
      EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
      if (c.logged) {
        EXPECT_NE(Log().find(said), std::string::npos) << said << "\n" << Log();
      }
    }
    EXPECT_EQ(fs::is_empty("out"), c.status != 0);
  }
}

// A name the run refuses, or refuses for, is quoted by the rule every name
// from outside is: its controls blanks, a byte that is no UTF-8 the mark,
// cut after 64 characters and told by its length; never as it came. The
// names: a set-up and an output folder holding the "," that would split the
// run's list of files, and a file in the output folder of another game.
TEST_F(ServerNamesTest, ARefusedNameIsQuotedByTheRuleOfNamesFromOutside) {
  const std::string mark = "\xef\xbf\xbd";
  const std::string setupWithComma = "start_x,\x1b]0;owned\x07\x9b\xff" + Repeated("y", 60) + ".cfg";
  const std::string outWithComma = "o,\x1b[2J" + Repeated("y", 70);
  const std::string foreign = "gamestate_G\x1b[2J\x1b]0;owned\x07" + Repeated("z", 50) + "_T0.dvx";
  struct TCase {
    std::string setup;
    std::string out;
    std::string held;
    std::string said;
    // What the name as it came would have left, even with its controls
    // blanked on the way out: its part past the cut, and the raw bytes 9B
    // and FF read as Windows-1252 (U+203A, U+00FF).
    std::vector<std::string> unsaid;
    // Whether the run had its log when it refused.
    bool logged;
  };
  const TCase cases[] = {
      {setupWithComma, "out", "",
       "dvx --server: the name \"start_x, ]0;owned  " + mark + Repeated("y", 44) +
           "... (84 characters)\" holds a \",\"\n",
       {setupWithComma, Repeated("y", 45), "\xe2\x80\xba\xc3\xbf"}, false},
      {"start_x.cfg", outWithComma, "",
       "dvx --server: the name \"o, [2J" + Repeated("y", 58) + "... (76 characters)\" holds a \",\"\n",
       {outWithComma, Repeated("y", 59)}, false},
      {"start_x.cfg", "out", foreign,
       " holds the files of another game (gamestate_G [2J ]0;owned " + Repeated("z", 39) +
           "... (82 characters)); it is not written over\n",
       {foreign, Repeated("z", 40)}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.setup) + " into " + testing::PrintToString(c.out) + " holding " +
                 testing::PrintToString(c.held));
    const server_program::TServerRun run = Serve(c.setup, SetUpGivingAnUnreadKey(), c.out, c.held);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.said << "\n" << run.output;
    if (c.logged) {
      EXPECT_NE(Log().find(c.said), std::string::npos) << c.said << "\n" << Log();
    }
    for (const std::string& unsaid : c.unsaid) {
      EXPECT_EQ(run.output.find(unsaid), std::string::npos) << unsaid << "\n" << run.output;
      EXPECT_EQ(Log().find(unsaid), std::string::npos) << unsaid << "\n" << Log();
    }
    EXPECT_TRUE(server_program::SteersNoTerminal(run.output)) << run.output;
    EXPECT_TRUE(server_program::SteersNoTerminal(Log())) << Log();
    // The run wrote nothing: the output folder holds what it held.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("out")) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, c.held.empty() ? std::vector<std::string>() : std::vector<std::string>{c.held});
  }
}

// A refusal names what the set-up gives wrongly: an empty "scenario" (no
// set-up of the older form), a number beyond the integers as it was
// written (never as the integer it is read as, cut as names are when very
// long), one within them as the number it is, and a third player as keys
// the two-player game does not read.
TEST_F(ServerNamesTest, ASetUpIsToldWhatItGivesWrongly) {
  const std::string nines(5000, '9');
  struct TCase {
    std::string line;
    std::string written;
    int status;
    std::vector<std::string> said;
  };
  const TCase cases[] = {
      {"scenario = WipeOut", "scenario =", 1,
       {"the key \"scenario\" is empty, not WipeOut or HQ"}},
      {"turnLimit = 25", "turnLimit = " + nines, 1,
       {"the key \"turnLimit\" is \"" + nines.substr(0, 64) + "... (5000 characters)\", not 1 to 1000"}},
      {"forcePoints2 = 30", "forcePoints2 = -" + nines, 1,
       {"the key \"forcePoints2\" is \"-" + nines.substr(0, 63) + "... (5001 characters)\", not 1 to 1000"}},
      {"turnLimit = 25", "turnLimit = 3000000000", 1, {"the key \"turnLimit\" is \"3000000000\", not 1 to 1000"}},
      {"turnLimit = 25", "turnLimit = 2147483648", 1, {"the key \"turnLimit\" is \"2147483648\", not 1 to 1000"}},
      {"turnLimit = 25", "turnLimit = 2147483647", 1, {"the key \"turnLimit\" is 2147483647, not 1 to 1000"}},
      {"forcePoints1 = 30", "forcePoints1 = -3000000000", 1,
       {"the key \"forcePoints1\" is \"-3000000000\", not 1 to 1000"}},
      {"maxFPPerUnit2 = 8", "maxFPPerUnit2 = +99999999999999999999", 1,
       {"the key \"maxFPPerUnit2\" is \"+99999999999999999999\", not 1 to 1000"}},
      {"player2 = Machina", "player2 = Machina\nplayer3 = Third", 0,
       {"gives the key \"player3\" of [GameStart], which is not read"}},
      {"player2 = Machina", "player2 = Machina\nplayer3 = Third\nforcePoints3 = 10\nmaxFPPerUnit3 = 4\nrace3 = marn",
       0,
       {"gives the key \"player3\" of [GameStart], which", "gives the key \"forcePoints3\" of [GameStart], which",
        "gives the key \"maxFPPerUnit3\" of [GameStart], which", "gives the key \"race3\" of [GameStart], which"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.written.substr(0, 80));
    const std::string setup = server_game::SetUpWith(kInfantry, c.line, c.written);
    ASSERT_FALSE(setup.empty());
    const server_program::TServerRun run = Serve("start_x.cfg", setup);
    EXPECT_EQ(run.status, c.status) << run.output.substr(0, 4000);
    for (const std::string& said : c.said) {
      EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output.substr(0, 4000);
    }
    EXPECT_EQ(run.output.find("is missing"), std::string::npos) << run.output.substr(0, 4000);
    EXPECT_LT(run.output.size(), 4000u);
    EXPECT_EQ(fs::is_empty("out"), c.status != 0);
  }
}

// A set-up that gives nothing unread makes its game without a note on what
// it gives; one unread key is named once, with no line on more besides.
TEST_F(ServerNamesTest, ASetUpIsNotedOnlyForWhatItGivesUnread) {
  struct TCase {
    std::string setup;
    std::size_t notes;
  };
  const TCase cases[] = {
      {server_game::SetUpWith(kInfantry, "turnLimit = 25", "turnLimit = 25"), 0},
      {SetUpGivingAnUnreadKey(), 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.notes);
    ASSERT_FALSE(c.setup.empty());
    const server_program::TServerRun run = Serve("start_x.cfg", c.setup);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& text : {run.output, Log()}) {
      std::size_t notes = 0;
      for (std::size_t at = text.find(" gives "); at != std::string::npos; at = text.find(" gives ", at + 1)) ++notes;
      EXPECT_EQ(notes, c.notes) << text;
      EXPECT_EQ(text.find("besides"), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::is_empty("out"));
  }
}

// Each player's name in a set-up is printable text, as its map's name is:
// both players' results carry it, and each player's program shows the
// other's. A name with a control character (C0, DEL, an undefined byte of
// the code page, a C1 control in UTF-8) or one that reorders a line is
// refused naming its key, in either form of set-up, and nothing is
// written; a name of the code page's letters is taken, from a UTF-8 set-up
// or one of Windows-1252.
TEST_F(ServerNamesTest, APlayersNameInTheSetUpIsPrintableText) {
  // A byte that is no UTF-8 makes the set-up one of Windows-1252, read byte
  // for byte.
  const std::string windows1252 = "# K\xF6ln\n";
  const auto withPlayerOne = [](const std::string& written) {
    return server_game::SetUpWith(kInfantry, "player1 = Marines", "player1 = " + written);
  };
  const std::string oldForm = server_game::SetUpWith(kInfantry, "scenario = WipeOut", "# no rules named");
  struct TCase {
    std::string what;
    std::string setup;
    int status;
    // What the refusal says, or the name the game gives player 1.
    std::string said;
  };
  const std::string refusal = "start_x.cfg does not read: [GameStart] set-up text rejected: the key ";
  const TCase cases[] = {
      {"an OSC", withPlayerOne("Mar\x1b]0;owned\x07ines"), 1,
       refusal + "\"player1\" is \"Mar ]0;owned ines\", not a player's name"},
      {"a NUL", server_game::SetUpWith(kInfantry, "player2 = Machina", std::string("player2 = Mach\0ina", 18)), 1,
       refusal + "\"player2\" is \"Mach ina\", not a player's name"},
      {"an ESC in the older form", ReplaceFirst(oldForm, "player1 = Marines", "player1 = Anna\x1b" "c"), 1,
       refusal + "\"player1\" is \"Anna c\", not a player's name"},
      {"a DEL", withPlayerOne("Anna\x7f"), 1, refusal + "\"player1\" is \"Anna\", not a player's name"},
      {"an undefined byte", windows1252 + withPlayerOne("A\x81na"), 1,
       refusal + "\"player1\" is \"A na\", not a player's name"},
      {"a CSI in UTF-8", windows1252 + withPlayerOne("\xc2\x9b" "2J"), 1,
       refusal + "\"player1\" is \"\xc3\x82\xe2\x80\xba" "2J\", not a player's name"},
      {"a right-to-left override in UTF-8", windows1252 + withPlayerOne("\xe2\x80\xae" "KILLER"), 1,
       refusal + "\"player1\" is \"\xc3\xa2\xe2\x82\xac\xc2\xae" "KILLER\", not a player's name"},
      {"letters in UTF-8", withPlayerOne("K\xc3\xb6ln \xc3\xa9"), 0, "K\xf6ln \xe9"},
      {"letters in Windows-1252", windows1252 + withPlayerOne("Caf\xe9 \x80"), 0, "Caf\xe9 \x80"},
      {"the older form", oldForm, 0, "Marines"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.setup.find("[GameStart]"), std::string::npos);
    const server_program::TServerRun run = Serve("start_x.cfg", c.setup);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(server_program::SteersNoTerminal(run.output)) << run.output;
    EXPECT_EQ(fs::is_empty("out"), c.status != 0);
    if (c.status != 0) {
      EXPECT_NE(run.output.find(c.said), std::string::npos) << c.said << "\n" << run.output;
      continue;
    }
    TDataStream results;
    ASSERT_TRUE(results.LoadFromFile("out/results1_Gx_T0.dvx"));
    TGameRecord record;
    ASSERT_TRUE(record.Load(results));
    EXPECT_EQ(record.GetPlayerName(), c.said);
  }
}

}  // namespace
