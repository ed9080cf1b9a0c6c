// When the tutorial's directions run at all, and their waits on the battle's
// clock and orders, over screens that stand in for the real ones: the
// screen on show and its elements are whatever each case says.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/battle_session.h"
#include "session/screen_host.h"
#include "session/tutorial_mode.h"
#include "sim/clock.h"
#include "support/quiet_screen_host.h"
#include "support/temp_folder.h"
#include "world/sides.h"

namespace {

// A screen of the given name whose elements are those the case puts there.
class TStandInScreens final : public TQuietScreenHost {
 public:
  void RequestScreen(const std::string& name) override { requested = name; }
  std::string GetScreenName() const override { return screen; }
  bool HasElement(const std::string& name) const override { return elements.count(name) != 0; }
  bool IsElementOn(const std::string& name) const override {
    const auto found = elements.find(name);
    return found != elements.end() && found->second;
  }
  void SetElementActive(const std::string& name, bool active) override { switched[name] = active; }
  void SetControlsEnabled(bool enabled) override { controls = enabled ? "on" : "off"; }
  void RemoveElement(const std::string& name) override { elements.erase(name); }

  std::string screen = "Game Screen";
  std::map<std::string, bool> elements;
  std::map<std::string, bool> switched;
  std::string controls;
  std::string requested;
};

class TutorialDirectionsOnStandInScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto screens = std::make_unique<TStandInScreens>();
    screens_ = screens.get();
    InstallScreenHost(std::move(screens));
    TSides::Instance()->SetCurrentSide(0);
    mode_ = std::make_unique<TTutorialMode>();
  }
  void TearDown() override {
    mode_.reset();
    TSides::Instance()->SetCurrentSide(0);
    InstallScreenHost(nullptr);
  }

  // The first tutorial with these directions, from their first line.
  void Start(const std::string& directions) {
    folder_.Write("Configs/tutorial1.cfg", "# directions of the tests\n[Directions]\n" + directions);
    mode_->Reset();
    mode_->StartTutorial(1);
    ASSERT_FALSE(mode_->GetScriptLines().empty());
  }

  TTempFolder folder_;
  TStandInScreens* screens_ = nullptr;
  std::unique_ptr<TTutorialMode> mode_;
};

TEST_F(TutorialDirectionsOnStandInScreensTest, TheyRunOnlyOnTheLessonsScreensInThePlayersPhasePastAnyOpenDialogue) {
  // The dialogue's button: absent, not yet pressed, pressed.
  enum class TDialogue { kNone, kWaiting, kPressed };
  struct TCase {
    const char* screen;
    int32_t side;
    TDialogue dialogue;
    bool runs;
  };
  const TCase cases[] = {
      {"Tutorial Menu", 0, TDialogue::kNone, true},
      {"Choose Race Screen", 0, TDialogue::kNone, true},
      {"Deployment Screen", 0, TDialogue::kNone, true},
      {"Game Screen", 0, TDialogue::kNone, true},
      {"Game Screen", 0, TDialogue::kPressed, true},
      {"Game Screen", 0, TDialogue::kWaiting, false},
      {"Game Screen", 1, TDialogue::kNone, false},
      {"Deployment Screen", 1, TDialogue::kNone, false},
      {"Splash Screen", 0, TDialogue::kNone, false},
      {"MidDeploySplash Screen", 0, TDialogue::kNone, false},
      {"Game Over Screen", 0, TDialogue::kNone, false},
      {"Intro Screen", 0, TDialogue::kNone, false},
      {"", 0, TDialogue::kNone, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + ", side " + std::to_string(c.side) + ", dialogue " +
                 std::to_string(static_cast<int>(c.dialogue)));
    ASSERT_NO_FATAL_FAILURE(Start("Enable | SendButton\nExit\n"));
    screens_->screen = c.screen;
    screens_->elements.clear();
    screens_->switched.clear();
    if (c.dialogue != TDialogue::kNone) {
      screens_->elements[TTutorialMode::kDialogueElement] = c.dialogue == TDialogue::kPressed;
    }
    TSides::Instance()->SetCurrentSide(c.side);
    mode_->RunScript();
    TSides::Instance()->SetCurrentSide(0);
    EXPECT_EQ(mode_->GetStep(), c.runs ? 1 : 0);
    EXPECT_EQ(screens_->switched.count("SendButton"), c.runs ? 1U : 0U);
    // One line a call: the way back to the menu waits for the next.
    EXPECT_EQ(screens_->requested, "");
  }
}

// The commands that act at once, each with what it does to the screen, and
// then let the next line run at the next call.
TEST_F(TutorialDirectionsOnStandInScreensTest, CommandsThatActAtOnceGoOnToTheNextLine) {
  struct TCase {
    const char* line;
    std::map<std::string, bool> switched;
    const char* controls;
    const char* requested;
    bool dialogueStays;
  };
  const TCase cases[] = {
      {"Disable | SendButton", {{"SendButton", false}}, "", "", true},
      {"Enable | SendButton", {{"SendButton", true}}, "", "", true},
      {"DisableControls", {}, "off", "", true},
      {"EnableControls", {}, "on", "", true},
      {"DestroyDialogue", {}, "", "", false},
      {"ClearHighlight", {}, "", "", true},
      {"Highlight | Nothing | Here", {}, "", "", true},
      {"Highlight", {}, "", "", true},
      {"Centre | 3, 4", {}, "", "", true},
      {"Exit", {}, "", "Tutorial Menu", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_NO_FATAL_FAILURE(Start(std::string(c.line) + "\nCondition | Weather\n"));
    screens_->elements = {{TTutorialMode::kDialogueNode, true}};
    screens_->switched.clear();
    screens_->controls.clear();
    screens_->requested.clear();
    mode_->RunScript();
    EXPECT_EQ(mode_->GetStep(), 1);
    EXPECT_EQ(screens_->switched, c.switched);
    EXPECT_EQ(screens_->controls, c.controls);
    EXPECT_EQ(screens_->requested, c.requested);
    EXPECT_EQ(screens_->elements.count(TTutorialMode::kDialogueNode) == 1, c.dialogueStays);
    EXPECT_FALSE(mode_->HasInterfaceHighlight());
    EXPECT_FALSE(mode_->HasMapHighlight());
    // The next line is a condition of no known kind: it holds.
    mode_->RunScript();
    EXPECT_EQ(mode_->GetStep(), 1);
  }
}

TEST_F(TutorialDirectionsOnStandInScreensTest, ATimeConditionWaitsUntilTheTurnClockIsPastItsMoment) {
  // The turn clock keeps whole thousandths.
  struct TCase {
    float clock;
    const char* moment;
    bool advances;
  };
  const TCase cases[] = {
      {0.0f, "5", false},   {4.999f, "5", false}, {5.0f, "5", true},   {5.001f, "5", true},
      {5.0f, "5.001", false}, {2.0f, "0", true},    {0.0f, "0", true},   {3.0f, "-1", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.clock) + " against " + c.moment);
    ASSERT_NO_FATAL_FAILURE(Start(std::string("Condition | Time | ") + c.moment + "\nExit\n"));
    mode_->GetCurrentSession().GetTurnClock().SetTime(c.clock);
    mode_->RunScript();
    EXPECT_EQ(mode_->GetStep(), c.advances ? 1 : 0);
    // A line that waits runs again at each call and still waits.
    mode_->RunScript();
    EXPECT_EQ(mode_->GetStep(), c.advances ? 2 : 0);
  }
}

TEST_F(TutorialDirectionsOnStandInScreensTest, AnOrderConditionWithNoOrdersGivenHoldsAndVetsOrdersByItsLine) {
  ASSERT_NO_FATAL_FAILURE(Start("Condition | Order | Movement | 4, 5\nExit\n"));
  TBattleSession& session = mode_->GetCurrentSession();
  ASSERT_TRUE(session.GetOrderFilter().empty());
  for (int32_t call = 0; call < 3; ++call) mode_->RunScript();
  EXPECT_EQ(mode_->GetStep(), 0);
  // While the line waits the session vets orders against the whole line.
  EXPECT_EQ(session.GetOrderFilter(), (std::vector<std::string>{"Condition", "Order", "Movement", "4, 5"}));
}

}  // namespace
