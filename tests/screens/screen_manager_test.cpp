// The screen manager as a player meets it: switches at the end of the frame,
// the history, the message dialogue's modality.
#include "screens/screen_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/string_table.h"
#include "display/map_view.h"
#include "screens/intro_screen.h"
#include "screens/message_dialogue.h"
#include "screens/screen.h"
#include "session/game.h"
#include "shown_box.h"
#include "support/screen_harness.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;
using testing_screens::ShownBox;
using testing_screens::TShownBox;

constexpr uint32_t kEscapeKey = 0x1B;

using testing_screens::AccountFile;

HarnessSetup WithAccount() {
  HarnessSetup setup;
  setup.playerFile = AccountFile("Ann", "ann@example.net", "secret");
  return setup;
}

TEST(ScreenManagerTest, TheProgramOpensOnTheIntroScreenAtTheEndOfItsFirstFrame) {
  ScreenHarness harness;
  EXPECT_EQ(harness.ScreenName(), "");
  EXPECT_EQ(harness.Manager().GetRequestedName(), "Intro Screen");
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(harness.Screen().GetTypeName(), TIntroScreen::kTypeName);
  EXPECT_TRUE(harness.Manager().GetHistory().empty());
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Your account"));
}

// A click asks for a screen; the screen changes only in the next frame, and
// until then the old screen hears neither the mouse nor the keys.
TEST(ScreenManagerTest, ASwitchWaitsForTheFrameAndTheOldScreenHearsNothingMeanwhile) {
  ScreenHarness harness(WithAccount());
  harness.Frame();
  TScreen* intro = &harness.Screen();
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  EXPECT_EQ(&harness.Screen(), intro);
  EXPECT_EQ(harness.Manager().GetRequestedName(), "Start Screen");
  // Both would quit the game if the intro screen still heard them.
  ASSERT_TRUE(harness.ClickElement("Quit"));
  harness.Press(kEscapeKey);
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Start Screen");
  EXPECT_FALSE(harness.Manager().IsSwitchPending());
  EXPECT_EQ(harness.Manager().GetHistory(), std::vector<std::string>{"Intro Screen"});
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Challenge"));
}

// "Back" (a button, and the B accelerator) returns to the screen left,
// taking it from the history; with nothing left nothing happens.
TEST(ScreenManagerTest, BackReturnsAlongTheHistory) {
  ScreenHarness harness(WithAccount());
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Start Screen");
  harness.Press('B');
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_TRUE(harness.Manager().GetHistory().empty());
  // The empty screen the program starts with is not one to return to.
  TScreen* intro = &harness.Screen();
  ASSERT_TRUE(harness.ClickElement("Back"));
  EXPECT_FALSE(harness.Manager().IsSwitchPending());
  harness.Frame();
  EXPECT_EQ(&harness.Screen(), intro);
}

// Two requests before one frame: the second wins and the history holds the
// screen left once per request.
TEST(ScreenManagerTest, TheLastRequestOfAFrameWins) {
  ScreenHarness harness(WithAccount());
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  harness.Manager().RequestScreen("Tutorial Menu");
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Tutorial Menu");
  EXPECT_EQ(harness.Manager().GetHistory(), (std::vector<std::string>{"Intro Screen", "Intro Screen"}));
}

class CountingScreen : public TScreen {
 public:
  CountingScreen(const std::string& name, int& shown) : TScreen(name), shown_(shown) {}
  void OnShown() override { ++shown_; }

 private:
  int& shown_;
};

class CountingFactory : public TScreenFactory {
 public:
  explicit CountingFactory(int& shown) : shown_(shown) {}
  std::unique_ptr<TScreen> Create(const std::string& name) override {
    return std::make_unique<CountingScreen>(name, shown_);
  }

 private:
  int& shown_;
};

TEST(ScreenManagerTest, EachScreenIsToldOnceThatItIsShown) {
  ScreenHarness harness;
  int shown = 0;
  harness.Manager().SetFactory(std::make_unique<CountingFactory>(shown));
  harness.Frame(3);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  harness.Manager().RequestScreen("Start Screen");
  harness.Frame(2);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(harness.ScreenName(), "Start Screen");
}

// An unknown name and a name whose class this build lacks give a plain
// screen of that name's section.
TEST(ScreenManagerTest, NamesWithoutAClassGivePlainScreensOfTheirSection) {
  ScreenHarness harness;
  harness.Frame();
  for (const std::string name : {"Basic Challenge Screen", "No Such Screen"}) {
    harness.Manager().RequestScreen(name);
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), name);
    EXPECT_EQ(harness.Screen().GetTypeName(), TScreen::kTypeName);
  }
  EXPECT_EQ(harness.Screen().ChildCount(), 0u);
  TGameScreenFactory factory;
  EXPECT_EQ(factory.Create("Intro Screen")->GetTypeName(), TIntroScreen::kTypeName);
  EXPECT_EQ(factory.Create("Intro Screen ")->GetTypeName(), TScreen::kTypeName);
}

// The account message over the screen: it alone hears the mouse and the
// keys, the screen below still thinks, and "OK" removes it at the next frame.
TEST(ScreenManagerTest, TheDialogueIsModalAndClosesAtTheNextFrame) {
  ScreenHarness harness;
  harness.Frame();
  TScreen* intro = &harness.Screen();
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  ASSERT_TRUE(harness.Manager().IsDialogueShown());
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Please fill in your name"));
  EXPECT_TRUE(harness.Drew("OK"));
  ASSERT_TRUE(harness.ClickElement("Quit"));
  harness.Press(kEscapeKey);
  EXPECT_FALSE(TGame::Instance()->IsQuitting());

  ASSERT_TRUE(harness.ClickElement("Dialogue"));
  EXPECT_TRUE(harness.Manager().IsDialogueClosePending());
  EXPECT_NE(harness.Screen().FindByName(TScreenManager::kDialogueName), nullptr);
  harness.Frame();
  EXPECT_FALSE(harness.Manager().IsDialogueShown());
  EXPECT_EQ(harness.Screen().FindByName(TScreenManager::kDialogueName), nullptr);
  EXPECT_EQ(&harness.Screen(), intro);
  harness.Press(kEscapeKey);
  EXPECT_TRUE(TGame::Instance()->IsQuitting());
}

// A request while the dialogue is on show is dropped at the end of the
// frame, leaves no trace in the history however many frames the dialogue
// stays, and does not come back when the dialogue closes.
TEST(ScreenManagerTest, ARequestUnderTheDialogueIsDroppedWithoutTouchingTheHistory) {
  ScreenHarness harness;
  harness.Frame();
  TScreen* intro = &harness.Screen();
  const std::vector<std::string> history = harness.Manager().GetHistory();
  ASSERT_TRUE(harness.ClickElement("Validate"));
  EXPECT_TRUE(harness.Manager().IsDialogueShown());
  EXPECT_EQ(harness.Manager().GetRequestedName(), "Intro Screen");
  harness.Frame(4);
  EXPECT_FALSE(harness.Manager().IsSwitchPending());
  EXPECT_EQ(harness.Manager().GetHistory(), history);
  EXPECT_EQ(&harness.Screen(), intro);
  ASSERT_TRUE(harness.ClickElement("Dialogue"));
  harness.Frame(2);
  EXPECT_EQ(&harness.Screen(), intro);
  EXPECT_EQ(harness.Manager().GetHistory(), history);
}

TEST(ScreenManagerTest, ASecondDialogueReplacesTheFirst) {
  ScreenHarness harness;
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  TWidget* first = harness.Screen().FindByName(TScreenManager::kDialogueName);
  const TDialoguePositions at =
      CentredDialoguePositions({-200, -110, 200, 30, -180, -90, 180, -10, 0, -10, 0, -6});
  harness.Manager().ShowMessageDialogue("Second", at[0], at[1], at[2], at[3], at[4], at[5]);
  TWidget* second = harness.Screen().FindByName(TScreenManager::kDialogueName);
  ASSERT_NE(second, nullptr);
  std::size_t dialogues = 0;
  for (std::size_t i = 0; i < harness.Screen().ChildCount(); ++i) {
    dialogues += harness.Screen().ChildAt(i)->GetName() == TScreenManager::kDialogueName ? 1 : 0;
  }
  EXPECT_EQ(dialogues, 1u);
  EXPECT_NE(first, nullptr);
  harness.Frame();
  EXPECT_TRUE(harness.Drew("Second"));
  EXPECT_FALSE(harness.Drew("Please fill in"));
}

// What a dialogue tells is drawn in the window's code page: the program's
// own Windows-1252 text (a German text of the string table among it) as it
// is, a name of the desktop (UTF-8) by its characters, and "?" for a
// character the code page lacks; in a message and in a question alike.
TEST(ScreenManagerTest, ADialogueDrawsItsTextInTheWindowsCodePage) {
  HarnessSetup setup;
  setup.userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = DEU\n";
  ScreenHarness harness(setup);
  harness.Frame();
  GetStringTable()->EnsureSection("Interface");
  struct TCase {
    const char* name;
    std::string told;
    std::string drawn;
  };
  const TCase cases[] = {
      {"a German text of the string table", GetStringTable()->TranslateIn("Interface", "@373"),
       "Dieses Spiel legt die Rasse fest, die du spielst. Bitte w\xE4hle die Rasse, die es nennt."},
      {"a path of the desktop", "Die Datei /K\xC3\xB6ln/Z\xC3\xBCrich ist besch\xE4" "digt.",
       "Die Datei /K\xF6ln/Z\xFCrich ist besch\xE4" "digt."},
      {"characters the code page lacks", "In /\xC5\x81\xC3\xB3" "d\xC5\xBA/a\xEF\xBF\xBD" "b \xE2\x82\xAC",
       "In /?\xF3" "d?/a?b \x80"},
  };
  const TDialoguePositions at = CentredDialoguePositions({-200, -110, 200, 30, -180, -90, 180, -10, 0, -10, 0, -6});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    harness.Manager().ShowMessageDialogue(c.told, at[0], at[1], at[2], at[3], at[4], at[5]);
    harness.Frame();
    EXPECT_NE(harness.DrawnJoined().find(c.drawn), std::string::npos) << harness.DrawnJoined();
    harness.Manager().ShowChoiceDialogue(c.told, {{"OK", nullptr}});
    harness.Frame();
    EXPECT_NE(harness.DrawnJoined().find(c.drawn), std::string::npos) << harness.DrawnJoined();
    // The question keeps the text as it was told.
    EXPECT_EQ(harness.Manager().GetQuestionText(), c.told);
    ASSERT_TRUE(harness.ClickElement(ChoiceButtonName(0)));
    harness.Frame();
  }
}

// A message box given its place stands whole on the screen at each size the
// game offers, whatever its text: a text past what fits is cut with "..."
// and drawn from its first words; the box of the orders a hot-seat turn
// left out, eight lines long, is told whole. Each place is one the game
// gives a box.
TEST(ScreenManagerTest, AMessageOfAnyLengthIsToldInABoxThatFitsTheScreen) {
  std::string endless;
  while (endless.size() < 100000) endless += "word" + std::to_string(endless.size() % 7) + " ";
  const std::string leftOut =
      "Orders that the rules do not allow were left out of the turn:\n5 x player 1 deploys a Grenadier of another "
      "race\n2 x player 2 gives an order to a unit of player 1\n3 x player 1 attacks with no weapon\n"
      "player 2 walks a unit off the map\nplayer 1 lays an egg without a queen\n4 x player 2 deploys outside its area\n...";
  const std::array<float, 12> hotSeat = {-300, -90, 300, 90, -280, -80, 280, 50, 0, 50, 0, 54};
  const std::array<float, 12> account = {-200, -110, 200, 30, -180, -90, 180, -10, 0, -10, 0, -6};
  const std::array<float, 12> noAddress = {-300, -245, 300, -145, -280, -235, 280, -185, 0, -185, 0, -181};
  struct TCase {
    const char* name;
    const std::string& text;
    std::array<float, 12> place;
    bool cut;
  };
  const TCase cases[] = {
      {"100,000 characters in the hot-seat box", endless, hotSeat, true},
      {"100,000 characters in the account box", endless, account, true},
      {"100,000 characters in the box of a missing address", endless, noAddress, true},
      {"the eight lines of orders left out", leftOut, hotSeat, false},
  };
  const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    HarnessSetup setup;
    setup.userSettings += "  FullScreen = false\n  WindowWidth = " + std::to_string(width) +
                          "\n  WindowHeight = " + std::to_string(height) + "\n";
    ScreenHarness harness(setup);
    harness.Frame();
    ASSERT_EQ(TMapView::Instance()->GetScreenHeight(), height);
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.name);
      const TDialoguePositions at = CentredDialoguePositions(c.place);
      harness.Manager().ShowMessageDialogue(c.text, at[0], at[1], at[2], at[3], at[4], at[5]);
      harness.Frame();
      const TShownBox box = ShownBox(harness, "Dialogue");
      ASSERT_TRUE(box.shown);
      EXPECT_EQ(testing_screens::EndsCut(box) && box.text.size() < c.text.size(), c.cut) << box.text;
      EXPECT_EQ(c.text.rfind(box.text.substr(0, box.text.size() - (c.cut ? 3 : 0)), 0), 0u) << box.text;
      testing_screens::ExpectOnTheScreen(box, width, height);
      // The first line is drawn, not scrolled above.
      EXPECT_TRUE(harness.Drew(c.text.substr(0, 20)))
          << harness.DrawnJoined();
      ASSERT_TRUE(harness.ClickElement("Dialogue"));
      harness.Frame();
      EXPECT_FALSE(harness.Manager().IsDialogueShown());
    }
  }
}

}  // namespace
