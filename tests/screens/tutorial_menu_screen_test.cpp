// The tutorial menu resets the tutorial mode when it opens, and only that
// mode; its quit button returns to the front end.
#include "screens/tutorial_menu_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "support/screen_harness.h"

namespace {

using testing_screens::ScreenHarness;

class RecordingMode : public TGameMode {
 public:
  RecordingMode(int number, int& resets) : number_(number), resets_(resets) {}
  void Update() override {
    if (TScreenHost* host = GetScreenHost()) host->Think();
  }
  void Enter() override {}
  int GetModeNumber() const override { return number_; }
  void Reset() override { ++resets_; }

 private:
  int number_;
  int& resets_;
};

TEST(TutorialMenuScreenTest, OpeningItResetsOnlyTheTutorialMode) {
  for (const int mode : {4, 0, 1, 6}) {
    SCOPED_TRACE(mode);
    ScreenHarness harness;
    harness.Frame();
    int resets = 0;
    TGame::Instance()->AdoptMode(std::make_unique<RecordingMode>(mode, resets));
    harness.Manager().RequestScreen("Tutorial Menu");
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), "Tutorial Menu");
    EXPECT_EQ(harness.Screen().GetTypeName(), TTutorialMenuScreen::kTypeName);
    EXPECT_EQ(resets, mode == 4 ? 1 : 0);
    // Each opening starts the tutorial afresh.
    harness.Manager().RequestScreen("Intro Screen");
    harness.Frame();
    harness.Manager().RequestScreen("Tutorial Menu");
    harness.Frame();
    EXPECT_EQ(resets, mode == 4 ? 2 : 0);
  }
}

// The lessons the settings record as gone through are marked on the menu,
// and only those; a number that is no lesson's changes nothing.
TEST(TutorialMenuScreenTest, FinishedLessonsAreMarked) {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = ENG\n  FinishedLessons = 2,4,9\n";
  ScreenHarness harness(setup);
  harness.Frame();
  harness.Manager().RequestScreen("Tutorial Menu");
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), "Tutorial Menu");
  std::vector<std::string> marked;
  for (const std::string& text : harness.DrawnTexts()) {
    if (text.find("(finished)") != std::string::npos) marked.push_back(text);
  }
  EXPECT_EQ(marked, (std::vector<std::string>{"2. Giving Fire (finished)", "4. A Small Battle (finished)"}));
}

TEST(TutorialMenuScreenTest, QuittingReturnsToTheFrontEndsHome) {
  ScreenHarness harness;
  harness.Frame();
  int resets = 0;
  TGame::Instance()->AdoptMode(std::make_unique<RecordingMode>(4, resets));
  harness.Manager().RequestScreen("Tutorial Menu");
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Leave"));
  harness.Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
}

}  // namespace
