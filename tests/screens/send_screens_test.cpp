// The Send and Send Orders screens as a player meets them: the message typed
// into the edit box, the buttons and the escape key, with the game's mail
// going to SMTP servers on loopback that take it or refuse it.
#include "screens/send_screens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/game_data.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "battle_screens.h"
#include "mail_screen_support.h"
#include "platform/file_system.h"
#include "second_set_of_orders.h"
#include "platform/net_socket.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/mail_message.h"
#include "session/orders_file.h"
#include "session/server_game.h"
#include "session/server_requests.h"
#include "support/no_file_growth.h"
#include "support/scripted_server.h"

namespace {

using namespace mail_screens;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

std::string Messages() { return TMessageStream::Instance()->GetText(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- the challenge ------------------------------------------------------------------

class SendScreenTest : public ::testing::Test {
 protected:
  SendScreenTest() : harness_(ShippedScreens()) {
    harness_.Frame();
    harness_.Manager().RequestScreen("Send Screen");
    harness_.Frame();
  }
  void SetUp() override { ASSERT_EQ(harness_.ScreenName(), "Send Screen"); }

  std::string SavedRequest() {
    TDataStream stream;
    EXPECT_TRUE(stream.LoadFromFile(std::string(TBattleSession::kGamesFolder) + TBattleSession::kChallengeFile));
    return stream.ReadString();
  }

  ScreenHarness harness_;
};

TEST_F(SendScreenTest, TheTypedMessageIsMailedWithTheChallengeAndTheSentScreenFollows) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  TypeMessage(harness_, "Good luck 2 you");
  ASSERT_TRUE(harness_.ClickElement("Send"));
  EXPECT_EQ(server.MailCount(), 0) << "the press only asks; the screen sends in its frame";
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Sent Ok Screen");
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  EXPECT_TRUE(Contains(server.Envelope(1), kPlayerEmail));
  const std::string request = AttachedRequest(server.Mail(1));
  EXPECT_EQ(RequestValue(request, "actionReq"), "start");
  EXPECT_EQ(RequestValue(request, "message"), "Good luck 2 you");
}

// Each press is one attempt: the screen stays with the mail client's words
// in its box, and a later press with a server that takes the mail leaves.
TEST_F(SendScreenTest, ARefusedMailStaysWithTheReasonAndEachPressTriesAgain) {
  TLoopbackMail refusing(harness_, "refused", true);
  TLoopbackMail taking(harness_, "mails", false);
  ASSERT_TRUE(refusing.IsRunning() && taking.IsRunning());
  PointMailAt(refusing.Port());
  TypeMessage(harness_, "Again");
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(harness_.ClickElement("Send"));
    harness_.Frame();
    EXPECT_EQ(harness_.ScreenName(), "Send Screen");
    EXPECT_EQ(refusing.RefusalCount(), press);
    EXPECT_TRUE(Contains(Messages(), std::string("The mail did not go. ") + TMailSender::kDefaultGameServerHost +
                                         ": Error response to RCPT TO"))
        << Messages();
    EXPECT_NE(harness_.DrawnJoined().find("Try again, or save the file and mail it yourself."), std::string::npos)
        << "the reason shows in the screen's message box";
    EXPECT_FALSE(static_cast<TSendScreen&>(harness_.Screen()).IsSendRequested());
  }
  PointMailAt(taking.Port());
  ASSERT_TRUE(harness_.ClickElement("Send"));
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Sent Ok Screen");
  ASSERT_EQ(taking.MailCount(), 1);
  EXPECT_EQ(RequestValue(AttachedRequest(taking.Mail(1)), "message"), "Again");
}

// A mail server answers in UTF-8: the box reads its words by their
// characters, in the window's code page, as the log reads them.
TEST_F(SendScreenTest, AServersReplyInUtf8ReadsByItsCharacters) {
  TScriptedServer refusing({"220 ready\r\n", "550 K\xC3\xB6ln Z\xC3\xBCrich \xE2\x80\x94 mailbox full\r\n"});
  PointMailAt(refusing.Port());
  TypeMessage(harness_, "Again");
  ASSERT_TRUE(harness_.ClickElement("Send"));
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Send Screen");
  const std::string inView = harness_.DrawnJoined();
  EXPECT_TRUE(Contains(inView, "550 K\xF6ln Z\xFCrich \x97 mailbox full")) << inView;
  EXPECT_EQ(inView.find("\xC3"), std::string::npos) << inView;
}

// The mail server of the player's settings refuses the connection, and the
// guesses after it fail too: the last lines in view name that server and
// why, and tell what to do on this screen.
TEST(SendScreenRefusalTest, TheLinesInViewNameTheRefusingServerOfTheSettings) {
  platform::TcpListener closed;
  ASSERT_TRUE(closed.Listen("127.0.0.1"));
  const std::string server = "127.0.0.1:" + std::to_string(closed.Port());
  closed.Close();
  HarnessSetup setup = ShippedScreens();
  setup.userSettings = "[APP]\n  SMTPServer = " + server + "\n  Language = ENG\n";
  ScreenHarness harness(setup);
  harness.Frame();
  PointMailAt(0);
  harness.Manager().RequestScreen("Send Screen");
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Send"));
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), "Send Screen");
  const std::string inView = harness.DrawnJoined();
  EXPECT_TRUE(Contains(inView, "The mail did not go. " + server + ": Couldn't connect to server " + server +
                                   ": the connection was refused"))
      << inView;
  EXPECT_TRUE(Contains(inView, "Try again, or save the file and mail it yourself.")) << inView;
}

TEST_F(SendScreenTest, CancelInTheFrameOfASendLeavesAndMailsNothing) {
  TLoopbackMail server(harness_, "mails", false);
  PointMailAt(server.Port());
  ASSERT_TRUE(harness_.ClickElement("Send"));
  ASSERT_TRUE(harness_.ClickElement("Cancel"));
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Scenario Screen");
  EXPECT_EQ(server.MailCount(), 0);
}

// Saving writes the request for manual sending and stays; a message cleared
// to nothing is saved as an empty one; cancel still leaves, by key.
TEST_F(SendScreenTest, SaveKeepsTheChallengeWithItsMessageAndCancelStillLeaves) {
  TypeMessage(harness_, "Hi");
  ASSERT_TRUE(harness_.ClickElement("Save"));
  EXPECT_EQ(RequestValue(SavedRequest(), "message"), "Hi");
  EXPECT_TRUE(Contains(Messages(), "for manual attachment and sending"));
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Send Screen");
  ASSERT_TRUE(harness_.ClickElement("Message"));
  harness_.Press(kBackspace);
  harness_.Press(kBackspace);
  ASSERT_TRUE(harness_.ClickElement("Save"));
  const std::string request = SavedRequest();
  EXPECT_TRUE(Contains(request, "\nmessage = \nactionReq = start\n")) << request;
  harness_.Press(kEscape);
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Scenario Screen");
}

// The end marker of a request typed into the message would cut the request
// short: it is neither mailed nor saved, and the player is told.
TEST_F(SendScreenTest, AMessageThatARequestCannotCarryIsNeitherMailedNorSaved) {
  TLoopbackMail server(harness_, "mails", false);
  PointMailAt(server.Port());
  TypeMessage(harness_, std::string("gl ") + server_request::kEndMarker);
  ASSERT_TRUE(harness_.ClickElement("Send"));
  harness_.Frame();
  ASSERT_TRUE(harness_.ClickElement("Save"));
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Send Screen");
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(std::string(TBattleSession::kGamesFolder) + TBattleSession::kChallengeFile));
  EXPECT_TRUE(Contains(Messages(), "The challenge was not sent")) << Messages();
}

// The refusal names the text that the request cannot carry, quoted, says
// what in it the request cannot carry and where to change it: the box on
// the screen reads so, whether Send or Save was pressed.
TEST_F(SendScreenTest, TheRefusalNamesTheTextAndWhatToChange) {
  const std::string mark = server_request::kEndMarker;
  const std::string told = "The challenge was not sent: the message \"gl " + mark + "\" holds the mark \"" + mark +
                           "\" that ends a request, which a request cannot carry. Change it in the message box and "
                           "send again.";
  TLoopbackMail server(harness_, "mails", false);
  PointMailAt(server.Port());
  TypeMessage(harness_, "gl " + mark);
  for (const char* button : {"Send", "Save"}) {
    SCOPED_TRACE(button);
    TMessageStream::Instance()->Clear();
    ASSERT_TRUE(harness_.ClickElement(button));
    harness_.Frame(2);
    EXPECT_EQ(harness_.ScreenName(), "Send Screen");
    EXPECT_EQ(server.MailCount(), 0);
    EXPECT_TRUE(Contains(harness_.DrawnJoined(), told)) << harness_.DrawnJoined();
  }
}

// The request file the mail attaches is written first: when it cannot be,
// nothing is mailed and the player hears which file it was.
TEST_F(SendScreenTest, AChallengeWhoseFileCannotBeWrittenIsToldAndNotMailed) {
  TLoopbackMail server(harness_, "mails", false);
  PointMailAt(server.Port());
  ASSERT_TRUE(harness_.ClickElement("Send"));
  {
    NoFileGrowth limit;
    harness_.Frame();
  }
  EXPECT_EQ(harness_.ScreenName(), "Send Screen");
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_TRUE(Contains(Messages(), "Could not save \"DVX Game Request.dvx\" to send it.")) << Messages();
}

// --- the orders ---------------------------------------------------------------------

// The player has received the first turn of a game from the server and is
// to send the orders of it.
class SendOrdersScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ReceiveFirstTurn());
    HarnessSetup setup = ShippedScreens();
    setup.arguments = {turnFile_.string()};
    harness_ = std::make_unique<ScreenHarness>(setup);
    harness_->Frame();
    ASSERT_EQ(TGame::Instance()->GetModeNumber(), 2);
    first_ = harness_->ScreenName();
    harness_->Manager().RequestScreen("Send Orders Screen");
    harness_->Frame();
    ASSERT_EQ(harness_->ScreenName(), "Send Orders Screen");
  }
  void TearDown() override { harness_.reset(); }

  // The server's first results file for player 1, made in a folder of its own.
  void ReceiveFirstTurn() {
    std::filesystem::copy(DVX_DATA_DIR, server_.Path(), std::filesystem::copy_options::recursive);
    std::string error;
    ASSERT_TRUE(server_game::NewGame("infantry", error)) << error;
    turnFile_ = server_.Path(server_game::FileOf("infantry", "results1", 0));
    ASSERT_TRUE(std::filesystem::exists(turnFile_));
    TGame::DestroyInstance();
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  ScreenHarness& Harness() { return *harness_; }
  TSendOrdersScreen& Screen() { return static_cast<TSendOrdersScreen&>(harness_->Screen()); }
  std::string OrdersFile() { return TGame::Instance()->GetSession()->OrdersFileName(); }
  bool Shown(const char* group) { return !Screen().FindByName(group)->IsHidden(); }

  TTempFolder server_;
  std::filesystem::path turnFile_;
  std::unique_ptr<ScreenHarness> harness_;
  std::string first_;
};

TEST_F(SendOrdersScreenTest, SentOrdersCarryTheMessageAndTheSentScreenFollows) {
  TLoopbackMail server(Harness(), "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  TypeMessage(Harness(), "Your move");
  ASSERT_TRUE(Harness().ClickElement("Send"));
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), "Sent Orders Ok Screen");
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  const std::string request = AttachedRequest(server.Mail(1));
  EXPECT_EQ(RequestValue(request, "actionReq"), "orders");
  EXPECT_EQ(RequestValue(request, "message"), "Your move");
  EXPECT_EQ(RequestValue(request, "game_id"), TGame::Instance()->GetGameRecord()->GetGameId());
  // Whoever reads the mail sees the message, and which game, turn and
  // player it is, and the file goes under its own name as a file along
  // with the text.
  const std::string mail = server.Mail(1);
  EXPECT_EQ(BodyText(mail), "Your move");
  EXPECT_EQ(HeaderValue(mail, "Subject"), "Drannoc Vorhelm game infantry, turn 1: orders of player 1");
  EXPECT_EQ(AttachmentName(mail), "orders1_Ginfantry_T1.dvx");
  EXPECT_EQ(HeaderValue(mail, "Content-Type"), "multipart/mixed;");
}

// Orders whose message holds the mark that ends a request cannot be written:
// the box says which text holds what, quoting it as a text from outside, and
// what to change; nothing is mailed, and the screen stays for the change.
TEST_F(SendOrdersScreenTest, OrdersARequestCannotCarryNameTheTextAndWhatToChange) {
  TLoopbackMail server(Harness(), "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  TMessageStream::Instance()->Clear();
  TypeMessage(Harness(), "Go ~#{VISK}#~= now");
  ASSERT_TRUE(Harness().ClickElement("Send"));
  Harness().Frame(2);
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
  const std::string told =
      "The orders could not be written: the message \"Go ~#{VISK}#~= now\" holds the mark \"~#{VISK}#~=\" that "
      "ends a request, which a request cannot carry. Change it in the message box and send again.";
  EXPECT_TRUE(Contains(Messages(), told)) << Messages();
  EXPECT_TRUE(Contains(Harness().DrawnJoined(), told)) << Harness().DrawnJoined();
}

// Two windows on one turn file: the other one mails the orders while this
// one stands on the orders screen. The send here reads the mark as it is on
// disk then, and asks.
TEST_F(SendOrdersScreenTest, OrdersMailedFromAnotherWindowMeanwhileAreAskedAbout) {
  TLoopbackMail server(Harness(), "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());
  // What the other window's program leaves once its mail went: the file
  // it mailed, and its mark.
  const std::string mailed = platform::ResolvePath(OrdersFile());
  std::filesystem::create_directories(std::filesystem::path(mailed).parent_path());
  std::ofstream(mailed, std::ios::binary) << "the other window's orders";
  ASSERT_TRUE(MarkOrdersSent(OrdersFile(), "orders@other.example"));
  ASSERT_TRUE(Harness().ClickElement("Send"));
  Harness().Frame(2);
  ASSERT_TRUE(Harness().Manager().IsQuestionShown());
  EXPECT_TRUE(Contains(Harness().DrawnJoined(), " to orders@other.example. Send a second set?"))
      << Harness().DrawnJoined();
  EXPECT_EQ(server.MailCount(), 0);
  Harness().Press(kEscape);
  Harness().Frame();
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
}

// A refused mail leaves the orders unwritten for the player: the screen
// stays with the reason, and cancel still returns to the screen before.
TEST_F(SendOrdersScreenTest, ARefusedMailStaysAndCancelStillReturns) {
  TLoopbackMail refusing(Harness(), "refused", true);
  PointMailAt(refusing.Port());
  ASSERT_TRUE(Harness().ClickElement("Send"));
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
  EXPECT_EQ(refusing.RefusalCount(), 1);
  EXPECT_TRUE(Contains(Messages(), std::string("The mail did not go. ") + TMailSender::kDefaultGameServerHost +
                                         ": Error response to RCPT TO"))
        << Messages();
  EXPECT_FALSE(Screen().AreOrdersDone());
  EXPECT_TRUE(Shown(TSendOrdersScreen::kCancelGroup));
  ASSERT_TRUE(Harness().ClickElement("Cancel"));
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), first_);
}

// The wait while the orders are mailed ends, whatever goes wrong behind it:
// a server that refuses, nothing listening, a server that never answers
// (given up at the mail's time limit, long before its own time-outs), a
// server that answers nonsense. Each time the wait was shown while the mail
// went, it is gone after, the reason is on the screen, and the way back to
// the orders stays.
TEST_F(SendOrdersScreenTest, EveryFailedMailEndsItsWaitWithTheReasonAndAWayBack) {
  TLoopbackMail refusing(Harness(), "refused", true);
  ASSERT_TRUE(refusing.IsRunning());
  TScriptedServer silent({"<silent>"});
  TScriptedServer nonsense({"220 ready\r\n", "500 what is that\r\n"});
  const struct {
    const char* name;
    uint16_t port;
    const char* reason;
  } faults[] = {{"refused", refusing.Port(), "Relay access denied"},
                {"nothing listens", 0, "refused (nothing answers on that port)"},
                {"silent", silent.Port(), "(timed out)"},
                {"bad reply", nonsense.Port(), "500 what is that"}};
  const std::string wait = TMailSender::WaitText(TMailSender::kDefaultTimeLimitMs).substr(0, 16);
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    PointMailAt(fault.port);
    TGame::Instance()->GetMailSender()->SetTimeLimit(1500);
    TMessageStream::Instance()->Clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Harness().ClickElement("Send"));
    Harness().Frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_TRUE(Harness().Drew(wait)) << "the wait shows while the mail goes";
    Harness().Frame();
    EXPECT_FALSE(Harness().Drew(wait)) << ::testing::PrintToString(Harness().DrawnTexts());
    EXPECT_TRUE(Harness().Drew(fault.reason)) << ::testing::PrintToString(Harness().DrawnTexts());
    EXPECT_NE(Harness().DrawnJoined().find("Try again, or save the file and mail it yourself."), std::string::npos)
        << ::testing::PrintToString(Harness().DrawnTexts());
    EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
    EXPECT_FALSE(Screen().AreOrdersDone());
  }
  Harness().Press(kEscape);
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), first_);
}

// Saved orders cannot be taken back from here: the escape key no longer
// leaves, the cancel button gives way to the main menu, which leads home.
TEST_F(SendOrdersScreenTest, SavedOrdersCannotBeCancelledAndTheMainMenuLeadsHome) {
  EXPECT_FALSE(Shown(TSendOrdersScreen::kDoneGroup));
  TypeMessage(Harness(), "Saved");
  ASSERT_TRUE(Harness().ClickElement("Save"));
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
  EXPECT_TRUE(Screen().AreOrdersDone());
  EXPECT_TRUE(Contains(Messages(), "Orders saved as:")) << Messages();
  TDataStream saved;
  ASSERT_TRUE(saved.LoadFromFile(OrdersFile())) << OrdersFile();
  EXPECT_EQ(RequestValue(saved.ReadString(), "message"), "Saved");
  EXPECT_FALSE(Shown(TSendOrdersScreen::kCancelGroup));
  EXPECT_TRUE(Shown(TSendOrdersScreen::kDoneGroup));
  Harness().Press(kEscape);
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
  ASSERT_TRUE(Harness().ClickElement("MainMenu"));
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), "Intro Screen");
}

TEST_F(SendOrdersScreenTest, CancelInTheFrameOfASendReturnsAndWritesNothing) {
  TLoopbackMail server(Harness(), "mails", false);
  PointMailAt(server.Port());
  ASSERT_TRUE(Harness().ClickElement("Send"));
  Harness().Press(kEscape);
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), first_);
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(OrdersFile()));
}

// The end marker typed into the message cannot stand in the orders request:
// nothing is mailed, the player is told, and the orders are not done.
TEST_F(SendOrdersScreenTest, OrdersWhoseRequestCannotBeWrittenAreToldNotMailed) {
  TLoopbackMail server(Harness(), "mails", false);
  PointMailAt(server.Port());
  TypeMessage(Harness(), std::string("gg ") + server_request::kEndMarker);
  ASSERT_TRUE(Harness().ClickElement("Send"));
  Harness().Frame();
  EXPECT_EQ(Harness().ScreenName(), "Send Orders Screen");
  EXPECT_EQ(server.MailCount(), 0);
  EXPECT_FALSE(Screen().AreOrdersDone());
  EXPECT_TRUE(Contains(Messages(), "The orders could not be written")) << Messages();
}

// Shown where no game is open, the screen has no orders to finish: the
// player is told, and nothing breaks.
TEST(SendOrdersWithoutAGameTest, SaveAndSendSayThereAreNoOrders) {
  ScreenHarness harness(ShippedScreens());
  harness.Frame();
  harness.Manager().RequestScreen("Send Orders Screen");
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Send Orders Screen");
  for (const char* button : {"Save", "Send"}) {
    SCOPED_TRACE(button);
    TMessageStream::Instance()->Clear();
    ASSERT_TRUE(harness.ClickElement(button));
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), "Send Orders Screen");
    EXPECT_TRUE(Contains(Messages(), "There are no orders to send")) << Messages();
  }
}

// --- a second set of orders for a turn -------------------------------------------------

// The player has mailed the orders of turn 2, and runs the program on the
// turn file of turn 1 again: a second send says when and to where the first
// set went and asks. Escape and Cancel mail nothing and leave the orders on
// disk as they were sent; Yes mails the second set, under the same file
// name, and its subject says that it replaces the first.
TEST_F(SecondSetOfOrdersTest, ASecondSetForATurnAlreadyMailedIsAskedAboutAndSaysItReplacesTheFirst) {
  const std::string turnFile = battle_screens::TwoTurnGame().ResultsFile(0, 1);
  Run(battle_screens::ServerGame().ResultsFile(0));
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  Run(turnFile, KeepGames("first"));
  ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
  const std::time_t before = std::time(nullptr);
  {
    TLoopbackMail first(H(), "mails", false);
    ASSERT_TRUE(first.IsRunning());
    PointMailAt(first.Port());
    TypeMessage(H(), "First");
    ASSERT_TRUE(H().ClickElement("Send"));
    H().Frame();
    ASSERT_EQ(H().ScreenName(), "Sent Orders Ok Screen") << Messages();
    ASSERT_EQ(first.MailCount(), 1);
  }
  const std::time_t after = std::time(nullptr);

  Run(turnFile, KeepGames("sent"));
  ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
  TLoopbackMail second(H(), "mails", false);
  ASSERT_TRUE(second.IsRunning());
  PointMailAt(second.Port());
  TypeMessage(H(), "Second");
  const std::string address = mail::WithoutAngleBrackets(TMailSender::kDefaultOrdersMailbox);
  const auto asked = [&] {
    const std::string drawn = H().DrawnJoined();
    for (const std::time_t when : {before, after}) {
      if (Contains(drawn, "Orders for turn 2 were already sent on " + SentTimeText(when) + " to " + address +
                              ". Send a second set?")) {
        return true;
      }
    }
    return false;
  };
  const struct {
    const char* name;
    std::function<void()> answer;
  } refusals[] = {{"escape", [&] { H().Press(kEscape); }},
                  {"Cancel", [&] { ASSERT_TRUE(H().ClickElement(ChoiceButtonName(1))); }}};
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ASSERT_TRUE(H().ClickElement("Send"));
    H().Frame(2);
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    EXPECT_TRUE(asked()) << H().DrawnJoined();
    refusal.answer();
    H().Frame(2);
    EXPECT_FALSE(H().Manager().IsQuestionShown());
    EXPECT_EQ(H().ScreenName(), "Send Orders Screen");
    EXPECT_FALSE(static_cast<TSendOrdersScreen&>(H().Screen()).AreOrdersDone());
    EXPECT_EQ(second.MailCount(), 0);
    EXPECT_EQ(MessageOnDisk(), "First");
  }

  ASSERT_TRUE(H().ClickElement("Send"));
  H().Frame(2);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), "Sent Orders Ok Screen") << Messages();
  ASSERT_EQ(second.MailCount(), 1) << Messages();
  const std::string mail = second.Mail(1);
  EXPECT_EQ(HeaderValue(mail, "Subject"),
            "Drannoc Vorhelm game infantry, turn 2: orders of player 1, replacing the orders sent before");
  EXPECT_EQ(AttachmentName(mail), "orders1_Ginfantry_T2.dvx");
  EXPECT_EQ(RequestValue(AttachedRequest(mail), "message"), "Second");
  EXPECT_EQ(MessageOnDisk(), "Second");
}

// The file of the turn's orders is the one that was mailed. A save of
// other orders over it asks first; a second set whose mail fails leaves it
// as it was mailed, its mark still telling when and where; a save the
// player agrees to writes the new set for mailing by hand.
TEST_F(SecondSetOfOrdersTest, TheFileOfAMailedSetIsReplacedOnlyByASetThePlayerAgreesToAndThatIsWritten) {
  ASSERT_NO_FATAL_FAILURE(MailTheFirstSetAndComeBack());
  const std::string ordersFile = TGame::Instance()->GetSession()->OrdersFileName();
  const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(ordersFile);
  ASSERT_TRUE(mark.has_value());
  TypeMessage(H(), "Second");

  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame(2);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  EXPECT_TRUE(Contains(H().DrawnJoined(), ". Save other orders in place of the file that was sent?"))
      << H().DrawnJoined();
  H().Press(kEscape);
  H().Frame(2);
  EXPECT_FALSE(H().Manager().IsQuestionShown());
  EXPECT_EQ(MessageOnDisk(), "First");

  {
    TLoopbackMail refusing(H(), "refused", true);
    PointMailAt(refusing.Port());
    ASSERT_TRUE(H().ClickElement("Send"));
    H().Frame(2);
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
    H().Frame(2);
    EXPECT_EQ(refusing.RefusalCount(), 1);
    EXPECT_EQ(H().ScreenName(), "Send Orders Screen");
    EXPECT_TRUE(Contains(Messages(), "The mail did not go.")) << Messages();
    EXPECT_EQ(MessageOnDisk(), "First");
    const std::optional<TOrdersSentMark> after = ReadOrdersSentMark(ordersFile);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->address, mark->address);
    EXPECT_EQ(after->when, mark->when);
  }

  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame(2);
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(2);
  EXPECT_FALSE(H().Manager().IsQuestionShown());
  EXPECT_TRUE(Contains(Messages(), "Orders saved as: ")) << Messages();
  EXPECT_EQ(MessageOnDisk(), "Second");
}

// A second set whose mail failed, saved in place of the set that went: the
// file now waits to be mailed, and its mark says so. Every start tells it
// as unsent until it goes; Resend Orders mails it as the set that replaces
// the one sent before, and tells it as sent, not as sent again.
TEST_F(SecondSetOfOrdersTest, ASetSavedOverAMailedOneIsToldUnsentUntilItGoesAndReplacesTheFirst) {
  ASSERT_NO_FATAL_FAILURE(MailTheFirstSetAndComeBack());
  const std::string ordersFile = TGame::Instance()->GetSession()->OrdersFileName();
  const std::optional<TOrdersSentMark> mailed = ReadOrdersSentMark(ordersFile);
  ASSERT_TRUE(mailed.has_value());
  TypeMessage(H(), "Second");
  {
    TLoopbackMail refusing(H(), "refused", true);
    PointMailAt(refusing.Port());
    ASSERT_TRUE(H().ClickElement("Send"));
    H().Frame(2);
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
    H().Frame(2);
    ASSERT_EQ(refusing.RefusalCount(), 1);
  }
  EXPECT_TRUE(WereOrdersSent(ordersFile)) << "the file holds the set mailed before";
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame(2);
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(2);
  ASSERT_EQ(MessageOnDisk(), "Second");
  const std::optional<TOrdersSentMark> saved = ReadOrdersSentMark(ordersFile);
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->fileMailed);
  EXPECT_EQ(saved->when, mailed->when);
  EXPECT_EQ(saved->address, mailed->address);
  EXPECT_FALSE(WereOrdersSent(ordersFile));
  // Saved once more over the set that never went: nothing is asked, for
  // nothing that went is written over.
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame(2);
  EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().DrawnJoined();
  EXPECT_FALSE(WereOrdersSent(ordersFile));

  // Each plain start tells the orders as not sent.
  const std::filesystem::path waiting = KeepGames("waiting");
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    Run("", waiting);
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    EXPECT_TRUE(Contains(H().DrawnJoined(), "The orders of turn 2 of the game by e-mail \"infantry\" were not sent"))
        << H().DrawnJoined();
  }

  // Resend Orders mails them as the set that replaces the first, and says
  // they are sent.
  const std::string mail = ResendFromTheNotice();
  ASSERT_FALSE(mail.empty());
  EXPECT_EQ(HeaderValue(mail, "Subject"),
            "Drannoc Vorhelm game infantry, turn 2: orders of player 1, replacing the orders sent before");
  EXPECT_EQ(RequestValue(AttachedRequest(mail), "message"), "Second");
  EXPECT_EQ(H().ScreenName(), "Sent Orders Ok Screen");
  EXPECT_TRUE(H().Drew("Orders Sent"));
  EXPECT_FALSE(H().Drew("Orders Sent Again"));
  EXPECT_TRUE(WereOrdersSent(ordersFile));
  Run("", KeepGames("gone"));
  EXPECT_FALSE(Contains(H().DrawnJoined(), "were not sent")) << H().DrawnJoined();
}

}  // namespace
