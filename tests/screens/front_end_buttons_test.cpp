// The front end's buttons as a new player meets them on the shipped
// screens: each does what it says or says why not. The web pages open in a
// stand-in browser that is there or not; the account, the challenge entries
// and the turn requests are typed and clicked as a player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/message_stream.h"
#include "mail_screen_support.h"
#include "platform/window.h"
#include "platform/web_opener.h"
#include "request_reader.h"
#include "session/game.h"
#include "support/screen_harness.h"
#include "ui/box_text.h"
#include "ui/edit_box.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr uint32_t kTab = 0x09;
constexpr uint32_t kBackspace = 0x08;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kPageDown = 0x22;

std::string Messages() { return TMessageStream::Instance()->GetText(); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A browser the test stands in for the desktop's: it notes each address and
// is there or not.
class StandInBrowser {
 public:
  explicit StandInBrowser(platform::WebOpenResult answer) {
    platform::ReplaceWebOpener([this, answer](const std::string& address) {
      opened_.push_back(address);
      return answer;
    });
  }
  ~StandInBrowser() { platform::ReplaceWebOpener(nullptr); }
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;
  const std::vector<std::string>& Opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

HarnessSetup ShippedWithAccount(const std::string& name, const std::string& email, const std::string& password) {
  HarnessSetup setup = mail_screens::ShippedScreens();
  setup.playerFile = testing_screens::AccountFile(name, email, password);
  return setup;
}

HarnessSetup ShippedWithoutAccount() {
  HarnessSetup setup = mail_screens::ShippedScreens();
  setup.playerFile.clear();
  return setup;
}

// Clicks a little below the element's top-left corner: the front end's
// buttons stand closer together than the test pictures are high.
void ClickOn(ScreenHarness& harness, const std::string& element) {
  TWidget* widget = harness.Screen().FindByName(element);
  ASSERT_NE(widget, nullptr) << element;
  const TVector3& at = widget->ScreenPosition();
  harness.Click(static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 8);
  harness.Frame();
}

// The words in the message stream and, at least their start, in the
// message box on screen.
void ExpectToldAndShown(ScreenHarness& harness, const std::string& words) {
  EXPECT_TRUE(Contains(TMessageStream::Instance()->GetText(), words)) << TMessageStream::Instance()->GetText();
  EXPECT_TRUE(harness.Drew(words.substr(0, 24))) << words;
}

// --- the web pages -----------------------------------------------------------------------

TEST(FrontEndWebPagesTest, WebsiteOpensTheShippedAddressAndTellsWhenNoBrowserCould) {
  for (const auto answer : {platform::WebOpenResult::kLaunched, platform::WebOpenResult::kFailed}) {
    const bool opens = answer == platform::WebOpenResult::kLaunched;
    SCOPED_TRACE(opens ? "a browser" : "no browser");
    ScreenHarness harness(mail_screens::ShippedScreens());
    harness.Frame();
    StandInBrowser browser(answer);
    ClickOn(harness, "Website");
    ASSERT_EQ(browser.Opened(), std::vector<std::string>{"http://vorhelm.example.net/"});
    if (opens) {
      EXPECT_FALSE(Contains(Messages(), "No web browser")) << Messages();
    } else {
      ExpectToldAndShown(harness, "No web browser could be opened. The web site is at http://vorhelm.example.net/");
    }
    EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  }
}

// A shortcut that is missing or holds no web address opens nothing: the
// opener is never handed a file or an option, and the player is told.
TEST(FrontEndWebPagesTest, WebsiteWithoutAnAddressOpensNothingAndSaysSo) {
  const std::vector<std::string> shortcuts = {"", "# no address\n[InternetShortcut]\n",
                                              "[InternetShortcut]\nURL=file:///etc/passwd\n",
                                              "[InternetShortcut]\nURL=--help\n",
                                              "[InternetShortcut]\nURL=http://bad host/\n"};
  for (const std::string& shortcut : shortcuts) {
    SCOPED_TRACE(shortcut);
    HarnessSetup setup = mail_screens::ShippedScreens();
    setup.prepare = [&shortcut](TTempFolder& folder) {
      if (shortcut.empty()) {
        std::filesystem::remove(folder.Path("VorhelmDocs/Website.url"));
      } else {
        folder.Write("VorhelmDocs/Website.url", shortcut);
      }
    };
    ScreenHarness harness(setup);
    harness.Frame();
    StandInBrowser browser(platform::WebOpenResult::kLaunched);
    ClickOn(harness, "Website");
    EXPECT_TRUE(browser.Opened().empty());
    ExpectToldAndShown(harness, "The address of the game's web site could not be read from VorhelmDocs/Website.url.");
  }
}

// The account page ends the game only once it is open; a browser that could
// not be opened keeps the game with the player told, and an incomplete
// account is asked for first.
TEST(FrontEndWebPagesTest, AccountPageClosesTheGameOnlyWhenThePageWasOpened) {
  {
    ScreenHarness harness(mail_screens::ShippedScreens());
    harness.Frame();
    StandInBrowser browser(platform::WebOpenResult::kFailed);
    ClickOn(harness, "WebInterface");
    EXPECT_EQ(browser.Opened().size(), 1u);
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    ExpectToldAndShown(harness, "No web browser could be opened for the account page, so the game stays open.");
    EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  }
  {
    ScreenHarness harness(mail_screens::ShippedScreens());
    harness.Frame();
    StandInBrowser browser(platform::WebOpenResult::kLaunched);
    ClickOn(harness, "WebInterface");
    ASSERT_EQ(browser.Opened().size(), 1u);
    EXPECT_EQ(browser.Opened()[0], "http://vorhelm.example.net/DVX/LoginCheck?playerName=Ann+Lee&password=pw");
    EXPECT_TRUE(TGame::Instance()->IsQuitting());
  }
  {
    ScreenHarness harness(ShippedWithAccount("Ann Lee", "ann@example.org", ""));
    harness.Frame();
    StandInBrowser browser(platform::WebOpenResult::kLaunched);
    ClickOn(harness, "WebInterface");
    EXPECT_TRUE(browser.Opened().empty());
    EXPECT_TRUE(harness.Manager().IsDialogueShown());
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
  }
}

// --- the account -------------------------------------------------------------------------

// Clicks into each box of the shipped intro screen and types its field.
void TypeAccount(ScreenHarness& harness, const std::string& name, const std::string& email,
                 const std::string& password) {
  ASSERT_TRUE(harness.ClickElement("PlayerName"));
  harness.Type(name);
  harness.Press(kTab);
  harness.Type(email);
  harness.Press(kTab);
  harness.Type(password);
  harness.Press(kTab);
  harness.Frame();
}

TPlayerData SavedAccount(ScreenHarness& harness) {
  TDataStream stream;
  TPlayerData account;
  EXPECT_TRUE(stream.LoadFromFile(harness.Folder().Path("player.dat").string()));
  EXPECT_TRUE(account.Load(stream));
  return account;
}

// Save follows the rule of the ways out: an incomplete account is asked for
// and not written; a complete one is written and the player is told.
TEST(IntroAccountRuleTest, SaveRefusesAnIncompleteAccountAndConfirmsAComplete) {
  ScreenHarness harness(ShippedWithoutAccount());
  harness.Frame();
  TypeAccount(harness, "Ann", "ann@example.org", "");
  ClickOn(harness, "SavePlayerInfo");
  EXPECT_TRUE(harness.Manager().IsDialogueShown());
  EXPECT_FALSE(std::filesystem::exists(harness.Folder().Path("player.dat")));
  EXPECT_FALSE(Contains(Messages(), "Your account has been saved."));
  ClickOn(harness, "Dialogue");

  ASSERT_TRUE(harness.ClickElement("Password"));
  harness.Type("pw");
  harness.Press(kTab);
  ClickOn(harness, "SavePlayerInfo");
  EXPECT_FALSE(harness.Manager().IsDialogueShown());
  const TPlayerData saved = SavedAccount(harness);
  EXPECT_EQ(saved.playerName, "Ann");
  EXPECT_EQ(saved.emailAddress, "ann@example.org");
  EXPECT_EQ(saved.password, "pw");
  ExpectToldAndShown(harness, "Your account has been saved.");
}

// A hot-seat game is played by two people at one computer and mails
// nothing: it needs no account. The mail roads do.
TEST(IntroAccountRuleTest, HotSeatNeedsNoAccountWhileTheMailRoadsDo) {
  ScreenHarness harness(ShippedWithoutAccount());
  harness.Frame();
  for (const char* road : {"IssueChallenge", "BountyScreen"}) {
    SCOPED_TRACE(road);
    ClickOn(harness, road);
    EXPECT_TRUE(harness.Manager().IsDialogueShown());
    EXPECT_EQ(harness.ScreenName(), "Intro Screen");
    ClickOn(harness, "Dialogue");
  }
  ClickOn(harness, "HotseatGame");
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Scenario Screen");
}

// --- typing into the boxes ---------------------------------------------------------------

class EditBoxTypingTest : public ::testing::Test {
 protected:
  EditBoxTypingTest() : harness_(ShippedWithoutAccount()) { harness_.Frame(); }

  void StartTyping(const std::string& box) {
    ASSERT_TRUE(harness_.ClickElement(box)) << box;
    harness_.Frame();
  }
  void Chord(uint32_t key, uint8_t character) {
    harness_.KeyDown(kControl);
    harness_.KeyDown(key);
    harness_.Send(platform::WM_CHAR, character, platform::MakeLParam(1, 0));
    harness_.KeyUp(key);
    harness_.KeyUp(kControl);
  }
  std::string Finish() {
    harness_.Press(kTab);
    harness_.Frame();
    return TGame::Instance()->GetPlayerData().playerName;
  }

  ScreenHarness harness_;
};

TEST_F(EditBoxTypingTest, CapitalsOutsideAsciiStayCapitals) {
  StartTyping("PlayerName");
  // Windows-1252: Ø, Ä, É, Ž.
  harness_.Type("\xD8le \xC4rn\xC9 \x8E");
  EXPECT_EQ(Finish(), "\xD8le \xC4rn\xC9 \x8E");
}

TEST_F(EditBoxTypingTest, EachAccountBoxTakesNoMoreThanTheAccountKeeps) {
  struct Bound {
    const char* box;
    std::size_t length;
  };
  for (const Bound& bound : {Bound{"PlayerName", 20}, Bound{"PrimaryEmail", 64}, Bound{"Password", 32}}) {
    SCOPED_TRACE(bound.box);
    StartTyping(bound.box);
    harness_.Type(std::string(bound.length + 7, 'x'));
    harness_.Press(kTab);
    harness_.Frame();
    const TPlayerData& account = TGame::Instance()->GetPlayerData();
    const std::string& field = bound.length == 20 ? account.playerName
                               : bound.length == 64 ? account.emailAddress
                                                    : account.password;
    EXPECT_EQ(field, std::string(bound.length, 'x'));
  }
}

// A name written long by an earlier version comes back cut to what the
// account keeps, so the box shows it whole.
TEST(EditBoxRestartTest, ALongNameFromAnEarlierFileComesBackCut) {
  ScreenHarness harness(ShippedWithAccount("Abcdefghijklmnopqrstuvwxyz", "ann@example.org", "pw"));
  harness.Frame();
  EXPECT_EQ(TGame::Instance()->GetPlayerData().playerName, "Abcdefghijklmnopqrst");
}

TEST_F(EditBoxTypingTest, HomeAndEndMoveToEitherEndOfTheText) {
  StartTyping("PlayerName");
  harness_.Type("nn");
  harness_.Press(kHome);
  harness_.Type("A");
  harness_.Press(kEnd);
  harness_.Type(" Lee");
  EXPECT_EQ(Finish(), "Ann Lee");
}

TEST_F(EditBoxTypingTest, ControlAChoosesTheWholeTextForTheNextKey) {
  struct Case {
    const char* what;
    std::function<void(ScreenHarness&)> key;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"a letter replaces it", [](ScreenHarness& h) { h.Type("Z"); }, "Z"},
      {"backspace empties it", [](ScreenHarness& h) { h.Press(kBackspace); }, ""},
      {"home ends the choice", [](ScreenHarness& h) { h.Press(kHome); h.Type("Z"); }, "ZOld name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartTyping("PlayerName");
    for (int i = 0; i < 25; ++i) harness_.Press(kBackspace);
    harness_.Type("Old name");
    Chord('A', 0x01);
    c.key(harness_);
    EXPECT_EQ(Finish(), c.result);
  }
}

// --- the message box ---------------------------------------------------------------------

class MessageBoxScrollTest : public ::testing::Test {
 protected:
  MessageBoxScrollTest() : harness_(mail_screens::ShippedScreens()) {
    harness_.Frame();
    // Twelve failures the player met, each a line of its own.
    for (int i = 1; i <= 12; ++i) {
      TMessageStream::Instance()->Write("Failure " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n");
    }
    harness_.Frame();
  }
  void Wheel(int32_t notches) {
    TWidget* box = harness_.Screen().FindByName("MessageBox");
    ASSERT_NE(box, nullptr);
    const int32_t x = static_cast<int32_t>(box->ScreenPosition().x) + 20;
    const int32_t y = static_cast<int32_t>(box->ScreenPosition().y) + 10;
    harness_.MoveMouse(x, y);
    const auto delta = static_cast<uint32_t>(notches * 120) & 0xFFFFu;
    harness_.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(delta) << 16, platform::MakeLParam(x, y));
    harness_.Frame();
  }

  ScreenHarness harness_;
};

TEST_F(MessageBoxScrollTest, TheNewestLinesShowAndTheWheelReachesTheOldest) {
  EXPECT_TRUE(harness_.Drew("Failure 12"));
  EXPECT_FALSE(harness_.Drew("Failure 01"));
  Wheel(20);
  EXPECT_TRUE(harness_.Drew("Failure 01"));
  EXPECT_FALSE(harness_.Drew("Failure 12"));
  Wheel(-20);
  EXPECT_TRUE(harness_.Drew("Failure 12"));
  EXPECT_FALSE(harness_.Drew("Failure 01"));
}

TEST_F(MessageBoxScrollTest, PageKeysScrollAndANewMessageBringsTheNewestBack) {
  for (int i = 0; i < 6; ++i) harness_.Press(kPageUp);
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Failure 01"));
  for (int i = 0; i < 6; ++i) harness_.Press(kPageDown);
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Failure 12"));
  Wheel(20);
  ASSERT_FALSE(harness_.Drew("Failure 12"));
  TMessageStream::Instance()->Write("Failure 13\n");
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Failure 13"));
  EXPECT_FALSE(harness_.Drew("Failure 01"));
}

// A tooltip shows below the messages while the pointer is over its button
// and goes with the pointer; the failure above it is never wiped.
TEST(MessageBoxTooltipTest, ATooltipLeavesTheFailureAboveItInView) {
  ScreenHarness harness(mail_screens::ShippedScreens());
  harness.Frame();
  StandInBrowser browser(platform::WebOpenResult::kFailed);
  ClickOn(harness, "Website");
  const std::string failure = "No web browser could be opened. The web site is at http://vorhelm.example.net/\n";
  TWidget* language = harness.Screen().FindByName("Language");
  ASSERT_NE(language, nullptr);
  harness.MoveMouse(static_cast<int32_t>(language->ScreenPosition().x) + 2,
                    static_cast<int32_t>(language->ScreenPosition().y) + 8);
  harness.Frame();
  EXPECT_EQ(Messages().rfind(failure, 0), 0u) << Messages();
  EXPECT_GT(Messages().size(), failure.size()) << "the tooltip shows below the failure";
  EXPECT_TRUE(harness.Drew("No web browser could be"));
  harness.MoveMouse(2, 2);
  harness.Frame();
  EXPECT_EQ(Messages(), failure);
}

// --- the turn requests -------------------------------------------------------------------

class TurnRequestWordsTest : public ::testing::Test {
 protected:
  TurnRequestWordsTest() : harness_(mail_screens::ShippedScreens()) { harness_.Frame(); }
  void OpenTurnRequests() {
    ClickOn(harness_, "GameManager");
    ASSERT_EQ(harness_.ScreenName(), "Game Manager");
  }

  ScreenHarness harness_;
};

TEST_F(TurnRequestWordsTest, NoGameNumberIsAskedForNotCalledAMissingGame) {
  OpenTurnRequests();
  for (const char* button : {"RequestLastTurn", "RequestAllTurns", "SaveLastTurnRequest", "DoResend"}) {
    SCOPED_TRACE(button);
    TMessageStream::Instance()->Clear();
    ClickOn(harness_, button);
    EXPECT_TRUE(Contains(Messages(), "Please enter the number of the game first.")) << Messages();
    EXPECT_FALSE(Contains(Messages(), "doesn't exists")) << Messages();
    EXPECT_EQ(harness_.ScreenName(), "Game Manager");
  }
  EXPECT_FALSE(std::filesystem::exists(harness_.Folder().Path("Games/DVX Last Turn Request.dvx")));
}

// The message typed for a challenge belongs to that challenge: a turn
// request made afterwards carries none.
TEST_F(TurnRequestWordsTest, ATurnRequestCarriesNoMessageOfAnEarlierChallenge) {
  harness_.Manager().RequestScreen("Send Screen");
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Send Screen");
  ASSERT_TRUE(harness_.ClickElement("Message"));
  harness_.Type("See you on the field");
  ClickOn(harness_, "Save");
  harness_.Manager().RequestScreen("Intro Screen");
  harness_.Frame();
  OpenTurnRequests();
  ASSERT_TRUE(harness_.ClickElement("GameId"));
  harness_.Type("42");
  ClickOn(harness_, "SaveLastTurnRequest");
  const auto request =
      request_reader::Read(harness_.Folder().Path("Games/DVX Last Turn Request.dvx").string(), true);
  ASSERT_FALSE(request.empty()) << Messages();
  EXPECT_EQ(request.at("actionReq"), "lastTurn");
  EXPECT_EQ(request.at("message"), "");
  EXPECT_TRUE(Contains(Messages(), "Games/DVX Last Turn Request.dvx")) << Messages();
  EXPECT_FALSE(Contains(Messages(), "Games\\")) << Messages();
}

}  // namespace
