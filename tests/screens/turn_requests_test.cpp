// Asking the game server again for the turns of a game, as a player does it
// on the turn requests screen: the game id typed into its box, the buttons
// that mail or save the "lastTurn" and "allTurns" requests and the one that
// resends the newest orders file, with the mail going to SMTP servers on
// loopback and read back by a reader that knows nothing of the game's code.
#include "session/turn_requester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "mail_screen_support.h"
#include "session/orders_file.h"
#include "session/server_requests.h"
#include "request_reader.h"
#include "sim/game_record.h"

namespace {

using namespace mail_screens;
using testing_screens::ScreenHarness;

std::string Messages() { return TMessageStream::Instance()->GetText(); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class TurnRequestsTest : public ::testing::Test {
 protected:
  TurnRequestsTest() : harness_(ShippedScreens()) {}
  void SetUp() override {
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("GameManager"));
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Game Manager");
  }

  // The box hands the id on when the click on a button ends the editing.
  void TypeGameId(const std::string& id) {
    ASSERT_TRUE(harness_.ClickElement("GameId"));
    harness_.Type(id);
  }
  void Press(const std::string& button) {
    ASSERT_TRUE(harness_.ClickElement(button)) << button;
    harness_.Frame();
  }
  std::string MailPath(const std::string& folder, int n) {
    return harness_.Folder().Path(folder + "/" + std::to_string(n) + ".eml").string();
  }
  // An orders file of the game as the session writes them, with the mark
  // of its mail unless it never went.
  void WriteOrders(const std::string& name, const std::string& text, const std::string& game = "00000042",
                   bool mailed = true) {
    std::filesystem::create_directories(harness_.Folder().Path("Games/" + game + "/Orders"));
    TDataStream stream("Vorhelm-3-10");
    stream.WriteString(text);
    const std::string path = "Games/" + game + "/Orders/" + name;
    ASSERT_TRUE(stream.SaveToFile(path));
    if (mailed) {
      ASSERT_TRUE(MarkOrdersSent(path, "orders@vorhelm.example.net"));
    }
  }
  void ClearGameId() {
    ASSERT_TRUE(harness_.ClickElement("GameId"));
    for (std::size_t i = 0; i < TTurnRequester::kMaxGameIdLength + 8; ++i) harness_.Press(kBackspace);
  }

  ScreenHarness harness_;
};

struct MailCase {
  const char* button;
  const char* action;
  const char* fileName;
};

// The game is found as its folder in the games folder names it: a game the
// server named from its start file keeps its name, and a number is padded
// to the eight digits of a game number only when that is the folder there.
// The account goes along, and the sent screen follows the mail.
TEST_F(TurnRequestsTest, EachTurnRequestIsMailedForTheGameAsItsFolderNamesIt) {
  const MailCase kinds[] = {{"RequestLastTurn", "lastTurn", TTurnRequester::kLastTurnFile},
                            {"RequestAllTurns", "allTurns", TTurnRequester::kAllTurnsFile}};
  const struct {
    const char* typed;
    const char* folder;
    const char* gameId;
  } games[] = {{"pb", "pb", "pb"}, {"42", "00000042", "00000042"}, {"7", "7", "7"}, {" pb ", "pb", "pb"}};
  for (const MailCase& c : kinds) {
    int mails = 0;
    TLoopbackMail server(harness_, c.action, false);
    ASSERT_TRUE(server.IsRunning());
    PointMailAt(server.Port());
    for (const auto& game : games) {
      SCOPED_TRACE(std::string(c.button) + " " + game.typed);
      std::filesystem::create_directories(harness_.Folder().Path(std::string("Games/") + game.folder));
      ClearGameId();
      harness_.Type(game.typed);
      Press(c.button);
      const int n = ++mails;
      ASSERT_EQ(server.MailCount(), n) << Messages();
      EXPECT_EQ(harness_.ScreenName(), "Game Manager Sent OK");
      EXPECT_TRUE(Contains(server.Envelope(n), kPlayerEmail));
      const auto request = request_reader::Read(MailPath(c.action, n), false);
      ASSERT_FALSE(request.empty());
      EXPECT_EQ(request.at("actionReq"), c.action);
      EXPECT_EQ(request.at("game_id"), game.gameId);
      EXPECT_EQ(request.at("playerName"), kPlayerName);
      EXPECT_EQ(request.at("playerEmail"), kPlayerEmail);
      EXPECT_EQ(request.at("password"), "pw");
      // The request written to be mailed lies in the games folder, not in
      // the program's.
      EXPECT_FALSE(std::filesystem::exists(harness_.Folder().Path(c.fileName)));
      EXPECT_TRUE(std::filesystem::exists(harness_.Folder().Path(std::string("Games/Mailed/") + c.fileName)));
      ASSERT_TRUE(harness_.ClickElement("Ok"));
      harness_.Frame();
      ASSERT_TRUE(harness_.ClickElement("GameManager"));
      harness_.Frame();
    }
  }
}

// A mail that does not go keeps the player here with the mail client's
// words; the sent screen would tell a lie.
TEST_F(TurnRequestsTest, ARefusedRequestStaysWithTheReason) {
  TLoopbackMail refusing(harness_, "refused", true);
  ASSERT_TRUE(refusing.IsRunning());
  PointMailAt(refusing.Port());
  TypeGameId("42");
  Press("RequestLastTurn");
  EXPECT_EQ(refusing.RefusalCount(), 1);
  EXPECT_EQ(harness_.ScreenName(), "Game Manager");
  EXPECT_TRUE(Contains(Messages(), std::string("The mail did not go. ") + TMailSender::kDefaultGameServerHost + ": "))
      << Messages();
  EXPECT_NE(harness_.DrawnJoined().find("The mail did not go."), std::string::npos)
      << "the reason shows in the screen's message box";
}

// The box opens on the first line of the reason, which names the server
// that refused, however many lines stood in the box before and however
// long the reason runs: it is read from its start, not its end.
TEST_F(TurnRequestsTest, TheRefusalShowsFromItsFirstLineNamingTheServer) {
  TLoopbackMail refusing(harness_, "refused", true);
  ASSERT_TRUE(refusing.IsRunning());
  PointMailAt(refusing.Port());
  for (int i = 0; i < 6; ++i) TMessageStream::Instance()->Write("An earlier line of the box, number " + std::to_string(i) + ".\n");
  TypeGameId("42");
  Press("RequestLastTurn");
  harness_.Frame();
  ASSERT_EQ(refusing.RefusalCount(), 1);
  const std::string first = std::string("The mail did not go. ") + TMailSender::kDefaultGameServerHost;
  ASSERT_TRUE(Contains(Messages(), first)) << Messages();
  const std::vector<std::string> drawn = harness_.DrawnTexts();
  const bool shown = std::any_of(drawn.begin(), drawn.end(), [](const std::string& text) {
    return text.rfind("The mail did not go.", 0) == 0;
  });
  EXPECT_TRUE(shown) << "the box does not show the reason's first line: " << harness_.DrawnJoined();
  EXPECT_FALSE(harness_.Drew("An earlier line of the box, number 0.")) << harness_.DrawnJoined();
}

// Saving writes the request into the games folder and names the path as
// it is on this system; a save that fails says so with the path and never
// claims it was saved.
TEST_F(TurnRequestsTest, SavingWritesTheRequestAndNamesThePathOnlyWhenItIsThere) {
  TypeGameId("1234");
  Press("SaveAllTurnsRequest");
  const auto saved = request_reader::Read(harness_.Folder().Path("Games/DVX All Turns Request.dvx").string(), true);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.at("actionReq"), "allTurns");
  // No folder of the game here: the request names it as typed.
  EXPECT_EQ(saved.at("game_id"), "1234");
  EXPECT_TRUE(Contains(Messages(), "Saving request all turns file to: \nGames/DVX All Turns Request.dvx\n"))
      << Messages();
  EXPECT_EQ(harness_.ScreenName(), "Game Manager");

  // The games folder is a file: nothing can be saved in it.
  std::filesystem::remove_all(harness_.Folder().Path("Games"));
  std::ofstream(harness_.Folder().Path("Games")) << "in the way";
  TMessageStream::Instance()->Clear();
  Press("SaveLastTurnRequest");
  EXPECT_FALSE(Contains(Messages(), "Saving request")) << Messages();
  EXPECT_TRUE(Contains(Messages(), "Could not save the last turn request to: \nGames/DVX Last Turn Request.dvx\n"))
      << Messages();
}

// An id that cannot name a folder mails nothing, saves nothing and goes
// into no folder name; the player hears which id it was. A resend needs
// the game's folder: without it the game does not exist here.
TEST_F(TurnRequestsTest, AnIdThatNamesNoGameSendsSavesAndResendsNothing) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  WriteOrders("orders1_G00000042_T3.dvx", "turn = 3");
  const std::string tooLong(TTurnRequester::kMaxGameIdLength + 1, 'p');
  const struct {
    std::string id;
    std::vector<const char*> buttons;
  } cases[] = {
      {"../00000042", {"RequestLastTurn", "RequestAllTurns", "SaveLastTurnRequest", "DoResend"}},
      {"pb/../../x", {"RequestLastTurn", "SaveAllTurnsRequest", "DoResend"}},
      {"c:x", {"RequestAllTurns", "DoResend"}},
      {tooLong, {"RequestLastTurn", "SaveLastTurnRequest", "DoResend"}},
      {"pb", {"DoResend"}},
      {"420", {"DoResend"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearGameId();
    harness_.Type(c.id);
    for (const char* button : c.buttons) {
      TMessageStream::Instance()->Clear();
      Press(button);
      EXPECT_TRUE(Contains(Messages(), "Game " + c.id + " does not exist\n")) << button << ": " << Messages();
      EXPECT_EQ(harness_.ScreenName(), "Game Manager") << button;
    }
  }
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(harness_.Folder().Path("Games/DVX Last Turn Request.dvx")));
  EXPECT_FALSE(std::filesystem::exists(harness_.Folder().Path("Games/DVX All Turns Request.dvx")));
}

// The resend mails the orders file of the highest turn after "_T"; names
// that only look alike are passed over.
TEST_F(TurnRequestsTest, ResendMailsTheOrdersOfTheNewestTurn) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  WriteOrders("orders1_G00000042_T3.dvx", "turn = 3");
  WriteOrders("orders1_G00000042_T12.dvx", "turn = 12");
  WriteOrders("orders1_G00000042_T7.dvx", "turn = 7");
  WriteOrders("orders1_G00000042_T99.dvx.old", "turn = 99");
  WriteOrders("orders1_G00000042_T4294967297.dvx", "turn = 4294967297");
  TypeGameId("42");
  Press("DoResend");
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  // The confirmation names what was sent: the orders, not a request.
  EXPECT_EQ(harness_.ScreenName(), "Orders Resent Screen");
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Orders Sent Again"));
  EXPECT_FALSE(harness_.Drew("Request Sent"));
  EXPECT_EQ(request_reader::Read(MailPath("mails", 1), false).at("turn"), "12");
}

// Orders that never went (saved for mailing by hand, or their mail failed)
// are sent, not sent again: the screen that follows says so, and the file
// is marked as mailed from then on.
TEST_F(TurnRequestsTest, ResendOfOrdersThatNeverWentSaysTheyAreSent) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  WriteOrders("orders2_Gpb_T3.dvx", "turn = 3", "pb", false);
  TypeGameId("pb");
  Press("DoResend");
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  EXPECT_EQ(harness_.ScreenName(), "Sent Orders Ok Screen");
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Orders Sent"));
  EXPECT_FALSE(harness_.Drew("Orders Sent Again"));
  EXPECT_EQ(request_reader::Read(MailPath("mails", 1), false).at("@subject"),
            "Drannoc Vorhelm game pb, turn 3: orders of player 2");
  EXPECT_TRUE(WereOrdersSent("Games/pb/Orders/orders2_Gpb_T3.dvx"));
}

// A game the server named from its start file is resent under its own
// name, not as a padded number.
TEST_F(TurnRequestsTest, ResendFindsAGameNamedFromItsStartFile) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  WriteOrders("orders2_Gpb_T1.dvx", "turn = 1", "pb");
  WriteOrders("orders2_Gpb_T2.dvx", "message = Hold the bridge\nturn = 2", "pb");
  TypeGameId("pb");
  Press("DoResend");
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  EXPECT_FALSE(Contains(Messages(), "000000pb")) << Messages();
  EXPECT_EQ(harness_.ScreenName(), "Orders Resent Screen");
  // The mail says what the first one said: the game, the turn, the player
  // and the message the orders carry.
  const auto mail = request_reader::Read(MailPath("mails", 1), false);
  ASSERT_FALSE(mail.empty());
  EXPECT_EQ(mail.at("turn"), "2");
  EXPECT_EQ(mail.at("@filename"), "orders2_Gpb_T2.dvx");
  EXPECT_EQ(mail.at("@subject"), "Drannoc Vorhelm game pb, turn 2: orders of player 2");
  EXPECT_EQ(mail.at("@type"), "multipart/mixed");
  EXPECT_EQ(mail.at("@body"), "Hold the bridge");
}

// The message of the orders reaches the mail as the game server's status
// file takes it: an OSC, a right-to-left override and the C1 controls (a
// byte the code page leaves undefined, a CSI in UTF-8) are blanks; 0x9B is
// the code page's right angle quote.
TEST_F(TurnRequestsTest, ResendMailsTheMessageWithItsControlCharactersBlanked) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  WriteOrders("orders2_Gpb_T2.dvx",
              "message = Hold \x1b]0;owned\x07 the \xE2\x80\xAE bridge \x9D\xC2\x9B now \x9B\nturn = 2", "pb");
  TypeGameId("pb");
  Press("DoResend");
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  const auto mail = request_reader::Read(MailPath("mails", 1), false);
  ASSERT_FALSE(mail.empty());
  EXPECT_EQ(mail.at("@body"), "Hold  ]0;owned  the   bridge    now \xE2\x80\xBA");
}

// An account name that holds the mark ending a request is refused with its
// name quoted and what to change, in the box of the screen; nothing is
// mailed.
TEST(TurnRequestRefusalTest, ANameTheRequestCannotCarryIsNamedWithWhatToChange) {
  const std::string mark = server_request::kEndMarker;
  testing_screens::HarnessSetup setup = ShippedScreens();
  setup.playerFile = testing_screens::AccountFile("Ann " + mark, kPlayerEmail, "pw");
  ScreenHarness harness(setup);
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("GameManager"));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Game Manager");
  TLoopbackMail server(harness, "mails", false);
  PointMailAt(server.Port());
  std::filesystem::create_directories(harness.Folder().Path("Games/pb"));
  ASSERT_TRUE(harness.ClickElement("GameId"));
  harness.Type("pb");
  TMessageStream::Instance()->Clear();
  ASSERT_TRUE(harness.ClickElement("RequestLastTurn"));
  harness.Frame(2);
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_EQ(harness.ScreenName(), "Game Manager");
  const std::string told = "The request was not written: your name \"Ann " + mark + "\" holds the mark \"" + mark +
                           "\" that ends a request, which a request cannot carry. Change it in the box Name of the "
                           "Player account, on the screen the game opens with, press Save and try again.";
  EXPECT_TRUE(Contains(Messages(), told)) << Messages();
  // The box is small: it shows the end of the text, what to change.
  EXPECT_TRUE(Contains(harness.DrawnJoined(), told.substr(told.find("that ends a request")))) << harness.DrawnJoined();
}

// The orders stay unsent where the newest turn received ended the game:
// the player is told the game is over, not that a next turn comes.
TEST_F(TurnRequestsTest, ResendOnAGameThatIsOverSaysSoAndMailsNothing) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  WriteOrders("orders1_Gpb_T2.dvx", "turn = 2", "pb");
  for (const bool over : {true, false}) {
    SCOPED_TRACE(over ? "over" : "going on");
    TGameRecord record;
    record.SetPlayerNumber(0);
    record.SetGameId("pb");
    record.SetGameOver(over);
    TDataStream kept(kVersionTag);
    ASSERT_TRUE(record.Save(kept));
    kept.WriteInt(1);
    ASSERT_TRUE(kept.SaveToFile("Games/pb/received_Gpb.dvx"));
    TMessageStream::Instance()->Clear();
    ClearGameId();
    TypeGameId("pb");
    Press("DoResend");
    if (over) {
      EXPECT_TRUE(Contains(Messages(), "Game pb is over: its turn 1 ended it, so the game server takes no more orders "
                                       "for it. Nothing was sent."))
          << Messages();
      EXPECT_EQ(server.MailCount(), 0);
      EXPECT_EQ(harness_.ScreenName(), "Game Manager");
    } else {
      EXPECT_EQ(server.MailCount(), 1) << Messages();
      EXPECT_EQ(harness_.ScreenName(), "Orders Resent Screen");
    }
  }
}

TEST_F(TurnRequestsTest, ResendWithoutAnOrdersFileOfATurnSaysSo) {
  TLoopbackMail server(harness_, "mails", false);
  PointMailAt(server.Port());
  WriteOrders("orders1_G00000042_T0.dvx", "turn = 0");
  WriteOrders("orders1_G00000042.dvx", "turn = none");
  TypeGameId("42");
  Press("DoResend");
  EXPECT_TRUE(Contains(Messages(), "Game 00000042 has no orders to send again: there is no orders file of a turn in "
                                   "Games/00000042/Orders"))
      << Messages();
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_EQ(harness_.ScreenName(), "Game Manager");
}

// The id is kept as typed; nothing typed stays nothing, not game 00000000.
TEST(TurnRequesterTest, TheGameIdIsKeptAsTyped) {
  const std::pair<const char*, const char*> cases[] = {
      {"42", "42"}, {"", ""}, {"12345678", "12345678"}, {"pb", "pb"}, {"  pb\t", "pb"}, {"   ", ""}};
  TTurnRequester requester;
  for (const auto& [typed, stored] : cases) {
    EXPECT_EQ(requester.SetGameID(typed), 0);
    EXPECT_EQ(requester.GetGameID(), stored) << typed;
  }
}

TEST(TurnRequesterTest, TheNewestTurnFileIsTheHighestTurnOfAnOrdersFileName) {
  const struct {
    std::vector<std::string> names;
    const char* chosen;
  } cases[] = {
      {{"o_T3.dvx", "o_T12.dvx", "o_T7.dvx"}, "o_T12.dvx"},
      {{"o_T0.dvx"}, ""},
      {{"orders.dvx", "o.dvx"}, ""},
      {{"o_T5.dvx.bak", "o_T2.dvx"}, "o_T2.dvx"},
      {{"a_T4.dvx", "b_T4.dvx"}, "a_T4.dvx"},
      {{"o_Tx.dvx", "o_T1x.dvx"}, "o_T1x.dvx"},
      {{"o_T123456789.dvx", "o_T2.dvx"}, "o_T123456789.dvx"},
      // Ten digits and more are no turn the game writes.
      {{"o_T1234567890.dvx", "o_T99999999999999999999.dvx", "o_T2.dvx"}, "o_T2.dvx"},
  };
  for (const auto& c : cases) EXPECT_EQ(TTurnRequester::FindLatestTurnFile(c.names), c.chosen) << c.names[0];
}

}  // namespace
