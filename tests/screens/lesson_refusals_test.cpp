// A lesson's step takes only what it asks for: a key, a click or an order
// off the step is refused, says why and changes nothing (the type chosen,
// the unit selected, the orders). The notes name the buttons by the labels
// the screen shows them with, in each language, and the rings stand on
// what the notes ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/string_table.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "tutorial_player.h"
#include "ui/box_text.h"
#include "ui/button.h"
#include "ui/dialogue_panel.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/unit_type.h"

namespace {

using testing_screens::ScreenHarness;
using namespace tutorial_player;

using battle_screens::Seated;

// The refusal line on show; empty when none is.
std::string RefusalShown(ScreenHarness& harness) {
  const auto* text = dynamic_cast<const TText*>(harness.Screen().FindByName("TutorialRefusalText"));
  return text != nullptr ? text->GetText() : std::string();
}

const Combatant* OwnUnit(const std::string& type) {
  const TCombatantList& units = Seated().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == Seated().GetPlayerNumber() && unit->GetType().GetName() == type) {
      return unit;
    }
  }
  return nullptr;
}

std::vector<const Combatant*> EnemiesOf(const std::string& type) {
  std::vector<const Combatant*> found;
  const TCombatantList& units = Seated().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() != Seated().GetPlayerNumber() && unit->GetType().GetName() == type) {
      found.push_back(unit);
    }
  }
  return found;
}

// --- the landing's type ------------------------------------------------------------------

// The second lesson's first landing note waits for Continue with the
// Grenadier chosen: whatever would choose another type (its key, its
// button, the key of the next type) is refused with the reason and leaves
// the Grenadier chosen, for the note that asks to pick the Grenadier.
struct TTypeInput {
  const char* name;
  void (*give)(ScreenHarness&);
};

class LessonTypeRefusalTest : public ::testing::TestWithParam<TTypeInput> {};

TEST_P(LessonTypeRefusalTest, ATypeChosenWhileTheLandingNoteWaitsIsRefusedAndChangesNothing) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  const auto landingNote = [&harness] {
    return harness.ScreenName() == "Deployment Screen" &&
           harness.Screen().FindByName(TTutorialMode::kDialogueElement) != nullptr;
  };
  TPlayed played;
  player.PlayToTheEnd(played, landingNote);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(landingNote());
  harness.Frame(2);
  auto* screen = dynamic_cast<TDeploymentScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetDeploy(0), 1) << "the Grenadier is chosen at the start";
  const int32_t step = Tutorial()->GetStep();
  GetParam().give(harness);
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(screen->GetDeploy(0), 1) << "the refused input changed the type";
  EXPECT_EQ(screen->GetDeploy(1), 0) << "the refused input chose the Grunt";
  EXPECT_EQ(RefusalShown(harness), "Not that: press Continue first.");
  // The note that asks for the Grenadier finds it still chosen, and the
  // Grunt is still refused there, now as the wrong type.
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | DeploySlot0"));
  EXPECT_EQ(screen->GetDeploy(0), 1);
  GetParam().give(harness);
  harness.Frame(3);
  EXPECT_EQ(screen->GetDeploy(0), 1);
  EXPECT_EQ(RefusalShown(harness), "Not that: that is the Grunt; press the marked button.");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LessonTypeRefusalTest,
    ::testing::Values(TTypeInput{"KeyOfTheGrunt", [](ScreenHarness& h) { h.Press('1'); }},
                      TTypeInput{"ButtonOfTheGrunt", [](ScreenHarness& h) { ASSERT_TRUE(h.ClickElement("DeploySlot1")); }},
                      TTypeInput{"NextTypeKey", [](ScreenHarness& h) { h.Press('Q'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the unit selected -----------------------------------------------------------------------

// "Select the Grenadier.": a click on the Grunt is refused, says which unit
// the note asks for and selects nothing; the Tab key passes over the Grunt
// to the Grenadier, and the lesson goes on.
TEST(LessonRefusalTest, AUnitTheNoteDoesNotAskForIsNotSelected) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Selected | Grenadier"));
  const Combatant* grunt = OwnUnit("Grunt");
  ASSERT_NE(grunt, nullptr);
  const Combatant* before = Seated().GetWorld().GetUnits().GetSelected();
  const int32_t step = Tutorial()->GetStep();
  harness.ClickWorld(grunt->Position());
  harness.Frame(3);
  EXPECT_EQ(Seated().GetWorld().GetUnits().GetSelected(), before) << "the click selected the Grunt";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(RefusalShown(harness), "Not that: that is Grunt: the note asks for Grenadier.");
  EXPECT_EQ(Seated().GetOrderList().PlannedTime(grunt->GetId()), 0.0f) << "the click gave the Grunt an order";
  harness.Press(platform::VK_TAB);
  harness.Frame(3);
  const Combatant* selected = Seated().GetWorld().GetUnits().GetSelected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->GetType().GetName(), "Grenadier");
  EXPECT_GT(Tutorial()->GetStep(), step);
}

// --- an order off the step ------------------------------------------------------------------

// The third lesson's reaction step asks for Quiet: the Hold order's button
// and its key give no order and say which order the note asks for; at the
// step that asks for Undo they still give none, and the refusal names the
// marked button by its label.
TEST(LessonRefusalTest, AnOrderTheStepDoesNotAskForStaysOutOfTheTurn) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Order | Rules | HoldFire"));
  const Combatant* grunt = Seated().GetWorld().GetUnits().GetSelected();
  ASSERT_NE(grunt, nullptr);
  const int32_t step = Tutorial()->GetStep();
  harness.Press('H');
  harness.Frame(3);
  EXPECT_EQ(Seated().GetOrderList().PlannedTime(grunt->GetId()), 0.0f) << "the Hold key gave its order";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(RefusalShown(harness), "Not that: that is Hold: the note asks for Quiet.");
  ASSERT_TRUE(harness.ClickElement("Hold"));
  harness.Frame(3);
  EXPECT_EQ(Seated().GetOrderList().PlannedTime(grunt->GetId()), 0.0f) << "the Hold button gave its order";
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | Undo"));
  const float planned = Seated().GetOrderList().PlannedTime(grunt->GetId());
  harness.Press('H');
  harness.Frame(3);
  EXPECT_EQ(Seated().GetOrderList().PlannedTime(grunt->GetId()), planned) << "the Hold key gave its order";
  EXPECT_EQ(RefusalShown(harness), "Not that: that is Hold; press Undo, the marked button.");
}

// A key of a button the step switched off is named with its button, and
// the refusal names the marked button too.
TEST(LessonRefusalTest, AKeyOffTheMarkedButtonIsNamedWithItsButton) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | Orders"));
  const int32_t step = Tutorial()->GetStep();
  harness.Press('U');
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(RefusalShown(harness), "Not that: key U is Undo; press Orders, the marked button.");
}

// The race buttons read "1 Marines": a key and its name. The refusal of
// another race names both buttons as a sentence does, with one blank
// between words, in either language.
TEST(LessonRefusalTest, ARaceOffTheStepIsNamedWithSingleBlanks) {
  struct TCase {
    const char* language;
    const char* clicked;
    const char* keyed;
  };
  const TCase cases[] = {
      {"ENG", "Not that: that is 3 Greys; press 1 Marines, the marked button.",
       "Not that: key 3 is 3 Greys; press 1 Marines, the marked button."},
      {"DEU", "Nicht das: das ist 3 Greys; dr\xfc" "cke 1 Marines, die markierte Schaltfl\xe4" "che.",
       "Nicht das: Taste 3 ist 3 Greys; dr\xfc" "cke 1 Marines, die markierte Schaltfl\xe4" "che."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + c.language + "\n";
    ScreenHarness harness(setup);
    TutorialPlayer player(harness);
    ASSERT_NO_FATAL_FAILURE(player.Start(1));
    ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | RaceMarine"));
    ASSERT_EQ(harness.ScreenName(), "Choose Race Screen");
    ASSERT_TRUE(harness.ClickElement("RaceGrey"));
    harness.Frame(3);
    EXPECT_EQ(RefusalShown(harness), c.clicked);
    harness.Press('3');
    harness.Frame(3);
    EXPECT_EQ(RefusalShown(harness), c.keyed);
    EXPECT_EQ(harness.ScreenName(), "Choose Race Screen") << "the refused race was chosen";
  }
}

// --- the panel's switches and buttons off the step -------------------------------------------

// "Click Op": a fire mode switch the note does not ask for (Terrain) is
// refused with its label and the marked button's, and the fire mode stays
// Direct; Op then switches it.
TEST(LessonRefusalTest, AFireModeTheNoteDoesNotAskForIsRefusedAndTheModeStays) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | FireOp"));
  harness.Frame(2);
  auto* screen = dynamic_cast<TGameScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetFireModeValue(), TGameScreen::kFireDirect);
  const int32_t step = Tutorial()->GetStep();
  ASSERT_TRUE(harness.ClickElement("FireTerrain"));
  harness.Frame(3);
  EXPECT_EQ(screen->GetFireModeValue(), TGameScreen::kFireDirect) << "the refused switch changed the fire mode";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(RefusalShown(harness), "Not that: that is Terrain; press Op, the marked button.");
  ASSERT_TRUE(harness.ClickElement("FireOp"));
  harness.Frame(3);
  EXPECT_EQ(screen->GetFireModeValue(), TGameScreen::kFireOpportunity);
  EXPECT_GT(Tutorial()->GetStep(), step) << "the marked switch did not take the lesson on";
}

// "Click Op": the switch of the screen's mode the note does not ask for
// (Test) is refused by its key and its click alike, each named with the
// marked button, and the screen stays at the orders; the right click the
// next note asks for then gives the watch.
TEST(LessonRefusalTest, TheScreensModeTheNoteDoesNotAskForIsRefusedByKeyAndClick) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | FireOp"));
  auto* screen = dynamic_cast<TGameScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetMode(), TGameScreen::kOrders);
  const int32_t step = Tutorial()->GetStep();
  harness.Press('T');
  harness.Frame(3);
  EXPECT_EQ(screen->GetMode(), TGameScreen::kOrders) << "the key started Test";
  EXPECT_EQ(RefusalShown(harness), "Not that: key T is Test; press Op, the marked button.");
  ASSERT_TRUE(harness.ClickElement("TestOrders"));
  harness.Frame(3);
  EXPECT_EQ(screen->GetMode(), TGameScreen::kOrders) << "the click started Test";
  EXPECT_EQ(RefusalShown(harness), "Not that: that is Test; press Op, the marked button.");
  harness.Press('R');
  harness.Frame(3);
  EXPECT_EQ(screen->GetMode(), TGameScreen::kOrders) << "the key played the turn back";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  ASSERT_TRUE(harness.ClickElement("FireOp"));
  harness.Frame(3);
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Order | Hold"))
      << "the watch the next note asks for was not given";
}

// The landing's notes say "click Send", whose key there is D: the battle's
// Send key S is refused, named with the landing's key, in either language,
// and sends nothing; D then sends.
TEST(LessonRefusalTest, TheBattlesSendKeyOnTheLandingNamesTheLandingsKey) {
  struct TCase {
    const char* language;
    const char* told;
  };
  const TCase cases[] = {
      {"ENG", "Not that: key S sends the orders in the battle; on the landing, Send is key D."},
      {"DEU", "Nicht das: Taste S sendet in der Schlacht; bei der Landung ist Senden Taste D."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    testing_screens::HarnessSetup setup = AsThePlayerSeesIt();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + c.language + "\n";
    ScreenHarness harness(setup);
    TutorialPlayer player(harness);
    ASSERT_NO_FATAL_FAILURE(player.Start(2));
    // While the last landing is still to make, and once it is made.
    ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Order | Deploy | 9,3"));
    harness.Press('S');
    harness.Frame(3);
    EXPECT_EQ(RefusalShown(harness), c.told);
    // Whole within its panel.
    const auto* line = dynamic_cast<const TText*>(harness.Screen().FindByName("TutorialRefusalText"));
    auto* panel = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialRefusalPanel"));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(line->GetWidth(), panel->GetBottomRight().x - panel->ScreenPosition().x) << "the refusal runs past its panel";
    ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | DeploymentSend"));
    ASSERT_EQ(harness.ScreenName(), "Deployment Screen");
    const int32_t step = Tutorial()->GetStep();
    harness.Press('S');
    harness.Frame(3);
    EXPECT_EQ(RefusalShown(harness), c.told);
    EXPECT_EQ(Tutorial()->GetStep(), step);
    EXPECT_EQ(harness.ScreenName(), "Deployment Screen") << "the key sent the landing";
    const auto told = [&harness] {
      const std::string log = harness.Folder().Read("VorhelmDocs/DVX.log");
      std::size_t count = 0;
      for (std::size_t at = log.find("Lesson 2 refused:"); at != std::string::npos;
           at = log.find("Lesson 2 refused:", at + 1)) {
        ++count;
      }
      return count;
    };
    const std::size_t toldBefore = told();
    harness.Press('D');
    harness.Frame(3);
    EXPECT_GT(Tutorial()->GetStep(), step) << "the landing's own key did not send it";
    // The computer's side then lands and ends its turn by the same keys:
    // the lesson tells the player nothing of them.
    for (int32_t frame = 0; frame < 600 && !(harness.ScreenName() == "Game Screen" && Side() == 0); ++frame) {
      harness.Frame();
    }
    harness.Frame(3);
    EXPECT_EQ(told(), toldBefore) << "a key of the computer's side was told as the player's";
  }
}

// "Select a Grunt.": a reaction's or Hold's button pressed before any unit
// is selected says that its order needs the unit the note asks for, and
// gives no order.
class LessonOrderWithoutUnitTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(LessonOrderWithoutUnitTest, AnOrdersButtonWithNoUnitSelectedSaysWhy) {
  const auto& [element, label] = GetParam();
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Selected | Grunt"));
  harness.Frame(2);
  ASSERT_EQ(Seated().GetWorld().GetUnits().GetSelected(), nullptr);
  const int32_t step = Tutorial()->GetStep();
  const int32_t chains = Seated().GetOrderList().GetChainCount();
  ASSERT_TRUE(harness.ClickElement(element));
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(RefusalShown(harness),
            std::string("Not that: ") + label + " is an order for the selected unit; select a Grunt first.");
  EXPECT_EQ(Seated().GetOrderList().GetChainCount(), chains) << "an order was given";
}

INSTANTIATE_TEST_SUITE_P(Buttons, LessonOrderWithoutUnitTest,
                         ::testing::Values(std::pair{"CombatPursue", "Chase"}, std::pair{"Hold", "Hold"},
                                           std::pair{"SightHalt", "Halt"}),
                         [](const auto& info) { return std::string(info.param.first); });

// --- the ring on what the note asks for -------------------------------------------------------

// "Point at a Spiker": the ring stands on a Spiker, and a right click on
// the ring is the shot the lesson asks for. A shot at the ground is
// refused with what the note asks for.
TEST(LessonRingTest, TheRingOfTheShotStandsOnASpiker) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | OrderInReach | AttackElement | Spiker"));
  ASSERT_TRUE(Tutorial()->HasMapHighlight());
  const TVector3 ring = Tutorial()->GetMapHighlightPosition();
  const std::vector<const Combatant*> spikers = EnemiesOf("Spiker");
  ASSERT_FALSE(spikers.empty());
  float nearest = 1000.0f;
  for (const Combatant* spiker : spikers) {
    nearest = std::min(nearest, std::hypot(spiker->Position().x - ring.x, spiker->Position().y - ring.y));
  }
  EXPECT_LE(nearest, 0.5f) << "the ring stands at " << ring.x << ", " << ring.y << " off every Spiker";
  const int32_t step = Tutorial()->GetStep();
  // A shot at open ground beside the Grunt's way.
  harness.MoveMouseToWorld(TVector3(9.6f, 9.6f, 0.0f));
  harness.Frame();
  harness.RightClick();
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(RefusalShown(harness), "Not that: the note asks for a shot at a Spiker: point at one and click the right button.");
  harness.MoveMouseToWorld(TVector3(ring.x, ring.y, 0.0f));
  harness.Frame();
  harness.RightClick();
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), step) << "the right click on the ring was not the shot asked for";
}

// The ring about the Hold button stands whole on the smallest window.
TEST(LessonRingTest, TheRingOfTheHoldButtonStandsWholeOnTheScreen) {
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings += "  WindowWidth = 640\n  WindowHeight = 480\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Order | Hold"));
  ASSERT_EQ(Tutorial()->GetHighlightedElement(), "Hold");
  ASSERT_TRUE(Tutorial()->HasInterfaceHighlight());
  const TVector3 ring = Tutorial()->GetInterfaceHighlightPosition();
  const auto width = static_cast<float>(TMapView::Instance()->GetScreenWidth());
  const auto height = static_cast<float>(TMapView::Instance()->GetScreenHeight());
  // The ring is 64 pixels about its middle.
  EXPECT_GE(ring.x - 32.0f, 0.0f);
  EXPECT_LE(ring.x + 32.0f, width);
  EXPECT_GE(ring.y - 32.0f, 0.0f);
  EXPECT_LE(ring.y + 32.0f, height);
  // And still about the button.
  const TVector3 button = harness.Screen().GetElementExtent("Hold");
  EXPECT_LE(std::fabs(button.x - ring.x), 32.0f);
  EXPECT_LE(std::fabs(button.y - ring.y), 32.0f);
}

// --- the note clear of the lines it talks about ------------------------------------------------

// The notes that ask for a shot (lesson 2) and a watch (lesson 3) leave the
// line from where the unit's orders end to the ring in view.
class LessonNoteLineTest : public ::testing::TestWithParam<std::pair<int32_t, const char*>> {};

TEST_P(LessonNoteLineTest, TheNoteLeavesTheLineOfTheShotInView) {
  const auto& [lesson, direction] = GetParam();
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings += "  WindowWidth = 1024\n  WindowHeight = 768\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(lesson));
  ASSERT_TRUE(PlayUntilDirection(harness, player, direction));
  harness.Frame(3);
  ASSERT_TRUE(Tutorial()->HasMapHighlight());
  const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
  ASSERT_NE(unit, nullptr);
  const TVector3 from = Seated().GetOrderList().EndPosition(unit->GetId()).value_or(unit->Position());
  const TVector3 to = Tutorial()->GetMapHighlightPosition();
  auto* panel = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialPanel"));
  ASSERT_NE(panel, nullptr);
  const TVector3 corner = panel->GetBottomRight();
  const TVector3 top = panel->ScreenPosition();
  std::string covered;
  for (int32_t step = 0; step <= 10; ++step) {
    const float part = static_cast<float>(step) / 10.0f;
    const TVector3 point(from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part, 0.0f);
    const auto [x, y] = ScreenHarness::DisplayPointOf(point);
    if (x >= top.x && x <= corner.x && y >= top.y && y <= corner.y) {
      covered += "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") ";
    }
  }
  EXPECT_EQ(covered, "") << "the note covers the line it talks about";
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonNoteLineTest,
                         ::testing::Values(std::pair{2, "Condition | OrderInReach | AttackElement"},
                                           std::pair{3, "Condition | OrderOnSquare | OpportunityAttack"}),
                         [](const auto& info) { return "Lesson" + std::to_string(info.param.first); });

// --- the buttons' names -----------------------------------------------------------------------

// Every note shown while a button is ringed names it by the label it shows
// on that screen, in each language; and no two buttons of a screen the
// lessons play on share a label.
class LessonButtonNamesTest : public ::testing::TestWithParam<std::pair<int32_t, const char*>> {};

void CollectButtons(const TNode& node, std::vector<const TButton*>& out) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    const TWidget* child = node.ChildAt(i);
    if (const auto* button = dynamic_cast<const TButton*>(child)) out.push_back(button);
    if (const auto* inner = dynamic_cast<const TNode*>(child)) CollectButtons(*inner, out);
  }
}

// The name a label gives its button: without the key it may start with
// ("1 Marines"); empty for a label that is a key alone.
std::string NameIn(const std::string& label) {
  const std::size_t start = label.find_first_not_of("0123456789 ");
  return start == std::string::npos ? std::string() : label.substr(start);
}

TEST_P(LessonButtonNamesTest, EveryNoteNamesItsButtonByTheLabelOnTheScreen) {
  const auto& [lesson, language] = GetParam();
  testing_screens::HarnessSetup setup = AsThePlayerSeesIt();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language +
                       "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(lesson));
  std::string last;
  std::size_t named = 0;
  std::vector<std::string> misnamed;
  std::map<std::string, bool> screensLooked;
  std::vector<std::string> shared;
  const auto look = [&] {
    TScreen& screen = harness.Screen();
    const std::string name = screen.GetScreenName();
    // The panel's buttons, once a screen of the lesson is up; the note's
    // own button is no button of the panel.
    if (!screensLooked[name] && screen.FindByName("TutorialPanel") != nullptr) {
      screensLooked[name] = true;
      std::vector<const TButton*> buttons;
      CollectButtons(screen, buttons);
      std::map<std::string, std::string> byLabel;
      for (const TButton* button : buttons) {
        if (button->IsHidden() || button->GetName() == TTutorialMode::kDialogueElement) continue;
        const std::string label = NameIn(screen.GetElementLabel(button->GetName()));
        if (label.empty()) continue;
        const auto [at, fresh] = byLabel.emplace(label, button->GetName());
        if (!fresh) shared.push_back(name + ": \"" + label + "\" on " + at->second + " and " + button->GetName());
      }
    }
    // Each note as it first shows, with the ring it was put up with.
    const auto* box = dynamic_cast<const TBoxText*>(screen.FindByName("TutorialText"));
    const TTutorialMode* mode = Tutorial();
    if (box == nullptr || mode == nullptr || box->GetText() == last) return false;
    last = box->GetText();
    if (!mode->HasInterfaceHighlight()) return false;
    const std::string element = mode->GetHighlightedElement();
    const std::string label = NameIn(screen.GetElementLabel(element));
    if (label.empty()) return false;
    ++named;
    if (last.find(label) == std::string::npos) {
      misnamed.push_back("\"" + last + "\" rings " + element + ", labelled \"" + label + "\"");
    }
    return false;
  };
  TPlayed played;
  player.PlayToTheEnd(played, look);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(named, 0U) << "no note rings a labelled button";
  for (const std::string& text : misnamed) ADD_FAILURE() << text;
  for (const std::string& text : shared) ADD_FAILURE() << "two buttons share a label: " << text;
}

INSTANTIATE_TEST_SUITE_P(LessonsAndLanguages, LessonButtonNamesTest,
                         ::testing::Values(std::pair{1, "ENG"}, std::pair{2, "ENG"}, std::pair{3, "ENG"},
                                           std::pair{4, "ENG"}, std::pair{1, "DEU"}, std::pair{2, "DEU"},
                                           std::pair{3, "DEU"}, std::pair{4, "DEU"}),
                         [](const auto& info) {
                           return std::string(info.param.second) + std::to_string(info.param.first);
                         });

}  // namespace
