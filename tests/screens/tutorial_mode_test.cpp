// The tutorial as a player meets it: from the intro screen to the tutorial
// menu, a tutorial started by its button, and its directions at work on the
// screens of the battle's set-up: a dialogue closed by its button, a
// highlight over an element and one on the map, an element switched off
// that refuses a click, a condition met by a button and one by an order
// given with the mouse (an order the directions do not expect is refused),
// a delay, and the way back to the tutorial menu. Input goes in as window
// messages only.
#include "session/tutorial_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/log.h"
#include "app/message_stream.h"
#include "app/text_utils.h"
#include "battle_screens.h"
#include "display/image/png_image.h"
#include "display/map_view.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/process_state.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/unit_type.h"
#include "sim/world.h"
#include "world/sides.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::HarnessSetup;
using testing_screens::ReadFixture;
using testing_screens::ScreenHarness;

// A square of the first side on the Foundry, where the directions expect
// the player's first unit, and another square of that side.
const TVector3 kExpectedSquare(7.0f, 18.0f, 0.0f);
const TVector3 kOtherSquare(9.0f, 18.0f, 0.0f);

std::string PointText(const TVector3& point) {
  return FloatToString(point.x, 2) + ", " + FloatToString(point.y, 2);
}

// Time stands still but when the test moves it on, so that a delay is
// exactly as long as the test says.
class TStoppedClock {
 public:
  TStoppedClock() {
    platform::SetTickSource([this] { return ticks_; });
  }
  ~TStoppedClock() { platform::SetTickSource(nullptr); }
  void Advance(uint64_t milliseconds) { ticks_ += milliseconds; }

 private:
  uint64_t ticks_ = 100000;
};

// The shipped screens, with the tutorial of the tests in place of the
// fourth and the Foundry as its map.
HarnessSetup TutorialSetup(const std::string& script) {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.prepare = [script](TTempFolder& folder) {
    folder.Write("Configs/tutorial4.cfg", script);
    folder.Write("Languages/ENG/Tutorial4_ENG.cfg", ReadFixture("tutorial/Tutorial4_ENG.cfg"));
    fs::create_directories(folder.Path("TutorialMaps"));
    // Nothing of the shipped lesson's own map stays beside the Foundry's.
    for (const char* extension : {".pts", ".nde", ".vsn"}) {
      fs::remove(folder.Path(std::string("TutorialMaps/Tutorial4") + extension));
    }
    for (const char* extension : {".map", ".ara"}) {
      fs::copy_file(folder.Path(std::string("Map/Foundry") + extension),
                    folder.Path(std::string("TutorialMaps/Tutorial4") + extension), fs::copy_options::overwrite_existing);
    }
  };
  return setup;
}

std::string FixtureScript() {
  return ReplaceAll(ReadFixture("tutorial/tutorial4.cfg"), "DEPLOY_POINT", PointText(kExpectedSquare));
}

TTutorialMode* Tutorial() { return dynamic_cast<TTutorialMode*>(TGame::Instance()->GetCurrentMode()); }

class TutorialModeTest : public ::testing::Test {
 protected:
  // From the intro screen to the tutorial menu, by its button.
  void OpenMenu() {
    harness_->Frame();
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(H().ClickElement("TutorialMenu"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Tutorial Menu");
    ASSERT_NE(Tutorial(), nullptr);
    EXPECT_EQ(TGame::Instance()->GetModeNumber(), 4);
  }
  ScreenHarness& H() { return *harness_; }
  const std::string& Line() const {
    static const std::string none = "(past the end)";
    const TTutorialMode& mode = *Tutorial();
    const auto step = static_cast<std::size_t>(mode.GetStep());
    return step < mode.GetScriptLines().size() ? mode.GetScriptLines()[step] : none;
  }

  TStoppedClock clock_;
  std::unique_ptr<ScreenHarness> harness_;
};

TEST_F(TutorialModeTest, TheDirectionsDriveTheScreensOfTheSetUp) {
  harness_ = std::make_unique<ScreenHarness>(TutorialSetup(FixtureScript()));
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  TTutorialMode& mode = *Tutorial();

  // The button starts the tutorial: the battle is set up and the player
  // chooses his race, under the first dialogue of the directions.
  ASSERT_TRUE(H().ClickElement("Tutorial4"));
  EXPECT_EQ(mode.GetTutorialNumber(), 4);
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen") << mode.GetFailure();
  EXPECT_EQ(Line(), "ButtonText | @2");
  ASSERT_NE(H().Screen().FindByName(TTutorialMode::kDialogueNode), nullptr);
  H().Frame();
  EXPECT_TRUE(H().Drew("Welcome to the drill.")) << "the dialogue's text comes from the tutorial's language section";
  // The dialogue holds the directions until its button is pressed.
  H().Frame(3);
  EXPECT_EQ(Line(), "ButtonText | @2");
  ASSERT_TRUE(H().ClickElement("Dialogue"));
  H().Frame();
  EXPECT_EQ(H().Screen().FindByName(TTutorialMode::kDialogueNode), nullptr);

  // A highlight over the Marines' button until the player presses it.
  H().Frame(2);
  ASSERT_EQ(Line(), "Condition | InterfaceObject | RaceMarine");
  ASSERT_TRUE(mode.HasInterfaceHighlight());
  EXPECT_EQ(mode.GetHighlightedElement(), "RaceMarine");
  TVector3 button;
  H().Screen().FindByName("RaceMarine")->GetScreenPosition(button);
  EXPECT_EQ(mode.GetInterfaceHighlightPosition().x, button.x);
  EXPECT_EQ(mode.GetInterfaceHighlightPosition().y, button.y);
  H().Frame(3);
  EXPECT_EQ(Line(), "Condition | InterfaceObject | RaceMarine");
  // The window grows: the button stands elsewhere, and its highlight with it.
  H().Send(platform::WM_SIZE, platform::SIZE_RESTORED,
           platform::MakeLParam(TWidget::DisplayWidth() + 160, TWidget::DisplayHeight() + 120));
  H().Frame();
  TVector3 moved;
  H().Screen().FindByName("RaceMarine")->GetScreenPosition(moved);
  EXPECT_NE(moved.x, button.x) << "the display did not grow";
  EXPECT_EQ(mode.GetInterfaceHighlightPosition().x, moved.x);
  EXPECT_EQ(mode.GetInterfaceHighlightPosition().y, moved.y);
  ASSERT_TRUE(H().ClickElement("RaceMarine"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  EXPECT_FALSE(mode.HasInterfaceHighlight());

  // The send button is switched off, and a square of the map is shown.
  H().Frame(2);
  ASSERT_EQ(Line(), "Condition | Order | Deploy | " + PointText(kExpectedSquare));
  EXPECT_TRUE(mode.HasMapHighlight());
  EXPECT_EQ(mode.GetMapHighlightPosition().x, kExpectedSquare.x);
  EXPECT_EQ(mode.GetMapHighlightPosition().y, kExpectedSquare.y);
  ASSERT_TRUE(H().ClickElement("DeploymentSend"));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName) << "the switched-off send button refused the click";

  // A grunt on another square is not what the directions expect.
  TBattleSession& session = *TGame::Instance()->GetSession();
  const int32_t forcePoints = session.GetScenarioForcePoints();
  H().Press('1');
  H().Frame();
  H().ClickWorld(TVector3(kOtherSquare.x + 0.1f, kOtherSquare.y + 0.1f, 0.0f));
  H().Frame();
  EXPECT_EQ(session.GetScenarioForcePoints(), forcePoints);
  EXPECT_EQ(session.GetWorld().GetUnits().FindAtPoint(kOtherSquare), nullptr);
  EXPECT_EQ(Line(), "Condition | Order | Deploy | " + PointText(kExpectedSquare));
  // On the square shown it is, and the directions go on.
  H().ClickWorld(TVector3(kExpectedSquare.x + 0.1f, kExpectedSquare.y + 0.1f, 0.0f));
  H().Frame();
  EXPECT_LT(session.GetScenarioForcePoints(), forcePoints);
  EXPECT_NE(session.GetWorld().GetUnits().FindAtPoint(kExpectedSquare), nullptr);
  EXPECT_TRUE(session.GetOrderFilter().empty());

  // The send button is back, and a delay of two seconds runs.
  H().Frame(2);
  ASSERT_EQ(Line(), "Delay | 2");
  EXPECT_TRUE(H().Screen().FindByName("DeploymentSend")->IsActive());
  clock_.Advance(1000);
  H().Frame(2);
  EXPECT_EQ(Line(), "Delay | 2");
  clock_.Advance(990);
  H().Frame(2);
  EXPECT_EQ(Line(), "Delay | 2") << "only more than two seconds end it";
  clock_.Advance(20);
  H().Frame();
  EXPECT_EQ(Line(), "Exit");

  // The last direction returns to the menu, which starts afresh.
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Tutorial Menu");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 4);
  EXPECT_TRUE(Tutorial()->GetScriptLines().empty());
  EXPECT_FALSE(Tutorial()->HasMapHighlight());
  EXPECT_EQ(TGame::Instance()->GetSession(), nullptr) << "no battle is shown on the menu";

  // The menu's leave button: the front end comes back with its own screen.
  ASSERT_TRUE(H().ClickElement("MainMenu"));
  H().Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  EXPECT_EQ(H().ScreenName(), "Intro Screen");
}

// A turn against the scripted opponent: the directions wait through the
// set-up and the opponent's moves for the orders of the next turn,
// then for the player's unit selected by a click and a move ordered with a
// click on the ground; the hold button is off meanwhile, and an order of
// another kind is refused.
TEST_F(TutorialModeTest, TheDirectionsWaitThroughTheOpponentsMovesAndForTheOrderTheyExpect) {
  harness_ = std::make_unique<ScreenHarness>(TutorialSetup(ReadFixture("tutorial/battle.cfg")));
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  TTutorialMode& mode = *Tutorial();
  ASSERT_TRUE(H().ClickElement("Tutorial4"));
  ASSERT_NE(mode.GetSideController(), nullptr);
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), "Choose Race Screen") << mode.GetFailure();
  H().Press('1');
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  // Five grunts spend the twenty points: the first meets the condition.
  std::vector<TVector3> squares = {kExpectedSquare};
  for (const TVector3& square : battle_screens::SpacedDeployPoints(*TGame::Instance()->GetSession())) {
    if (square.DistanceTo(kExpectedSquare) > 1.0f && squares.size() < 5) squares.push_back(square);
  }
  for (const TVector3& square : squares) {
    H().Press('1');
    H().Frame();
    H().ClickWorld(TVector3(square.x + 0.1f, square.y + 0.1f, 0.0f));
    H().Frame(2);
    ASSERT_EQ(Line(), "Condition | Time | 20");
  }
  ASSERT_EQ(TGame::Instance()->GetSession()->GetScenarioForcePoints(), 0);
  H().Press('D');
  // The opponent chooses, deploys and sends through the screens; then the
  // turn is computed and the player's first turn plays on the game screen.
  int32_t frames = 0;
  bool opponentSeen = false;
  for (; frames < 3000; ++frames) {
    H().Frame();
    if (TSides::Instance()->GetCurrentSide() == 1) {
      opponentSeen = true;
      EXPECT_EQ(Line(), "Condition | Time | 20") << "the directions wait while the opponent moves";
    }
    if (TSides::Instance()->GetCurrentSide() == 0 && H().ScreenName() == "Game Screen") break;
  }
  ASSERT_TRUE(opponentSeen) << H().ScreenName() << " side " << TSides::Instance()->GetCurrentSide() << " frames " << frames << " line " << Line();
  ASSERT_EQ(H().ScreenName(), "Game Screen") << mode.GetFailure();
  // The first turn waits for the player, and so do the directions.
  H().Frame(3);
  ASSERT_EQ(Line(), "Condition | Time | 20");
  // The orders of the next turn: its time is reached.
  H().Press('O');
  H().Frame(3);
  ASSERT_EQ(Line(), "Condition | Selected | Grunt");
  ASSERT_TRUE(mode.HasMapHighlight());
  // The view is centred on the point shown.
  const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(7.0f, 18.5f, 0.0f));
  EXPECT_NEAR(x, TWidget::DisplayWidth() / 2, 40);
  EXPECT_NEAR(y, TWidget::DisplayHeight() / 2, 40);

  // The player's grunt chosen with a click.
  TBattleSession& session = *TGame::Instance()->GetSession();
  const Combatant* grunt = nullptr;
  for (int32_t i = 0; i < session.GetWorld().GetUnits().Count(); ++i) {
    const Combatant* unit = session.GetWorld().GetUnits().UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == 0) grunt = unit;
  }
  ASSERT_NE(grunt, nullptr);
  const int32_t id = grunt->GetId();
  const TVector3 at = grunt->Position();
  H().ClickWorld(TVector3(at.x, at.y, 0.0f));
  H().Frame(2);
  ASSERT_EQ(session.GetWorld().GetUnits().GetSelectedId(), id);
  H().Frame(2);
  ASSERT_EQ(Line(), "Condition | Order | Movement");
  EXPECT_FALSE(H().Screen().FindByName("Hold")->IsActive());
  // The hold button is off, and a reaction is no move: neither gives an order.
  ASSERT_TRUE(H().ClickElement("Hold"));
  H().Frame();
  ASSERT_TRUE(H().ClickElement("SightHalt"));
  H().Frame();
  EXPECT_EQ(session.GetOrderList().LastOrder(id), nullptr);
  EXPECT_EQ(Line(), "Condition | Order | Movement");
  // A click on the ground moves the grunt, and the directions go on.
  H().ClickWorld(TVector3(at.x + 2.1f, at.y - 2.9f, 0.0f));
  ASSERT_NE(session.GetOrderList().LastOrder(id), nullptr);
  EXPECT_EQ(session.GetOrderList().LastOrder(id)->Name(), "Movement");
  EXPECT_TRUE(session.GetOrderFilter().empty());
  EXPECT_EQ(Line(), "Enable | Hold");
  H().Frame();
  EXPECT_TRUE(H().Screen().FindByName("Hold")->IsActive());
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Tutorial Menu");
}

// A condition is met by the unit type and the order it names and by no
// other. The first unit placed on the deployment screen is a grunt, which
// its placing selects, and its order is the deployment's: each line below
// is read after that order has met the one before.
TEST_F(TutorialModeTest, OnlyTheUnitTypeAndTheOrderAConditionNamesMeetIt) {
  struct TCase {
    const char* line;
    bool met;
  };
  const TCase cases[] = {
      {"Condition | Selected | Grunt", true},
      {"Condition | Selected | Queen", false},
      {"Condition | Order | Deploy", true},
      {"Condition | Order | Movement", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    harness_ = std::make_unique<ScreenHarness>(
        TutorialSetup(std::string("# a script of the tests\n[Directions]\nStartGame\nCondition | Order | Deploy\n") + c.line + "\nExit\n"));
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    ASSERT_TRUE(H().ClickElement("Tutorial4"));
    H().Frame(3);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen") << Tutorial()->GetFailure();
    H().Press('1');
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    ASSERT_EQ(Line(), "Condition | Order | Deploy");
    TBattleSession& session = *TGame::Instance()->GetSession();
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(session);
    ASSERT_FALSE(squares.empty());
    H().Press('1');
    H().Frame();
    H().ClickWorld(TVector3(squares[0].x + 0.1f, squares[0].y + 0.1f, 0.0f));
    H().Frame();
    const Combatant* grunt = session.GetWorld().GetUnits().GetSelected();
    ASSERT_NE(grunt, nullptr) << "the unit placed is selected";
    ASSERT_EQ(grunt->GetType().GetName(), "Grunt");
    ASSERT_NE(session.GetOrderList().LastOrder(grunt->GetId()), nullptr);
    ASSERT_EQ(session.GetOrderList().LastOrder(grunt->GetId())->Name(), "Deploy");
    H().Frame(3);
    if (c.met) {
      EXPECT_EQ(H().ScreenName(), "Tutorial Menu") << "the directions went on to their end";
    } else {
      EXPECT_EQ(Line(), c.line);
      EXPECT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    }
    harness_.reset();
  }
}

// Each shipped tutorial starts from its button: its battle is set up and
// its first dialogue stands over the race choice, waiting for its button.
TEST_F(TutorialModeTest, EachShippedTutorialStartsFromItsButtonWithItsFirstDialogue) {
  for (int32_t tutorial = 1; tutorial <= 4; ++tutorial) {
    SCOPED_TRACE(tutorial);
    harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    ASSERT_TRUE(H().ClickElement("Tutorial" + std::to_string(tutorial)));
    H().Frame(6);
    EXPECT_EQ(Tutorial()->GetTutorialNumber(), tutorial);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen") << Tutorial()->GetFailure();
    EXPECT_NE(H().Screen().FindByName(TTutorialMode::kDialogueNode), nullptr);
    EXPECT_EQ(Line(), "ButtonText | @1");
    const std::string log = H().Folder().Read("VorhelmDocs/DVX.log");
    EXPECT_EQ(log.find("it needs; the tutorial holds there"), std::string::npos) << log;
    harness_.reset();
  }
}

// What the player sees of a highlight over a battle's screen: the ring
// stands out over the deployment screen's send button, drawn with the
// program's own art. With DVX_TEST_SHOTS naming a folder the picture is kept
// there to be looked at.
TEST_F(TutorialModeTest, AHighlightOverTheBattleScreenIsPlainToSee) {
  TTempFolder shots;
  const std::string shot = (shots.Path() / "highlight.png").string();
  TVector3 ring;
  {
    const TProcessStateGuard kept;
    setenv("DVX_SCREENSHOT", shot.c_str(), 1);
    HarnessSetup setup = TutorialSetup(
        "# the look of a highlight\n[Directions]\nStartGame\nDelay | 1\n"
        "Highlight | InterfaceObject | DeploymentSend\nDelay | 100\n");
    setup.harnessPictures = false;
    setup.fixedFonts = false;
    harness_ = std::make_unique<ScreenHarness>(setup);
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    H().Press('4');
    H().Frame(3);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press('1');
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    clock_.Advance(1500);
    H().Frame(3);
    ASSERT_TRUE(Tutorial()->HasInterfaceHighlight());
    ring = Tutorial()->GetInterfaceHighlightPosition();
    harness_.reset();
  }
  TPngImage picture;
  ASSERT_TRUE(picture.Load(shot));
  if (const char* keep = std::getenv("DVX_TEST_SHOTS")) {
    fs::copy_file(shot, fs::path(keep) / "tutorial-highlight.png", fs::copy_options::overwrite_existing);
  }
  // The ring's bright yellow, in either channel order, about the button.
  int32_t yellow = 0;
  for (int32_t y = static_cast<int32_t>(ring.y) - 40; y < static_cast<int32_t>(ring.y) + 40; ++y) {
    for (int32_t x = static_cast<int32_t>(ring.x) - 40; x < static_cast<int32_t>(ring.x) + 40; ++x) {
      if (x < 0 || y < 0 || x >= static_cast<int32_t>(picture.GetWidth()) ||
          y >= static_cast<int32_t>(picture.GetHeight())) {
        continue;
      }
      const auto ux = static_cast<uint32_t>(x);
      const auto uy = static_cast<uint32_t>(y);
      const int32_t a = picture.GetChannel(ux, uy, 0);
      const int32_t g = picture.GetChannel(ux, uy, 1);
      const int32_t b = picture.GetChannel(ux, uy, 2);
      if (g > 170 && ((a > 200 && b < 120) || (b > 200 && a < 120))) ++yellow;
    }
  }
  EXPECT_GT(yellow, 60) << "at " << ring.x << ", " << ring.y;
}

// Each time the menu's button is pressed the script file is read again, so
// one harness serves the cases of the scripts below.
class TutorialDirectionsTest : public TutorialModeTest {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<ScreenHarness>(TutorialSetup("# none yet\n"));
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
  }
  // Starts the tutorial of the script and runs a few frames on the menu.
  void Run(const std::string& directions) {
    H().Folder().Write("Configs/tutorial4.cfg", "# a script of the tests\n[Directions]\n" + directions);
    // The pointer rests on the button before the click, as a player's does.
    const TVector3& button = H().Screen().FindByName("Tutorial4")->ScreenPosition();
    H().MoveMouse(static_cast<int32_t>(button.x) + 2, static_cast<int32_t>(button.y) + 2);
    H().Frame();
    ASSERT_TRUE(H().ClickElement("Tutorial4"));
    H().Frame(4);
  }
  std::size_t LogLinesWith(const std::string& part) {
    const std::string log = H().Folder().Read("VorhelmDocs/DVX.log");
    std::size_t count = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(TutorialDirectionsTest, ALineWithoutTheFieldsItNeedsHoldsTheDirectionsAndIsToldOnce) {
  struct TCase {
    const char* line;
    int needed;
  };
  const TCase cases[] = {{"Disable", 2},
                         {"Enable", 2},
                         {"Delay", 2},
                         {"Centre", 2},
                         {"Condition", 2},
                         {"Condition | Order", 3},
                         {"Condition | OrderOnSquare | Movement", 4},
                         {"Condition | Selected", 3},
                         {"Condition | Time", 3},
                         {"Condition | InterfaceObject", 3},
                         {"Highlight | InterfaceObject", 3},
                         {"Highlight | Position", 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_NO_FATAL_FAILURE(Run(std::string(c.line) + "\nExit\n"));
    EXPECT_EQ(Tutorial()->GetStep(), 0);
    EXPECT_EQ(H().ScreenName(), "Tutorial Menu");
    const std::string told = "Tutorial 4, direction 1 \"" + std::string(c.line) + "\" has " +
                             std::to_string(c.needed - 1) + " fields of the " + std::to_string(c.needed) +
                             " it needs; the tutorial holds there";
    EXPECT_EQ(LogLinesWith(told), 1u);
  }
}

TEST_F(TutorialDirectionsTest, ControlsSwitchedOffRefuseTheirClicksUntilSwitchedOnAgain) {
  ASSERT_NO_FATAL_FAILURE(Run("DisableControls\nDelay | 1\nEnableControls\nCondition | Weather\n"));
  ASSERT_EQ(Tutorial()->GetStep(), 1);
  ASSERT_TRUE(H().ClickElement("Tutorial2"));
  H().Frame();
  EXPECT_EQ(Tutorial()->GetTutorialNumber(), 4);
  clock_.Advance(1500);
  H().Frame(3);
  ASSERT_EQ(Tutorial()->GetStep(), 3);
  ASSERT_TRUE(H().ClickElement("Tutorial2"));
  H().Frame();
  EXPECT_EQ(Tutorial()->GetTutorialNumber(), 2);
}

// A battle that cannot be set up (its map is missing) ends the directions:
// the player stays on the menu and reads why.
TEST_F(TutorialDirectionsTest, ABattleThatCannotStartEndsTheDirectionsOnTheMenu) {
  fs::remove(H().Folder().Path("TutorialMaps/Tutorial4.map"));
  ASSERT_NO_FATAL_FAILURE(Run("StartGame\nHighlight | InterfaceObject | Tutorial1\n"));
  EXPECT_EQ(Tutorial()->GetStep(), 2);
  EXPECT_FALSE(Tutorial()->HasInterfaceHighlight());
  EXPECT_EQ(H().ScreenName(), "Tutorial Menu");
  EXPECT_EQ(TGame::Instance()->GetSession(), nullptr);
  EXPECT_EQ(LogLinesWith("The tutorial's battle could not start"), 1u);
  EXPECT_NE(TMessageStream::Instance()->GetText().find("The tutorial could not begin"), std::string::npos);
}

TEST_F(TutorialDirectionsTest, AnUnknownCommandOrConditionHoldsTheDirectionsOnItsLine) {
  for (const char* line : {"Dance", "Condition | Weather | Rain", "StartGam"}) {
    SCOPED_TRACE(line);
    ASSERT_NO_FATAL_FAILURE(Run(std::string(line) + "\nExit\n"));
    EXPECT_EQ(Tutorial()->GetStep(), 0);
  }
}

TEST_F(TutorialDirectionsTest, ADialogueWithoutItsEndLineEndsAtTheEndOfTheScript) {
  ASSERT_NO_FATAL_FAILURE(Run("Node\nText | CentrePosX = 0, CentrePosY = 0 | Text = @1 | Style = ^1\n"
                              "Text | CentrePosX = 0, CentrePosY = 20 | Text = @2 | Style = ^1\n"));
  const TWidget* dialogue = H().Screen().FindByName(TTutorialMode::kDialogueNode);
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(static_cast<const TNode*>(dialogue)->ChildCount(), 2u);
  EXPECT_GE(Tutorial()->GetStep(), 3);
  EXPECT_TRUE(H().Drew("Welcome to the drill."));
  EXPECT_TRUE(H().Drew("Go on"));
}

TEST_F(TutorialDirectionsTest, ADialogueEndsAtALineOfNoKnownElementAndItsButtonLetsTheDirectionsGoOn) {
  ASSERT_NO_FATAL_FAILURE(Run("Node\nButton | CentrePosX = -250, CentrePosY = 200 | Centred_Button | Null | ID = Dialogue\n"
                              "Caption | words\nDisable | Tutorial1\nButtonText | @2\nDestroyDialogue\nExit\n"));
  const TWidget* dialogue = H().Screen().FindByName(TTutorialMode::kDialogueNode);
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(static_cast<const TNode*>(dialogue)->ChildCount(), 1u);
  // Past the line that ended the block, and held there by the button.
  EXPECT_EQ(Tutorial()->GetStep(), 3);
  ASSERT_TRUE(H().ClickElement("Dialogue"));
  H().Frame();
  EXPECT_FALSE(H().Screen().FindByName("Tutorial1")->IsActive());
  H().Frame(2);
  EXPECT_EQ(H().Screen().FindByName(TTutorialMode::kDialogueNode), nullptr);
}

}  // namespace
