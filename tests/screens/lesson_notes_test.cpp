// What a lesson's notes and rings show is what the player meets: a refusal
// names what was wrong, a refused key changes nothing, the note leaves the
// unit it talks about and the way it walks in view, and the ring stays
// under a question put over the lesson.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/world.h"
#include "support/frame_pixels.h"
#include "support/screen_harness.h"
#include "tutorial_player.h"
#include "ui/box_text.h"
#include "ui/dialogue_panel.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "app/string_table.h"

namespace {

using testing_screens::ScreenHarness;
using namespace tutorial_player;

constexpr uint32_t kEscape = 0x1B;

using battle_screens::Seated;

// --- a press while a note waits for its button -------------------------------------------

// The first lesson switches the battle screen's controls off while its note
// waits for Continue: a press of Orders then is refused with that reason,
// and the log tells it the same way.
TEST(LessonRefusalTest, APressWhileTheNoteWaitsForItsButtonAsksForThatButton) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const auto waitsOnTheBattleScreen = [&harness] {
    const TTutorialMode* mode = Tutorial();
    const auto step = static_cast<std::size_t>(mode->GetStep());
    return harness.ScreenName() == "Game Screen" && step < mode->GetScriptLines().size() &&
           mode->GetScriptLines()[step].rfind("ButtonText", 0) == 0 && Side() == 0 && !mode->IsComputing() &&
           harness.Screen().FindByName(TTutorialMode::kDialogueElement) != nullptr;
  };
  TPlayed played;
  player.PlayToTheEnd(played, waitsOnTheBattleScreen);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitsOnTheBattleScreen());
  const int32_t step = Tutorial()->GetStep();
  harness.Press('O');
  harness.Frame(2);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_TRUE(harness.Drew("Not that: press Continue first.")) << harness.DrawnJoined();
  EXPECT_NE(harness.Folder().Read("VorhelmDocs/DVX.log").find("Lesson 1 refused: Not that: press Continue first."),
            std::string::npos);
}

// The first note of each lesson waits for Continue on the race choice: a
// click on the race the next note asks for is refused with that reason,
// told under the note (the screen's title stands above it), and chooses
// nothing; after Continue the same click goes on.
TEST(LessonRefusalTest, TheRaceChosenBeforeTheFirstNoteIsReadIsRefused) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  for (int32_t frame = 0; frame < 200 && harness.Screen().FindByName(TTutorialMode::kDialogueElement) == nullptr;
       ++frame) {
    harness.Frame();
  }
  ASSERT_EQ(harness.ScreenName(), "Choose Race Screen");
  ASSERT_NE(harness.Screen().FindByName(TTutorialMode::kDialogueElement), nullptr);
  const int32_t step = Tutorial()->GetStep();
  ASSERT_TRUE(harness.ClickElement("RaceMarine"));
  harness.Frame(3);
  EXPECT_EQ(harness.ScreenName(), "Choose Race Screen");
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_TRUE(harness.Drew("Not that: press Continue first.")) << harness.DrawnJoined();
  // The refusal stands under the note, off the screen's title above it.
  auto* note = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialPanel"));
  auto* refusal = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialRefusalPanel"));
  ASSERT_NE(note, nullptr);
  ASSERT_NE(refusal, nullptr);
  EXPECT_GE(refusal->ScreenPosition().y, note->GetBottomRight().y);
  ASSERT_TRUE(harness.ClickElement(TTutorialMode::kDialogueElement));
  harness.Frame(3);
  const int32_t asking = Tutorial()->GetStep();
  ASSERT_TRUE(harness.ClickElement("RaceMarine"));
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), asking);
}

// --- a refused key ----------------------------------------------------------------------

// The second lesson asks for the Grenadier (its key 0); the Grunt's key
// 1 is refused and leaves the choice as it was; the key asked for goes on.
TEST(LessonRefusalTest, ARefusedKeyChangesNothing) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | DeploySlot0"));
  auto* screen = dynamic_cast<TDeploymentScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  const int32_t step = Tutorial()->GetStep();
  const int32_t grenadier = screen->GetDeploy(0);
  const int32_t grunt = screen->GetDeploy(1);
  harness.Press('1');
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(screen->GetDeploy(0), grenadier);
  EXPECT_EQ(screen->GetDeploy(1), grunt) << "the refused key chose the Grunt";
  EXPECT_NE(harness.Screen().FindByName("TutorialRefusal"), nullptr) << "the refusal was not told";
  harness.Press('0');
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), step);
  EXPECT_EQ(screen->GetDeploy(0), 1);
}

// The first lesson's Send waits for the step that asks for it: its key
// before then is refused with the reason, sends nothing and leaves the
// lesson where it was; at the step that asks, the same key sends.
TEST(LessonRefusalTest, SendBeforeTheLessonAsksForItIsRefusedAndSendsNothing) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Selected | Grunt"));
  ASSERT_EQ(harness.ScreenName(), "Game Screen");
  const int32_t step = Tutorial()->GetStep();
  harness.Press('S');
  harness.Frame(3);
  EXPECT_EQ(harness.ScreenName(), "Game Screen");
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_FALSE(Seated().HaveOrdersBeenSent()) << "the refused key sent the turn";
  EXPECT_TRUE(harness.Drew("Not yet: give the orders the note asks for, then Send.")) << harness.DrawnJoined();
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | InterfaceObject | SendOrders"));
  const int32_t asking = Tutorial()->GetStep();
  harness.Press('S');
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), asking);
}

// --- the note over the map --------------------------------------------------------------

struct TScreenBox {
  float left;
  float top;
  float right;
  float bottom;
  bool Holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The points of the selected unit that a note must leave in view: its feet,
// its body above them, and its way to the end of its orders.
std::vector<TVector3> SelectedAndItsWay(std::vector<float>& lifts) {
  std::vector<TVector3> points;
  const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
  if (unit == nullptr) return points;
  points.push_back(unit->Position());
  lifts.push_back(0.0f);
  points.push_back(unit->Position());
  lifts.push_back(30.0f);
  // The way the walk takes, as the line on the ground shows it.
  const TOrderList& orders = Seated().GetOrderList();
  const float planned = orders.PlannedTime(unit->GetId());
  for (int32_t step = 1; step <= 10; ++step) {
    if (const std::optional<TVector3> at = orders.PositionAt(unit->GetId(), planned * static_cast<float>(step) / 10.0f)) {
      points.push_back(*at);
      lifts.push_back(0.0f);
    }
  }
  return points;
}

// Whatever of the selected unit (the first two points, its feet and its
// body) or of its way the note on show covers.
struct TCovered {
  std::string unit;
  std::string way;
};
TCovered CoveredByTheNote(ScreenHarness& harness) {
  auto* panel = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialPanel"));
  if (panel == nullptr) return {"no note", "no note"};
  const TVector3 corner = panel->GetBottomRight();
  const TScreenBox note{panel->ScreenPosition().x, panel->ScreenPosition().y, corner.x, corner.y};
  std::vector<float> lifts;
  const std::vector<TVector3> points = SelectedAndItsWay(lifts);
  if (points.empty()) return {"no unit selected", "no unit selected"};
  TCovered covered;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto [x, y] = ScreenHarness::DisplayPointOf(points[i]);
    if (note.Holds(static_cast<float>(x), static_cast<float>(y) - lifts[i])) {
      (i < 2 ? covered.unit : covered.way) +=
          "(" + std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + ") ";
    }
  }
  return covered;
}

// The first lesson's notes over the selected Grunt: the one that asks for
// its walk, and the one over the way it was given. The note never covers
// the unit; on the program's own window it leaves the whole way in view
// too, without the map being moved. On the smallest window no place of the
// note clears the whole way: there it still leaves the unit in view.
TEST(LessonNotePlaceTest, TheNoteLeavesTheSelectedUnitAndItsWayInView) {
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const bool roomy = height >= 768;
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings +=
        "  WindowWidth = " + std::to_string(width) + "\n  WindowHeight = " + std::to_string(height) + "\n";
    ScreenHarness harness(setup);
    TutorialPlayer player(harness);
    ASSERT_NO_FATAL_FAILURE(player.Start(1));
    ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | OrderOnSquare | Movement"));
    player.SelectOwn("Grunt");
    harness.Frame(2);
    const TVector3 camera = TMapView::Instance()->GetCameraPosition();
    TCovered covered = CoveredByTheNote(harness);
    EXPECT_EQ(covered.unit, "") << "the note that asks for the walk";
    if (roomy) {
      EXPECT_EQ(covered.way, "") << "the note that asks for the walk";
    }
    const int32_t step = Tutorial()->GetStep();
    harness.ClickWorld(TVector3(6.1f, 7.1f, 0.0f));
    harness.Frame(3);
    ASSERT_GT(Tutorial()->GetStep(), step);
    covered = CoveredByTheNote(harness);
    EXPECT_EQ(covered.unit, "") << "the note over the walk given";
    if (roomy) {
      EXPECT_EQ(covered.way, "") << "the note over the walk given";
    }
    // The map stands where the player left it.
    const TVector3 now = TMapView::Instance()->GetCameraPosition();
    EXPECT_EQ(now.x, camera.x);
    EXPECT_EQ(now.y, camera.y);
  }
}

// --- every note whole ---------------------------------------------------------------------

// Each note of each lesson, played through in each language on the
// program's own window, shows its whole text: a text longer than its box
// scrolls, and its first lines are not read. Each is read on its own, the
// note before it gone: none opens with a pronoun that would refer to it.
class LessonNoteWholeTest : public ::testing::TestWithParam<std::pair<int32_t, const char*>> {};

// The note's first word, when it is a pronoun that stands for a unit or a
// thing named before (Windows-1252, as the language files hold it).
std::string OpeningPronoun(const std::string& note) {
  static const char* const kPronouns[] = {"It", "Its",  "He",    "His",   "She",    "Her",    "They", "Their",
                                          "Er", "Es",   "Sein",  "Seine", "Seinen", "Seiner", "Ihr",  "Ihre",
                                          "Ihren", "Ihrer"};
  const std::string first = note.substr(0, note.find_first_of(" ,.;:"));
  for (const char* pronoun : kPronouns) {
    if (first == pronoun) return first;
  }
  return std::string();
}

TEST_P(LessonNoteWholeTest, EveryNoteShowsItsWholeText) {
  const auto& [lesson, language] = GetParam();
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language +
                       "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(lesson));
  std::vector<std::string> cut;
  std::vector<std::string> opensWithPronoun;
  std::size_t notes = 0;
  std::string last;
  bool told = false;
  const auto look = [&] {
    const auto* box = dynamic_cast<const TBoxText*>(harness.Screen().FindByName("TutorialText"));
    if (box == nullptr) return false;
    if (box->GetText() != last) {
      last = box->GetText();
      told = false;
      ++notes;
      if (!OpeningPronoun(last).empty()) opensWithPronoun.push_back(last);
    }
    // Laid out as it is drawn: looked at on every frame it shows.
    if (box->GetFirstLine() != 0 && !told) {
      told = true;
      cut.push_back(std::to_string(box->GetFirstLine()) + " lines hidden: " + last);
    }
    return false;
  };
  TPlayed played;
  player.PlayToTheEnd(played, look);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(notes, 3U);
  for (const std::string& text : cut) ADD_FAILURE() << "a note does not show its first lines, " << text;
  for (const std::string& text : opensWithPronoun) ADD_FAILURE() << "a note opens with a pronoun: " << text;
}

INSTANTIATE_TEST_SUITE_P(LessonsAndLanguages, LessonNoteWholeTest,
                         ::testing::Values(std::pair{1, "ENG"}, std::pair{2, "ENG"}, std::pair{3, "ENG"},
                                           std::pair{4, "ENG"}, std::pair{1, "DEU"}, std::pair{2, "DEU"},
                                           std::pair{3, "DEU"}, std::pair{4, "DEU"}),
                         [](const auto& info) {
                           return std::string(info.param.second) + std::to_string(info.param.first);
                         });

// --- the ring and a question ------------------------------------------------------------

struct TFrameBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

std::vector<uint32_t> PixelsIn(const std::vector<uint32_t>& frame, int32_t width, const TFrameBox& box) {
  std::vector<uint32_t> pixels;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x) pixels.push_back(frame[static_cast<std::size_t>(y * width + x)]);
  }
  return pixels;
}

// The question that leaves the lesson stands over the ring on the map:
// where they meet, the question is drawn as it is at a step without a ring.
TEST(LessonRingTest, TheQuestionToLeaveStandsOverTheRing) {
  constexpr int32_t kWidth = 640;
  constexpr int32_t kHeight = 480;
  ScreenHarness harness(AsThePlayerSeesIt());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  const auto askToLeave = [&harness] {
    harness.Press(kEscape);
    harness.Frame(2);
    return harness.Manager().IsQuestionShown();
  };
  // With the ring on the Grunt to select: the ring's place on the display.
  ASSERT_TRUE(PlayUntilDirection(harness, player, "Condition | Selected | Grunt"));
  ASSERT_TRUE(Tutorial()->HasMapHighlight());
  const auto [x, y] = ScreenHarness::DisplayPointOf(Tutorial()->GetMapHighlightPosition());
  const TFrameBox ring{std::max(0, x - 24), std::max(0, y - 12), std::min(kWidth, x + 24), std::min(kHeight, y + 12)};
  ASSERT_TRUE(askToLeave());
  const std::vector<uint32_t> withRing = PixelsIn(testing_frames::LastFrame(kWidth, kHeight), kWidth, ring);
  harness.Press(kEscape);
  harness.Frame(2);
  ASSERT_FALSE(harness.Manager().IsQuestionShown());
  // A step without a ring, on the same screen.
  player.SelectOwn("Grunt");
  ASSERT_TRUE(PlayUntilDirection(harness, player, "ButtonText"));
  ASSERT_FALSE(Tutorial()->HasMapHighlight());
  ASSERT_FALSE(Tutorial()->HasInterfaceHighlight());
  ASSERT_TRUE(askToLeave());
  const std::vector<uint32_t> withoutRing = PixelsIn(testing_frames::LastFrame(kWidth, kHeight), kWidth, ring);
  EXPECT_TRUE(withRing == withoutRing) << "the ring is drawn over the question";
}

// --- the notes read whole ----------------------------------------------------------------

// The third lesson's notes on the reactions and the Hold order are read
// from their first words on: none runs past its box.
TEST(LessonNoteTextTest, TheThirdLessonsNotesOnHoldShowFromTheirFirstWords) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  TStringTable* table = GetStringTable();
  table->EnsureSection("Tutorial3");
  std::vector<std::string> openings;
  for (const char* reference : {"@18", "@19", "@20", "@21"}) {
    const std::string text = table->TranslateIn("Tutorial3", reference);
    openings.push_back(text.substr(0, std::min<std::size_t>(text.size(), 24)));
  }
  std::vector<bool> seen(openings.size(), false);
  TPlayed played;
  player.PlayToTheEnd(played, [&] {
    const std::string drawn = harness.DrawnJoined();
    for (std::size_t i = 0; i < openings.size(); ++i) seen[i] = seen[i] || drawn.find(openings[i]) != std::string::npos;
    return false;
  });
  ASSERT_FALSE(HasFatalFailure());
  for (std::size_t i = 0; i < openings.size(); ++i) EXPECT_TRUE(seen[i]) << "never shown from its start: " << openings[i];
}


// --- one meaning for each word -----------------------------------------------------------

// The third lesson teaches Hold as an order the player then undoes; its
// notes never call the Grunt on Quiet "held" (nor its reaction a holding),
// in either language: the word is the button's alone.
struct TWordsOfHold {
  const char* language;
  std::vector<std::string> words;
};

class LessonHoldWordTest : public ::testing::TestWithParam<TWordsOfHold> {};

// Whether the text holds the word, standing alone, in exactly that case.
bool HasWord(const std::string& text, const std::string& word) {
  const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || (c & 0x80) != 0; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !isLetter(text[at - 1]);
    const std::size_t end = at + word.size();
    if (startsWord && (end == text.size() || !isLetter(text[end]))) return true;
  }
  return false;
}

TEST_P(LessonHoldWordTest, NoNoteOfTheThirdLessonUsesTheOrdersWordForTheReaction) {
  testing_screens::HarnessSetup setup = AsThePlayerSeesIt();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + GetParam().language +
                       "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(3));
  std::vector<std::string> notes;
  TPlayed played;
  player.PlayToTheEnd(played, [&] {
    const auto* box = dynamic_cast<const TBoxText*>(harness.Screen().FindByName("TutorialText"));
    if (box != nullptr && (notes.empty() || notes.back() != box->GetText())) notes.push_back(box->GetText());
    return false;
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GE(notes.size(), 10U) << "the lesson showed too few notes to judge";
  for (const std::string& note : notes) {
    for (const std::string& word : GetParam().words) {
      EXPECT_FALSE(HasWord(note, word)) << "\"" << word << "\" in: " << note;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LessonHoldWordTest,
    ::testing::Values(TWordsOfHold{"ENG", {"held", "hold", "holds", "holding"}},
                      // Windows-1252, as the language files hold it.
                      TWordsOfHold{"DEU", {"h\xe4lt", "halten", "gehalten", "hielt", "halt"}}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
