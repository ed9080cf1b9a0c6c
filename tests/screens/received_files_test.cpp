// Game files opened as a player opens them, by running the program on one
// (from a file manager or a mail program): a file the program refuses is
// told in the window, over the intro screen, and the program stays open; the
// game folder is left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "battle_screens.h"
#include "shown_box.h"
#include "mail_screen_support.h"
#include "platform/sdl_keys.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/game_rebuild.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "support/screen_harness.h"
#include "world/game_mode_number.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;
using testing_screens::TShownBox;

constexpr const char* kIntro = "Intro Screen";

// Every file under the folder with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).string()] = battle_screens::ReadText(entry.path());
  }
  return files;
}

// Whether the last frame drew the text, the lines of a wrapped box joined
// (each run of spaces counts as one).
bool DrewWrapped(const ScreenHarness& harness, const std::string& text) {
  std::string joined;
  for (const std::string& drawn : harness.DrawnTexts()) {
    for (const char c : drawn + " ") {
      if (c != ' ' || (!joined.empty() && joined.back() != ' ')) joined += c;
    }
  }
  return joined.find(text) != std::string::npos;
}

// The same where the box may cut a long word (a path) to wrap it: blanks
// do not count.
bool DrewIgnoringBlanks(const ScreenHarness& harness, const std::string& text) {
  const auto withoutBlanks = [](std::string words) {
    words.erase(std::remove(words.begin(), words.end(), ' '), words.end());
    return words;
  };
  return withoutBlanks(harness.DrawnJoined()).find(withoutBlanks(text)) != std::string::npos;
}

TShownBox ShownBox(ScreenHarness& harness) { return testing_screens::ShownBox(harness, ChoiceButtonName(0)); }

// A packed game whose one entry bears the name.
void WritePackedGame(const fs::path& file, const std::string& entry) {
  TDataStream packed(kVersionTag);
  packed.SetName(kPackedGameName);
  packed.WriteString(entry);
  ASSERT_TRUE(packed.SaveToFile(file.string()));
}

class ReceivedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both games are made before any program runs.
    const battle_screens::TServerGameFolder& game = battle_screens::ServerGame();
    ASSERT_TRUE(game.IsMade()) << game.GetError();
    const battle_screens::TServerGameFolder& later = battle_screens::TwoTurnGame();
    ASSERT_TRUE(later.IsMade()) << later.GetError();
  }

  // The program run on the file (a plain start without one), with the
  // account of player 1 and the games folder left by an earlier run (none
  // when empty).
  void Run(const std::string& file, const fs::path& gamesFrom = fs::path()) {
    harness_.reset();
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.playerFile = testing_screens::AccountFile("Ann", "ann@example.org", "secret");
    if (!file.empty()) setup.arguments = {file};
    if (!userSettings_.empty()) setup.userSettings = userSettings_;
    setup.fixedFonts = fixedFonts_;
    if (!gamesFrom.empty()) {
      setup.prepare = [gamesFrom](TTempFolder& folder) {
        fs::copy(gamesFrom, folder.Path() / "Games", fs::copy_options::recursive);
      };
    }
    harness_ = std::make_unique<ScreenHarness>(setup);
    harness_->Frame(3);
  }

  ScreenHarness& H() { return *harness_; }
  fs::path Games() { return H().Folder().Path() / "Games"; }

  // The first-turn file opened and left on its race choice, before any
  // orders: "Leave the battle", then "Later" on the intro screen's offer.
  void LeaveOnTheRaceChoice(const std::string& file) {
    Run(file);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(platform::VK_ESCAPE);
    H().Frame();
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Leave the battle";
    H().Frame(3);
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(1))) << "Later";
    H().Frame(2);
  }

  // Player 1's games folder once the first-turn file was opened, kept aside.
  fs::path PlayedFirstTurn() {
    Run(battle_screens::ServerGame().ResultsFile(0));
    EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
    const fs::path kept = keep_.Path() / "Games";
    fs::copy(Games(), kept, fs::copy_options::recursive);
    return kept;
  }

  // The refusal stands over the intro screen; the program is not ending,
  // but its run will end with a failure status; Return closes the message
  // and the intro screen stays. The games folder is as it was.
  void ExpectRefusedOnIntro(const std::string& reason, const std::map<std::string, std::string>& gamesBefore) {
    EXPECT_EQ(H().ScreenName(), kIntro);
    ASSERT_TRUE(H().Manager().IsDialogueShown());
    EXPECT_TRUE(DrewWrapped(H(), reason)) << reason;
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    EXPECT_EQ(TGame::Instance()->GetExitStatus(), 1);
    H().Press(platform::VK_RETURN);
    H().Frame(2);
    EXPECT_FALSE(H().Manager().IsDialogueShown());
    EXPECT_EQ(H().ScreenName(), kIntro);
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    EXPECT_EQ(FilesUnder(Games()), gamesBefore);
  }

  // The games folder of the run, kept aside under the name.
  fs::path Kept(const std::string& name) {
    const fs::path kept = keep_.Path() / name;
    fs::copy(Games(), kept, fs::copy_options::recursive);
    return kept;
  }

  // The turn on the game screen played back to its end, as a player
  // watches it, and left standing there.
  void WatchToTheEnd() {
    ASSERT_EQ(H().ScreenName(), "Game Screen");
    const TBattleSession* session = TGame::Instance()->GetSession();
    ASSERT_NE(session, nullptr);
    const TTurnClock& clock = session->GetTurnClock();
    const auto atEnd = [&clock] { return clock.IsPaused() && clock.GetTime() >= clock.GetTimeLimit(); };
    for (int32_t i = 0; i < 3000 && !atEnd(); ++i) H().Frame();
    ASSERT_TRUE(atEnd()) << "the playback did not reach its end";
    H().Frame(2);
  }

  TTempFolder keep_;
  std::unique_ptr<ScreenHarness> harness_;
  // The user's settings of the next run, when not the harness's own.
  std::string userSettings_;
  // Off: the display's own fonts, for a run that makes its first screen
  // while the program starts, before the harness's fonts would stand in.
  bool fixedFonts_ = true;
};

TEST_F(ReceivedFilesTest, AFileThatDoesNotReadIsToldOverTheIntroScreen) {
  const fs::path damaged = keep_.Path() / "results1_Gpb_T3.dvx";
  std::ofstream(damaged, std::ios::binary) << "This is no game, only a few words.";
  const fs::path cut = keep_.Path() / "cut_T0.dvx";
  const std::string whole = battle_screens::ReadText(battle_screens::ServerGame().ResultsFile(0));
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 3);
  struct TCase {
    const char* name;
    fs::path file;
    std::string reason;
  };
  // Larger than any game file: a sparse file takes no room on the disk.
  const fs::path large = keep_.Path() / "results1_Glarge_T2.dvx";
  std::ofstream(large, std::ios::binary) << "Vorhelm";
  fs::resize_file(large, 70u * 1024u * 1024u);
  const fs::path folder = keep_.Path() / "results1_Gfolder_T2.dvx";
  fs::create_directories(folder);
  const TCase cases[] = {
      {"words", damaged, "The file " + damaged.string() + " is damaged: it does not read as a game file."},
      {"too large", large, "The file " + large.string() + " is too large to be a game file (more than 64 MiB)."},
      {"a folder", folder, "The file " + folder.string() + " is not a file: it is a folder."},
      {"cut short", cut, "The file " + cut.string() + " is damaged: it does not read as a game file."},
      {"missing", keep_.Path() / "gone.dvx", "Unable to open file " + (keep_.Path() / "gone.dvx").string()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.file.string());
    ExpectRefusedOnIntro(c.reason, {});
  }
}

// A damaged file in folders whose names the desktop gives in UTF-8 is told
// in the window by the characters of its path, as the window's code page
// has them ("?" for one it lacks), and in the log in UTF-8.
TEST_F(ReceivedFilesTest, ADamagedFileInFoldersOfUmlautsIsToldByTheCharactersOfItsPath) {
  const fs::path folder = keep_.Path() / "K\xC3\xB6ln" / "Z\xC3\xBCrich" / "\xC5\x81\xC3\xB3" "d\xC5\xBA";
  fs::create_directories(folder);
  std::ofstream(folder / "results1_Gpb_T3.dvx", std::ios::binary) << "This is no game, only a few words.";
  Run((folder / "results1_Gpb_T3.dvx").string());
  EXPECT_EQ(H().ScreenName(), kIntro);
  ASSERT_TRUE(H().Manager().IsDialogueShown());
  // The box holds the newest lines of a long text: its first words are
  // scrolled above.
  EXPECT_TRUE(DrewIgnoringBlanks(H(), keep_.Path().string() + "/K\xF6ln/Z\xFCrich/?\xF3" "d?/results1_Gpb_T3.dvx "
                                          "is damaged: it does not read as a game file."))
      << H().DrawnJoined();
  // No byte of the names' UTF-8 drawn as a character of its own.
  EXPECT_EQ(H().DrawnJoined().find_first_of("\xC3\xC5"), std::string::npos) << H().DrawnJoined();
  const std::string log = H().Folder().Read("VorhelmDocs/DVX.log");
  EXPECT_NE(log.find("The file " + folder.string() + "/results1_Gpb_T3.dvx is damaged"), std::string::npos) << log;
}

// A packed game's entry that is no turn file is refused by its name quoted
// as any name from outside is: on one line with its controls blanked, and
// its start only when it is long; the box stands whole on the screen, OK
// button and all, at each size the game offers, whatever its text. A path,
// told whole, is cut where the box ends.
TEST_F(ReceivedFilesTest, ARefusalOfAnyLengthIsToldInABoxThatFitsTheScreen) {
  const std::string refusal = "The packed game holds a file that is no turn file of a game: ";
  struct TCase {
    const char* name;
    std::string entry;
    // The text the box starts with.
    std::string start;
    // Whether the box's text is cut to fit.
    bool cut;
  };
  const TCase cases[] = {
      {"line ends and an escape", "x\nApplication Finished\n\x1b]0;owned\x07y",
       refusal + "x Application Finished  ]0;owned y", false},
      {"3,000 characters", std::string(3000, 'n'), refusal + std::string(64, 'n') + "... (3000 characters)", false},
      {"100,000 characters", std::string(100000, 'n'), refusal + std::string(64, 'n') + "... (100000 characters)",
       false},
      {"a damaged file at the end of a path of 3,000 characters", std::string(), "The file " + keep_.Path().string(),
       true},
  };
  // A path of folders named by 230 letters each.
  fs::path deep = keep_.Path();
  while (deep.string().size() < 3000) deep /= std::string(230, 'f');
  fs::create_directories(deep);
  std::ofstream(deep / "results1_Gpb_T3.dvx", std::ios::binary) << "This is no game, only a few words.";
  const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = deep / "results1_Gpb_T3.dvx";
    // A packed game shows the rebuild's screen while the program starts.
    fixedFonts_ = c.entry.empty();
    if (!c.entry.empty()) {
      file = keep_.Path() / "packed.dvx";
      ASSERT_NO_FATAL_FAILURE(WritePackedGame(file, c.entry));
    }
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      userSettings_ = "[APP]\n  FullScreen = false\n  WindowWidth = " + std::to_string(width) +
                      "\n  WindowHeight = " + std::to_string(height) + "\n  SMTPServer = NotSet\n  Language = ENG\n";
      Run(file.string());
      ASSERT_EQ(H().ScreenName(), kIntro);
      ASSERT_EQ(TMapView::Instance()->GetScreenWidth(), width);
      ASSERT_EQ(TMapView::Instance()->GetScreenHeight(), height);
      const TShownBox box = ShownBox(H());
      ASSERT_TRUE(box.shown) << "no box";
      EXPECT_EQ(box.text.find_first_of("\n\x1b\x07"), std::string::npos) << box.text;
      EXPECT_EQ(box.text.rfind(c.start, 0), 0u) << box.text;
      EXPECT_EQ(testing_screens::EndsCut(box), c.cut) << box.text;
      testing_screens::ExpectOnTheScreen(box, width, height);
      // The log keeps the refusal to one line of a bounded length.
      const std::string log = H().Folder().Read("VorhelmDocs/DVX.log");
      EXPECT_EQ(log.find("\nApplication Finished\n"), std::string::npos);
      EXPECT_EQ(log.find(std::string(65, 'n')), std::string::npos);
      if (!fixedFonts_) {
        // Return closes the box; the intro screen stays.
        H().Press(platform::VK_RETURN);
        H().Frame(2);
        EXPECT_FALSE(H().Manager().IsDialogueShown());
        EXPECT_EQ(H().ScreenName(), kIntro);
        continue;
      }
      // The box's first words are drawn, not scrolled above.
      EXPECT_TRUE(DrewIgnoringBlanks(H(), c.start.substr(0, 60))) << H().DrawnJoined();
      ExpectRefusedOnIntro("The file", {});
    }
  }
}

// A turn is played once its orders are written: opened again after that, its
// file is refused and the game is kept as it was.
TEST_F(ReceivedFilesTest, ATurnAlreadyPlayedIsToldOverTheIntroScreenAndTheGameIsKept) {
  PlayedFirstTurn();
  H().Manager().RequestScreen("Send Orders Screen");
  H().Frame();
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame();
  const fs::path games = keep_.Path() / "saved";
  fs::copy(Games(), games, fs::copy_options::recursive);
  ASSERT_TRUE(fs::exists(games / "infantry" / "Orders" / "orders1_Ginfantry_T1.dvx"));
  Run(battle_screens::ServerGame().ResultsFile(0), games);
  // The first turn is named as the player knows it, the landing, and not
  // again as the newest turn there is.
  ExpectRefusedOnIntro("was not opened: it is the landing (turn 0) of the game infantry, which was already played "
                       "on this machine. No later turn of the game infantry has been opened here yet.",
                       FilesUnder(games));
  EXPECT_FALSE(DrewWrapped(H(), "This game is over"));
}

// A turn watched to its end is played on this machine, orders or not: the
// next turn's file opens on it. Of a turn left before its end the refusal
// of the next one says what is missing and how to get it.
TEST_F(ReceivedFilesTest, ATurnWatchedToItsEndLetsTheNextOneOpenAndOneLeftEarlyIsNamed) {
  const battle_screens::TServerGameFolder& game = battle_screens::TwoTurnGame();
  const fs::path first = PlayedFirstTurn();

  Run(game.ResultsFile(0, 1), first);
  ASSERT_EQ(H().ScreenName(), "Game Screen");
  H().Frame(10);
  const fs::path left = Kept("left");
  Run(game.ResultsFile(0, 2), left);
  ExpectRefusedOnIntro("was not opened: it is turn 2 of the game infantry, and turn 1, the newest turn here, was "
                       "left before it had played to its end, so the state this turn starts from is not on this "
                       "machine. Open the file of turn 1 again and let it play to its end, then this file, or ask "
                       "the game server for all turns of the game (Turn Requests).",
                       FilesUnder(left));

  Run(game.ResultsFile(0, 1), first);
  WatchToTheEnd();
  const fs::path watched = Kept("watched");
  Run(game.ResultsFile(0, 2), watched);
  EXPECT_EQ(H().ScreenName(), "Game Screen");
  EXPECT_FALSE(H().Manager().IsDialogueShown());
  ASSERT_NE(TGame::Instance()->GetSession(), nullptr);
  EXPECT_EQ(TGame::Instance()->GetSession()->GetFailure(), "");
  EXPECT_EQ(TGame::Instance()->GetExitStatus(), 0);
}

// An old turn of a game that ended here is refused as played, with the
// newest turn there is and that the game is over.
TEST_F(ReceivedFilesTest, AnOldTurnOfAFinishedGameSaysTheGameIsOver) {
  const battle_screens::TServerGameFolder& game = battle_screens::FinishedGame();
  ASSERT_TRUE(game.IsMade()) << game.GetError();
  Run(game.ResultsFile(0, 0));
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  fs::path games = Kept("T0");
  for (int32_t turn = 1; turn <= 2; ++turn) {
    Run(game.ResultsFile(0, turn), games);
    WatchToTheEnd();
    games = Kept("T" + std::to_string(turn));
  }
  Run(game.ResultsFile(0, 1), games);
  ExpectRefusedOnIntro("was not opened: it is turn 1 of the game infantry, which was already played on this "
                       "machine. The newest turn of the game infantry here is turn 2. This game is over.",
                       FilesUnder(games));
}

// A first turn left on the race choice, before any orders were written, is
// no turn played: its file opens it again, and a plain start of the program
// offers it.
TEST_F(ReceivedFilesTest, AFirstTurnLeftBeforeItsOrdersIsTakenUpAgain) {
  ASSERT_NO_FATAL_FAILURE(LeaveOnTheRaceChoice(battle_screens::ServerGame().ResultsFile(0)));
  ASSERT_EQ(H().ScreenName(), kIntro);
  const fs::path games = keep_.Path() / "left";
  fs::copy(Games(), games, fs::copy_options::recursive);

  // The same file again, as the offer said.
  Run(battle_screens::ServerGame().ResultsFile(0), games);
  EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
  EXPECT_FALSE(H().Manager().IsDialogueShown());
  EXPECT_EQ(TGame::Instance()->GetExitStatus(), 0);

  // A plain start offers the game; going on with it lands on the race choice.
  Run("", games);
  ASSERT_EQ(H().ScreenName(), kIntro);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  EXPECT_TRUE(DrewWrapped(H(), "The game by e-mail \"infantry\" is kept on this machine. Continue it now?"));
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
  ASSERT_NE(TGame::Instance()->GetSession(), nullptr);
  EXPECT_EQ(TGame::Instance()->GetSession()->GetFailure(), "");
}

// A second game by e-mail, of its own name, made on first use as the
// others are.
const battle_screens::TServerGameFolder& PatrolGame() {
  static const battle_screens::TServerGameFolder game(0, 0, "patrol");
  return game;
}

// A plain start with two games waiting: the first for its orders, the
// second with orders whose mail did not go. The first is continued at its
// notice; the second's notice is answered after it, and then the first
// game opens, as the player chose.
TEST_F(ReceivedFilesTest, AGameContinuedAtOneNoticeOpensOnceTheNoticesBehindItAreAnswered) {
  ASSERT_TRUE(PatrolGame().IsMade()) << PatrolGame().GetError();
  const fs::path both = keep_.Path() / "both";
  // "infantry" left on its race choice, before its orders.
  ASSERT_NO_FATAL_FAILURE(LeaveOnTheRaceChoice(battle_screens::ServerGame().ResultsFile(0)));
  fs::copy(Games(), both, fs::copy_options::recursive);
  // "patrol" with its orders saved after their mail failed.
  Run(PatrolGame().ResultsFile(0));
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  mail_screens::PointMailAt(0);
  H().Manager().RequestScreen("Send Orders Screen");
  H().Frame();
  ASSERT_TRUE(H().ClickElement("Send"));
  H().Frame();
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame();
  fs::copy(Games() / "patrol", both / "patrol", fs::copy_options::recursive);

  Run("", both);
  ASSERT_EQ(H().ScreenName(), kIntro);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  ASSERT_TRUE(DrewWrapped(H(), "The game by e-mail \"infantry\" is kept on this machine. Continue it now?"))
      << H().DrawnJoined();
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Continue the game";
  H().Frame(2);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  EXPECT_TRUE(DrewWrapped(H(), "The orders of turn 1 of the game by e-mail \"patrol\" were not sent"))
      << H().DrawnJoined();
  H().Press(platform::VK_RETURN);
  H().Frame(3);
  EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().DrawnJoined();
  EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
  ASSERT_NE(TGame::Instance()->GetSession(), nullptr);
  EXPECT_EQ(TGame::Instance()->GetSession()->GetName(), "infantry");
}

// With one game chosen, a later game that waits for orders is told how it
// goes on; it is not offered to be opened in its place.
TEST_F(ReceivedFilesTest, WithAGameChosenAnotherWaitingGameIsToldNotOffered) {
  ASSERT_TRUE(PatrolGame().IsMade()) << PatrolGame().GetError();
  const fs::path both = keep_.Path() / "both";
  for (const battle_screens::TServerGameFolder* game : {&battle_screens::ServerGame(), &PatrolGame()}) {
    ASSERT_NO_FATAL_FAILURE(LeaveOnTheRaceChoice(game->ResultsFile(0)));
    fs::copy(Games(), both, fs::copy_options::recursive | fs::copy_options::skip_existing);
  }

  Run("", both);
  ASSERT_TRUE(DrewWrapped(H(), "The game by e-mail \"infantry\" is kept on this machine. Continue it now?"));
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Continue the game";
  H().Frame(2);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  EXPECT_TRUE(DrewWrapped(H(), "The game by e-mail \"patrol\" is kept on this machine. It waits for your orders"))
      << H().DrawnJoined();
  EXPECT_FALSE(H().Drew("Continue the game"));
  H().Press(platform::VK_RETURN);
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
  ASSERT_NE(TGame::Instance()->GetSession(), nullptr);
  EXPECT_EQ(TGame::Instance()->GetSession()->GetName(), "infantry");
}

// Orders whose mail did not go and that were saved are not forgotten: the
// intro screen says which turn's orders wait and how to send them, at once
// and at every start, until Resend Orders has sent them.
TEST_F(ReceivedFilesTest, UnsentOrdersAreToldUntilTheyAreSent) {
  Run(battle_screens::ServerGame().ResultsFile(0));
  mail_screens::PointMailAt(0);
  H().Manager().RequestScreen("Send Orders Screen");
  H().Frame();
  ASSERT_TRUE(H().ClickElement("Send"));
  H().Frame();
  ASSERT_EQ(H().ScreenName(), "Send Orders Screen") << "the mail did not go";
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame();
  ASSERT_TRUE(H().ClickElement("MainMenu"));
  H().Frame(3);
  const fs::path orders =
      fs::canonical(H().Folder().Path()) / "Games" / "infantry" / "Orders" / "orders1_Ginfantry_T1.dvx";
  EXPECT_EQ(H().ScreenName(), kIntro);
  EXPECT_TRUE(DrewIgnoringBlanks(H(), "The orders of turn 1 of the game by e-mail \"infantry\" were not sent to the "
                                      "game server. Send them with Turn Requests: type infantry and press Resend "
                                      "Orders. Or mail the file " + orders.string() +
                                      " as an attachment to orders@vorhelm.example.net yourself."))
      << H().DrawnJoined();
  EXPECT_FALSE(DrewWrapped(H(), "It goes on when the game server sends its next turn"));
  H().Press(platform::VK_RETURN);
  H().Frame(2);
  const fs::path games = keep_.Path() / "unsent";
  fs::copy(Games(), games, fs::copy_options::recursive);

  // The next start says it again.
  Run("", games);
  ASSERT_EQ(H().ScreenName(), kIntro);
  EXPECT_TRUE(DrewWrapped(H(), "The orders of turn 1 of the game by e-mail \"infantry\" were not sent"));
  H().Press(platform::VK_RETURN);
  H().Frame(2);
  EXPECT_FALSE(H().Manager().IsDialogueShown());

  // Resend Orders sends them, told as sent (they never went before); the
  // next start has nothing to tell.
  mail_screens::TLoopbackMail server(H(), "mails", false);
  ASSERT_TRUE(server.IsRunning());
  mail_screens::PointMailAt(server.Port());
  ASSERT_TRUE(H().ClickElement("GameManager"));
  H().Frame();
  ASSERT_EQ(H().ScreenName(), "Game Manager");
  ASSERT_TRUE(H().ClickElement("GameId"));
  H().Type("infantry");
  ASSERT_TRUE(H().ClickElement("DoResend"));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), "Sent Orders Ok Screen");
  EXPECT_EQ(server.MailCount(), 1);
  const fs::path sent = keep_.Path() / "sent";
  fs::copy(Games(), sent, fs::copy_options::recursive);
  Run("", sent);
  EXPECT_EQ(H().ScreenName(), kIntro);
  EXPECT_FALSE(H().Manager().IsDialogueShown());
}

// Rebuild Games with no packed game to rebuild says what it looked for and
// where, instead of an empty box.
TEST_F(ReceivedFilesTest, RebuildGamesWithNothingToRebuildSaysSo) {
  Run("");
  ASSERT_EQ(H().ScreenName(), kIntro);
  ASSERT_TRUE(H().ClickElement("RebuildGames"));
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Rebuild Games");
  EXPECT_TRUE(DrewWrapped(H(), "There is no game to rebuild: no turn files of a packed game (DVX_G<game>_T00.dvx and "
                               "on) lie in"))
      << H().DrawnJoined();
}

// Game files that are no turn of a player, and a later turn of a game whose
// start never reached this machine: each is named for what it is, in the
// player's form of its path, and nothing is left behind.
TEST_F(ReceivedFilesTest, FilesThatAreNoTurnOfThisMachineSayWhatTheyAre) {
  Run(battle_screens::ServerGame().ResultsFile(0));
  H().Manager().RequestScreen("Send Orders Screen");
  H().Frame();
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame();
  const fs::path orders = keep_.Path() / "orders1_Ginfantry_T1.dvx";
  fs::copy(Games() / "infantry" / "Orders" / "orders1_Ginfantry_T1.dvx", orders);
  const fs::path gameState = fs::path(battle_screens::TwoTurnGame().ResultsFile(0, 1)).parent_path() /
                             "gamestate_Ginfantry_T1.dvx";
  ASSERT_TRUE(fs::exists(gameState));
  struct TCase {
    const char* name;
    std::string file;
    std::string reason;
  };
  // What follows the file's path, which the box may cut where it wraps it.
  const TCase cases[] = {
      {"an orders file", orders.string(),
       "was not opened: it is an orders file: send it to the game server, as an attachment to "
       "orders@vorhelm.example.net."},
      {"the server's game state", gameState.string(), "was not opened: it is the game server's own record of the game"},
      {"turn 1 of a game never started here", battle_screens::TwoTurnGame().ResultsFile(0, 1),
       "was not opened: it is turn 1 of the game infantry, and the first turn of this game has not reached this "
       "machine."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.file);
    const std::string log = H().Folder().Read("VorhelmDocs/DVX.log");
    // Logged once, naming the file once.
    EXPECT_NE(log.find("\nThe file " + c.file + " " + c.reason), std::string::npos) << log;
    EXPECT_EQ(log.find("was not opened: The file "), std::string::npos) << log;
    ExpectRefusedOnIntro(c.reason, {});
    EXPECT_FALSE(fs::exists(Games() / "infantry")) << "nothing is left behind";
  }
}

// Player 1 opens player 2's turn in his own copy of the game: nothing of
// it is played, no orders can be given for the other side.
TEST_F(ReceivedFilesTest, ATurnForTheOtherPlayerIsRefusedAndTheGameFolderIsLeftAsItWas) {
  const fs::path games = PlayedFirstTurn();
  const battle_screens::TServerGameFolder& later = battle_screens::TwoTurnGame();
  const std::map<std::string, std::string> before = FilesUnder(games);
  ASSERT_TRUE(before.count("infantry/received_Ginfantry.dvx")) << "the turn played is kept";
  struct TCase {
    const char* name;
    std::string file;
  };
  const TCase cases[] = {
      {"player 2's first turn", battle_screens::ServerGame().ResultsFile(1, 0)},
      {"player 2's results of turn 2", later.ResultsFile(1, 2)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.file, games);
    ExpectRefusedOnIntro("The file " + fs::path(c.file).filename().string() +
                             " was not opened: this turn is for the other player (player 2 of the game infantry); "
                             "player 1 plays the game here.",
                         before);
    EXPECT_FALSE(fs::exists(Games() / "infantry" / "Orders" / "orders2_Ginfantry_T1.dvx"));
  }
  // Player 1's own results of turn 1 still open.
  Run(later.ResultsFile(0, 1), games);
  EXPECT_EQ(H().ScreenName(), "Game Screen");
  EXPECT_FALSE(H().Manager().IsDialogueShown());
}

// A server that names the players in its files: a file whose opponent is
// this account is the other player's, even where no game folder tells.
TEST_F(ReceivedFilesTest, ATurnThatNamesThisAccountAsTheOpponentIsRefused) {
  TDataStream source;
  ASSERT_TRUE(source.LoadFromFile(battle_screens::ServerGame().ResultsFile(1)));
  TGameRecord record;
  ASSERT_TRUE(record.Load(source));
  record.SetPlayerEmail("bob@example.org");
  record.SetOpponentEmail("Ann@Example.org");
  TDataStream named(source.GetVersionTag());
  ASSERT_TRUE(record.Save(named));
  const std::vector<uint8_t>& body = source.Body();
  ASSERT_TRUE(named.WriteBytes(body.data() + source.GetPosition(), source.Remaining()));
  const fs::path file = keep_.Path() / "results2_Ginfantry_T0.dvx";
  ASSERT_TRUE(named.SaveToFile(file.string()));
  Run(file.string());
  ExpectRefusedOnIntro(
      "The file results2_Ginfantry_T0.dvx was not opened: this turn is for the other player (player 2 of the game "
      "infantry).",
      {});
}

// Saved orders are told by their whole path, with the address they go to;
// the main menu then says that they still have to go to the game server.
TEST_F(ReceivedFilesTest, SavedOrdersTellTheirWholePathAndWhereToMailThem) {
  Run(battle_screens::ServerGame().ResultsFile(0));
  H().Manager().RequestScreen("Send Orders Screen");
  H().Frame();
  ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  TMessageStream::Instance()->Clear();
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame();
  const fs::path orders =
      fs::canonical(H().Folder().Path()) / "Games" / "infantry" / "Orders" / "orders1_Ginfantry_T1.dvx";
  ASSERT_TRUE(fs::exists(orders));
  const std::string messages = TMessageStream::Instance()->GetText();
  EXPECT_NE(messages.find("Orders saved as: " + orders.string() + "\n"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Mail this file as an attachment to orders@vorhelm.example.net.\n"), std::string::npos)
      << messages;
  // Saved is not sent: the game server has not got them.
  ASSERT_TRUE(H().ClickElement("MainMenu"));
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), kIntro);
  EXPECT_TRUE(DrewWrapped(H(), "The orders of turn 1 of the game by e-mail \"infantry\" were not sent to the game "
                               "server. Send them with Turn Requests"));
}

// "Leave the battle" in a game by e-mail: the intro screen offers the game,
// and going on with it takes the player back where he left it.
TEST_F(ReceivedFilesTest, ABattleByMailLeftIsOfferedOnTheIntroScreenAndContinuesWhereItStood) {
  const fs::path games = PlayedFirstTurn();
  struct TCase {
    const char* name;
    std::string file;
    fs::path gamesFrom;
    const char* screen;
    int32_t turn;
  };
  const TCase cases[] = {
      {"the first turn, from the race choice", battle_screens::ServerGame().ResultsFile(0), fs::path(),
       "Choose Race Screen", 0},
      {"turn 1, from the game screen", battle_screens::TwoTurnGame().ResultsFile(0, 1), games, "Game Screen", 1},
  };
  for (const TCase& c : cases) {
    for (const bool goOn : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (goOn ? ", continued" : ", later"));
      Run(c.file, c.gamesFrom);
      ASSERT_EQ(H().ScreenName(), c.screen);
      H().Press(platform::VK_ESCAPE);
      H().Frame();
      ASSERT_TRUE(H().Manager().IsQuestionShown());
      ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0))) << "Leave the battle";
      H().Frame(3);
      ASSERT_EQ(H().ScreenName(), kIntro);
      ASSERT_TRUE(H().Manager().IsQuestionShown());
      EXPECT_TRUE(DrewWrapped(H(), "The game by e-mail \"infantry\" is kept on this machine. Continue it now?"));
      ASSERT_TRUE(H().ClickElement(ChoiceButtonName(goOn ? 0 : 1)));
      H().Frame(3);
      if (!goOn) {
        EXPECT_EQ(H().ScreenName(), kIntro);
        EXPECT_FALSE(H().Manager().IsDialogueShown());
        continue;
      }
      EXPECT_EQ(H().ScreenName(), c.screen);
      EXPECT_EQ(TGame::Instance()->GetModeNumber(), kReceivedGameMode);
      ASSERT_NE(TGame::Instance()->GetSession(), nullptr);
      EXPECT_EQ(TGame::Instance()->GetSession()->GetFailure(), "");
      EXPECT_EQ(TGame::Instance()->GetSession()->GetTurn(), c.turn);
    }
  }
}

}  // namespace
