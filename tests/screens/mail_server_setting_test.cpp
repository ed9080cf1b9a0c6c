// The mail server a player types on the settings screen, followed to the
// mail it sends: a host with a port of its own takes the challenge, and each
// way of failing is told in words the player can act on, in the screen's
// message box and in the log, never as a bare system code.
#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/message_stream.h"
#include "mail_screen_support.h"
#include "platform/net_socket.h"
#include "screens/intro_screen.h"
#include "screens/message_dialogue.h"
#include "screens/settings_screen.h"
#include "session/server_requests.h"

namespace {

using namespace mail_screens;
using testing_screens::ScreenHarness;

constexpr uint32_t kBackspace = 0x08;

std::string Messages() { return TMessageStream::Instance()->GetText(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

uint16_t ClosedPort() {
  platform::TcpListener closed;
  const uint16_t port = closed.Listen("127.0.0.1") ? closed.Port() : 1;
  closed.Close();
  return port;
}

class MailServerSettingTest : public ::testing::Test {
 protected:
  MailServerSettingTest() : harness_(ShippedScreens()) {
    harness_.Frame();
    // Every server the game guesses besides the setting fails at once.
    PointGameMailAt(*TGame::Instance()->GetMailSender(), TMailSender::kDefaultGameServerHost, 0, "example.org");
  }

  void Click(const std::string& element) {
    ASSERT_TRUE(harness_.ClickElement(element)) << element << " on " << harness_.ScreenName();
    harness_.Frame();
  }
  // The player's way there and back: the main menu's Settings button, the
  // mail server box, Back.
  void ChooseMailServer(const std::string& server) {
    ASSERT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
    Click("Settings");
    ASSERT_EQ(harness_.ScreenName(), TSettingsScreen::kScreenName);
    Click(TSettingsScreen::kMailServerBox);
    for (int i = 0; i < 20; ++i) {
      harness_.Press(kBackspace);
      harness_.Frame();
    }
    harness_.Type(server);
    Click("Back");
    ASSERT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
  }
  void SendChallenge() {
    harness_.Manager().RequestScreen("Send Screen");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Send Screen");
    TMessageStream::Instance()->Clear();
    Click("Send");
  }
  std::string Log() { return harness_.Folder().Read("VorhelmDocs/DVX.log"); }

  ScreenHarness harness_;
};

TEST_F(MailServerSettingTest, AChallengeGoesToTheHostAndPortTyped) {
  TLoopbackMail server(harness_, "mails", false);
  ASSERT_TRUE(server.IsRunning());
  ChooseMailServer("127.0.0.1:" + std::to_string(server.Port()));
  SendChallenge();
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Sent Ok Screen") << Messages();
  ASSERT_EQ(server.MailCount(), 1) << Messages();
  EXPECT_TRUE(Contains(server.Envelope(1), kPlayerEmail));
  EXPECT_EQ(RequestValue(AttachedRequest(server.Mail(1)), "actionReq"), "start");
}

TEST_F(MailServerSettingTest, EachFailureIsToldInPlainWords) {
  const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
  struct TCase {
    std::string server;
    std::string told;
    std::string logged;
  };
  const TCase cases[] = {
      {closed, "Couldn't connect to server " + closed + ": the connection was refused (nothing answers on that port)",
       "Failed to connect to server: the connection was refused"},
      {"nowhere.invalid", "Couldn't get host nowhere.invalid: no host of that name was found",
       "Failed to get Host nowhere.invalid: no host of that name was found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.server);
    ChooseMailServer(c.server);
    SendChallenge();
    EXPECT_EQ(harness_.ScreenName(), "Send Screen");
    // The server of the settings is told first, before the guesses tried
    // after it; the attempts as they went are in the log.
    EXPECT_EQ(Messages().find("The mail did not go. " + c.server + ": " + c.told + "\n"
                              "The other servers tried did not take it either: "),
              0u)
        << Messages();
    EXPECT_FALSE(Contains(Messages(), "Attempting to connect")) << Messages();
    if (!c.logged.empty()) {
      EXPECT_TRUE(Contains(Log(), c.logged)) << Log();
    }
    harness_.Manager().RequestScreen(TIntroScreen::kScreenName);
    harness_.Frame();
  }
  EXPECT_FALSE(Contains(Log(), "Error Code")) << Log();
}

// A setting that names no server is refused as it is typed: the player is
// told on the settings screen and stays there, the setting keeps what it
// held, and the log says it once.
TEST_F(MailServerSettingTest, ASettingThatNamesNoServerIsRefusedWhenTyped) {
  ChooseMailServer("mail.example.org:2525");
  for (const std::string typed : {"127.0.0.1:99999", "[::1"}) {
    SCOPED_TRACE(typed);
    Click("Settings");
    Click(TSettingsScreen::kMailServerBox);
    for (int i = 0; i < 30; ++i) {
      harness_.Press(kBackspace);
      harness_.Frame();
    }
    harness_.Type(typed);
    Click("Back");
    EXPECT_EQ(harness_.ScreenName(), TSettingsScreen::kScreenName);
    ASSERT_TRUE(harness_.Manager().IsQuestionShown());
    const std::string refusal = "The mail server \"" + typed + "\" was not kept";
    EXPECT_TRUE(Contains(Messages(), refusal)) << Messages();
    std::size_t logged = 0;
    const std::string log = Log();
    for (std::size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1)) ++logged;
    EXPECT_EQ(logged, 1U) << log;
    EXPECT_EQ(GetApplication()->GetSmtpServer(), "mail.example.org:2525");
    ASSERT_TRUE(harness_.ClickElement(ChoiceButtonName(0)));
    harness_.Frame();
    Click("Back");
    ASSERT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
  }
}

}  // namespace
