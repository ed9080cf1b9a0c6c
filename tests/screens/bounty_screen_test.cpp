// The Bounty screen as a player meets it: reached from the intro screen, the
// friend's address and the message typed in, the invitation mailed through
// the server of the player's settings to an SMTP server on loopback.
#include "screens/bounty_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "mail_screen_support.h"

namespace {

using namespace mail_screens;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

const char* const kLink = "http://vorhelm.example.net/ViskSubs/TrialSub/TrialSubForm?refer=Ann+Lee";

std::string Messages() { return TMessageStream::Instance()->GetText(); }

HarnessSetup WithMailServer(const std::string& server) {
  HarnessSetup setup = ShippedScreens();
  setup.userSettings = "[APP]\n  SMTPServer = " + server + "\n  Language = ENG\n";
  return setup;
}

// From the intro screen's button to the Bounty screen, then the two boxes.
void OpenAndFill(ScreenHarness& harness, const std::string& address, const std::string& message) {
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("BountyScreen"));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Bounty Screen");
  ASSERT_TRUE(harness.ClickElement("FriendAddress"));
  harness.Type(address);
  ASSERT_TRUE(harness.ClickElement("Message"));
  harness.Type(message);
}

// The link names the player form-encoded: the blank of "Ann Lee" would end
// the link in the friend's mail program. An empty message leaves the link
// on the second line.
TEST(BountyScreenTest, TheInvitationGoesToTheFriendWithTheSignUpLinkNamingThePlayer) {
  struct TCase {
    std::string message;
    std::string body;
  };
  const std::vector<TCase> cases = {{"Join me", std::string("Join me\r\n") + kLink}, {"", std::string("\r\n") + kLink}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    ScreenHarness harness(WithMailServer("smtp.friends.test"));
    TLoopbackMail server(harness, "mails", false);
    ASSERT_TRUE(server.IsRunning());
    PointMailAt(server.Port());
    OpenAndFill(harness, "bo@example.net", c.message);
    ASSERT_TRUE(harness.ClickElement("Send"));
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), "Invitation Sent Screen");
    ASSERT_EQ(server.MailCount(), 1) << Messages();
    EXPECT_EQ(BodyText(server.Mail(1)), c.body);
    // The confirmation names what was sent: an invitation, not a challenge.
    EXPECT_TRUE(harness.Drew("Invitation Sent"));
    EXPECT_FALSE(harness.Drew("Challenge Sent"));
    const std::string envelope = server.Envelope(1);
    EXPECT_NE(envelope.find("\"rcpt_tos\": [\"bo@example.net\"]"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("\"mail_from\": \"ann@example.org\""), std::string::npos) << envelope;
  }
}

// The mail client says nothing of a refused invitation; the screen does, and
// the next press sends the same invitation again.
TEST(BountyScreenTest, ARefusedInvitationIsToldAndTheNextPressSendsItAgain) {
  ScreenHarness harness(WithMailServer("smtp.friends.test"));
  TLoopbackMail refusing(harness, "refused", true);
  TLoopbackMail taking(harness, "mails", false);
  ASSERT_TRUE(refusing.IsRunning() && taking.IsRunning());
  PointMailAt(refusing.Port());
  OpenAndFill(harness, "bo@example.net", "Join me");
  ASSERT_TRUE(harness.ClickElement("Send"));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Bounty Screen");
  EXPECT_EQ(refusing.RefusalCount(), 1);
  EXPECT_NE(Messages().find("Your invitation could not be sent: the mail server did not take it"), std::string::npos)
      << Messages();
  EXPECT_TRUE(harness.Drew("Your invitation could not be sent")) << "the reason shows in the screen's message box";
  PointMailAt(taking.Port());
  ASSERT_TRUE(harness.ClickElement("Send"));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Invitation Sent Screen");
  ASSERT_EQ(taking.MailCount(), 1);
  EXPECT_EQ(BodyText(taking.Mail(1)), std::string("Join me\r\n") + kLink);
}

// What the player can mend is named: the address typed, or the missing
// mail server setting. Nothing is mailed and the screen stays.
TEST(BountyScreenTest, AnInvitationThatCannotGoSaysWhy) {
  struct TCase {
    std::string server;
    std::string address;
    std::string reason;
  };
  const std::vector<TCase> cases = {
      {"NotSet", "bo@example.net", "no mail server is set"},
      {"smtp.friends.test", "bo at home", "\"bo at home\" is not an e-mail address"},
      {"smtp.friends.test", "", "\"\" is not an e-mail address"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.server + " " + c.address);
    ScreenHarness harness(WithMailServer(c.server));
    TLoopbackMail server(harness, "mails", false);
    PointMailAt(server.Port());
    OpenAndFill(harness, c.address, "Hi");
    ASSERT_TRUE(harness.ClickElement("Send"));
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), "Bounty Screen");
    EXPECT_EQ(server.MailCount(), 0);
    EXPECT_NE(Messages().find(c.reason), std::string::npos) << Messages();
  }
}

TEST(BountyScreenTest, BackReturnsToTheIntroScreen) {
  ScreenHarness harness(WithMailServer("NotSet"));
  OpenAndFill(harness, "bo@example.net", "Hi");
  harness.Press(kEscape);
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
}

}  // namespace
