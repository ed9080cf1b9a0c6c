// A scenario's status at a difficulty from the files in its folder, the
// scenario configuration it reads, and the unlock markers, on temporary
// campaign folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "screens/play_screen.h"
#include "support/temp_folder.h"

namespace {

// What a test wants the last status file of a game to tell; StatusText turns each value into the
// file's text.
enum class Outcome { kUnderWay, kWon, kLost, kDrawn };

// Paths are relative and use forward slashes, so Scenario(2) gives
// "SinglePlayer/Campaign1/Scenario2". The scenario comes first so that the campaign can default to
// 1.
std::string Scenario(int32_t scenario, int32_t campaign = 1) {
  return "SinglePlayer/Campaign" + std::to_string(campaign) + "/Scenario" + std::to_string(scenario);
}

// The folder as the menu names it.
std::string MenuFolder(int32_t scenario, int32_t campaign = 1) {
  // The order of the two numbers turns round here: the helper takes the scenario first,
  // ScenarioFolder takes the campaign first.
  return TPlayScreen::ScenarioFolder(campaign, scenario);
}

// The folder of one game at one level. It ends in a slash because callers append file names to it
// directly, as in Game(1, 1) + "status_G00000001_T4.dvx".
std::string Game(int32_t scenario, int32_t level, int32_t campaign = 1) {
  return Scenario(scenario, campaign) + "/Level" + std::to_string(level) + "/00000001/";
}

// An ended game has gameover = t, and the winner then tells the outcome: the tests expect a win
// for 1 and no win for 2 or d. While the game is under way the winner is 0.
std::string StatusText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kUnderWay: return "[Status]\ngameover = f\nwinner = 0\n";
    case Outcome::kWon: return "[Status]\ngameover = t\nwinner = 1\n";
    case Outcome::kLost: return "[Status]\ngameover = t\nwinner = 2\n";
    case Outcome::kDrawn: return "[Status]\ngameover = t\nwinner = d\n";
  }
  // The switch returns for every enumerator, so this line just gives the function a value on the
  // remaining path.
  return std::string();
}

// Turns 1 to `turns` played, as the mode's turn processing leaves them: the
// results and status of each, the game going on until the last.
void Play(const TTempFolder& folder, const std::string& game, int32_t turns, Outcome outcome) {
  // Turn 0 leaves a results file without a status. With turns = 3 and kWon this writes results T0
  // to T3 and status T1 to T3, where T1 and T2 say under way and T3 says won.
  for (int32_t turn = 0; turn <= turns; ++turn) {
    folder.Write(game + "results1_G00000001_T" + std::to_string(turn) + ".dvx", "results");
    if (turn == 0) continue;
    const Outcome now = turn == turns ? outcome : Outcome::kUnderWay;
    folder.Write(game + "status_G00000001_T" + std::to_string(turn) + ".dvx", StatusText(now));
  }
}

void Config(const TTempFolder& folder, int32_t scenario, const std::string& description,
            const std::string& file = "scenario.cfg") {
  folder.Write(Scenario(scenario) + "/" + file, "# a scenario\n[Description]\n" + description);
}

// The configuration as a data stream holding its text.
void StreamConfig(const TTempFolder& folder, int32_t scenario, const std::string& description,
                  const std::string& file) {
  // The folder is made through the TTempFolder, but SaveToFile below gets the bare relative path,
  // so both must lead to the same place.
  folder.MakeFolder(Scenario(scenario));
  TDataStream stream;
  stream.WriteString("[Description]\n" + description);
  // A failed ASSERT leaves this helper but not the test that called it; the failure is still
  // recorded.
  ASSERT_TRUE(stream.SaveToFile(Scenario(scenario) + "/" + file));
}

// Saves a stream with nothing written to it: the tests look at where the marker lies, not at any
// content.
void Marker(const TTempFolder& folder, const std::string& game) {
  folder.MakeFolder(game);
  TDataStream marker;
  ASSERT_TRUE(marker.Save(game + "marker.dat"));
}

// One row of the table: prepare fills the folder, then the status is asked for scenario and level,
// which need not be the ones prepare played.
struct TStatusCase {
  const char* name;
  std::function<void(const TTempFolder&)> prepare;
  int32_t scenario;
  int32_t level;
  const char* status;
};

// The rows show how the sources rank. A game under way gives "Continue" even in a locked scenario,
// and a won one gives "Finished". A lost or drawn game counts as open again. With no game played,
// "Start" needs scenario 1, a win in the scenario before at the same level, a marker, or a
// configuration that says always playable; otherwise it is "Unable".
TEST(PlayScreenStatusTest, TheStatusFollowsTheGameFilesOfTheLevel) {
  const TStatusCase cases[] = {
      {"scenario 1 never played", [](const TTempFolder&) {}, 1, 1, "Start"},
      {"scenario 1 never played, level 3", [](const TTempFolder&) {}, 1, 3, "Start"},
      {"scenario 2 before scenario 1 is won", [](const TTempFolder&) {}, 2, 1, "Unable"},
      {"predecessor won", [](const TTempFolder& f) { Play(f, Game(1, 1), 3, Outcome::kWon); }, 2, 1, "Start"},
      {"predecessor won at another level", [](const TTempFolder& f) { Play(f, Game(1, 1), 3, Outcome::kWon); }, 2,
       2, "Unable"},
      {"predecessor lost", [](const TTempFolder& f) { Play(f, Game(1, 1), 6, Outcome::kLost); }, 2, 1, "Unable"},
      {"predecessor under way", [](const TTempFolder& f) { Play(f, Game(1, 1), 2, Outcome::kUnderWay); }, 2, 1,
       "Unable"},
      {"a won game", [](const TTempFolder& f) { Play(f, Game(1, 2), 4, Outcome::kWon); }, 1, 2, "Finished"},
      {"a lost game is open again", [](const TTempFolder& f) { Play(f, Game(1, 1), 6, Outcome::kLost); }, 1, 1,
       "Start"},
      {"a drawn game is open again", [](const TTempFolder& f) { Play(f, Game(1, 1), 6, Outcome::kDrawn); }, 1, 1,
       "Start"},
      {"a game under way", [](const TTempFolder& f) { Play(f, Game(1, 1), 2, Outcome::kUnderWay); }, 1, 1,
       "Continue"},
      {"a locked game under way", [](const TTempFolder& f) { Play(f, Game(3, 1), 1, Outcome::kUnderWay); }, 3, 1,
       "Continue"},
      {"a marker", [](const TTempFolder& f) { Marker(f, Game(2, 1)); }, 2, 1, "Start"},
      {"a marker of another level", [](const TTempFolder& f) { Marker(f, Game(2, 1)); }, 2, 2, "Unable"},
      {"turn 0 only", [](const TTempFolder& f) { f.Write(Game(2, 1) + "results1_G00000001_T0.dvx", "r"); }, 2, 1,
       "Start"},
      {"scenario 3 after scenario 2 won",
       [](const TTempFolder& f) { Play(f, Game(2, 1), 2, Outcome::kWon); }, 3, 1, "Start"},
      {"scenario 3 after scenario 1 won only",
       [](const TTempFolder& f) { Play(f, Game(1, 1), 2, Outcome::kWon); }, 3, 1, "Unable"},
      {"status files 1, 2 and 4: turn 2 is the last read",
       [](const TTempFolder& f) {
         // Turn 3 has no status file, so reading ends at turn 2, which says won; the later file
         // for turn 4 must not turn the game back to under way.
         Play(f, Game(1, 1), 2, Outcome::kWon);
         f.Write(Game(1, 1) + "status_G00000001_T4.dvx", StatusText(Outcome::kUnderWay));
       },
       1, 1, "Finished"},
      {"status files 1, 2 and 4, turn 4 won",
       [](const TTempFolder& f) {
         // The same gap the other way round: the win in turn 4 lies behind the missing turn 3 and
         // must not count.
         Play(f, Game(1, 1), 2, Outcome::kUnderWay);
         f.Write(Game(1, 1) + "status_G00000001_T4.dvx", StatusText(Outcome::kWon));
       },
       1, 1, "Continue"},
      {"a status file that does not read",
       [](const TTempFolder& f) {
         // A folder bearing the status file's name makes the name exist while it cannot be read as
         // a file; the game must still count as under way.
         f.Write(Game(1, 1) + "results1_G00000001_T1.dvx", "r");
         f.MakeFolder(Game(1, 1) + "status_G00000001_T1.dvx");
       },
       1, 1, "Continue"},
      {"always playable", [](const TTempFolder& f) { Config(f, 4, "Always Playable = YES\n"); }, 4, 1, "Start"},
      {"not always playable", [](const TTempFolder& f) { Config(f, 4, "Always Playable = NO\n"); }, 4, 1,
       "Unable"},
      {"always playable not said", [](const TTempFolder& f) { Config(f, 4, "Title = T\n"); }, 4, 1, "Unable"},
      {"always playable in a .dat stream",
       [](const TTempFolder& f) { StreamConfig(f, 4, "Always Playable = YES\n", "Scenario4.dat"); }, 4, 1,
       "Start"},
      {".cfg listed before .dat",
       [](const TTempFolder& f) {
         Config(f, 4, "Always Playable = NO\n", "scenario.cfg");
         StreamConfig(f, 4, "Always Playable = YES\n", "scenario.dat");
       },
       4, 1, "Unable"},
      {".dat listed before .cfg",
       [](const TTempFolder& f) {
         // The .cfg is written first but its name sorts after scenarioA.dat, so the expected
         // "Start" shows that the place in the listing decides, not the order of writing or the
         // extension.
         Config(f, 4, "Always Playable = NO\n", "scenarioB.cfg");
         StreamConfig(f, 4, "Always Playable = YES\n", "scenarioA.dat");
       },
       4, 1, "Start"},
      {"a config whose name does not begin with scenario",
       [](const TTempFolder& f) { Config(f, 4, "Always Playable = YES\n", "mission.cfg"); }, 4, 1, "Unable"},
  };
  for (const TStatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row keeps the files of one case out of the next.
    TTempFolder folder;
    // The scenario folders exist in every case, so an "Unable" here never comes from a missing
    // folder.
    for (int32_t scenario = 1; scenario <= 5; ++scenario) folder.MakeFolder(Scenario(scenario));
    c.prepare(folder);
    EXPECT_EQ(TPlayScreen::GetLevelStatusAt(MenuFolder(c.scenario), c.level), c.status);
  }
}

// Status files are read from turn 1 upwards until one is missing, and the last one read decides.
TEST(PlayScreenStatusTest, AGameIsWonWhenItsLastStatusFileSaysSo) {
  struct TCase {
    const char* name;
    std::vector<Outcome> statusFiles;  // turns 1, 2 ...
    // The outcome of this turn stays in the list so that later ones keep their turn numbers, but
    // its file is not written. With turn 2 skipped, T1 and T3 exist, reading ends after T1, and
    // its win stands against the loss in T3.
    int32_t skippedTurn;               // 0: none
    bool won;
  };
  const TCase cases[] = {
      {"no status file", {}, 0, false},
      {"won at turn 1", {Outcome::kWon}, 0, true},
      {"won at turn 3", {Outcome::kUnderWay, Outcome::kUnderWay, Outcome::kWon}, 0, true},
      {"lost", {Outcome::kUnderWay, Outcome::kLost}, 0, false},
      {"drawn", {Outcome::kDrawn}, 0, false},
      {"under way", {Outcome::kUnderWay, Outcome::kUnderWay}, 0, false},
      {"won at turn 1, turn 2 missing, lost at turn 3", {Outcome::kWon, Outcome::kLost, Outcome::kLost}, 2, true},
      {"turn 1 missing", {Outcome::kWon, Outcome::kWon}, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempFolder folder;
    folder.MakeFolder("game");
    for (std::size_t i = 0; i < c.statusFiles.size(); ++i) {
      const int32_t turn = static_cast<int32_t>(i) + 1;
      if (turn == c.skippedTurn) continue;
      folder.Write("game/status_G00000001_T" + std::to_string(turn) + ".dvx", StatusText(c.statusFiles[i]));
    }
    // The folder is passed with a closing backslash, although the files were written with a
    // forward slash.
    EXPECT_EQ(TPlayScreen::IsLevelWon("game\\"), c.won);
  }
}

// Covers a win with a next scenario, a loss, a win in the last scenario and a win whose next
// scenario has no folder; the first alone may leave a marker.
TEST(PlayScreenStatusTest, AWinMarksTheNextScenarioAtTheSameLevelOnly) {
  TTempFolder folder;
  for (int32_t scenario = 1; scenario <= 5; ++scenario) {
    // The game folders of all levels exist beforehand but are empty, so a marker's place depends
    // on the wins and not on which folders are there.
    for (int32_t level = 1; level <= 3; ++level) folder.MakeFolder(Game(scenario, level));
  }
  Play(folder, Game(2, 2), 3, Outcome::kWon);
  Play(folder, Game(3, 1), 3, Outcome::kLost);
  Play(folder, Game(5, 3), 3, Outcome::kWon);
  // Won in campaign 3, whose next scenario has no game folder yet.
  Play(folder, Game(1, 1, 3), 2, Outcome::kWon);

  TPlayScreen::WriteUnlockMarkers();

  std::vector<std::string> markers;
  // The whole tree is searched, so a marker in any wrong place fails the comparison too.
  // generic_string gives forward slashes, as Game does.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    if (entry.path().filename() == "marker.dat") {
      markers.push_back(std::filesystem::relative(entry.path(), folder.Path()).generic_string());
    }
  }
  EXPECT_EQ(markers, std::vector<std::string>{Game(3, 2) + "marker.dat"});
  // Scenario 2 of campaign 3 was never made, and writing the markers must not create it.
  EXPECT_FALSE(std::filesystem::exists(folder.Path(Scenario(2, 3))));
  // An empty data stream: the header alone, which reads back.
  TDataStream marker;
  EXPECT_TRUE(marker.LoadFromFile(Game(3, 2) + "marker.dat"));
  EXPECT_EQ(TPlayScreen::GetLevelStatusAt(MenuFolder(3), 2), "Start");
  // The folder for level 3 exists but holds no marker, and scenario 2 was not won at that level,
  // so the empty folder by itself opens nothing.
  EXPECT_EQ(TPlayScreen::GetLevelStatusAt(MenuFolder(3), 3), "Unable");
}

// readme.cfg fails by its name and Scenario.txt by its extension; of the two that fit,
// scenario1.cfg is listed first and is the one read.
TEST(PlayScreenStatusTest, TheScenarioConfigIsTheFirstListedEntryOfItsName) {
  TTempFolder folder;
  folder.Write("S/readme.cfg", "[Description]\nTitle = Not this\n");
  folder.Write("S/Scenario.txt", "[Description]\nTitle = Nor this\n");
  folder.Write("S/scenario1.cfg", "[Description]\nTitle = This one\n");
  folder.Write("S/scenario2.cfg", "[Description]\nTitle = Too late\n");
  TConfigParser parser("[Kept]\n");
  ASSERT_TRUE(TPlayScreen::ReadScenarioConfig("S", parser));
  std::string title;
  ASSERT_TRUE(parser.SelectSection("Description"));
  EXPECT_TRUE(parser.GetString("Title", title));
  EXPECT_EQ(title, "This one");

  folder.MakeFolder("Empty");
  // When no configuration is found the read returns false and leaves the parser's earlier content
  // in place, for an empty folder and a missing one alike; finding [Kept] again shows it.
  TConfigParser untouched("[Kept]\nkey = value\n");
  EXPECT_FALSE(TPlayScreen::ReadScenarioConfig("Empty", untouched));
  EXPECT_TRUE(untouched.SelectSection("Kept"));
  EXPECT_FALSE(TPlayScreen::ReadScenarioConfig("Missing", untouched));
  EXPECT_TRUE(untouched.SelectSection("Kept"));
}

}  // namespace
