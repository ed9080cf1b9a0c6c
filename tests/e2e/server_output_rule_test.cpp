// Whatever text a set-up, a player's orders file or a gamestate carries,
// every byte `dvx --server` writes for a reader (its standard output and
// error, its log, its status file) is UTF-8 of characters only: no control
// but the line end and a tab, no character that reorders or breaks a line,
// no value shown whole when it is long, and each status value one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/version_info.h"
#include "session/server_game.h"  // tests/session
#include "sim/game_record.h"
#include "support/program_copy.h"
#include "support/server_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using server_game::kInfantry;
const char* const kLog = "run.log";

// Every kind of text that must not reach a reader raw: an escape sequence
// that retitles a terminal, a bell, C1 controls raw and in UTF-8, bytes
// that are no UTF-8 and overlong forms, a bidi override and a line
// separator, DEL and a C0 control.
const std::string kHostile =
    "me\x1B]0;owned\x07" "ch \x9B" "2J \xC2\x9B" "2J \xFF\xFE \xC0\xAF \xE0\x80\xAF \xE2\x80\xAE" "KILLER \xE2\x80\xA8"
    " \x7F\x01|";

// The same, long enough that a text shown whole floods the terminal.
std::string LongHostile() {
  std::string text;
  while (text.size() < 5000) text += kHostile;
  return text;
}

// Longer than any line the server writes of its own; a quoted value is cut
// after 64 characters.
constexpr std::size_t kLongestLine = 1000;

::testing::AssertionResult HasNoLongLine(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end - start > kLongestLine) {
      return ::testing::AssertionFailure() << "a line of " << (end - start) << " bytes: " << text.substr(start, 200);
    }
    start = end + 1;
  }
  return ::testing::AssertionSuccess();
}

// Each line of a status text is "key = value", the key a word and a number.
::testing::AssertionResult IsStatusText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    const std::size_t equals = line.find(" = ");
    bool keyed = equals != std::string::npos && equals > 0;
    for (std::size_t i = 0; keyed && i < equals; ++i) keyed = std::isalnum(static_cast<unsigned char>(line[i])) != 0;
    if (!keyed) return ::testing::AssertionFailure() << "not a status line: " << line.substr(0, 200);
    start = end + 1;
  }
  return ::testing::AssertionSuccess();
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using TRecordChange = std::function<void(TGameRecord&)>;

class ServerOutputRuleTest : public ::testing::Test {
 protected:
  // The test's folder holds the data set, for the players' side written
  // here, and a copy of the program with its own.
  void SetUp() override {
    test_program::CopyProgramWithData(folder_.Path());
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }
  void TearDown() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  // `dvx --server` with the names and its log in kLog; then every byte it
  // wrote for a reader is checked, the status file of the output folder
  // among them.
  server_program::TServerRun ServeAndCheck(const std::vector<std::string>& names, const std::string& out) {
    fs::remove(kLog);
    std::vector<std::string> arguments = {std::string("--log=") + kLog};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const server_program::TServerRun run = server_program::Serve(folder_.Path(), arguments);
    const std::string log = Read(kLog);
    EXPECT_TRUE(server_program::SteersNoTerminal(run.output)) << "standard output and error";
    EXPECT_TRUE(HasNoLongLine(run.output)) << "standard output and error";
    EXPECT_TRUE(server_program::SteersNoTerminal(log)) << "log";
    EXPECT_TRUE(HasNoLongLine(log)) << "log";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(out, error)) {
      if (entry.path().filename().string().rfind("status", 0) != 0) continue;
      const std::string status = Read(entry.path());
      EXPECT_TRUE(server_program::SteersNoTerminal(status)) << entry.path();
      EXPECT_TRUE(HasNoLongLine(status)) << entry.path();
      EXPECT_TRUE(IsStatusText(status)) << entry.path();
    }
    return run;
  }

  // A new game and its first turn, played by the game's own orders.
  void FirstTurn() {
    fs::create_directories("T0");
    fs::copy_file(server_game::SetupSource(kInfantry), std::string("start_") + kInfantry + ".cfg");
    ASSERT_EQ(server_program::Serve(folder_.Path(), {std::string("start_") + kInfantry + ".cfg", "T0"}).status, 0);
    std::string error;
    ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
    fs::create_directories("T1");
    const server_program::TServerRun run = server_program::Serve(
        folder_.Path(), {server_game::FileOf(kInfantry, "gamestate", 0), server_game::OrdersFile(0, 1),
                         server_game::OrdersFile(1, 1), "T1"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(server_game::WriteOrders(kInfantry, 2, error)) << error;
  }

  // The turn from the files given, into a new output folder (its name in
  // `out`).
  server_program::TServerRun ServeTurn(int32_t turn, const std::string& gamestate, const std::string& ordersOne,
                                       std::string* out = nullptr) {
    const std::string folder = "out" + std::to_string(runs_++);
    fs::create_directories(folder);
    if (out != nullptr) *out = folder;
    return ServeAndCheck({gamestate, ordersOne, server_game::OrdersFile(1, turn), folder}, folder);
  }
  server_program::TServerRun SecondTurn(const std::string& gamestate, const std::string& ordersOne) {
    return ServeTurn(2, gamestate, ordersOne);
  }

  TTempFolder folder_;
  int runs_ = 0;
};

// Each value of a set-up, its keys, its file's name and its output
// folder's name, holding each kind of hostile text, short and long.
TEST_F(ServerOutputRuleTest, ASetUpsTextReachesNoReaderRaw) {
  const std::string setUp = Read(server_game::SetupSource(kInfantry));
  for (const std::string& hostile : {kHostile, LongHostile()}) {
    struct TCase {
      const char* what;
      std::string text;
    };
    const auto with = [&setUp](const std::string& line, const std::string& written) {
      std::string text = setUp;
      return text.replace(text.find(line), line.size(), written);
    };
    const TCase cases[] = {
        {"scenario", with("scenario = WipeOut", "scenario = " + hostile)},
        {"map", with("map = Foundry", "map = " + hostile)},
        {"player1", with("player1 = Marines", "player1 = " + hostile)},
        {"player2", with("player2 = Machina", "player2 = " + hostile)},
        {"forcePoints1", with("forcePoints1 = 30", "forcePoints1 = 30" + hostile)},
        {"turnLimit", with("turnLimit = 25", "turnLimit = " + hostile)},
        {"a key", setUp + hostile + " = 1\n"},
        {"a section", setUp + "[" + hostile + "]\nkey = 1\n"},
        {"a comment after the section", setUp + "# " + hostile + "\n"},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.what + std::string(hostile.size() > 1000 ? ", long" : ""));
      fs::remove_all("out");
      fs::create_directories("out");
      std::ofstream("start_x.cfg", std::ios::binary | std::ios::trunc) << c.text;
      ServeAndCheck({"start_x.cfg", "out"}, "out");
    }
  }
  // The set-up's own name and the output folder's name: a path holds any
  // byte but "/".
  std::string named = kHostile;
  named.erase(std::remove(named.begin(), named.end(), '/'), named.end());
  fs::create_directories("out");
  std::ofstream("start_" + named + ".cfg", std::ios::binary) << setUp;
  ServeAndCheck({"start_" + named + ".cfg", "out"}, "out");
  fs::create_directories(named);
  std::ofstream("start_y.cfg", std::ios::binary) << setUp;
  ServeAndCheck({"start_y.cfg", named}, named);
  ServeAndCheck({"start_y.cfg", "missing" + named}, "out");
}

// Each text of player 1's record in his orders file, and the game id it
// names: the second turn is computed or refused, and what the server says
// of the texts is shown by the rule of names from outside.
TEST_F(ServerOutputRuleTest, AnOrdersFilesTextsReachNoReaderRaw) {
  FirstTurn();
  if (HasFatalFailure()) return;
  struct TField {
    const char* what;
    void (TGameRecord::*set)(const std::string&);
  };
  const TField fields[] = {
      {"game id", &TGameRecord::SetGameId},         {"race", &TGameRecord::SetRace},
      {"version", &TGameRecord::SetVersionText},    {"platform", &TGameRecord::SetPlatformText},
      {"language", &TGameRecord::SetLanguageText},  {"player name", &TGameRecord::SetPlayerName},
      {"opponent name", &TGameRecord::SetOpponentName}, {"e-mail", &TGameRecord::SetPlayerEmail},
      {"map", &TGameRecord::SetMapName},            {"message", &TGameRecord::SetMessage},
  };
  // The long text holds every kind whole within the characters a quoted
  // value shows, and floods the reader where a value is shown whole.
  const std::string hostile = LongHostile();
  for (const int32_t turn : {1, 2}) {
    for (const TField& field : fields) {
      SCOPED_TRACE(field.what + std::string(", turn ") + std::to_string(turn));
      ASSERT_TRUE(server_game::ForgeRecord(server_game::OrdersFile(0, turn), "crafted.dvx",
                              [&](TGameRecord& record) { (record.*field.set)(hostile); }));
      ServeTurn(turn, server_game::FileOf(kInfantry, "gamestate", turn - 1), "crafted.dvx");
    }
  }
}

// The texts the server shows of a player's orders are quoted where they
// are read: a race the seat does not keep is named in the log, and the
// platform goes into the status text, each on its line, its controls
// blanked, a long one cut and told by its length.
TEST_F(ServerOutputRuleTest, TheOrdersTextsAreQuotedAsNamesFromOutside) {
  FirstTurn();
  if (HasFatalFailure()) return;
  const std::string gamestate = server_game::FileOf(kInfantry, "gamestate", 1);
  const std::string orders = server_game::OrdersFile(0, 2);
  // The first turn's status text carries each player's platform.
  ASSERT_TRUE(server_game::ForgeRecord(server_game::OrdersFile(0, 1), "crafted.dvx", [](TGameRecord& record) {
    record.SetPlatformText("Linux\x1B]0;owned\x07\x9B" "2J\r\nwinner = 1");
  }));
  std::string out;
  server_program::TServerRun run = ServeTurn(1, server_game::FileOf(kInfantry, "gamestate", 0), "crafted.dvx", &out);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string status = Read(out + "/status_G" + std::string(kInfantry) + "_T1.dvx");
  EXPECT_NE(status.find("\nplatform1 = Linux ]0;owned \xE2\x80\xBA" "2J  winner = 1\n"), std::string::npos) << status;
  EXPECT_NE(status.find("\nwinner = d\n"), std::string::npos) << status;

  ASSERT_TRUE(server_game::ForgeRecord(orders, "crafted.dvx", [](TGameRecord& record) { record.SetRace("me\x1B]0;owned\x07" "ch"); }));
  run = SecondTurn(gamestate, "crafted.dvx");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Read(kLog).find("The orders of player 1 name the race \"me ]0;owned ch\"; the seat keeps the race"),
            std::string::npos)
      << Read(kLog);

  ASSERT_TRUE(server_game::ForgeRecord(orders, "crafted.dvx", [](TGameRecord& record) { record.SetRace(std::string(5000, 'x')); }));
  run = SecondTurn(gamestate, "crafted.dvx");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Read(kLog).find("name the race \"" + std::string(64, 'x') + "... (5000 characters)\""), std::string::npos)
      << Read(kLog);

  ASSERT_TRUE(server_game::ForgeRecord(orders, "crafted.dvx", [](TGameRecord& record) { record.SetGameId("G\x1B]0;owned\x07r"); }));
  run = SecondTurn(gamestate, "crafted.dvx");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("is for the game \"G ]0;owned r\", not \"infantry\""), std::string::npos) << run.output;
}

// The records of the server's own gamestate and its battle name: a
// gamestate may have been changed between the runs.
TEST_F(ServerOutputRuleTest, AGamestatesTextsReachNoReaderRaw) {
  FirstTurn();
  if (HasFatalFailure()) return;
  const std::string gamestate = server_game::FileOf(kInfantry, "gamestate", 1);
  const std::string orders = server_game::OrdersFile(0, 2);
  const TRecordChange changes[] = {
      [](TGameRecord& record) { record.SetRace(kHostile); },
      [](TGameRecord& record) { record.SetRace(LongHostile()); },
      [](TGameRecord& record) { record.SetPlayerName(kHostile); },
      [](TGameRecord& record) { record.SetPlatformText(LongHostile()); },
      [](TGameRecord& record) { record.SetGameId(kHostile); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE("record change " + std::to_string(i));
    ASSERT_TRUE(server_game::ForgeGameState(gamestate, "crafted_state.dvx", changes[i]));
    SecondTurn("crafted_state.dvx", orders);
  }
  for (const std::string& name : {kHostile, LongHostile()}) {
    SCOPED_TRACE("battle name");
    ASSERT_TRUE(server_game::ForgeGameState(gamestate, "crafted_state.dvx", TRecordChange(), &name));
    SecondTurn("crafted_state.dvx", orders);
  }
}

// The unit types a side landed are named in the status text as the
// server's own rules name them, in the game's Windows-1252: as characters,
// in UTF-8, as every other value. The rules of this installation call the
// grunt "Grünt", and player 1's orders land two of them.
TEST_F(ServerOutputRuleTest, TheLandedUnitTypesAreNamedByTheirCharacters) {
  const fs::path rules = folder_.Path() / "bin" / "Configs" / "Drannoc Data.cfg";
  std::string text = Read(rules);
  ASSERT_NE(text.find("\n[Grunt]\n"), std::string::npos);
  text.replace(text.find("\n[Grunt]\n"), 9, "\n[Gr\xFCnt]\n");
  std::ofstream(rules, std::ios::binary | std::ios::trunc) << text;
  fs::create_directories("T0");
  fs::copy_file(server_game::SetupSource(kInfantry), std::string("start_") + kInfantry + ".cfg");
  ASSERT_EQ(server_program::Serve(folder_.Path(), {std::string("start_") + kInfantry + ".cfg", "T0"}).status, 0);
  std::string error;
  ASSERT_TRUE(server_game::WriteOrders(kInfantry, 1, error)) << error;
  // The players' side writes its orders by the shipped rules' name.
  TDataStream orders;
  ASSERT_TRUE(orders.LoadFromFile(server_game::OrdersFile(0, 1)));
  std::string body(orders.Body().begin(), orders.Body().end());
  for (std::size_t at = body.find("Grunt"); at != std::string::npos; at = body.find("Grunt", at)) {
    body.replace(at, 5, "Gr\xFCnt");
  }
  TDataStream renamed(orders.GetVersionTag());
  ASSERT_TRUE(renamed.WriteBytes(body.data(), body.size()));
  ASSERT_TRUE(renamed.SaveToFile("grunts.dvx"));

  std::string out;
  const server_program::TServerRun run = ServeTurn(1, server_game::FileOf(kInfantry, "gamestate", 0), "grunts.dvx", &out);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string status = Read(out + "/status_G" + std::string(kInfantry) + "_T1.dvx");
  EXPECT_NE(status.find("\nunits1 = Grenadier;1, Gr\xC3\xBCnt;2\n"), std::string::npos) << status;
}

}  // namespace
