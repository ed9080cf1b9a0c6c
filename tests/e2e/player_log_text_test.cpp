// The player's program started on a turn file from the mail: the file's
// path and the texts its record carries reach the player's log and the
// terminal as characters only, and no name in them starts a log line of
// its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/version_info.h"
#include "session/server_game.h"  // tests/session
#include "sim/game_record.h"
#include "support/headless_run.h"
#include "support/player_account.h"
#include "support/program_copy.h"
#include "support/server_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const char* const kResults = "T0/results1_Ginfantry_T0.dvx";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class PlayerLogTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
    program_ = test_program::CopyProgramWithData(folder_.Path());
    folder_.Write("bin/Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
    ASSERT_TRUE(test_program::WriteAccount(folder_.Path() / "bin"));
    std::string error;
    ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  }
  void TearDown() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  // The program started on the file; its log and standard error.
  int Open(const fs::path& file) {
    const int status = test_program::RunHeadless(program_.string(), {file.string()}, folder_.Path(),
                                                 folder_.Path() / "stderr.txt");
    errors_ = folder_.Read("stderr.txt");
    log_ = folder_.Read("bin/VorhelmDocs/DVX.log");
    return status;
  }

  void ExpectCharactersOnly() {
    EXPECT_TRUE(server_program::SteersNoTerminal(log_)) << "log";
    EXPECT_TRUE(server_program::SteersNoTerminal(errors_)) << "standard error";
    // The run's own last line, once, at the end: no name starts a line.
    EXPECT_EQ(Count(log_, "\nApplication Finished\n"), 1u) << log_;
    EXPECT_TRUE(log_.ends_with("\nApplication Finished\n\n")) << log_;
  }

  TTempFolder folder_;
  fs::path program_;
  std::string errors_;
  std::string log_;
};

// A folder name may hold any byte but "/": an escape sequence, a C1
// control, line ends that would forge the run's last line, bytes that are
// no UTF-8. The log names the file as every other line names a path.
TEST_F(PlayerLogTextTest, AReceivedFilesPathIsLoggedAsCharactersOnly) {
  struct TCase {
    std::string folder;
    std::string shown;
  };
  const TCase cases[] = {
      {"q\x1B]0;x\x07\xC2\x9Bz\nApplication Finished\nx", "q ]0;x  z Application Finished x"},
      {"raw \x9B\xFF", "raw  \xEF\xBF\xBD"},
      {"K\xC3\xB6ln \xE2\x80\xAE" "cod.exe", "K\xC3\xB6ln  cod.exe"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.folder));
    const fs::path folder = folder_.Path() / c.folder;
    fs::create_directories(folder);
    fs::copy_file(kResults, folder / "results1_Ginfantry_T0.dvx", fs::copy_options::overwrite_existing);
    fs::remove_all(folder_.Path() / "bin" / "Games");
    EXPECT_EQ(Open(folder / "results1_Ginfantry_T0.dvx"), 0) << errors_;
    ExpectCharactersOnly();
    EXPECT_NE(log_.find("File Received: " + folder_.Path().string() + "/" + c.shown + "/results1_Ginfantry_T0.dvx\n"),
              std::string::npos)
        << log_;
  }
}

// The texts of the record a turn file carries come from the server's
// mail: shown by the rule of names from outside wherever they are named.
TEST_F(PlayerLogTextTest, ATurnFilesRecordTextsReachTheLogAsCharactersOnly) {
  const std::string hostile = "me\x1B]0;owned\x07" "ch \x9B \xC2\x9B \xFF \xC0\xAF \xE2\x80\xAE \n\x7F|";
  std::string longHostile;
  while (longHostile.size() < 5000) longHostile += hostile;
  using TChange = std::function<void(TGameRecord&, const std::string&)>;
  const std::pair<const char*, TChange> changes[] = {
      {"game id", [](TGameRecord& r, const std::string& t) { r.SetGameId(t); }},
      {"player name", [](TGameRecord& r, const std::string& t) { r.SetPlayerName(t); }},
      {"opponent name", [](TGameRecord& r, const std::string& t) { r.SetOpponentName(t); }},
      {"race", [](TGameRecord& r, const std::string& t) { r.SetRace(t); }},
      {"map", [](TGameRecord& r, const std::string& t) { r.SetMapName(t); }},
      {"version", [](TGameRecord& r, const std::string& t) { r.SetVersionText(t); }},
  };
  // The long text holds every kind whole within the characters a quoted
  // text shows, and floods the log where a text is written whole.
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    TDataStream source;
    ASSERT_TRUE(source.LoadFromFile(kResults));
    TGameRecord record;
    ASSERT_TRUE(record.Load(source));
    change(record, longHostile);
    TDataStream crafted(source.GetVersionTag());
    ASSERT_TRUE(record.Save(crafted));
    crafted.WriteBytes(source.Body().data() + source.GetPosition(), source.Remaining());
    fs::create_directories("crafted");
    ASSERT_TRUE(crafted.SaveToFile("crafted/results1_Ginfantry_T0.dvx"));
    fs::remove_all(folder_.Path() / "bin" / "Games");
    Open(folder_.Path() / "crafted" / "results1_Ginfantry_T0.dvx");
    ExpectCharactersOnly();
  }
}

}  // namespace
