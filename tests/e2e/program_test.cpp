// Runs the real program in a temporary folder and checks what it leaves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/version_info.h"
#include "session/battle_session.h"
#include "session/game_rebuild.h"
#include "session/server_game.h"
#include "support/ended_process.h"
#include "support/headless_run.h"
#include "support/player_account.h"
#include "support/program_copy.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The trace of a windowed run of the 2D display at the window size.
// A first run (no user settings yet) opens on the language choice, a later
// one on the intro screen.
std::string StartUpTrace(int width = 1024, int height = 768, const std::string& firstScreen = "Language Selection") {
  return "Application Started\n"
         "Window Created\n"
         "Initialising DirectDraw\n"
         "FullScreen = false, Width = " + std::to_string(width) + ", Height = " + std::to_string(height) + "\n"
         "Initialised DirectDraw Successfully\n"
         "Display Created\n"
         // "SoundOn" is YES in the shipped defaults; SDL's dummy driver plays.
         "Initialising DirectSound\n"
         "Initialised DirectSound Succesfully\n"
         "Sound Created\n"
         // The first screen is shown at the end of the first frame.
         "Screen requested: " + firstScreen + "\n"
         "Game Initialised\n"
         "Screen shown: " + firstScreen + "\n"
         "First loop completed\n"
         "Destroying DirectDraw\n"
         "Destroyed DirectDraw Successfully\n"
         "Application Finished\n"
         "\n";
}

class ProgramTest : public testing::Test {
 protected:
  // Some tests make a game in this process, from the data set in the test's
  // folder: the game data an earlier test read is not this folder's.
  void SetUp() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
    program_ = test_program::CopyProgramWithData(folder_.Path());
  }
  void TearDown() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  // Runs the program from the temporary folder (not its own) with the
  // arguments and extra environment; returns its exit status.
  int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    return RunAs(program_.string(), arguments, environment);
  }

  // Runs the program by the given path (relative paths from the temporary
  // folder); a file size limit of 0 makes every write of the run fail.
  int RunAs(const std::string& path, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment = {}, bool writesFail = false) {
    const auto limitWrites = [writesFail] {
      if (!writesFail) return;
      signal(SIGXFSZ, SIG_IGN);
      const rlimit none{0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
    };
    const int status = test_program::RunHeadless(path, arguments, folder_.Path(), folder_.Path() / "stderr.txt",
                                                 environment, limitWrites);
    errors_ = folder_.Read("stderr.txt");
    return status;
  }

  std::string ReadInProgramFolder(const std::string& relative) { return folder_.Read("bin/" + relative); }

  // The settings of a player who has run the game before: a first run asks
  // the language before it opens what the command line names.
  void WriteSettings() { folder_.Write("bin/Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n"); }

  // A complete account in the program's "player.dat".
  void WriteAccount() { ASSERT_TRUE(test_program::WriteAccount(folder_.Path() / "bin")); }

  // Settings, an account and a new game of the server: the first turn's
  // results file of player 1 goes to `whole`.
  void FirstTurnFileOfANewGame(std::string& whole) {
    WriteSettings();
    ASSERT_NO_FATAL_FAILURE(WriteAccount());
    std::string error;
    ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
    whole = folder_.Read("T0/results1_Ginfantry_T0.dvx");
  }

  TTempFolder folder_;
  fs::path program_;
  // What the last run wrote on standard error.
  std::string errors_;
};

// Reads the width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> header(24);
  in.read(reinterpret_cast<char*>(header.data()), 24);
  auto word = [&](int at) {
    return static_cast<uint32_t>(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {word(16), word(20)};
}

TEST_F(ProgramTest, HeadlessRunWritesTheStartUpTraceAndTheSettings) {
  ASSERT_EQ(Run({"logging", "seed=7"}), 0);

  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log"), StartUpTrace());
  EXPECT_TRUE(fs::exists(folder_.Path() / "bin/Logs/BugSearch.log"));
  const std::string battleLog = ReadInProgramFolder("Logs/BugSearch.log");
  EXPECT_NE(battleLog.find("Battle started"), std::string::npos);
  // The seed option is applied after the clock seed of the battle log.
  EXPECT_NE(battleLog.find("Random seed 7\n"), std::string::npos);
  // Nothing lands in the folder the program was started from.
  EXPECT_FALSE(fs::exists(folder_.Path() / "VorhelmDocs/DVX.log"));

  // The user file is the defaults plus what shutdown writes.
  const std::string general = ReadInProgramFolder("Configs/General.cfg");
  const std::string user = ReadInProgramFolder("Configs/UserData.cfg");
  ASSERT_FALSE(user.empty());
  EXPECT_NE(user.find("HighTextureResolution = false"), std::string::npos);
  EXPECT_NE(user.find("FullScreen = false"), std::string::npos);
  EXPECT_NE(user.find("DisplayType = DIRECTDRAW_2D"), std::string::npos);
  EXPECT_NE(user.find("WindowWidth = 1024"), std::string::npos);
  EXPECT_EQ(user.substr(0, general.find("FullScreen")), general.substr(0, general.find("FullScreen")));
}

TEST_F(ProgramTest, SecondRunReadsTheUserSettingsBackAndReplacesABrokenWidth) {
  ASSERT_EQ(Run({}), 0);
  std::string user = ReadInProgramFolder("Configs/UserData.cfg");
  const std::size_t at = user.find("WindowWidth = 1024");
  ASSERT_NE(at, std::string::npos);
  user.replace(at, 18, "WindowWidth = 100");
  const std::size_t height = user.find("WindowHeight = 768");
  ASSERT_NE(height, std::string::npos);
  user.replace(height, 18, "WindowHeight = 432");
  folder_.Write("bin/Configs/UserData.cfg", user);

  const fs::path screenshot = folder_.Path() / "frame.png";
  ASSERT_EQ(Run({}, {"DVX_SCREENSHOT=" + screenshot.string()}), 0);
  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log"), StartUpTrace(800, 432, "Intro Screen"));
  ASSERT_TRUE(fs::exists(screenshot));
  // The stored height is used; the broken width falls back to 800.
  EXPECT_EQ(PngSize(screenshot), (std::pair<uint32_t, uint32_t>{800, 432}));
  EXPECT_NE(ReadInProgramFolder("Configs/UserData.cfg").find("WindowHeight = 432"), std::string::npos);
}

// Language texts that cannot be read, and texts a file does not give, are
// each told once in the log with the reason.
TEST_F(ProgramTest, LanguageTextsThatCannotBeReadAreToldOnce) {
  const auto count = [](const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
  };
  const std::string interface = "Languages/ENG/Interface_ENG.cfg";
  {
    SCOPED_TRACE("no language folder");
    fs::remove_all(folder_.Path() / "bin" / "Languages");
    ASSERT_EQ(Run({}), 0) << errors_;
    const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
    EXPECT_EQ(count(log, "Interface_ENG.cfg is missing"), 1U) << log;
    EXPECT_EQ(count(log, "HardCoded_ENG.cfg is missing"), 1U) << log;
  }
  fs::copy(DVX_DATA_DIR + std::string("/Languages"), folder_.Path() / "bin" / "Languages", fs::copy_options::recursive);
  const std::string shipped = ReadInProgramFolder(interface);
  {
    SCOPED_TRACE("a language file over 8 MiB");
    folder_.Write("bin/" + interface, shipped + std::string(9 << 20, '\n'));
    ASSERT_EQ(Run({}), 0) << errors_;
    const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
    EXPECT_EQ(count(log, "Interface_ENG.cfg cannot be read or is larger than 8 MiB"), 1U) << log;
  }
  {
    SCOPED_TRACE("an entry the home screen shows is missing");
    std::string cut = shipped;
    const std::size_t entry = cut.find("\n[329]\n");
    ASSERT_NE(entry, std::string::npos);
    cut.replace(entry, 7, "\n[99329]\n");
    folder_.Write("bin/" + interface, cut);
    ASSERT_EQ(Run({}), 0) << errors_;
    const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
    EXPECT_EQ(count(log, "Interface_ENG.cfg have no text 329\n"), 1U) << log;
  }
}

// With the settings folder closed to writes the run still ends well, and
// says that its settings were not saved.
TEST_F(ProgramTest, SettingsThatCannotBeSavedAreToldAtExit) {
  // A run by the superuser writes anywhere: it is made by an unprivileged
  // user then, in a folder that user may write, all but the settings folder.
  const auto open = fs::perms::all;
  fs::permissions(folder_.Path(), open, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) {
    if (!test_program::IsTheBuildsProgram(entry.path())) fs::permissions(entry.path(), open, fs::perm_options::add);
  }
  const fs::path configs = folder_.Path() / "bin" / "Configs";
  fs::permissions(configs, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto unprivileged = [] {
    if (getuid() != 0) return;
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(124);
  };
  const int status = test_program::RunHeadless(program_.string(), {}, folder_.Path(), folder_.Path() / "stderr.txt",
                                               {}, unprivileged);
  fs::permissions(configs, fs::perms::owner_write, fs::perm_options::add);
  errors_ = folder_.Read("stderr.txt");
  EXPECT_EQ(status, 0) << errors_;
  EXPECT_FALSE(fs::exists(configs / "UserData.cfg"));
  EXPECT_NE(errors_.find("The settings could not be saved to Configs/UserData.cfg."), std::string::npos) << errors_;
  EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("The settings could not be saved to"), std::string::npos);
}

TEST_F(ProgramTest, NoWorkingDirectoryStaysInTheStartFolder) {
  fs::create_directories(folder_.Path() / "VorhelmDocs");
  ASSERT_EQ(Run({"noworkingdirectory"}), 0);
  EXPECT_EQ(folder_.Read("VorhelmDocs/DVX.log"), StartUpTrace());
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin/VorhelmDocs/DVX.log"));
}

// A newcomer's first command answers at once with every form the command
// line takes; a word the program does not know is refused with the same
// text. Neither starts the game or writes a file.
TEST_F(ProgramTest, HelpPrintsTheUsageAndAnUnknownOptionIsRefusedWithIt) {
  struct TCase {
    std::vector<std::string> arguments;
    int status;
    bool onStandardOutput;
  };
  const TCase cases[] = {
      {{"--help"}, 0, true},
      {{"-h"}, 0, true},
      {{"hotseat", "--help"}, 0, true},
      {{"--frobnicate"}, 2, false},
      {{"logging", "-x"}, 2, false},
  };
  const auto filesUnder = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  TTempFolder outputs;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const std::vector<std::string> before = filesUnder(folder_.Path());
    const fs::path output = outputs.Path() / "stdout.txt";
    const fs::path errors = outputs.Path() / "stderr.txt";
    // Without the frame limit a run that does not answer would hang here.
    const int status = test_program::RunHeadless(program_.string(), c.arguments, folder_.Path(), errors, {},
                                                 [&output] { std::freopen(output.c_str(), "w", stdout); });
    EXPECT_EQ(status, c.status);
    const std::string shown = outputs.Read(c.onStandardOutput ? "stdout.txt" : "stderr.txt");
    const std::string other = outputs.Read(c.onStandardOutput ? "stderr.txt" : "stdout.txt");
    for (const char* form : {"usage: dvx", "hotseat", "designer", "--server", "buildgame", "results1_G", "seed=N",
                             "emailaddress=ADDRESS", "noworkingdirectory", "--help"}) {
      EXPECT_NE(shown.find(form), std::string::npos) << form << " in:\n" << shown;
    }
    EXPECT_EQ(other.find("usage: dvx"), std::string::npos) << other;
    if (!c.onStandardOutput) {
      EXPECT_NE(shown.find("unknown option " + c.arguments.back()), std::string::npos);
    }
    EXPECT_EQ(filesUnder(folder_.Path()), before);
  }
}

TEST_F(ProgramTest, ReferralIsWrittenAndTheProgramExits) {
  ASSERT_EQ(Run({"referral=Fred"}), 0);
  TDataStream stream;
  ASSERT_TRUE(stream.LoadFromFile((folder_.Path() / "bin/VorhelmDocs/referral.dat").string()));
  EXPECT_EQ(stream.ReadString(), "Fred");
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log").find("Window Created"), std::string::npos);
}

// A display that cannot be reached must stop the run with a message: SDL
// would otherwise draw into memory and the program would go on with a window
// nobody sees.
TEST_F(ProgramTest, AnUnreachableDisplayFailsTheRunInsteadOfDrawingIntoMemory) {
  EXPECT_EQ(Run({}, {"DVX_HEADLESS=0", "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "DISPLAY=:65000"}), 1);
  EXPECT_NE(errors_.find("The display \":65000\" could not be opened."), std::string::npos) << errors_;
  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log").find("Window Created"), std::string::npos);
}

// Started by a relative path from another folder, the program works in its
// own folder, even when a folder of the same relative name lies below it.
TEST_F(ProgramTest, StartedByARelativePathItWorksInItsOwnFolder) {
  fs::create_directories(folder_.Path() / "bin/bin");
  ASSERT_EQ(RunAs("./bin/dvx", {"referral=Abc"}), 0);
  TDataStream stream;
  ASSERT_TRUE(stream.LoadFromFile((folder_.Path() / "bin/VorhelmDocs/referral.dat").string()));
  EXPECT_EQ(stream.ReadString(), "Abc");
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin/bin/VorhelmDocs"));
  EXPECT_FALSE(fs::exists(folder_.Path() / "VorhelmDocs/referral.dat"));

  ASSERT_EQ(RunAs("bin/dvx", {}), 0);
  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log"), StartUpTrace());
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin/bin/Configs"));
}

// A settings file that cannot be read is left as it is (here: beyond the
// size cap of text files), and the run says so.
TEST_F(ProgramTest, UnreadableSettingsAreKept) {
  const std::string user = "# mine\n[APP]\n" + std::string(9 << 20, ' ') + "\n";
  folder_.Write("bin/Configs/UserData.cfg", user);
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(ReadInProgramFolder("Configs/UserData.cfg"), user);
  EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("could not be read"), std::string::npos);
  // Named as the player finds it on this system.
  EXPECT_NE(errors_.find("The settings file Configs/UserData.cfg could not be read"), std::string::npos) << errors_;
  EXPECT_EQ(errors_.find('\\'), std::string::npos) << errors_;
}

// A folder where nothing can be written ends the run with a failure status,
// not a crash: the account that could not be saved is told as the screens
// go, after the window.
TEST_F(ProgramTest, AFolderThatTakesNoWritesFailsTheRun) {
  const std::string general = ReadInProgramFolder("Configs/General.cfg");
  EXPECT_EQ(RunAs(program_.string(), {}, {}, true), 1);
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin/Configs/UserData.cfg"));
  EXPECT_EQ(ReadInProgramFolder("Configs/General.cfg"), general);
}

// An account file that cannot be read is kept, and the run that says so
// as it ends (its screens going, its window gone) ends well.
TEST_F(ProgramTest, AnUnreadableAccountIsToldAtExitAndTheRunEndsWell) {
  WriteSettings();
  ASSERT_NO_FATAL_FAILURE(WriteAccount());
  const std::string whole = ReadInProgramFolder("player.dat");
  std::string newer = whole;
  const std::size_t tag = newer.find(kVersionTag);
  ASSERT_NE(tag, std::string::npos);
  const std::size_t length = std::string(kVersionTag).size();
  newer.replace(tag, length, std::string("Vorhelm-9-99").substr(0, length));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"a newer version's", newer},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    folder_.Write("bin/player.dat", bytes);
    EXPECT_EQ(Run({}), 0) << errors_;
    EXPECT_NE(errors_.find("could not be read"), std::string::npos) << errors_;
    EXPECT_EQ(ReadInProgramFolder("player.dat"), bytes);
  }
}

// The temporaries that saves of killed runs left are removed at the next
// start; those of a run still going are left to it.
TEST_F(ProgramTest, TemporariesOfKilledSavesAreRemovedAtTheNextStart) {
  const pid_t gone = test_process::EndedProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead = ".tmp" + std::to_string(gone) + ".1";
  const std::string running = ".tmp" + std::to_string(getpid()) + ".2";
  // Of each folder a file the program saves there. A designer's save killed
  // while it wrote the map, a part of its set or the set's list; a hot-seat
  // computation killed while it staged a status text; a mission's computer
  // player killed while it saved its state, a mission's and a lesson's
  // orders.
  const std::vector<std::string> left = {"player.dat" + dead,
                                         "Configs/UserData.cfg" + dead,
                                         "Configs/cityVisual2D.cfg" + dead,
                                         "VorhelmDocs/referral.dat" + dead,
                                         "Games/DVX Last Turn Request.dvx" + dead,
                                         "Games/Mailed/DVX Game Request.dvx" + dead,
                                         "Games/00000001/events1_G00000001_T3.dvx" + dead,
                                         "Games/00000001/status_G00000001_T3.dvx.part" + dead,
                                         "Games/00000001/Orders/orders1_G00000001_T3.dvx" + dead,
                                         "Games/00000001/Orders/orders1_G00000001_T3.sent" + dead,
                                         "SinglePlayer/Campaign1/Scenario2/Level1/00000001/AI.dat" + dead,
                                         "SinglePlayer/Campaign1/Scenario2/Level1/00000001/Orders/"
                                         "orders1_G00000001_T2.dvx" + dead,
                                         "Tutorial/00000001/results1_G00000001_T2.dvx" + dead,
                                         "Tutorial/00000001/Orders/orders1_G00000001_T2.dvx" + dead,
                                         "Map/Mine.map" + dead,
                                         "Map/Mine.ara.part" + dead,
                                         "Map/Mine.saving" + dead};
  const std::vector<std::string> kept = {"player.dat" + running, "Games/00000001/events1_G00000001_T3.dvx" + running,
                                         "Games/00000001/notes.tmp.txt", "Configs/Weapons.cfg.tmp12x.1",
                                         "Map/Mine.map" + running, "Map/Mine.saving"};
  for (const std::string& file : left) folder_.Write("bin/" + file, "cut short");
  for (const std::string& file : kept) folder_.Write("bin/" + file, "not the run's");
  ASSERT_EQ(Run({}), 0) << errors_;
  for (const std::string& file : left) EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / file)) << file;
  for (const std::string& file : kept) EXPECT_EQ(ReadInProgramFolder(file), "not the run's") << file;
}

// The sweep removes only what the program's own saves leave. A link below
// its folders, to a folder elsewhere or to a file, is neither entered nor
// removed, whatever names lie behind it, at the first level of the folder it
// leads to or the second; a player's file named like a temporary stays
// beside a save's leftover that goes.
TEST_F(ProgramTest, TheStartUpSweepFollowsNoLinkAndKeepsThePlayersFiles) {
  const pid_t gone = test_process::EndedProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead = ".tmp" + std::to_string(gone) + ".1";
  // Each link leads to a folder of its own outside the program's folder,
  // which holds a player's work and names the program saves in a game's
  // folder and its orders.
  const std::vector<std::string> links = {"Games/elsewhere", "Games/G1/elsewhere", "Tutorial/G1/elsewhere",
                                          "SinglePlayer/elsewhere",
                                          "SinglePlayer/Campaign1/elsewhere",
                                          "SinglePlayer/Campaign1/Scenario1/Level1/elsewhere"};
  const std::vector<std::string> behind = {"thesis" + dead, "results1_G00000001_T3.dvx" + dead,
                                           "deeper/thesis" + dead, "deeper/Orders/orders1_G00000001_T3.dvx" + dead,
                                           "Orders/orders1_G00000001_T3.dvx" + dead};
  std::vector<std::string> outside;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::string folder = "outside" + std::to_string(i + 1);
    for (const std::string& file : behind) outside.push_back(folder + "/" + file);
    fs::create_directories(folder_.Path() / "bin" / fs::path(links[i]).parent_path());
    fs::create_directory_symlink(folder_.Path() / folder, folder_.Path() / "bin" / links[i]);
  }
  // A link named as a save's temporary, to a file elsewhere.
  folder_.Write("precious.txt", "the player's\n");
  const std::string fileLink = "Games/G1/results1_GG1_T2.dvx" + dead;
  fs::create_directories(folder_.Path() / "bin/Games/G1");
  fs::create_symlink(folder_.Path() / "precious.txt", folder_.Path() / "bin" / fileLink);
  // The player's own files: no file the program saves there.
  const std::string missionGame = "SinglePlayer/Campaign1/Scenario1/Level1/00000001/";
  const std::vector<std::string> players = {"Games/Gr/Budget.tmp424242.7",
                                            "Games/Gr/photo.tmp2024.12",
                                            "Games/Gr/Budget" + dead,
                                            "Games/Gr/photo" + dead,
                                            "Games/notes.txt" + dead,
                                            missionGame + "plan.txt" + dead,
                                            "notes.txt" + dead,
                                            "Configs/Weapons.cfg" + dead,
                                            "VorhelmDocs/letter.doc" + dead,
                                            "Map/readme.txt" + dead};
  // Leftovers of the program's saves beside them.
  const std::vector<std::string> left = {"Games/Gr/results1_GGr_T2.dvx" + dead,
                                         "Games/G1/Orders/orders2_GG1_T4.dvx" + dead,
                                         missionGame + "gamestate_G00000001_T2.dvx.part" + dead};
  for (const std::string& file : outside) folder_.Write(file, "not the program's");
  for (const std::string& file : players) folder_.Write("bin/" + file, "the player's");
  for (const std::string& file : left) folder_.Write("bin/" + file, "cut short");

  ASSERT_EQ(Run({}), 0) << errors_;
  for (const std::string& file : outside) EXPECT_EQ(folder_.Read(file), "not the program's") << file;
  for (const std::string& link : links) EXPECT_TRUE(fs::is_symlink(folder_.Path() / "bin" / link)) << link;
  EXPECT_TRUE(fs::is_symlink(folder_.Path() / "bin" / fileLink));
  EXPECT_EQ(folder_.Read("precious.txt"), "the player's\n");
  for (const std::string& file : players) EXPECT_EQ(ReadInProgramFolder(file), "the player's") << file;
  for (const std::string& file : left) EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / file)) << file;
  EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("Removed 3 temporary files of saves cut short\n"),
            std::string::npos)
      << ReadInProgramFolder("VorhelmDocs/DVX.log");
}

// A start that generates the art renames its files into Art through
// temporaries: a run killed among those renames leaves one, which the next
// start removes, that of a floor texture whose own name holds "_2D_" too.
// The art itself stays, as do a player's files there named like temporaries
// of names the generation does not write, one in a folder below Art, and the
// temporary of a run still going.
TEST_F(ProgramTest, TheStartUpSweepRemovesTheArtGenerationsLeftovers) {
  const pid_t gone = test_process::EndedProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead = ".tmp" + std::to_string(gone) + ".20";
  const std::string running = ".tmp" + std::to_string(getpid()) + ".3";
  const std::vector<std::string> left = {"Art/mapView2.tga" + dead, "Art/Effects_3.tga" + dead,
                                         "Art/city_floor_2D_5.tga" + dead, "Art/city_2D_floor_2D_5.tga" + dead};
  const std::vector<std::string> kept = {"Art/city_floor.png" + dead, "Art/sketch.tga" + dead,
                                         "Art/city_2D_5_floor.tga" + dead, "Art/Units/mapView2.tga" + dead,
                                         "Art/mapView2.tga" + running};
  for (const std::string& file : left) folder_.Write("bin/" + file, "cut short");
  for (const std::string& file : kept) folder_.Write("bin/" + file, "not the run's");
  const std::string sheet = ReadInProgramFolder("Art/mapView2.tga");
  ASSERT_FALSE(sheet.empty());

  ASSERT_EQ(Run({}), 0) << errors_;
  for (const std::string& file : left) EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / file)) << file;
  for (const std::string& file : kept) EXPECT_EQ(ReadInProgramFolder(file), "not the run's") << file;
  EXPECT_EQ(ReadInProgramFolder("Art/mapView2.tga"), sheet);
}

// A player may keep the games on another disk, the games folder a link to
// a folder there: the sweep enters it as the games folder it is, so a
// killed save's leftover there goes, that of a game whose id holds "_t"
// too, and the player's own file beside them stays.
TEST_F(ProgramTest, TheStartUpSweepEntersASweptFolderThatIsALink) {
  const pid_t gone = test_process::EndedProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead = ".tmp" + std::to_string(gone) + ".1";
  fs::remove_all(folder_.Path() / "bin/Games");
  fs::create_directories(folder_.Path() / "other disk/Games");
  fs::create_directory_symlink(folder_.Path() / "other disk/Games", folder_.Path() / "bin/Games");
  const std::vector<std::string> left = {"DVX Game Request.dvx" + dead,
                                         "club_tourney/results1_Gclub_tourney_T3.dvx" + dead,
                                         "club_tourney/Orders/orders1_Gclub_tourney_T4.dvx" + dead,
                                         "club_tourney/Orders/orders1_Gclub_tourney_T4.sent" + dead};
  const std::vector<std::string> players = {"notes.txt" + dead, "club_tourney/thesis" + dead};
  for (const std::string& file : left) folder_.Write("other disk/Games/" + file, "cut short");
  for (const std::string& file : players) folder_.Write("other disk/Games/" + file, "the player's");

  ASSERT_EQ(Run({}), 0) << errors_;
  EXPECT_TRUE(fs::is_symlink(folder_.Path() / "bin/Games"));
  for (const std::string& file : left) EXPECT_FALSE(fs::exists(folder_.Path() / "other disk/Games" / file)) << file;
  for (const std::string& file : players) EXPECT_EQ(folder_.Read("other disk/Games/" + file), "the player's") << file;
}

// A link planted in the log's place is not followed.
TEST_F(ProgramTest, APlantedLogLinkIsNotFollowed) {
  folder_.Write("victim.txt", "precious\n");
  fs::create_directories(folder_.Path() / "bin/VorhelmDocs");
  fs::create_symlink(folder_.Path() / "victim.txt", folder_.Path() / "bin/VorhelmDocs/DVX.log");
  fs::create_directories(folder_.Path() / "bin/Logs");
  fs::create_symlink(folder_.Path() / "victim.txt", folder_.Path() / "bin/Logs/BugSearch.log");
  EXPECT_EQ(Run({"logging"}), 0);
  EXPECT_EQ(folder_.Read("victim.txt"), "precious\n");
}

// Two runs on one folder would each send the same turn's orders and write
// the account, the settings and the log over the other's. A second run is
// turned away at its start: it names the run that has the folder and what
// it was started to open, and changes nothing. The first runs on; once it
// has ended (here by a termination signal, which asks nothing) the folder
// is free again.
TEST_F(ProgramTest, ASecondRunOnTheFolderIsTurnedAwayAndChangesNothing) {
  WriteSettings();
  const pid_t first = test_program::StartHeadless(program_.string(), {}, folder_.Path(),
                                                  folder_.Path() / "first.txt", {"DVX_QUIT_AFTER_FRAMES=0"});
  ASSERT_GT(first, 0);
  const auto firstIsUp = [&] {
    return ReadInProgramFolder("VorhelmDocs/DVX.log").find("First loop completed") != std::string::npos;
  };
  for (int wait = 0; wait < 1200 && !firstIsUp(); ++wait) usleep(25000);
  ASSERT_TRUE(firstIsUp()) << folder_.Read("first.txt");
  const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
  const std::string settings = ReadInProgramFolder("Configs/UserData.cfg");

  const std::string received = (folder_.Path() / "results1_G00000001_T2.dvx").string();
  EXPECT_EQ(Run({received}), 1);
  const std::string holder = "another run of the program (process " + std::to_string(first) + ")";
  EXPECT_NE(errors_.find(holder), std::string::npos) << errors_;
  EXPECT_NE(errors_.find(received), std::string::npos) << errors_;
  // The refusal is added to the first run's log, which stays whole.
  const std::string logAfter = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_EQ(logAfter.substr(0, log.size()), log);
  EXPECT_NE(logAfter.find(holder, log.size()), std::string::npos) << logAfter;
  EXPECT_EQ(logAfter.find("Application Started", log.size()), std::string::npos) << logAfter;
  EXPECT_EQ(ReadInProgramFolder("Configs/UserData.cfg"), settings);
  // An argument whose folder's name holds line ends and an escape sequence
  // is told in characters only: it forges no line of the first run's log.
  const std::string forging = (folder_.Path() / "q\x1B]0;x\x07\nApplication Finished\nx" / "r.dvx").string();
  EXPECT_EQ(Run({forging}), 1);
  const std::string logForged = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_NE(logForged.find("q ]0;x  Application Finished x/r.dvx", log.size()), std::string::npos) << logForged;
  EXPECT_EQ(logForged.find("\nApplication Finished\n", log.size()), std::string::npos) << logForged;
  EXPECT_EQ(errors_.find_first_of("\x1B\x07"), std::string::npos) << errors_;
  // A crafted length is told by its start and its length, as any name.
  EXPECT_EQ(Run({std::string(100000, 'a')}), 1);
  const std::string logLong = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_NE(logLong.find(" " + std::string(64, 'a') + "... (100000 characters), which was not carried out",
                         logForged.size()),
            std::string::npos);
  EXPECT_EQ(logLong.find(std::string(65, 'a'), logForged.size()), std::string::npos);
  EXPECT_LT(logLong.size() - logForged.size(), 2000u);

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(test_program::WaitForExit(first), 0) << folder_.Read("first.txt");
  const std::string firstLog = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_EQ(firstLog.substr(firstLog.size() - std::string("Application Finished\n\n").size()),
            "Application Finished\n\n");
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / kProgramFolderLock));
  EXPECT_EQ(Run({}), 0) << errors_;
  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log").rfind("Application Started\n", 0), 0u);
}

// A hang-up (the terminal the program was started from closed) ends a run
// as a termination signal does: the settings are written, the folder's lock
// is given back and the log is closed. The signal's own default would end
// the run at once and leave the lock behind.
TEST_F(ProgramTest, AHangUpEndsARunAsATerminationDoes) {
  WriteSettings();
  const pid_t run = test_program::StartHeadless(program_.string(), {}, folder_.Path(), folder_.Path() / "run.txt",
                                                {"DVX_QUIT_AFTER_FRAMES=0"});
  ASSERT_GT(run, 0);
  const auto isUp = [&] {
    return ReadInProgramFolder("VorhelmDocs/DVX.log").find("First loop completed") != std::string::npos;
  };
  for (int wait = 0; wait < 1200 && !isUp(); ++wait) usleep(25000);
  ASSERT_TRUE(isUp()) << folder_.Read("run.txt");
  ASSERT_EQ(ReadInProgramFolder("Configs/UserData.cfg").find("ScreenWidth"), std::string::npos);

  ASSERT_EQ(kill(run, SIGHUP), 0);
  EXPECT_EQ(test_program::WaitForExit(run), 0) << folder_.Read("run.txt");
  const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_EQ(log.substr(log.size() - std::min(log.size(), std::string("Application Finished\n\n").size())),
            "Application Finished\n\n");
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / kProgramFolderLock));
  EXPECT_NE(ReadInProgramFolder("Configs/UserData.cfg").find("ScreenWidth"), std::string::npos)
      << "the settings were not written";
}

// A run started with a hang-up ignored (under nohup) keeps it ignored: the
// user asked for the run to outlive the terminal. It ends only when it is
// told to end.
TEST_F(ProgramTest, ARunStartedToIgnoreAHangUpGoesOnAfterOne) {
  WriteSettings();
  const pid_t run = test_program::StartHeadless(program_.string(), {}, folder_.Path(), folder_.Path() / "run.txt",
                                                {"DVX_QUIT_AFTER_FRAMES=0"}, [] { signal(SIGHUP, SIG_IGN); });
  ASSERT_GT(run, 0);
  const auto log = [&] { return ReadInProgramFolder("VorhelmDocs/DVX.log"); };
  for (int wait = 0; wait < 1200 && log().find("First loop completed") == std::string::npos; ++wait) usleep(25000);
  ASSERT_NE(log().find("First loop completed"), std::string::npos) << folder_.Read("run.txt");

  ASSERT_EQ(kill(run, SIGHUP), 0);
  // A headless run never waits between frames: a hang-up it answered would
  // have ended it well within these two seconds.
  int status = 0;
  for (int wait = 0; wait < 80; ++wait) {
    ASSERT_EQ(waitpid(run, &status, WNOHANG), 0) << "the hang-up ended the run\n" << folder_.Read("run.txt");
    usleep(25000);
  }
  EXPECT_EQ(log().find("Application Finished"), std::string::npos);

  ASSERT_EQ(kill(run, SIGTERM), 0);
  EXPECT_EQ(test_program::WaitForExit(run), 0) << folder_.Read("run.txt");
  EXPECT_NE(log().find("Application Finished"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / kProgramFolderLock));
}

// A run lets go only of the lock it holds. With the first run's lock file
// removed by hand a second run takes the folder with a lock file of its
// own; the first run's end must not remove that one, or a third run would
// start beside the second and begin its log afresh.
TEST_F(ProgramTest, ARunsEndLeavesTheLockOfTheRunAfterIt) {
  WriteSettings();
  const fs::path lock = folder_.Path() / "bin" / kProgramFolderLock;
  // Each run is up once its first frame is in the log; the second plays hot
  // seat, so that its log is told from the first's.
  const auto startUntilUp = [&](const std::vector<std::string>& arguments, const std::string& errors,
                                const std::string& mark) {
    const pid_t run = test_program::StartHeadless(program_.string(), arguments, folder_.Path(),
                                                  folder_.Path() / errors, {"DVX_QUIT_AFTER_FRAMES=0"});
    const auto isUp = [&] {
      const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
      const std::size_t marked = log.find(mark);
      return marked != std::string::npos && log.find("First loop completed", marked) != std::string::npos;
    };
    for (int wait = 0; wait < 1200 && run > 0 && !isUp(); ++wait) usleep(25000);
    if (isUp()) return run;
    if (run > 0 && kill(run, SIGKILL) == 0) test_program::WaitForExit(run);
    return pid_t{-1};
  };
  const pid_t first = startUntilUp({}, "first.txt", "Application Started");
  ASSERT_GT(first, 0) << folder_.Read("first.txt");
  ASSERT_TRUE(fs::exists(lock)) << folder_.Read("first.txt");
  fs::remove(lock);
  const pid_t second = startUntilUp({"hotseat"}, "second.txt", "Hot-seat game\n");
  ASSERT_GT(second, 0) << folder_.Read("second.txt");
  ASSERT_EQ(folder_.Read("bin/" + std::string(kProgramFolderLock)), std::to_string(second) + "\n");

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(test_program::WaitForExit(first), 0) << folder_.Read("first.txt");
  EXPECT_EQ(folder_.Read("bin/" + std::string(kProgramFolderLock)), std::to_string(second) + "\n");
  const std::string secondLog = ReadInProgramFolder("VorhelmDocs/DVX.log");

  EXPECT_EQ(Run({}), 1) << errors_;
  EXPECT_NE(errors_.find("another run of the program (process " + std::to_string(second) + ")"), std::string::npos)
      << errors_;
  EXPECT_EQ(ReadInProgramFolder("VorhelmDocs/DVX.log").substr(0, secondLog.size()), secondLog);

  ASSERT_EQ(kill(second, SIGTERM), 0);
  EXPECT_EQ(test_program::WaitForExit(second), 0) << folder_.Read("second.txt");
  EXPECT_FALSE(fs::exists(lock));
}

// What stands in the lock file's place is never written through, and a run
// that cannot hold the lock does not go on beside a run that may: it says
// which path and why, changes nothing and fails.
TEST_F(ProgramTest, ALockFileThatCannotBeHeldEndsTheRunAndIsNamed) {
  WriteSettings();
  ASSERT_NO_FATAL_FAILURE(WriteAccount());
  const fs::path bin = folder_.Path() / "bin";
  const fs::path lock = bin / kProgramFolderLock;
  const std::string account = ReadInProgramFolder("player.dat");
  const std::string settings = ReadInProgramFolder("Configs/UserData.cfg");
  struct TCase {
    const char* name;
    std::function<void()> plant;
    const char* reason;
  };
  const TCase cases[] = {
      {"a folder", [&] { fs::create_directory(lock); }, "a folder stands in its place"},
      {"a link to the account", [&] { fs::create_symlink(bin / "player.dat", lock); }, "symbolic link"},
      {"a dangling link", [&] { fs::create_symlink(bin / "nothing.here", lock); }, "symbolic link"},
      {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", lock); }, "symbolic link"},
      {"a second name of the account", [&] { fs::create_hard_link(bin / "player.dat", lock); }, "hard link"},
      // Opened for writing without a reader, a pipe would hold the run.
      {"a named pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }, "it is not a plain file"},
      {"a file that cannot be written",
       [&] {
         std::ofstream(lock) << "4242\n";
         fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "cannot be opened for writing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The superuser opens any file for writing.
    if (std::string(c.reason) == "cannot be opened for writing" && geteuid() == 0) continue;
    c.plant();
    const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
    EXPECT_EQ(Run({"received.dvx"}), 1) << errors_;
    EXPECT_NE(errors_.find("The lock file " + fs::canonical(bin).string() + "/" + kProgramFolderLock), std::string::npos)
        << errors_;
    EXPECT_NE(errors_.find(c.reason), std::string::npos) << errors_;
    EXPECT_NE(errors_.find("received.dvx, which was not carried out"), std::string::npos) << errors_;
    EXPECT_EQ(ReadInProgramFolder("player.dat"), account);
    EXPECT_EQ(ReadInProgramFolder("Configs/UserData.cfg"), settings);
    EXPECT_FALSE(fs::exists(bin / "nothing.here"));
    // Nothing of a run started: the refusal is only appended.
    const std::string logAfter = ReadInProgramFolder("VorhelmDocs/DVX.log");
    EXPECT_EQ(logAfter.substr(0, log.size()), log);
    EXPECT_EQ(logAfter.find("Application Started", log.size()), std::string::npos) << logAfter;
    fs::remove(lock);
  }
  EXPECT_EQ(Run({}), 0) << errors_;
}

}  // namespace

// A received first-turn file opens in the received-game mode: the turn is
// run and stored in the game's folder; a file that does not open ends the
// run with a failure status.
TEST_F(ProgramTest, AReceivedGameFileOpensAndAMissingOneFailsTheRun) {
  WriteSettings();
  WriteAccount();
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  const fs::path results = folder_.Path() / "T0" / "results1_Ginfantry_T0.dvx";
  ASSERT_EQ(Run({results.string()}), 0);
  const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("File Received: " + results.string() + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Loaded turn file\nProcessed First Turn\n"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(folder_.Path() / "bin" / "Games" / "infantry" / "gamestate_Ginfantry_T1.dvx"));
  EXPECT_TRUE(fs::exists(folder_.Path() / "bin" / "Games" / "infantry" / "events_Ginfantry"));

  EXPECT_NE(Run({(folder_.Path() / "nothing.dvx").string()}), 0);
}

// A turn file with bytes after its data is not what the server wrote: the
// player's program refuses it, says why, and keeps nothing of it.
TEST_F(ProgramTest, ATurnFileWithBytesAfterItsDataIsRefusedAndNotKept) {
  std::string whole;
  ASSERT_NO_FATAL_FAILURE(FirstTurnFileOfANewGame(whole));
  const std::pair<std::string, std::string> appended[] = {
      {"JUNKJUNK", "8 bytes follow"}, {"\r\n", "2 bytes follow"}, {std::string(1, '\0'), "1 byte follows"}};
  for (const auto& [bytes, told] : appended) {
    SCOPED_TRACE(told);
    folder_.Write("results1_Ginfantry_T0.dvx", whole + bytes);
    const std::string file = (folder_.Path() / "results1_Ginfantry_T0.dvx").string();
    EXPECT_EQ(Run({file}), 1);
    EXPECT_NE(errors_.find("The file " + file + " is damaged: " + told + " the end of its data."), std::string::npos)
        << errors_;
    EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / "Games" / "infantry")) << errors_;
  }
  folder_.Write("results1_Ginfantry_T0.dvx", whole);
  EXPECT_EQ(Run({(folder_.Path() / "results1_Ginfantry_T0.dvx").string()}), 0) << errors_;
  EXPECT_TRUE(fs::exists(folder_.Path() / "bin" / "Games" / "infantry" / "gamestate_Ginfantry_T1.dvx"));
}

// A turn file is told by its version when it is of one this program does not
// read, in one box that names the version; a tag that is no version at all
// is damage.
TEST_F(ProgramTest, ATurnFileOfAnotherVersionIsToldByItsVersionInOneBox) {
  std::string whole;
  ASSERT_NO_FATAL_FAILURE(FirstTurnFileOfANewGame(whole));
  // The file begins with its tag, after the tag's length in four bytes.
  ASSERT_GT(whole.size(), 4u);
  const std::size_t tagLength = static_cast<unsigned char>(whole[0]);
  ASSERT_EQ(whole.compare(1, 3, std::string(3, '\0')), 0);
  ASSERT_EQ(whole.compare(4, 8, "Vorhelm-"), 0) << "the file does not start with its tag";
  const std::string file = (folder_.Path() / "results1_Ginfantry_T0.dvx").string();
  const struct {
    std::string tag;
    std::string told;
  } cases[] = {
      {"Vorhelm-9-99", "The file " + file +
                           " is from a newer version of the game (Vorhelm-9-99) than this program (Vorhelm-3-10). "
                           "Install the newer version of the game to open it."},
      {"Vorhelm-0-50", "The file " + file + " is from an old version of the game (Vorhelm-0-50)"},
      {"Vorhelm-x-yz", "The file " + file + " is damaged: it does not read as a game file."},
      {"Vorhelm-3-1z", "The file " + file + " is damaged: it does not read as a game file."},
      {"Vorhelm-3-10-", "The file " + file + " is damaged: it does not read as a game file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string length(1, static_cast<char>(c.tag.size()));
    folder_.Write("results1_Ginfantry_T0.dvx", length + whole.substr(1, 3) + c.tag + whole.substr(4 + tagLength));
    EXPECT_EQ(Run({file}), 1);
    EXPECT_NE(errors_.find(c.told), std::string::npos) << errors_;
    // One box: the version is not told twice, nor as damage beside it.
    EXPECT_EQ(errors_.find("out of date"), std::string::npos) << errors_;
    EXPECT_EQ(errors_.find("too old"), std::string::npos) << errors_;
    const bool damaged = c.told.find("damaged") != std::string::npos;
    EXPECT_EQ(errors_.find("damaged") != std::string::npos, damaged) << errors_;
    EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / "Games" / "infantry")) << errors_;
  }
}

// "hotseat" runs the local two-player mode's frames until the window closes.
TEST_F(ProgramTest, TheHotSeatOptionRunsTheHotSeatMode) {
  WriteSettings();
  ASSERT_EQ(Run({"hotseat"}), 0);
  const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("Hot-seat game\n"), std::string::npos) << log;
  EXPECT_NE(log.find("First loop completed\n"), std::string::npos) << log;
}

// "buildgame" and a game id rebuild a game computed on this machine from its
// results files; an id that could leave the games folder ends the run with a
// failure status and makes nothing.
TEST_F(ProgramTest, BuildGameRebuildsFromResultsFilesAndRefusesUnfitIds) {
  WriteAccount();
  server_game::PlayGame("infantry", 2);
  const fs::path games = folder_.Path() / "bin" / "Games";
  fs::create_directories(games);
  for (int turn = 0; turn <= 2; ++turn) {
    const std::string name = "results1_Ginfantry_T" + std::to_string(turn) + ".dvx";
    fs::copy_file(folder_.Path() / server_game::Folder(turn) / name, games / name);
  }
  ASSERT_EQ(Run({"buildgameinfantry"}), 0);
  for (int turn = 0; turn <= 2; ++turn) {
    EXPECT_TRUE(fs::exists(games / "infantry" / ("gamestate_Ginfantry_T" + std::to_string(turn) + ".dvx"))) << turn;
    EXPECT_FALSE(fs::exists(games / ("results1_Ginfantry_T" + std::to_string(turn) + ".dvx"))) << turn;
  }
  EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("Screen requested: Game Screen\n"), std::string::npos);

  for (const char* unfit : {"buildgame../up", "buildgame", "buildgamenothing"}) {
    EXPECT_NE(Run({unfit}), 0) << unfit;
  }
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / "up"));
  EXPECT_FALSE(fs::exists(games / "nothing"));
}

namespace {

// One rule of game ids holds at both ends: the game server makes a game only
// under an id the player's program opens, refusing any other with the id and
// the rule, and the player's program refuses a turn file naming such an id.
TEST_F(ProgramTest, TheServerMakesOnlyGamesThePlayersProgramOpens) {
  WriteSettings();
  ASSERT_NO_FATAL_FAILURE(WriteAccount());
  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  const std::string longest(32, 'g');
  const std::pair<std::string, bool> ids[] = {
      {"my game", false}, {"K\xc3\xb6ln", false}, {longest + "g", false}, {"a+b", false},
      {"game_12-b", true}, {longest, true},
  };
  int32_t run = 0;
  for (const auto& [id, valid] : ids) {
    SCOPED_TRACE(id);
    const std::string out = "out" + std::to_string(run++);
    fs::create_directories(folder_.Path() / out);
    fs::copy_file(server_game::SetupSource("infantry"), folder_.Path() / ("start_" + id + ".cfg"));
    const fs::path turnFile = folder_.Path() / out / ("results1_G" + id + "_T0.dvx");
    if (valid) {
      ASSERT_EQ(Run({"--server", "start_" + id + ".cfg", out}), 0) << errors_;
      EXPECT_EQ(Run({turnFile.string()}), 0) << errors_;
      EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("Processed First Turn\n"), std::string::npos);
      EXPECT_TRUE(fs::exists(folder_.Path() / "bin" / "Games" / id / ("gamestate_G" + id + "_T1.dvx")));
      continue;
    }
    EXPECT_EQ(Run({"--server", "start_" + id + ".cfg", out}), 1);
    EXPECT_NE(errors_.find("the game id \"" + id + "\" of "), std::string::npos) << errors_;
    EXPECT_NE(errors_.find("is not valid: a game id is 1 to 32 characters, each a letter A-Z or a-z, a digit 0-9, "
                           "\"_\" or \"-\""),
              std::string::npos)
        << errors_;
    EXPECT_TRUE(fs::is_empty(folder_.Path() / out));
    // What the server would have made, the player's program would not open.
    ASSERT_TRUE(server_game::WriteTurnFileHead("infantry", turnFile.string(), id, TBattleSession::kFirstTurnTag));
    EXPECT_NE(Run({turnFile.string()}), 0);
    EXPECT_NE(errors_.find("The turn file names no valid game."), std::string::npos) << errors_;
  }
}

// Every refusal of what the command line names is said on standard error
// (headless; a message box in a window) and in the log, and ends the run
// with a failure status. The entry options come first or the line is
// refused without opening the window.
TEST_F(ProgramTest, RefusalsAreSaidAndFailTheRun) {
  WriteSettings();
  fs::create_directories(folder_.Path() / "out");
  EXPECT_EQ(Run({"seed=3", "--server", "start_x.cfg", "out"}), 2);
  EXPECT_NE(errors_.find("--server must be the first argument"), std::string::npos) << errors_;
  EXPECT_NE(errors_.find("usage: dvx --server"), std::string::npos) << errors_;
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / "VorhelmDocs" / "DVX.log"));
  EXPECT_EQ(Run({"seed=3,--arttool"}), 2);

  std::string error;
  ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
  const fs::path results = folder_.Path() / "T0" / "results1_Ginfantry_T0.dvx";
  // Without an account the file waits while the player is asked for one.
  EXPECT_EQ(Run({results.string()}), 0);
  EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("MissingInfoScreen"), std::string::npos);

  WriteAccount();
  ASSERT_TRUE(server_game::WriteTurnFileHead("infantry", "forged.dvx", "../escape", TBattleSession::kFirstTurnTag));
  {
    TDataStream packed(kVersionTag);
    packed.SetName(kPackedGameName);
    packed.WriteString("not a turn file");
    ASSERT_TRUE(packed.SaveToFile((folder_.Path() / "packed.dvx").string()));
    TDataStream crafted(kVersionTag);
    crafted.SetName(kPackedGameName);
    crafted.WriteString(std::string(100000, 'n'));
    ASSERT_TRUE(crafted.SaveToFile((folder_.Path() / "crafted.dvx").string()));
  }
  folder_.Write("damaged.dvx", "no game file at all");
  const std::string damaged = (folder_.Path() / "damaged.dvx").string();
  // Folder names as the desktop gives them, in UTF-8, are told in UTF-8.
  folder_.Write("K\xC3\xB6ln/Z\xC3\xBCrich/damaged.dvx", "no game file at all");
  const std::string damagedInFolders = (folder_.Path() / "K\xC3\xB6ln" / "Z\xC3\xBCrich" / "damaged.dvx").string();
  const std::pair<std::string, std::string> refused[] = {
      {damaged, "The file " + damaged + " is damaged"},
      {damagedInFolders, "The file " + damagedInFolders + " is damaged"},
      {(folder_.Path() / "forged.dvx").string(), "The turn file names no valid game."},
      {(folder_.Path() / "packed.dvx").string(), "The packed game holds a file that is no turn file"},
      {(folder_.Path() / "crafted.dvx").string(),
       "no turn file of a game: " + std::string(64, 'n') + "... (100000 characters)"},
      {"buildgame../x", "\"../x\" names no game"},
      {"buildgame" + std::string(100000, 'b'), "\"" + std::string(64, 'b') + "... (100000 characters)\" names no game"},
      {"T0/results1_Ginfantry_T0.dvx",
       "Unable to open file T0/results1_Ginfantry_T0.dvx (looked for in " + (folder_.Path() / "bin").string() + ")"},
  };
  for (const auto& [argument, message] : refused) {
    SCOPED_TRACE(argument);
    EXPECT_NE(Run({argument}), 0);
    // Said once in each place.
    const auto count = [](const std::string& text, const std::string& part) {
      std::size_t found = 0;
      for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
      return found;
    };
    const std::string log = ReadInProgramFolder("VorhelmDocs/DVX.log");
    EXPECT_EQ(count(errors_, message), 1u) << errors_;
    EXPECT_EQ(count(log, message), 1u) << log;
    // A refusal that names its file is not wrapped in a second naming.
    EXPECT_LE(count(log, "was not opened"), 1u) << log;
    EXPECT_EQ(count(log, "was not opened: The file "), 0u) << log;
  }
  EXPECT_FALSE(fs::exists(folder_.Path() / "escape"));

  // A game file whose name a mail program wrote in capitals opens.
  const fs::path capitals = folder_.Path() / "RESULTS1_GINFANTRY_T0.DVX";
  fs::copy_file(results, capitals);
  EXPECT_EQ(Run({capitals.string()}), 0) << errors_;
  EXPECT_NE(ReadInProgramFolder("VorhelmDocs/DVX.log").find("Processed First Turn\n"), std::string::npos);
}

}  // namespace
