// The challenge as a player sets it up: the start screen's choices, the
// scenario or basic challenge set-up, and the send screen, with the mail
// going to an SMTP server on loopback and the request read back by a reader
// that knows nothing of the game's code.
#include "screens/start_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "mail_screen_support.h"
#include "request_reader.h"
#include "sim/game_record.h"
#include "ui/button.h"

namespace {

using namespace mail_screens;
using testing_screens::ScreenHarness;

class StartScreenTest : public ::testing::Test {
 protected:
  StartScreenTest() : harness_(ShippedScreens()) {}
  void SetUp() override {
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("IssueChallenge"));
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Start Screen");
  }

  // Clicks into the edit box and types; the next click elsewhere hands the
  // text on.
  void TypeInto(const std::string& box, const std::string& text) {
    ASSERT_TRUE(harness_.ClickElement(box)) << box;
    harness_.Type(text);
  }
  void Click(const std::string& element) { ASSERT_TRUE(harness_.ClickElement(element)) << element; }
  TStartScreen& Screen() { return static_cast<TStartScreen&>(harness_.Screen()); }
  static TGameRecord& Record() { return *TGame::Instance()->GetGameRecord(); }

  ScreenHarness harness_;
};

struct StartCase {
  const char* opponent;
  const char* email;
  const char* name;
  const char* gameType;
  const char* address;
  const char* next;
  // What the record holds afterwards.
  const char* opponentEmail;
  const char* opponentName;
  bool findOpponent;
  const char* matchType;
  int32_t turns;
  int32_t addressNumber;
};

// Each opponent choice with each kind of game: only the entry of the choice
// reaches the record, the address is kept counted from 1, and a challenge by
// address goes on to the basic challenge of 15 turns.
TEST_F(StartScreenTest, EachOpponentChoiceFillsTheRecordAsChosenAndLeadsOn) {
  const StartCase cases[] = {
      {"OpponentByEmail", "bo@example.net", "Bo Brown", "League", "HomeAddress", "Basic Challenge Screen",
       "bo@example.net", "", false, "league", 15, 1},
      {"OpponentByName", "bo@example.net", "Bo Brown", "Friendly", "WorkAddress", "Scenario Screen", "", "Bo Brown",
       false, "friendly", TGameRecord::kDefaultTurnLimit, 2},
      {"OpponentFoundByServer", "", "", "League", "WorkAddress", "Scenario Screen", "", "", true, "league",
       TGameRecord::kDefaultTurnLimit, 2},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.opponent);
    Click(c.opponent);
    if (*c.email != '\0') TypeInto("OpponentEmail", c.email);
    if (*c.name != '\0') TypeInto("OpponentName", c.name);
    Click(c.gameType);
    Click(c.address);
    Click("Start");
    harness_.Frame();
    EXPECT_EQ(harness_.ScreenName(), c.next);
    EXPECT_EQ(Record().GetOpponentEmail(), c.opponentEmail);
    EXPECT_EQ(Record().GetOpponentName(), c.opponentName);
    EXPECT_EQ(Record().GetFindOpponent(), c.findOpponent);
    EXPECT_EQ(Record().GetMatchType(), c.matchType);
    EXPECT_EQ(Record().GetTurnLimit(), c.turns);
    EXPECT_EQ(Record().GetSpareNumber(), c.addressNumber);
    EXPECT_EQ(Record().GetPlayerName(), kPlayerName);
    EXPECT_EQ(Record().GetPlayerEmail(), kPlayerEmail);
    EXPECT_FALSE(Record().GetVersionText().empty());
    // Back to a fresh start screen for the next case.
    harness_.Manager().RequestScreen("Intro Screen");
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("IssueChallenge"));
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Start Screen");
  }
}

// Start refuses while the choice lacks its entry and the player hears
// which entry: no flag, no record written; with the entry it goes on.
TEST_F(StartScreenTest, StartWaitsForTheEntryTheOpponentChoiceNeeds) {
  struct Refusal {
    const char* choice;
    const char* words;
  };
  const Refusal refusals[] = {{"OpponentByName", "Please enter the name of the player you want to challenge."},
                              {"OpponentByEmail", "Please enter the e-mail address of the player you want to challenge."}};
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.choice);
    Click(refusal.choice);
    Click("Start");
    harness_.Frame(2);
    EXPECT_EQ(harness_.ScreenName(), "Start Screen");
    ASSERT_TRUE(harness_.Manager().IsDialogueShown());
    // The dialogue wraps the words; their start names the entry.
    EXPECT_TRUE(harness_.Drew(std::string(refusal.words).substr(0, 24))) << refusal.words;
    EXPECT_FALSE(Screen().IsStartRequested());
    EXPECT_EQ(Record().GetPlayerName(), "") << "nothing was written to the record";
    Click("Dialogue");
    harness_.Frame();
    EXPECT_FALSE(harness_.Manager().IsDialogueShown());
  }
  TypeInto("OpponentEmail", "x");
  Click("Start");
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Basic Challenge Screen");
}

// Each visit starts from a fresh record; cancel goes back to the intro.
TEST_F(StartScreenTest, CancelGoesBackAndTheNextVisitStartsAfresh) {
  TypeInto("OpponentName", "Bo Brown");
  Click("Start");
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Scenario Screen");
  ASSERT_EQ(Record().GetOpponentName(), "Bo Brown");
  Click("Back");
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Start Screen");
  harness_.Frame();
  EXPECT_EQ(Record().GetOpponentName(), "");
  auto* byName = dynamic_cast<TButton*>(harness_.Screen().FindByName("OpponentByName"));
  ASSERT_NE(byName, nullptr);
  EXPECT_TRUE(byName->IsPressed()) << "the choice starts on an opponent by name";
  harness_.Press(kEscape);
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Intro Screen");
}

// --- the whole road to the game server ------------------------------------------

struct RoadCase {
  const char* name;
  std::vector<std::string> startClicks;
  std::vector<std::pair<std::string, std::string>> typed;
  const char* setUpScreen;
  std::vector<std::string> setUpClicks;
  std::map<std::string, std::string> expected;
};

std::vector<RoadCase> Roads() {
  return {
      {"by address",
       {"OpponentByEmail", "League"},
       {{"OpponentEmail", "bo@example.net"}},
       "Basic Challenge Screen",
       {"MapOutpost"},
       {{"opponentEmail", "bo@example.net"},
        {"opponentName", ""},
        {"findOpponent", "no"},
        {"matchType", "league"},
        {"map", "outpost"},
        {"turnLimit", "15"},
        {"forcePoints", "20"}}},
      {"by name",
       {"OpponentByName", "Friendly"},
       {{"OpponentName", "Bo Brown"}},
       "Scenario Screen",
       {"ScenarioMapFoundry", "HQ", "FP40", "MaxCost20", "Turns50", "Clock7"},
       {{"opponentName", "Bo Brown"},
        {"opponentEmail", ""},
        {"findOpponent", "no"},
        {"matchType", "friendly"},
        {"map", "foundry"},
        {"scenario", "HQ"},
        {"forcePoints", "40"},
        {"maxForcePointsPerUnit", "20"},
        {"turnLimit", "50"},
        {"timeLimit", "7"}}},
      {"found by the server",
       {"OpponentFoundByServer", "Friendly"},
       {},
       "Scenario Screen",
       {"WipeOut", "FP60"},
       {{"findOpponent", "yes"}, {"matchType", "friendly"}, {"scenario", "WipeOut"}, {"forcePoints", "60"}}},
  };
}

TEST_F(StartScreenTest, AChallengeSetUpThroughTheScreensReachesTheServerAsChosen) {
  for (const RoadCase& road : Roads()) {
    SCOPED_TRACE(road.name);
    TLoopbackMail server(harness_, std::string("mails ") + road.name, false);
    ASSERT_TRUE(server.IsRunning());
    PointMailAt(server.Port());
    for (const std::string& element : road.startClicks) Click(element);
    for (const auto& [box, text] : road.typed) TypeInto(box, text);
    Click("Start");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), road.setUpScreen);
    for (const std::string& element : road.setUpClicks) Click(element);
    Click("Continue");
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), "Send Screen");
    TypeInto("Message", "Ready when you are");
    Click("Send");
    harness_.Frame();
    EXPECT_EQ(harness_.ScreenName(), "Sent Ok Screen");
    ASSERT_EQ(server.MailCount(), 1) << TMessageStream::Instance()->GetText();
    const auto request = request_reader::Read(
        harness_.Folder().Path(std::string("mails ") + road.name + "/1.eml").string(), false);
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request.at("actionReq"), "start");
    EXPECT_EQ(request.at("playerName"), kPlayerName);
    EXPECT_EQ(request.at("playerEmail"), kPlayerEmail);
    EXPECT_EQ(request.at("message"), "Ready when you are");
    for (const auto& [key, value] : road.expected) {
      ASSERT_TRUE(request.count(key) != 0) << key;
      EXPECT_EQ(request.at(key), value) << key;
    }
    harness_.Manager().RequestScreen("Intro Screen");
    harness_.Frame();
    ASSERT_TRUE(harness_.ClickElement("IssueChallenge"));
    harness_.Frame();
  }
}

// A refused mail keeps the player on the send screen; saving instead writes
// the request file for manual sending.
TEST_F(StartScreenTest, ARefusedChallengeStaysAndSavingWritesTheRequestFile) {
  TLoopbackMail refusing(harness_, "refused", true);
  ASSERT_TRUE(refusing.IsRunning());
  PointMailAt(refusing.Port());
  TypeInto("OpponentName", "Bo Brown");
  Click("Start");
  harness_.Frame();
  Click("Continue");
  harness_.Frame();
  ASSERT_EQ(harness_.ScreenName(), "Send Screen");
  Click("Send");
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Send Screen");
  EXPECT_EQ(refusing.RefusalCount(), 1);
  Click("Save");
  const auto saved = request_reader::Read(harness_.Folder().Path("Games/DVX Game Request.dvx").string(), true);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.at("actionReq"), "start");
  EXPECT_EQ(saved.at("opponentName"), "Bo Brown");
  EXPECT_EQ(saved.at("turnLimit"), "30");
}

}  // namespace
