// The ways out of the screens that had none, taken as a player takes them,
// by keys and clicks: Escape on the race choice, the deployment, the first
// language choice and the designer asks, then leads back where the road to
// the screen started, keeping a game already written for Hot Seat to offer;
// each screen also shows a button that asks the same. The designer's Main
// Menu asks before it throws unsaved changes away. A message's OK box takes
// Return and Escape as well as a click.
//
// The window's close button, as a window manager sends it, is a way out
// too: where it would throw away what the player gave (a landing or orders
// not sent, a map not saved, a lesson under way) it asks what Escape asks
// there, and only its leaving answer ends the program; a second close
// keeps the question. Where nothing would be lost, and for a close no
// player asked for (a termination signal, a scripted run's frame limit),
// the program ends at once.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "battle_screens.h"
#include "designer_screens.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "platform/window_close.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "screens/play_screen.h"
#include "session/battle_session.h"
#include "session/designer_map.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "support/screen_harness.h"
#include "tutorial_player.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/switches.h"
#include "units/order_list.h"
#include "world/game_mode_number.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr const char* kSetUp = "Scenario Screen";
constexpr const char* kRaceChoice = "Choose Race Screen";
constexpr const char* kIntro = "Intro Screen";
constexpr const char* kHotSeatGame = "Games/00000001/results1_G00000001_T0.dvx";

bool Quitting() { return TGame::Instance()->IsQuitting(); }

// The close of the window manager's button; unattended, the close of a
// termination signal.
void CloseWindow(ScreenHarness& h, bool unattended = false) {
  h.Send(platform::WM_CLOSE, unattended ? platform::CLOSE_UNATTENDED : 0, 0);
  h.Frame();
}

void AnswerClose(ScreenHarness& h, std::size_t choice) {
  ASSERT_TRUE(h.Manager().IsQuestionShown());
  ASSERT_TRUE(h.ClickElement(ChoiceButtonName(choice)));
  h.Frame(2);
}

// The close asks the question with the text; a second close keeps it and
// ends nothing; the stay answer goes back to the screen as it stood.
void ExpectCloseAsksAndStays(ScreenHarness& h, const std::string& text, std::size_t stayAnswer) {
  const std::string screen = h.ScreenName();
  CloseWindow(h);
  ASSERT_TRUE(h.Manager().IsQuestionShown()) << "the close on " << screen << " asked nothing";
  EXPECT_FALSE(Quitting());
  EXPECT_TRUE(h.Drew(text)) << text;
  CloseWindow(h);
  EXPECT_TRUE(h.Manager().IsQuestionShown()) << "a second close took the question away";
  EXPECT_FALSE(Quitting()) << "a second close ended the program";
  EXPECT_TRUE(h.Drew(text)) << text;
  ASSERT_NO_FATAL_FAILURE(AnswerClose(h, stayAnswer));
  EXPECT_FALSE(h.Manager().IsQuestionShown());
  EXPECT_FALSE(Quitting());
  EXPECT_EQ(h.ScreenName(), screen);
}

// The leaving answer of the close's question ends the program.
void ExpectCloseLeaves(ScreenHarness& h, std::size_t leaveAnswer) {
  CloseWindow(h);
  ASSERT_NO_FATAL_FAILURE(AnswerClose(h, leaveAnswer));
  EXPECT_TRUE(Quitting());
}

// The close's question offers to close the game and none of the ways that
// Escape's question offers there (back to a menu, out of the battle, a
// concession); its closing answer ends the program.
void ExpectCloseClosesTheGame(ScreenHarness& h, const std::vector<std::string>& notOffered) {
  CloseWindow(h);
  for (const std::string& text : notOffered) EXPECT_FALSE(h.Drew(text)) << text;
  EXPECT_TRUE(h.Drew("Close the game"));
  ASSERT_NO_FATAL_FAILURE(AnswerClose(h, 0));
  EXPECT_TRUE(Quitting());
}

void ExpectCloseEndsAtOnce(ScreenHarness& h, bool unattended = false) {
  CloseWindow(h, unattended);
  EXPECT_FALSE(h.Manager().IsQuestionShown());
  EXPECT_TRUE(Quitting());
}

// Whether the seated player's orders (a landing's placings among them)
// stand given and not sent.
bool OrdersStandGiven() {
  const TBattleSession& seated = *TGame::Instance()->GetSession();
  return !seated.HaveOrdersBeenSent() && !seated.GetOrderList().CollectOrders().empty();
}

class WaysOutTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScreenHarness> harness_;

  ScreenHarness& H() { return *harness_; }

  void Start(const HarnessSetup& setup = battle_screens::ShippedInterface()) {
    harness_.reset();
    harness_ = std::make_unique<ScreenHarness>(setup);
    H().Frame();
  }

  bool QuestionShown() { return H().Manager().IsQuestionShown(); }

  void Key(uint32_t key) {
    H().Press(key);
    H().Frame();
  }

  // The answer's button of the question on show, by its place from 0.
  void Answer(std::size_t choice) {
    ASSERT_TRUE(QuestionShown());
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(choice)));
    H().Frame(3);
  }

  // Escape (or the named button) asks the question with the text; Escape
  // on the question stays on the screen.
  void ExpectQuestionThatStays(const std::string& text, const std::string& button = std::string()) {
    const std::string screen = H().ScreenName();
    if (button.empty()) {
      Key(platform::VK_ESCAPE);
    } else {
      ASSERT_TRUE(H().ClickElement(button)) << button;
      H().Frame();
    }
    ASSERT_TRUE(QuestionShown()) << "on " << screen << " by " << (button.empty() ? "Escape" : button);
    EXPECT_TRUE(H().Drew(text)) << text;
    Key(platform::VK_ESCAPE);
    H().Frame();
    EXPECT_FALSE(QuestionShown());
    EXPECT_EQ(H().ScreenName(), screen);
  }

  // A screen opened by its button of the intro screen.
  void OpenFromIntro(const char* button, const char* screen) {
    // The front end's buttons stand closer than the harness's pictures are
    // tall: the button is clicked below the one above it.
    const TWidget* widget = H().Screen().FindByName(button);
    ASSERT_NE(widget, nullptr) << button;
    H().Click(static_cast<int32_t>(widget->ScreenPosition().x) + 2,
              static_cast<int32_t>(widget->ScreenPosition().y) + 12);
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), screen);
  }

  void StartHotSeatGame() {
    ASSERT_EQ(H().ScreenName(), kIntro);
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), kSetUp);
    ASSERT_TRUE(H().ClickElement("ScenarioMapFoundry"));
    H().Frame();
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), kRaceChoice);
  }

  // The first mission of the first campaign, from the intro screen to its
  // deployment.
  void StartFirstMission() {
    // The button asks for the missions' folder as its screen thinks.
    H().Frame();
    ASSERT_TRUE(H().ClickElement("PlayMenu"));
    H().Frame();
    ASSERT_EQ(H().ScreenName(), TPlayScreen::kScreenName);
    // The first mission of the first campaign starts at once.
    TButton* first = nullptr;
    for (std::size_t i = 0; i < H().Screen().ChildCount() && first == nullptr; ++i) {
      auto* button = dynamic_cast<TButton*>(H().Screen().ChildAt(i));
      if (button != nullptr && button->GetPositionSpec().GetX() == -320.0f &&
          button->GetPositionSpec().GetY() == -140.0f) {
        first = button;
      }
    }
    ASSERT_NE(first, nullptr);
    H().Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
    H().Frame(3);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  }

  // One unit of the first type placed by a click on a square of the seat.
  void PlaceOneUnit() {
    TBattleSession& seated = *TGame::Instance()->GetSession();
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(seated);
    ASSERT_FALSE(squares.empty());
    Key('0');
    const TVector3 at(squares.front().x + 0.1f, squares.front().y + 0.1f, 0.0f);
    H().MoveMouseToWorld(at);
    H().Frame();
    const int32_t before = seated.GetScenarioForcePoints();
    H().ClickWorld(at);
    H().Frame();
    ASSERT_LT(seated.GetScenarioForcePoints(), before) << "placed";
  }
};

TEST_F(WaysOutTest, AMessageClosesByReturnAndByEscapeAsByItsOk) {
  // Saving an account that is not filled in tells the player so.
  Start();
  for (const uint32_t key : {platform::VK_ESCAPE, platform::VK_RETURN}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(H().ClickElement("SavePlayerInfo"));
    H().Frame();
    ASSERT_TRUE(H().Manager().IsDialogueShown());
    ASSERT_FALSE(QuestionShown());
    ASSERT_TRUE(H().Drew("Please fill in your name"));
    Key(key);
    H().Frame();
    EXPECT_FALSE(H().Manager().IsDialogueShown());
    // The key closed the message and did nothing else: the intro screen
    // does not ask to quit.
    EXPECT_FALSE(QuestionShown());
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    EXPECT_EQ(H().ScreenName(), kIntro);
  }
}

TEST_F(WaysOutTest, TheHotSeatRaceChoiceAndDeploymentLeadBackToTheSetUpAndTheGameIsKept) {
  Start();
  ASSERT_NO_FATAL_FAILURE(StartHotSeatGame());
  const std::string question = "Leave this battle before it begins?";
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question));
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question, "LeaveRaceChoice"));
  Key(platform::VK_ESCAPE);
  const uint64_t serial = TGame::Instance()->GetModeSerial();
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), kSetUp);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kHotSeatMode);
  // The set-up belongs to a fresh mode; the game left stays in its folder.
  EXPECT_NE(TGame::Instance()->GetModeSerial(), serial);
  EXPECT_TRUE(fs::exists(kHotSeatGame));

  // The deployment: Escape closes an open rename window alone, then asks.
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), kRaceChoice);
  Key('1');
  H().Frame();
  ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  ASSERT_NO_FATAL_FAILURE(PlaceOneUnit());
  Key('N');
  auto* deployment = dynamic_cast<TDeploymentScreen*>(&H().Screen());
  ASSERT_NE(deployment, nullptr);
  ASSERT_NE(deployment->GetRenameWindow(), nullptr);
  Key(platform::VK_ESCAPE);
  H().Frame();
  EXPECT_EQ(deployment->GetRenameWindow(), nullptr);
  EXPECT_FALSE(QuestionShown());
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question));
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question, "LeaveDeployment"));
  Key(platform::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), kSetUp);

  // From the set-up to the front end, where Hot Seat offers the game left
  // at the race choice.
  ASSERT_TRUE(H().ClickElement("Back"));
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), kIntro);
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  ASSERT_TRUE(QuestionShown());
  ASSERT_TRUE(H().Drew("Continue the saved game"));
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), kRaceChoice);
}

// The way back to the set-up keeps the game left: the set-up shows the
// choices the game holds (all but the clock), not the set-up's defaults,
// and Continue starts from them.
TEST_F(WaysOutTest, TheWayBackToTheSetUpShowsTheChoicesOfTheGameKept) {
  Start();
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), kSetUp);
  const std::vector<std::string> chosen = {"ScenarioMapOutpost", "HQ", "FP60", "MaxCost10", "Turns15"};
  for (const std::string& choice : chosen) {
    ASSERT_TRUE(H().ClickElement(choice)) << choice;
    H().Frame();
  }
  ASSERT_EQ(TGame::Instance()->GetGameRecord()->GetMap(), "outpost");
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), kRaceChoice);
  for (const char* button : {"", "LeaveRaceChoice"}) {
    SCOPED_TRACE(button);
    if (*button == '\0') {
      Key(platform::VK_ESCAPE);
    } else {
      ASSERT_TRUE(H().ClickElement(button));
      H().Frame();
    }
    ASSERT_TRUE(H().Drew("Leave this battle before it begins?"));
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    ASSERT_EQ(H().ScreenName(), kSetUp);
    H().Frame();
    for (const std::string& choice : chosen) {
      const auto* element = dynamic_cast<const TButton*>(H().Screen().FindByName(choice));
      ASSERT_NE(element, nullptr) << choice;
      EXPECT_TRUE(element->IsPressed()) << choice << " is not the choice shown";
    }
    for (const char* defaults : {"ScenarioMapRandom", "Turns30", "FP20"}) {
      const auto* element = dynamic_cast<const TButton*>(H().Screen().FindByName(defaults));
      ASSERT_NE(element, nullptr) << defaults;
      EXPECT_FALSE(element->IsPressed()) << defaults;
    }
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), kRaceChoice);
    const TGameRecord& record = *TGame::Instance()->GetGameRecord();
    EXPECT_EQ(TrimText(record.GetMap()), "outpost");
    EXPECT_EQ(record.GetTurnLimit(), 15);
    EXPECT_EQ(record.GetForcePoints(), 60);
  }
}

TEST_F(WaysOutTest, AMissionsDeploymentLeadsBackToTheCampaignMenu) {
  Start();
  ASSERT_NO_FATAL_FAILURE(StartFirstMission());
  const std::string question = "Leave this mission before it begins?";
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question));
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question, "LeaveDeployment"));
  Key(platform::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), TPlayScreen::kScreenName);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kSinglePlayerMode);
}

TEST_F(WaysOutTest, TheCloseOfTheIntroScreenAndTheRaceChoiceEndsTheProgramAtOnce) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ExpectCloseEndsAtOnce(H()));
  Start();
  ASSERT_NO_FATAL_FAILURE(StartHotSeatGame());
  ASSERT_NO_FATAL_FAILURE(ExpectCloseEndsAtOnce(H()));
}

TEST_F(WaysOutTest, TheCloseOfADeploymentWithAUnitPlacedAsksAndOnlyItsLeavingAnswerCloses) {
  Start();
  ASSERT_NO_FATAL_FAILURE(StartHotSeatGame());
  Key('1');
  H().Frame();
  ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  EXPECT_FALSE(OrdersStandGiven());
  ASSERT_NO_FATAL_FAILURE(PlaceOneUnit());
  ASSERT_TRUE(OrdersStandGiven());
  // The close says that it closes the program, not that it leaves the battle.
  ASSERT_NO_FATAL_FAILURE(ExpectCloseAsksAndStays(H(), "Close the game before this battle begins?", 1));
  EXPECT_TRUE(OrdersStandGiven()) << "staying kept the unit placed";
  // The way back the question offers elsewhere is no way out of the window.
  ASSERT_NO_FATAL_FAILURE(ExpectCloseClosesTheGame(H(), {"Back to the set-up", "Leave this battle"}));
}

// A mission's close asks what its Escape asks of what is kept, but says that
// the program closes, as its leaving answer does.
TEST_F(WaysOutTest, TheCloseOfAMissionSaysThatTheProgramCloses) {
  Start();
  ASSERT_NO_FATAL_FAILURE(StartFirstMission());
  ASSERT_NO_FATAL_FAILURE(PlaceOneUnit());
  ASSERT_NO_FATAL_FAILURE(ExpectCloseAsksAndStays(H(), "Close the game before this mission begins?", 1));
  ASSERT_NO_FATAL_FAILURE(ExpectCloseClosesTheGame(H(), {"Leave this mission", "Back to the campaign menu"}));
}

TEST_F(WaysOutTest, TheCloseOfTheGameScreenAsksAsItsMenuDoesOnlyWithOrdersGiven) {
  Start();
  hot_seat_screens::TSeats seats(H());
  ASSERT_NO_FATAL_FAILURE(seats.StartNewGame());
  ASSERT_NO_FATAL_FAILURE(seats.DeployBoth());
  ASSERT_NO_FATAL_FAILURE(seats.OpenOrders());
  ASSERT_EQ(H().ScreenName(), TGameScreen::kScreenName);
  EXPECT_FALSE(OrdersStandGiven());
  // The first own unit told to hold.
  Key(platform::VK_TAB);
  Key('H');
  ASSERT_TRUE(OrdersStandGiven()) << "the hold order was not given";
  ASSERT_NO_FATAL_FAILURE(ExpectCloseAsksAndStays(H(), "Close the game? The game is kept", 1));
  EXPECT_TRUE(OrdersStandGiven()) << "staying kept the orders";
  // Closing is no concession, and no way back to a menu.
  ASSERT_NO_FATAL_FAILURE(ExpectCloseClosesTheGame(H(), {"Concede", "Leave the battle"}));

  // Without orders the close ends the program at once; so does a close no
  // player asked for (a termination signal), orders or none.
  for (const bool withOrders : {false, true}) {
    SCOPED_TRACE(withOrders);
    Start();
    hot_seat_screens::TSeats again(H());
    ASSERT_NO_FATAL_FAILURE(again.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(again.DeployBoth());
    ASSERT_NO_FATAL_FAILURE(again.OpenOrders());
    if (withOrders) {
      Key(platform::VK_TAB);
      Key('H');
      ASSERT_TRUE(OrdersStandGiven());
    }
    ASSERT_NO_FATAL_FAILURE(ExpectCloseEndsAtOnce(H(), withOrders));
  }
}

TEST_F(WaysOutTest, TheCloseOfALessonAsksWhetherToLeaveItAndTheTutorialMenuCloses) {
  Start();
  tutorial_player::TutorialPlayer player(H());
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  H().Frame(6);
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
  ASSERT_NO_FATAL_FAILURE(ExpectCloseAsksAndStays(H(), "Leave this lesson and close the game?", 1));
  ASSERT_NO_FATAL_FAILURE(ExpectCloseLeaves(H(), 0));

  Start();
  ASSERT_TRUE(H().ClickElement("TutorialMenu"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), "Tutorial Menu");
  ASSERT_NO_FATAL_FAILURE(ExpectCloseEndsAtOnce(H()));
}

TEST_F(WaysOutTest, TheFirstLanguageChoiceLeftByEscapeTakesEnglish) {
  HarnessSetup firstRun = battle_screens::ShippedInterface();
  firstRun.userSettings.clear();
  Start(firstRun);
  H().Frame();
  ASSERT_EQ(H().ScreenName(), "Language Selection");
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays("Go on in English?"));
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays("Go on in English?", "LeaveLanguage"));
  // Return takes the first answer.
  Key(platform::VK_ESCAPE);
  ASSERT_TRUE(QuestionShown());
  Key(platform::VK_RETURN);
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), kIntro);
  EXPECT_EQ(GetStringTable()->GetLanguage(), "ENG");
  // Kept for the next start, which asks no more.
  EXPECT_NE(H().Folder().Read("Configs/UserData.cfg").find("Language = ENG"), std::string::npos);
  EXPECT_TRUE(TGame::Instance()->IsLanguageChosen());
}

// Left as it was opened, the language screen has nothing to ask: Escape and
// its Back button go back at once. A language chosen and not confirmed is
// asked about first.
TEST_F(WaysOutTest, TheLanguageScreenOfTheMainMenuAsksOnlyWhenAnotherLanguageIsChosen) {
  Start();
  const std::string question = "Leave without changing the language?";
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "Back" : "Escape");
    ASSERT_NO_FATAL_FAILURE(OpenFromIntro("Language", "Language Selection"));
    if (byButton) {
      ASSERT_TRUE(H().ClickElement("LeaveLanguage"));
      H().Frame();
    } else {
      Key(platform::VK_ESCAPE);
    }
    EXPECT_FALSE(QuestionShown());
    H().Frame();
    EXPECT_EQ(H().ScreenName(), kIntro);
  }

  ASSERT_NO_FATAL_FAILURE(OpenFromIntro("Language", "Language Selection"));
  // The second row: another language than the one in force.
  std::vector<const TSwitch*> rows;
  for (std::size_t i = 0; i < H().Screen().ChildCount() && rows.empty(); ++i) {
    if (const auto* radio = dynamic_cast<const TNode*>(H().Screen().ChildAt(i))) {
      for (std::size_t j = 0; j < radio->ChildCount(); ++j) {
        if (const auto* row = dynamic_cast<const TSwitch*>(radio->ChildAt(j))) rows.push_back(row);
      }
    }
  }
  ASSERT_GE(rows.size(), 2u);
  H().Click(static_cast<int32_t>(rows[1]->ScreenPosition().x) + 2, static_cast<int32_t>(rows[1]->ScreenPosition().y) + 2);
  H().Frame();
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays(question));
  ASSERT_TRUE(H().ClickElement("LeaveLanguage"));
  H().Frame();
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), kIntro);
  EXPECT_EQ(GetStringTable()->GetLanguage(), "ENG");
}

// The designer's form: Escape leaves at once while no name is typed, and
// asks once one is; the answer to stay keeps the name in its field.
TEST_F(WaysOutTest, TheDesignerFormAsksBeforeATypedNameIsLost) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenFromIntro("StartMapDesigner", "Map Designer Start"));
  Key(platform::VK_ESCAPE);
  EXPECT_FALSE(QuestionShown());
  H().Frame();
  EXPECT_EQ(H().ScreenName(), kIntro);

  ASSERT_NO_FATAL_FAILURE(OpenFromIntro("StartMapDesigner", "Map Designer Start"));
  ASSERT_TRUE(H().ClickElement("DesignerName"));
  H().Type("Keep");
  H().Frame();
  ASSERT_NO_FATAL_FAILURE(ExpectQuestionThatStays("Leave without making the map \"Keep\"?"));
  const auto* field = dynamic_cast<const TEditBox*>(H().Screen().FindByName("DesignerName"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetEditedText(), "Keep");
  Key(platform::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), kIntro);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kFrontEndMode);
}

class DesignerWaysOutTest : public designer_map::DesignerFixture {
 protected:
  // The designer's screen with a new map of the name, from the home screen.
  static void OpenNewMap(designer_screens::TDesignerDriver& d, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(d.OpenStartScreen());
    ASSERT_NO_FATAL_FAILURE(d.CreateMap(name, 30, "city"));
  }

  // A deployment box drawn with "D" held: a change the map's files do not
  // hold yet.
  static void DrawABox(designer_screens::TDesignerDriver& d) {
    d.harness_.KeyDown('D');
    d.HoldDrag(2, 15, 10, 19);
    d.harness_.KeyUp('D');
    ASSERT_GT(designer_screens::DeployTilesOf(0), 0);
  }

  static bool Asked(ScreenHarness& h) { return h.Manager().IsQuestionShown(); }

  static void Answer(ScreenHarness& h, std::size_t choice) {
    ASSERT_TRUE(Asked(h));
    ASSERT_TRUE(h.ClickElement(ChoiceButtonName(choice)));
    h.Frame(3);
  }

  static void Press(ScreenHarness& h, uint32_t key) {
    h.Press(key);
    h.Frame();
  }
};

TEST_F(DesignerWaysOutTest, WithNothingUnsavedEscapeAsksAndTheMainMenuLeavesAtOnce) {
  designer_screens::TDesignerDriver d(battle_screens::ShippedInterface());
  ScreenHarness& h = d.harness_;
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Quiet"));
  Press(h, platform::VK_ESCAPE);
  ASSERT_TRUE(Asked(h));
  EXPECT_TRUE(h.Drew("Leave the map designer?"));
  // Escape again stays.
  Press(h, platform::VK_ESCAPE);
  h.Frame();
  EXPECT_FALSE(Asked(h));
  EXPECT_EQ(h.ScreenName(), "Map Designer");
  Press(h, platform::VK_ESCAPE);
  ASSERT_NO_FATAL_FAILURE(Answer(h, 0));
  EXPECT_EQ(h.ScreenName(), kIntro);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), kFrontEndMode);

  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Quiet"));
  ASSERT_TRUE(h.ClickElement("MainMenu"));
  h.Frame(3);
  EXPECT_FALSE(Asked(h));
  EXPECT_EQ(h.ScreenName(), kIntro);
}

TEST_F(DesignerWaysOutTest, UnsavedChangesAreSavedDiscardedOrKeptAsThePlayerAnswers) {
  designer_screens::TDesignerDriver d(battle_screens::ShippedInterface());
  ScreenHarness& h = d.harness_;
  const std::string map = "Map/Edited.map";
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Edited"));
  ASSERT_NO_FATAL_FAILURE(DrawABox(d));
  // The Main Menu asks first; the last answer stays with the work.
  ASSERT_TRUE(h.ClickElement("MainMenu"));
  h.Frame();
  ASSERT_TRUE(Asked(h));
  EXPECT_TRUE(h.Drew("changes that are not saved"));
  ASSERT_NO_FATAL_FAILURE(Answer(h, 2));
  EXPECT_EQ(h.ScreenName(), "Map Designer");
  EXPECT_GT(designer_screens::DeployTilesOf(0), 0);
  // Escape asks the same; leaving without saving writes nothing.
  Press(h, platform::VK_ESCAPE);
  EXPECT_TRUE(h.Drew("changes that are not saved"));
  ASSERT_NO_FATAL_FAILURE(Answer(h, 1));
  EXPECT_EQ(h.ScreenName(), kIntro);
  EXPECT_FALSE(fs::exists(map));

  // Saving and leaving writes the map with the box.
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Edited"));
  ASSERT_NO_FATAL_FAILURE(DrawABox(d));
  ASSERT_TRUE(h.ClickElement("MainMenu"));
  h.Frame();
  ASSERT_NO_FATAL_FAILURE(Answer(h, 0));
  EXPECT_EQ(h.ScreenName(), kIntro);
  ASSERT_TRUE(fs::exists(map));
  EXPECT_FALSE(designer_screens::FileBytes("Map/Edited.ara").empty());

  // The map opened again and changed, then saved from the strip: nothing is
  // left unsaved, and the Main Menu leaves at once.
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Edited"));
  h.KeyDown('D');
  d.HoldDrag(2, 25, 10, 28);
  h.KeyUp('D');
  ASSERT_TRUE(h.ClickElement("SaveMap"));
  h.Frame(2);
  ASSERT_TRUE(h.Drew("The map was saved"));
  ASSERT_NO_FATAL_FAILURE(Answer(h, 0));
  ASSERT_TRUE(h.ClickElement("MainMenu"));
  h.Frame(3);
  EXPECT_FALSE(Asked(h));
  EXPECT_EQ(h.ScreenName(), kIntro);
}

TEST_F(DesignerWaysOutTest, TheCloseAsksOnlyOverUnsavedChangesAndSavesBeforeItCloses) {
  designer_screens::TDesignerDriver d(battle_screens::ShippedInterface());
  ScreenHarness& h = d.harness_;
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Edited"));
  ASSERT_NO_FATAL_FAILURE(DrawABox(d));
  ASSERT_NO_FATAL_FAILURE(ExpectCloseAsksAndStays(h, "changes that are not saved", 2));
  EXPECT_FALSE(fs::exists("Map/Edited.map"));
  CloseWindow(h);
  ASSERT_TRUE(h.Drew("Save and leave"));
  ASSERT_NO_FATAL_FAILURE(AnswerClose(h, 0));
  EXPECT_TRUE(fs::exists("Map/Edited.map"));
  EXPECT_FALSE(designer_screens::FileBytes("Map/Edited.ara").empty());
  EXPECT_TRUE(Quitting());
}

TEST_F(DesignerWaysOutTest, TheCloseLeavesWithoutSavingOnItsAnswer) {
  designer_screens::TDesignerDriver d(battle_screens::ShippedInterface());
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Dropped"));
  ASSERT_NO_FATAL_FAILURE(DrawABox(d));
  ASSERT_NO_FATAL_FAILURE(ExpectCloseLeaves(d.harness_, 1));
  EXPECT_FALSE(fs::exists("Map/Dropped.map"));
}

TEST_F(DesignerWaysOutTest, WithNothingUnsavedTheCloseEndsTheProgramAtOnce) {
  designer_screens::TDesignerDriver d(battle_screens::ShippedInterface());
  ASSERT_NO_FATAL_FAILURE(OpenNewMap(d, "Quiet"));
  ASSERT_NO_FATAL_FAILURE(ExpectCloseEndsAtOnce(d.harness_));
}

}  // namespace
