// What `dvx --server` makes of a set-up text that does not say what its
// author sees: a line end of another kind than its lines' inside a line,
// and a test game data set the installation does not hold. Either is
// refused with what is wrong, and nothing is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/data_stream.h"
#include "session/server_game.h"  // tests/session
#include "sim/game_record.h"
#include "support/program_copy.h"
#include "support/server_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using server_game::ReadText;
using server_game::ShippedSetUpWith;

std::string ReplaceEvery(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}


class ServerSetUpTextTest : public ::testing::Test {
 protected:
  void SetUp() override { program_ = test_program::CopyProgramWithData(folder_.Path()); }

  // `dvx --server` on the set-up text, saved as start_x.cfg, into a new
  // output folder, whose name goes to `out`.
  server_program::TServerRun ServeSetUp(const std::string& setup, std::string& out) {
    out = "out" + std::to_string(setUps_++);
    std::ofstream("start_x.cfg", std::ios::binary | std::ios::trunc) << setup;
    fs::create_directories(out);
    return server_program::Serve(folder_.Path(), {"start_x.cfg", out});
  }

  // The turn limit of the first game record of the gamestate the run wrote
  // into the folder; none when it does not read.
  static std::optional<int32_t> TurnLimitOf(const std::string& out) {
    TDataStream stream;
    if (!stream.LoadFromFile(out + "/gamestate_Gx_T0.dvx")) return std::nullopt;
    TGameRecord record;
    if (static_cast<int32_t>(stream.ReadInt()) < 1 || !record.Load(stream)) return std::nullopt;
    return record.GetTurnLimit();
  }

  // What the gamestate the run wrote into the folder holds, as it reads;
  // empty when it does not.
  static std::string GamestateBody(const std::string& out) {
    TDataStream stream;
    if (!stream.LoadFromFile(out + "/gamestate_Gx_T0.dvx")) return std::string();
    return std::string(stream.Body().begin(), stream.Body().end());
  }

  fs::path TestGameDataPath() const { return program_.parent_path() / "Configs" / "Test Drannoc Data.cfg"; }

  TTempFolder folder_;
  fs::path program_;
  int32_t setUps_ = 0;
};

// A CR inside a line of a set-up whose lines end in LF (or CR LF) is one no
// editor shows, yet the reader ended the line there: a commented-out value
// came back to life, a second number was cut off unseen. A set-up with one
// in "[GameStart]" or before it is refused naming the line as an editor
// numbers it, its CR shown as a blank.
// A set-up of old Mac line ends (CR only, no LF anywhere) reads as before,
// and a key it gives twice is still refused; an LF inside one of its lines
// is refused as the CR is in a set-up of LF line ends, its line numbered as
// the CRs end them. A stray line end at the very end of the text hides
// nothing, and is named as ending the set-up; one that hides the header is
// named, not the section it hides.
TEST_F(ServerSetUpTextTest, ACarriageReturnInsideALineIsRefusedNamingTheLine) {
  const std::string commented = ShippedSetUpWith("turnLimit = 25", "# old: turnLimit = 25\rturnLimit = 3");
  const std::string limitThree = ShippedSetUpWith("turnLimit = 25", "turnLimit = 3");
  // The set-up with its line `line` written as `written`, its lines then
  // ending in a lone CR each, and "<LF>" written as an LF.
  const auto crSetUpWith = [](const std::string& line, const std::string& written) {
    return ReplaceEvery(ReplaceEvery(ShippedSetUpWith(line, written), "\n", "\r"), "<LF>", "\n");
  };
  const std::string crLimitThree = crSetUpWith("turnLimit = 25", "turnLimit = 3");
  struct TCase {
    std::string what;
    std::string setup;
    int status;
    std::string said;
  };
  const TCase cases[] = {
      {"a comment hiding a key", commented, 1,
       "line 11 (\"# old: turnLimit = 25 turnLimit = 3\") holds a carriage return"},
      {"a value hiding a number", ShippedSetUpWith("maxFPPerUnit1 = 8", "maxFPPerUnit1 = 8\r5"), 1,
       "line 9 (\"maxFPPerUnit1 = 8 5\") holds a carriage return"},
      {"a key hiding a word", ShippedSetUpWith("turnLimit = 25", "turnLimit = 25\nnote = 1\rjustaword"), 1,
       "line 12 (\"note = 1 justaword\") holds a carriage return"},
      {"a comment hiding the header", ShippedSetUpWith("[GameStart]", "# set-up\r[GameStart]"), 1,
       "line 2 (\"# set-up [GameStart]\") holds a carriage return"},
      {"CR LF line ends", ReplaceEvery(commented, "\n", "\r\n"), 1,
       "line 11 (\"# old: turnLimit = 25 turnLimit = 3\") holds a carriage return"},
      {"a key given twice behind a CR", ShippedSetUpWith("forcePoints1 = 30", "forcePoints1 = 30\rforcePoints1 = 99"),
       1, "line 7 (\"forcePoints1 = 30 forcePoints1 = 99\") holds a carriage return"},
      {"CR line ends, a key given twice",
       ReplaceEvery(ShippedSetUpWith("turnLimit = 25", "turnLimit = 25\nturnLimit = 3"), "\n", "\r"), 1,
       "the key \"turnLimit\" is given twice"},
      {"CR line ends", ReplaceEvery(limitThree, "\n", "\r"), 0, ""},
      {"CR line ends, an LF inside a line", crSetUpWith("turnLimit = 25", "turnLimit = 3<LF>note = 1"), 1,
       "line 11 (\"turnLimit = 3 note = 1\") holds a line feed (LF) with no CR before it"},
      {"CR line ends, an LF inside the header", crSetUpWith("[GameStart]", "[Game<LF>Start]"), 1,
       "line 2 (\"[Game Start]\") holds a line feed (LF) with no CR before it"},
      {"CR line ends, the last in an LF", crLimitThree.substr(0, crLimitThree.size() - 1) + "\n", 1,
       "line 11 (\"turnLimit = 3\") ends the set-up in a line feed (LF), where its other lines end in CR"},
      {"the last line ending in a lone CR", limitThree.substr(0, limitThree.size() - 1) + "\r", 1,
       "line 11 (\"turnLimit = 3\") ends the set-up in a carriage return (CR), where its other lines end in LF"},
      {"a CR inside the header", ShippedSetUpWith("[GameStart]", "[Game\rStart]"), 1,
       "line 2 (\"[Game Start]\") holds a carriage return (CR) with no line feed (LF) after it"},
      // Past "[GameStart]" nothing is read for the game: a CR there hides
      // no setting, and its section is named as setting nothing.
      {"a CR in a later section", limitThree + "[Notes]\nold = 1\rnew = 2\n", 0,
       "start_x.cfg gives the section [Notes], which is not read"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.setup.empty());
    std::string out;
    const server_program::TServerRun run = ServeSetUp(c.setup, out);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
    // Every line is named whole, none as a run of lines.
    EXPECT_EQ(run.output.find("characters)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("is missing"), std::string::npos) << run.output;
    if (c.status != 0) {
      EXPECT_NE(run.output.find("start_x.cfg does not read: [GameStart] set-up text rejected: "), std::string::npos)
          << run.output;
      EXPECT_TRUE(fs::is_empty(out));
      continue;
    }
    // Read whole, as a set-up of LF line ends: nothing set aside but what
    // the case names.
    if (c.said.empty()) {
      EXPECT_EQ(run.output.find("which is not read"), std::string::npos) << run.output;
    }
    EXPECT_EQ(TurnLimitOf(out), 3);
  }
}

// "testConfig" makes the game from "Configs/Test Drannoc Data.cfg", which
// the installation does not ship. Without it (or with no game data in it)
// the game would be made from no game data at all: such a set-up is refused
// naming the file, and a value that is neither yes nor no as the config
// files write them is refused naming it; nothing is written. With the file
// there, the game is made from it when the set-up says yes in any way the
// config files write one, and from the installation's data on a no.
TEST_F(ServerSetUpTextTest, TheTestGameDataIsTakenOnlyWhenItCanBuildTheGame) {
  const std::string file = "Configs/Test Drannoc Data.cfg";
  const std::string data =
      "# test game data\n[Version Info]\n  Version = 0.9-test\n\n[Unit Data]\n\n[Grunt]\n  Race = marn\n  Cost = 6\n";
  struct TCase {
    std::string value;
    std::optional<std::string> data;
    int status;
    // What the refusal says, or the version of the data the game is made from.
    std::string said;
  };
  const std::string unloaded = "start_x.cfg asks for the test game data (testConfig), which does not load: ";
  const std::string rejected =
      "start_x.cfg does not read: [GameStart] set-up text rejected: the key \"testConfig\" is ";
  const TCase cases[] = {
      {"YES", std::nullopt, 1, unloaded + "Unable to open file " + file},
      {"YES", "", 1, unloaded + "the file " + file + " is empty"},
      {"true", " \r\n\r\n", 1, unloaded + "the file " + file + " is empty"},
      // No game is made from data without a unit type either.
      {"1", "# test data\n[Version Info]\n  Version = 0.9-test\n", 1,
       unloaded + "the file " + file + " gives no unit type"},
      {"banana", std::nullopt, 1, rejected + "\"banana\", not YES or NO"},
      // Read as no by the config reader, as yes by other readers of a word.
      {"t", std::nullopt, 1, rejected + "\"t\", not YES or NO"},
      {"Y", data, 1, rejected + "\"Y\", not YES or NO"},
      {"YES", data, 0, "0.9-test"},
      {"true", data, 0, "0.9-test"},
      {"1", data, 0, "0.9-test"},
      {"yes", data, 0, "0.9-test"},
      {"NO", data, 0, "1.0"},
      {"false", data, 0, "1.0"},
      {"0", std::nullopt, 0, "1.0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.value + (c.data ? " with the file " + testing::PrintToString(*c.data) : " without the file"));
    fs::remove(TestGameDataPath());
    if (c.data) std::ofstream(TestGameDataPath(), std::ios::binary) << *c.data;
    std::string out;
    const server_program::TServerRun run =
        ServeSetUp(ShippedSetUpWith("turnLimit = 25", "turnLimit = 25\ntestConfig = " + c.value), out);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.status != 0) {
      EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
      EXPECT_TRUE(fs::is_empty(out));
      continue;
    }
    EXPECT_NE(ReadText(out + "/status_Gx_T0.dvx").find("\ndataVersion = " + c.said + "\n"), std::string::npos);
    const std::string gamestate = GamestateBody(out);
    ASSERT_FALSE(gamestate.empty());
    EXPECT_EQ(gamestate.find(data) != std::string::npos, c.said == "0.9-test");
  }
}

}  // namespace
