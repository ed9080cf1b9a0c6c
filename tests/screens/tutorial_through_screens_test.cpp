// Each of the four tutorials played from the tutorial menu to its end as a
// player plays it: the player reads what the current direction asks for and
// does it through the window's messages (closes a dialogue with its button,
// clicks the highlighted button, lands and moves units on the highlighted
// square, picks a unit with the Tab key, fires at an enemy with the right
// button), while the scripted opponent plays side 1 through the keys and the
// mouse alone. The directions must take the player to the end: back to the
// tutorial menu with every direction run, or, in the last lesson, through
// its battle to the game's end. The same game twice leaves the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/key_map.h"
#include "app/mouse.h"
#include "app/text_utils.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "ui/text_widgets.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/local_game_files.h"
#include "support/sanitizer_sample.h"
#include "support/screen_harness.h"
#include "ui/dialogue_panel.h"
#include "tutorial_player.h"
#include "ui/button.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/deploy_tile.h"
#include "world/map.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::ScreenHarness;
using namespace tutorial_player;

using local_game::OrdersBody;
using local_game::ReadGameFolder;

// What the opponent pressed and clicked, read off the key map and the mouse
// as the screens read them: the keys by name and the mouse event codes that
// come while side 1 is to move (the test's player acts only in side 0's).
class TOpponentInput : public TKeyListener, public TMouseListener {
 public:
  void OnKeyEvent() override {
    const TKey& key = GetKeyMap()->GetLastKey();
    if (Side() == 1 && key.IsValid()) keys.push_back(key.GetName());
  }
  void OnMouseEvent() override {
    if (Side() == 1) mouse.push_back(GetMouse()->GetEventCode());
  }

  std::vector<std::string> keys;
  std::vector<int32_t> mouse;
};

// The position of the first run of `keys` in `pressed` at or after `from`;
// npos when there is none.
std::size_t FindKeys(const std::vector<std::string>& pressed, const std::vector<std::string>& keys,
                     std::size_t from = 0) {
  for (std::size_t at = from; at + keys.size() <= pressed.size(); ++at) {
    if (std::equal(keys.begin(), keys.end(), pressed.begin() + static_cast<std::ptrdiff_t>(at))) return at;
  }
  return std::string::npos;
}



TPlayed PlayLesson(int32_t tutorial) {
  TPlayed played;
  ScreenHarness harness(battle_screens::ShippedInterface());
  // Made after the harness, whose program makes the key map and the mouse.
  TOpponentInput opponent;
  TutorialPlayer player(harness);
  player.Start(tutorial);
  if (::testing::Test::HasFatalFailure()) return played;
  player.PlayToTheEnd(played);
  harness.Frame();
  for (const std::string& text : harness.DrawnTexts()) {
    if (text.find("(finished)") != std::string::npos) played.markedLabels.push_back(text);
  }
  played.opponentKeys = opponent.keys;
  played.opponentMouse = opponent.mouse;
  played.files = ReadGameFolder(local_game::kLessonFolder);
  for (int32_t who = 1; who <= 2; ++who) {
    for (int32_t turn = 1; turn <= 5; ++turn) played.orders[{who, turn}] = OrdersBody(who, turn, local_game::kLessonFolder);
  }
  return played;
}

bool Holds(const std::string& body, const std::string& word) { return body.find(word) != std::string::npos; }

// An order of the name in an orders file: the name as the stream writes a
// string, its 32-bit length first.
bool HoldsOrder(const std::string& body, const std::string& name) {
  std::string written(4, '\0');
  written[0] = static_cast<char>(name.size());
  return Holds(body, written + name);
}

class TutorialThroughScreensTest : public ::testing::TestWithParam<int32_t> {};


TEST_P(TutorialThroughScreensTest, TheLessonPlaysFromTheMenuToItsEndAndAgainToTheSameFiles) {
  const int32_t n = GetParam();
  const TPlayed first = PlayLesson(n);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(first.lastScreen, kMenu);
  ASSERT_TRUE(first.scriptDone) << "the directions did not run to their end (" << first.frames << " frames, "
                                << first.lastScreen << ", turn " << first.turn << ", side " << first.side << ")";
  ASSERT_FALSE(first.files.empty());
  // The menu the lesson ends on marks it, and it alone, as finished.
  const char* const labels[] = {"1. Moving Units", "2. Giving Fire", "3. Reactions", "4. A Small Battle"};
  EXPECT_EQ(first.markedLabels, std::vector<std::string>{std::string(labels[n - 1]) + " (finished)"});

  // Both sides landed: the player his marines, the opponent by its keys
  // and clicks a Spiker at least.
  EXPECT_TRUE(HoldsOrder(first.orders.at({1, 1}), "Deploy"));
  EXPECT_TRUE(Holds(first.orders.at({2, 1}), "Spiker")) << "the opponent landed nothing";
  // The opponent's phase lines moved a unit through the mouse in the first turn.
  EXPECT_TRUE(HoldsOrder(first.orders.at({2, 2}), "Movement"));
  // All of it came by keys and clicks: the race of its first line ("Choose |
  // 2") and the type slot of its first landing, the send keys that end the
  // deployment, then the orders key that opens its first turn, and left
  // clicks (press, release) for its landings and moves.
  ASSERT_GE(first.opponentKeys.size(), 2U);
  EXPECT_EQ(first.opponentKeys[0], "2");
  EXPECT_TRUE(first.opponentKeys[1].size() == 1 && std::isdigit(static_cast<unsigned char>(first.opponentKeys[1][0])))
      << first.opponentKeys[1];
  const std::size_t sent = FindKeys(first.opponentKeys, {"D", "S"});
  ASSERT_NE(sent, std::string::npos);
  EXPECT_NE(FindKeys(first.opponentKeys, {"O"}, sent + 2), std::string::npos) << "no turn of orders was opened";
  EXPECT_NE(FindKeys(first.opponentKeys, {"D", "S"}, sent + 2), std::string::npos) << "no turn was sent";
  int32_t clicks = 0;
  for (std::size_t i = 0; i + 1 < first.opponentMouse.size(); ++i) {
    if (first.opponentMouse[i] == 1 && first.opponentMouse[i + 1] == 2) ++clicks;
  }
  EXPECT_GE(clicks, 2) << "a landing and a move each take a click";
  const std::string& own = first.orders.at({1, 2});
  switch (n) {
    case 1:
      EXPECT_TRUE(HoldsOrder(own, "Movement"));
      break;
    case 2:
      EXPECT_TRUE(HoldsOrder(own, "Movement"));
      EXPECT_TRUE(HoldsOrder(own, "AttackElement"));
      break;
    case 3:
      EXPECT_TRUE(HoldsOrder(own, "Rules"));
      EXPECT_TRUE(HoldsOrder(own, "OpportunityAttack"));
      // The hold was taken back.
      EXPECT_FALSE(HoldsOrder(own, "Hold"));
      break;
    default:
      EXPECT_TRUE(first.sawGameOver) << "the battle did not reach its end";
      break;
  }

  // The same lesson again, the same game.
  const TPlayed second = PlayLesson(n);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(second.opponentKeys, first.opponentKeys);
  EXPECT_EQ(second.opponentMouse, first.opponentMouse);
  ASSERT_EQ(second.files.size(), first.files.size());
  for (const auto& [name, bytes] : first.files) {
    ASSERT_EQ(second.files.count(name), 1U) << name;
    EXPECT_TRUE(second.files.at(name) == bytes) << name << " differs";
  }
}

// The lesson's first dialogue as the player sees it, with the display's own
// pictures and fonts, over the map of the lesson; then the race it asks for
// highlighted. (With DVX_SCREENSHOT set, the last frame is written there.)
TEST_P(TutorialThroughScreensTest, TheFirstDirectionShowsOverTheLessonsMap) {
  // The display's own art is drawn under the sanitizers by the screens'
  // own look tests; here only the normal build looks.
  if (sanitizer_sample::kActive) GTEST_SKIP() << "the look of the lessons is checked in the normal build";
  ScreenHarness harness(AsThePlayerSeesIt());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(GetParam()));
  for (int32_t frame = 0; frame < 20 && harness.Screen().FindByName(TTutorialMode::kDialogueElement) == nullptr;
       ++frame) {
    harness.Frame();
  }
  ASSERT_EQ(harness.ScreenName(), "Choose Race Screen");
  ASSERT_NE(harness.Screen().FindByName(TTutorialMode::kDialogueElement), nullptr);
  ASSERT_NE(harness.Screen().FindByName("TutorialText"), nullptr);
  // Every race is switched off while the note waits for Continue; the
  // other races stay off while the lesson waits for the marines.
  for (const char* race : {"RaceMarine", "RaceMachina", "RaceGrey", "RaceSpawn"}) {
    EXPECT_FALSE(harness.Screen().FindByName(race)->IsActive()) << race;
  }
  // Closed, the dialogue gives way to the note and the highlighted button.
  ASSERT_TRUE(harness.ClickElement(TTutorialMode::kDialogueElement));
  harness.Frame(3);
  EXPECT_TRUE(harness.Screen().FindByName("RaceMarine")->IsActive());
  for (const char* race : {"RaceMachina", "RaceGrey", "RaceSpawn"}) {
    EXPECT_FALSE(harness.Screen().FindByName(race)->IsActive()) << race;
  }
  EXPECT_EQ(harness.Screen().FindByName(TTutorialMode::kDialogueElement), nullptr);
  EXPECT_NE(harness.Screen().FindByName("TutorialText"), nullptr);
  EXPECT_TRUE(Tutorial()->HasInterfaceHighlight());
  EXPECT_EQ(Tutorial()->GetHighlightedElement(), "RaceMarine");
}

INSTANTIATE_TEST_SUITE_P(Lessons, TutorialThroughScreensTest, ::testing::Range(1, 5));

// On the battle screen the first lesson marks where to send the Grunt and
// brings that place to the middle of the view, under its note.
TEST(TutorialLookTest, TheSquareToMoveToIsMarkedInTheMiddleOfTheView) {
  if (sanitizer_sample::kActive) GTEST_SKIP() << "the look of the lessons is checked in the normal build";
  ScreenHarness harness(AsThePlayerSeesIt());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const auto waitsForTheMove = [] {
    const TTutorialMode* mode = Tutorial();
    const auto step = static_cast<std::size_t>(mode->GetStep());
    return step < mode->GetScriptLines().size() && mode->GetScriptLines()[step] == "Condition | OrderOnSquare | Movement | 6,7";
  };
  TPlayed played;
  player.PlayToTheEnd(played, waitsForTheMove);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitsForTheMove());
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), "Game Screen");
  ASSERT_TRUE(Tutorial()->HasMapHighlight());
  const TVector3 marked = Tutorial()->GetMapHighlightPosition();
  EXPECT_NEAR(marked.x, 6.0f, 0.001f);
  EXPECT_NEAR(marked.y, 7.0f, 0.001f);
  const auto [x, y] = ScreenHarness::DisplayPointOf(marked);
  const TVector3 middle(static_cast<float>(TMapView::Instance()->GetScreenWidth()) / 2.0f,
                        static_cast<float>(TMapView::Instance()->GetScreenHeight()) / 2.0f, 0.0f);
  EXPECT_NEAR(static_cast<float>(x), middle.x, 64.0f);
  EXPECT_NEAR(static_cast<float>(y), middle.y, 64.0f);
  // The note stands above or below the mark, clear of it.
  auto* note = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialPanel"));
  ASSERT_NE(note, nullptr);
  const bool above = note->GetBottomRight().y < static_cast<float>(y) - 16.0f;
  const bool below = note->ScreenPosition().y > static_cast<float>(y) + 16.0f;
  EXPECT_TRUE(above || below) << "the note from " << note->ScreenPosition().y << " to " << note->GetBottomRight().y
                              << " covers the mark at " << y;
}

// Where the first lesson asks for a Grunt to be selected it rings one of the
// Grunts just landed, and a click on the middle of the ring selects it.
TEST(TutorialLookTest, TheGruntToSelectIsRingedAndAClickOnTheRingSelectsIt) {
  if (sanitizer_sample::kActive) GTEST_SKIP() << "the look of the lessons is checked in the normal build";
  ScreenHarness harness(AsThePlayerSeesIt());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const auto waitsForTheSelection = [] {
    const TTutorialMode* mode = Tutorial();
    const auto step = static_cast<std::size_t>(mode->GetStep());
    return step < mode->GetScriptLines().size() && mode->GetScriptLines()[step] == "Condition | Selected | Grunt";
  };
  TPlayed played;
  player.PlayToTheEnd(played, waitsForTheSelection);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitsForTheSelection());
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), "Game Screen");
  ASSERT_TRUE(Tutorial()->HasMapHighlight());
  const TVector3 marked = Tutorial()->GetMapHighlightPosition();
  TBattleSession& session = *TGame::Instance()->GetSession();
  const Combatant* ringed = session.GetWorld().GetUnits().FindAtPoint(marked);
  ASSERT_NE(ringed, nullptr) << "the ring stands on empty ground";
  EXPECT_EQ(ringed->GetType().GetName(), "Grunt");
  EXPECT_EQ(ringed->GetOwner(), session.GetPlayerNumber());
  EXPECT_EQ(session.GetWorld().GetUnits().GetSelected(), nullptr);

  const auto [x, y] = ScreenHarness::DisplayPointOf(marked);
  harness.MoveMouse(x, y);
  harness.Frame();
  // The help line above the panel reads the interface's texts, not the
  // lesson's, which is the current section while a lesson runs.
  const auto* game = dynamic_cast<const TGameScreen*>(&harness.Screen());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GetHintLine().GetText(), "Left click: select");
  harness.Click(x, y);
  harness.Frame(2);
  EXPECT_EQ(session.GetWorld().GetUnits().GetSelected(), ringed);
  EXPECT_FALSE(waitsForTheSelection()) << "the lesson still waits for a Grunt to be selected";
  const auto [groundX, groundY] = ScreenHarness::DisplayPointOf(TVector3(marked.x, marked.y + 3.0f, marked.z));
  harness.MoveMouse(groundX, groundY);
  harness.Frame(2);
  EXPECT_EQ(game->GetHintLine().GetText(), "Left click: walk here - Right click: fire here");
}

// Where a note offers a key for its button, the key does what the click
// does: each lesson runs to its end with the keys in place of those buttons.
TEST_P(TutorialThroughScreensTest, TheLessonPlaysToItsEndWithTheKeysInPlaceOfTheButtons) {
  const int32_t n = GetParam();
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  player.UseKeys();
  ASSERT_NO_FATAL_FAILURE(player.Start(n));
  TPlayed played;
  player.PlayToTheEnd(played);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string>& keyed = player.KeyedButtons();
  ASSERT_TRUE(played.scriptDone) << "the directions stopped on " << played.lastScreen << " after the keys of "
                                 << ::testing::PrintToString(keyed);
  EXPECT_EQ(played.lastScreen, kMenu);
  // Every lesson asks for the race, the end of the landing and the orders;
  // the first three for the sending of the orders too, the third for Undo.
  for (const char* button : {"RaceMarine", "DeploymentSend", "Orders"}) {
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), button), keyed.end()) << button;
  }
  if (n != 4) {
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), "SendOrders"), keyed.end());
  }
  if (n == 3) {
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), "Undo"), keyed.end());
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), "Hold"), keyed.end());
  }
}

// The last lesson's battle runs to its end: the player plays the turn that
// ended it back, and is then told who won, why and both scores, in his
// language.
struct TLessonEnd {
  const char* language;
  const char* result;
  const char* reason;
  const char* players;
  const char* scores[2];
  // The label of the button that leads back to the lessons.
  const char* back;
};

void PrintTo(const TLessonEnd& end, std::ostream* out) { *out << end.language; }

class LessonEndTest : public ::testing::TestWithParam<TLessonEnd> {};

TEST_P(LessonEndTest, TheLastLessonEndsOnGameOverWithTheWinnerTheReasonAndTheScores) {
  const TLessonEnd& end = GetParam();
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + end.language +
                       "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(4));
  const auto lastTurnShown = [&harness] {
    const TGameRecord* record = TGame::Instance()->GetGameRecord();
    return harness.ScreenName() == "Game Screen" && !harness.Manager().IsSwitchPending() && Side() == 0 &&
           !Tutorial()->IsComputing() && record != nullptr && record->IsGameOver();
  };
  TPlayed played;
  player.PlayToTheEnd(played, lastTurnShown);
  ASSERT_TRUE(lastTurnShown()) << "the battle did not end (" << played.lastScreen << ")";
  // Played, the last turn runs to its end, which stands; then the end is told.
  harness.Frame(2);
  ASSERT_TRUE(harness.ClickElement("Play"));
  for (int32_t frame = 0; frame < 900 && harness.ScreenName() != "Game Over Screen"; ++frame) harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Game Over Screen");
  harness.Frame(2);
  EXPECT_TRUE(harness.Drew(end.result)) << end.result;
  EXPECT_TRUE(harness.Drew(end.reason)) << end.reason;
  EXPECT_TRUE(harness.Drew(end.players)) << end.players;
  for (const char* score : end.scores) EXPECT_TRUE(harness.Drew(score)) << score;
  // Its button says, and leads, back to the lessons.
  EXPECT_TRUE(harness.Drew(end.back)) << end.back;
  ASSERT_TRUE(harness.ClickElement("MainMenu"));
  harness.Frame(3);
  EXPECT_EQ(harness.ScreenName(), kMenu);
}

// The player's orders of these tests leave both forces whole through the
// lesson's three turns: its turn limit ends it, drawn.
const TLessonEnd kLessonEnds[] = {
    {"ENG", "The game is drawn.", "The turn limit was reached with the scores level.", "Marines versus Machina",
     {"Marines: 0", "Machina: 0"}, "Tutorial Menu"},
    {"DEU", "Das Spiel endet unentschieden.", "Das Zuglimit wurde erreicht, die Punktzahlen sind gleich.",
     "Marines gegen Machina", {"Marines: 0", "Machina: 0"}, "\xDC" "bungen"},
};

INSTANTIATE_TEST_SUITE_P(Languages, LessonEndTest, ::testing::ValuesIn(kLessonEnds),
                         [](const ::testing::TestParamInfo<TLessonEnd>& info) {
                           return std::string(info.param.language);
                         });

// At any step a lesson can be left for the tutorial menu: Escape asks first,
// Escape again stays, and the answer to leave brings the menu, from which
// the lesson starts afresh. The game menu's button asks the same.
struct TLeaving {
  int32_t lesson;
  // The direction the lesson is left at.
  const char* direction;
  const char* screen;
};

void PrintTo(const TLeaving& leaving, std::ostream* out) { *out << "lesson " << leaving.lesson << " at " << leaving.direction; }

class TutorialLeavingTest : public ::testing::TestWithParam<TLeaving> {};

TEST_P(TutorialLeavingTest, EscapeAsksThenLeavesTheLessonForTheMenu) {
  const TLeaving& leaving = GetParam();
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(leaving.lesson));
  ASSERT_TRUE(PlayUntilDirection(harness, player, leaving.direction));
  ASSERT_EQ(harness.ScreenName(), leaving.screen);
  const int32_t step = Tutorial()->GetStep();

  harness.Press(platform::VK_ESCAPE);
  harness.Frame(2);
  ASSERT_TRUE(harness.Manager().IsQuestionShown()) << "Escape asked nothing";
  EXPECT_TRUE(harness.Drew("Leave this lesson"));
  // Escape again: the lesson goes on where it stood.
  harness.Press(platform::VK_ESCAPE);
  harness.Frame(3);
  EXPECT_FALSE(harness.Manager().IsQuestionShown());
  EXPECT_EQ(harness.ScreenName(), leaving.screen);
  EXPECT_EQ(Tutorial()->GetStep(), step);

  harness.Press(platform::VK_ESCAPE);
  harness.Frame(2);
  ASSERT_TRUE(harness.Manager().IsQuestionShown());
  ASSERT_TRUE(harness.ClickElement("Choice1"));
  harness.Frame(4);
  ASSERT_EQ(harness.ScreenName(), kMenu);
  ASSERT_NE(Tutorial(), nullptr);

  // The same lesson again, from its first direction.
  ASSERT_TRUE(harness.ClickElement("Tutorial" + std::to_string(leaving.lesson)));
  for (int32_t frame = 0; frame < 20 && harness.Screen().FindByName(TTutorialMode::kDialogueElement) == nullptr;
       ++frame) {
    harness.Frame();
  }
  EXPECT_EQ(harness.ScreenName(), "Choose Race Screen");
  EXPECT_NE(harness.Screen().FindByName(TTutorialMode::kDialogueElement), nullptr);
  EXPECT_LT(Tutorial()->GetStep(), step);
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, TutorialLeavingTest,
    ::testing::Values(TLeaving{1, "Condition | Order | Deploy", "Deployment Screen"},
                      TLeaving{2, "Condition | InterfaceObject | Orders", "Game Screen"},
                      TLeaving{3, "Condition | InterfaceObject | Undo", "Game Screen"},
                      TLeaving{4, "Condition | InterfaceObject | RaceMarine", "Choose Race Screen"}));

// The game menu's button, where the lesson has it on, asks to leave the
// lesson rather than to concede to the scripted opponent.
TEST(TutorialLeavingButtonTest, TheGameMenuButtonAsksToLeaveTheLesson) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | OrderOnSquare | Movement"));
  ASSERT_TRUE(harness.ClickElement("GameMenu"));
  harness.Frame(2);
  ASSERT_TRUE(harness.Manager().IsQuestionShown());
  EXPECT_TRUE(harness.Drew("Leave this lesson"));
  EXPECT_FALSE(harness.Drew("Concede"));
  ASSERT_TRUE(harness.ClickElement("Choice1"));
  harness.Frame(4);
  EXPECT_EQ(harness.ScreenName(), kMenu);
}

// A press the lesson holds back is told: a line over the note, gone once
// the player does what the note asks.
TEST(TutorialRefusalTest, ASwitchedOffButtonOrKeyIsToldAndTheNoteGoesOnce) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | Orders"));
  const int32_t step = Tutorial()->GetStep();
  ASSERT_EQ(harness.Screen().FindByName("TutorialRefusal"), nullptr);
  // Results is switched off while the lesson waits for Orders.
  ASSERT_TRUE(harness.ClickElement("Results"));
  harness.Frame(2);
  EXPECT_NE(harness.Screen().FindByName("TutorialRefusal"), nullptr) << "the refused click was not told";
  EXPECT_TRUE(harness.Drew("Not that: that is Results; press Orders, the marked button.")) << harness.DrawnJoined();
  EXPECT_EQ(Tutorial()->GetStep(), step);
  // So is its key.
  harness.Screen().RemoveChildByName("TutorialRefusal");
  harness.Press('R');
  harness.Frame(2);
  EXPECT_NE(harness.Screen().FindByName("TutorialRefusal"), nullptr) << "the refused key was not told";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  // The button asked for goes on, and the line goes with the step.
  harness.Press('O');
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), step);
  EXPECT_EQ(harness.Screen().FindByName("TutorialRefusal"), nullptr);
}

// Both landings of the first lesson have a marked square, and both hold to
// it: a landing elsewhere is refused and told, the marked one lands.
TEST(TutorialRefusalTest, EachMarkedLandingMustBeOnItsMark) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const struct {
    const char* direction;
    TVector3 mark;
  } landings[] = {{"Condition | Order | Deploy | 4,3", TVector3(4.0f, 3.0f, 0.0f)},
                  {"Condition | Order | Deploy | 7,3", TVector3(7.0f, 3.0f, 0.0f)}};
  for (const auto& landing : landings) {
    SCOPED_TRACE(landing.direction);
    ASSERT_TRUE(PlayUntilDirection(harness, player, landing.direction));
    TBattleSession& seated = *TGame::Instance()->GetSession();
    const int32_t step = Tutorial()->GetStep();
    const int32_t points = seated.GetScenarioForcePoints();
    const TVector3 off(landing.mark.x + 2.0f, landing.mark.y, 0.0f);
    player.LandOn(off);
    harness.Frame(2);
    EXPECT_EQ(seated.GetWorld().GetUnits().FindAtPoint(off), nullptr) << "a unit landed off the mark";
    EXPECT_EQ(seated.GetScenarioForcePoints(), points);
    // Told by the lesson's note, or by the panel where no unit may land.
    const auto* screen = dynamic_cast<TDeploymentScreen*>(&harness.Screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(harness.Screen().FindByName("TutorialRefusal") != nullptr ||
                screen->GetToldRefusal() != TLandingRefusal::kNone)
        << "the refused landing was not told";
    EXPECT_EQ(Tutorial()->GetStep(), step);
    player.LandOn(landing.mark);
    harness.Frame(3);
    EXPECT_NE(seated.GetWorld().GetUnits().FindAtPoint(landing.mark), nullptr);
    EXPECT_GT(Tutorial()->GetStep(), step);
  }
}

// A click on a blue square while the note asks for the Grunt button lands
// nothing: the lesson refuses it before it happens, tells it, and goes on
// with the button and the marked squares, clicked anywhere inside them, to
// the send. A landing the lesson asked for does not go back either.
TEST(TutorialRefusalTest, ALandingTheNoteDoesNotAskForIsRefusedBeforeItHappens) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | DeploySlot1"));
  TBattleSession& seated = *TGame::Instance()->GetSession();
  const int32_t points = seated.GetScenarioForcePoints();
  const int32_t step = Tutorial()->GetStep();
  const TVector3 blue(5.3f, 3.2f, 0.0f);
  ASSERT_TRUE(seated.GetWorld().GetDeployTiles().AnyCovers(TVector3(5.0f, 3.0f, 0.0f), 0));
  player.LandOn(blue);
  harness.Frame(2);
  EXPECT_EQ(seated.GetWorld().GetUnits().Count(), 0) << "a unit landed before the lesson asked for one";
  EXPECT_EQ(seated.GetScenarioForcePoints(), points);
  EXPECT_NE(harness.Screen().FindByName("TutorialRefusal"), nullptr) << "the refused landing was not told";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  ASSERT_TRUE(harness.ClickElement("DeploySlot1"));
  harness.Frame(2);
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Order | Deploy | 4,3"));
  // Anywhere inside the marked square.
  player.LandOn(TVector3(4.35f, 2.7f, 0.0f));
  harness.Frame(3);
  const Combatant* first = seated.GetWorld().GetUnits().FindAtPoint(TVector3(4.0f, 3.0f, 0.0f));
  ASSERT_NE(first, nullptr) << "the click inside the marked square landed nothing there";
  EXPECT_EQ(first->Position().x, 4.0f);
  EXPECT_EQ(first->Position().y, 3.0f);
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Order | Deploy | 7,3"));
  // The landing asked for before stays where it is.
  player.LandOn(TVector3(4.0f, 3.0f, 0.0f));
  harness.Frame(2);
  EXPECT_NE(seated.GetWorld().GetUnits().FindAtPoint(TVector3(4.0f, 3.0f, 0.0f)), nullptr) << "the grunt went back";
  player.LandOn(TVector3(6.75f, 3.2f, 0.0f));
  harness.Frame(3);
  EXPECT_NE(seated.GetWorld().GetUnits().FindAtPoint(TVector3(7.0f, 3.0f, 0.0f)), nullptr);
  EXPECT_EQ(seated.GetScenarioForcePoints(), 0);
  // The lesson goes on from there to its end.
  TPlayed played;
  player.PlayToTheEnd(played);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(played.scriptDone) << "the lesson stopped on the " << played.lastScreen;
}

// The notes after a landing and after the orders speak of what the units
// do: the turn that comes back plays at once, without a press of Play.
TEST_P(TutorialThroughScreensTest, EachTurnThatComesBackPlaysUnderItsNote) {
  const int32_t n = GetParam();
  if (n == 4) GTEST_SKIP() << "the last lesson's directions end before its first turn comes back";
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(n));
  // After the orders: back on the battle screen with the player's note.
  const bool back = PlayUntilBackWithANote(harness, player);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(back);
  const TTurnClock& clock = TGame::Instance()->GetSession()->GetTurnClock();
  const float before = clock.GetTime();
  harness.Frame(10);
  EXPECT_FALSE(clock.IsPaused());
  EXPECT_GT(clock.GetTime(), before) << "the turn waits paused under a note that speaks of it";
}

// The last lesson's directions end with its first orders; its battle goes on
// to its end as any other, and each turn that comes back plays by itself.
TEST(LastLessonTest, ATurnThatComesBackAfterTheDirectionsPlaysByItself) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(4));
  const auto backAfterTheDirections = [&harness] {
    const TTutorialMode* mode = Tutorial();
    if (mode == nullptr || mode->GetStep() < static_cast<int32_t>(mode->GetScriptLines().size())) return false;
    if (Side() != 0 || mode->IsComputing() || harness.ScreenName() != "Game Screen") return false;
    const auto* screen = dynamic_cast<const TGameScreen*>(&harness.Screen());
    return screen != nullptr && screen->GetMode() == TGameScreen::kResults && !screen->IsModeChangePending() &&
           TGame::Instance()->GetSession()->GetTurnClock().GetTurn() >= 2;
  };
  TPlayed played;
  player.PlayToTheEnd(played, backAfterTheDirections);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(backAfterTheDirections()) << "stopped on the " << played.lastScreen;
  const TTurnClock& clock = TGame::Instance()->GetSession()->GetTurnClock();
  const float before = clock.GetTime();
  harness.Frame(10);
  EXPECT_FLOAT_EQ(clock.GetRate(), clock.GetSpeed());
  EXPECT_GT(clock.GetTime(), before) << "the turn waits at its start";
}

}  // namespace
