// Every note of every lesson shown over the map stands clear of what its
// step talks about, as the screen draws it: the units on show (by the
// pixels their pictures cover), the lines of the player's orders (each
// walk's route, each shot's and watch's line) and the line the right
// button will draw for the shot or watch the step asks for, the square the
// ring marks, the landing ground while the force lands, and the line of
// help above the panel, with the line above it where a help runs to two;
// in each language and on each display. One lesson played is looked at
// over all its notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/string_table.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/landing_rule.h"
#include "session/tutorial_mode.h"
#include "session/tutorial_script.h"
#include "sim/world.h"
#include "support/sanitizer_sample.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"
#include "tutorial_player.h"
#include "ui/box_text.h"
#include "ui/dialogue_panel.h"
#include "ui/text_widgets.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/movement_order.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/unit_type.h"

namespace {

using testing_screens::ScreenHarness;
using namespace tutorial_player;

using battle_screens::Seated;

// A world unit of height is drawn this many pixels higher at the standard zoom.
constexpr float kHeightPixels = 40.0f;
// A square of the map is drawn as a diamond this wide and high at the
// standard zoom.
constexpr float kSquareWidth = 64.0f;
constexpr float kSquareHeight = 32.0f;
// A line of the map is drawn this many pixels thick at most.
constexpr float kLineHalf = 2.0f;

struct TRect {
  float left, top, right, bottom;
  bool Holds(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
  std::string Text() const {
    return "(" + std::to_string(static_cast<int>(left)) + ", " + std::to_string(static_cast<int>(top)) + ")-(" +
           std::to_string(static_cast<int>(right)) + ", " + std::to_string(static_cast<int>(bottom)) + ")";
  }
};

float Zoom() { return TMapView::Instance()->GetZoom(); }

std::pair<float, float> DrawnAt(const TVector3& point) {
  const auto [x, y] = ScreenHarness::DisplayPointOf(point);
  return {static_cast<float>(x), static_cast<float>(y) - kHeightPixels * point.z * Zoom()};
}

std::string PointText(const TVector3& point) {
  return "(" + std::to_string(point.x).substr(0, 5) + ", " + std::to_string(point.y).substr(0, 5) + ")";
}

// Whether the drawn line between the world points passes under the note.
bool LineUnder(const TRect& note, const TVector3& from, const TVector3& to) {
  const auto [ax, ay] = DrawnAt(from);
  const auto [bx, by] = DrawnAt(to);
  const TRect wide{note.left - kLineHalf, note.top - kLineHalf, note.right + kLineHalf, note.bottom + kLineHalf};
  const auto steps = static_cast<int32_t>(std::ceil(std::hypot(bx - ax, by - ay))) + 1;
  for (int32_t step = 0; step <= steps; ++step) {
    const float part = static_cast<float>(step) / static_cast<float>(steps);
    if (wide.Holds(ax + (bx - ax) * part, ay + (by - ay) * part)) return true;
  }
  return false;
}

// Whether the square about the world point, drawn as a diamond, meets the note.
bool SquareUnder(const TRect& note, const TVector3& middle) {
  const auto [x, y] = DrawnAt(TVector3(middle.x, middle.y, 0.0f));
  const float nearX = std::clamp(x, note.left, note.right);
  const float nearY = std::clamp(y, note.top, note.bottom);
  return std::fabs(nearX - x) / (kSquareWidth / 2.0f * Zoom()) + std::fabs(nearY - y) / (kSquareHeight / 2.0f * Zoom()) <
         1.0f;
}

// Whether a pixel the unit's picture covers in the last frame lies under the note.
bool UnitUnder(const TRect& note, const Combatant& unit) {
  const TVisual* visual = unit.GetVisual();
  if (visual == nullptr) return false;
  const auto [x, y] = ScreenHarness::DisplayPointOf(unit.Position());
  const float reach = 120.0f * Zoom();
  const auto left = static_cast<int32_t>(std::max(note.left, static_cast<float>(x) - reach));
  const auto right = static_cast<int32_t>(std::min(note.right, static_cast<float>(x) + reach));
  const auto top = static_cast<int32_t>(std::max(note.top, static_cast<float>(y) - 2.0f * reach));
  const auto bottom = static_cast<int32_t>(std::min(note.bottom, static_cast<float>(y) + reach));
  for (int32_t py = top; py < bottom; ++py) {
    for (int32_t px = left; px < right; ++px) {
      if (visual->DrawnOver(px, py) != 0) return true;
    }
  }
  return false;
}

bool AsksForAim(const std::string& direction) {
  const std::vector<std::string> f = Fields(direction);
  if (f.size() < 3 || f[0] != "Condition" || f[1].rfind("Order", 0) != 0) return false;
  return f[2] == "AttackElement" || f[2] == "AttackPosition" || f[2] == "ContinuousAttack" ||
         f[2] == "OpportunityAttack";
}

// What the note covers of what its step talks about.
std::vector<std::string> CoveredBy(const TRect& note, ScreenHarness& harness) {
  std::vector<std::string> covered;
  TBattleSession& session = Seated();
  const int32_t player = session.GetPlayerNumber();
  const TCombatantList& units = session.GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && UnitUnder(note, *unit)) {
      covered.push_back((unit->GetOwner() == player ? "the own " : "the enemy ") + unit->GetType().GetName() + " at " +
                        PointText(unit->Position()));
    }
  }
  for (const TOrder* order : session.GetOrderList().CollectOrders()) {
    const Combatant* unit = order->GetUnit();
    if (unit == nullptr || unit->GetOwner() != player) continue;
    if (const auto* walk = dynamic_cast<const TRouteOrder*>(order); walk != nullptr && walk->AreRouteMarkersShown()) {
      const TPathSearch& route = walk->GetRoute();
      for (std::size_t i = std::max<std::size_t>(route.Cursor(), 1); i < route.PointCount(); ++i) {
        if (LineUnder(note, *route.PointAt(i - 1), *route.PointAt(i))) {
          covered.push_back("the route of the " + unit->GetType().GetName() + "'s " + std::string(order->Name()) +
                            " to " + PointText(*route.PointAt(i)));
          break;
        }
      }
    }
    const auto* attack = dynamic_cast<const TAttackOrder*>(order);
    const TAttackMarker* marker = attack != nullptr ? attack->GetMarker() : nullptr;
    if (marker == nullptr || !marker->IsShown()) continue;
    bool under = false;
    for (int32_t leg = 0; leg < marker->LegCount() && !under; ++leg) {
      for (const TAttackMarker::TPart& part : marker->Leg(leg)) under = under || LineUnder(note, part.from, part.to);
    }
    if (under) {
      covered.push_back("the line of the " + unit->GetType().GetName() + "'s " + std::string(order->Name()) + " at " +
                        PointText(attack->GetTargetPoint()));
    }
  }
  const TTutorialMode* mode = Tutorial();
  if (mode->HasMapHighlight()) {
    const TVector3 ring = mode->GetMapHighlightPosition();
    if (SquareUnder(note, ring)) covered.push_back("the marked square at " + PointText(ring));
    const Combatant* selected = units.GetSelected();
    const std::string& direction = mode->GetScriptLines()[static_cast<std::size_t>(mode->GetStep())];
    if (selected != nullptr && AsksForAim(direction)) {
      const TVector3 from = session.GetOrderList().EndPosition(selected->GetId()).value_or(selected->Position());
      if (LineUnder(note, TVector3(from.x, from.y, 0.0f), TVector3(ring.x, ring.y, 0.0f))) {
        covered.push_back("the line the right button draws to " + PointText(ring));
      }
    }
  }
  if (harness.ScreenName() == "Deployment Screen" || harness.ScreenName() == "Choose Race Screen") {
    int32_t squares = 0;
    for (const TVector3& square : TLandingField::SquaresOf(session.GetWorld().GetDeployTiles(), player)) {
      if (SquareUnder(note, square)) ++squares;
    }
    if (squares > 0) covered.push_back(std::to_string(squares) + " squares of the landing ground");
  }
  // The help lines: the letters of each stand on its baseline, across the
  // screen; the upper one shows the start of a help too long for one line.
  for (const char* name : {TGameScreen::kHintLineName, TGameScreen::kHintAboveName}) {
    const auto* hint = dynamic_cast<const TText*>(harness.Screen().FindByName(name));
    if (hint == nullptr || (name == TGameScreen::kHintAboveName && hint->GetText().empty())) continue;
    const float width = static_cast<float>(TMapView::Instance()->GetScreenWidth());
    const TVector3 base = hint->ScreenPosition();
    const TRect line{base.x, base.y - 14.0f, width - base.x, base.y + 4.0f};
    if (line.left < note.right && note.left < line.right && line.top < note.bottom && note.top < line.bottom) {
      covered.push_back("the help line " + std::string(name) + " at " + line.Text() + " (\"" + hint->GetText() + "\")");
    }
  }
  return covered;
}

// The texts of every note the lesson puts up: each is shown over the map,
// the race screen's first.
std::set<std::string> NotesOverTheMap(int32_t lesson) {
  const std::vector<std::string>& lines = Tutorial()->GetScriptLines();
  const std::string section = tutorial_script::LanguageSection(lesson);
  GetStringTable()->EnsureSection(section);
  std::set<std::string> notes;
  for (const std::string& line : lines) {
    const std::size_t at = line.find("ID = TutorialText");
    const std::size_t text = line.find("Text = @");
    if (at == std::string::npos || text == std::string::npos) continue;
    const std::size_t end = line.find(' ', text + 7);
    notes.insert(GetStringTable()->TranslateIn(section, line.substr(text + 7, end - text - 7)));
  }
  return notes;
}

testing_screens::HarnessSetup LessonSetup(const char* language, const char* display) {
  testing_screens::HarnessSetup setup = AsThePlayerSeesIt();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language +
                       "\n  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = " + display + "\n";
  return setup;
}

// Plays the lesson to its end and looks at every note it shows over the
// map; counts the looks at which the help ran to two lines.
void LookAtEveryNote(const testing_screens::HarnessSetup& setup, int32_t lesson, int32_t& twoLineLooks) {
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(lesson));
  const std::set<std::string> expected = NotesOverTheMap(lesson);
  ASSERT_FALSE(expected.empty());
  std::set<std::string> looked;
  std::string lastShown;
  int32_t still = 0;
  // Each note is looked at once it has stood two frames over the same
  // orders and selection, and again whenever they change under it.
  const auto look = [&]() {
    const TTutorialMode* mode = Tutorial();
    if (mode == nullptr || mode->GetStep() >= static_cast<int32_t>(mode->GetScriptLines().size())) return true;
    const std::string screen = harness.ScreenName();
    auto* panel = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialPanel"));
    const auto* box = dynamic_cast<const TBoxText*>(harness.Screen().FindByName("TutorialText"));
    if (panel == nullptr || box == nullptr || (screen != "Game Screen" && screen != "Deployment Screen" && screen != "Choose Race Screen") ||
        Side() != 0 || mode->IsComputing() || harness.Manager().IsSwitchPending()) {
      lastShown.clear();
      return false;
    }
    const Combatant* selected = Seated().GetWorld().GetUnits().GetSelected();
    const std::string shown = box->GetText() + "|" + std::to_string(mode->GetStep()) + "|" +
                              std::to_string(Seated().GetOrderList().CollectOrders().size()) + "|" +
                              std::to_string(selected != nullptr ? selected->GetId() : -1);
    if (shown != lastShown) {
      lastShown = shown;
      still = 0;
      return false;
    }
    if (++still != 2) return false;
    looked.insert(box->GetText());
    const TRect note{panel->ScreenPosition().x, panel->ScreenPosition().y, panel->GetBottomRight().x,
                     panel->GetBottomRight().y};
    for (const std::string& what : CoveredBy(note, harness)) {
      ADD_FAILURE() << "on the " << screen << ", the note \"" << box->GetText().substr(0, 60) << "...\" at "
                    << note.Text() << " covers " << what;
    }
    const auto* above = dynamic_cast<const TText*>(harness.Screen().FindByName(TGameScreen::kHintAboveName));
    if (above != nullptr && !above->GetText().empty()) ++twoLineLooks;
    return false;
  };
  TPlayed played;
  player.PlayToTheEnd(played, look);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  for (const std::string& note : expected) EXPECT_EQ(looked.count(note), 1U) << "never looked at: " << note;
}

class LessonNoteClearTest
    : public ::testing::TestWithParam<std::tuple<int32_t /*lesson*/, const char* /*language*/, const char* /*display*/>> {
};

TEST_P(LessonNoteClearTest, EveryNoteStandsClearOfWhatItsStepTalksAbout) {
  const auto& [lesson, language, display] = GetParam();
  // Under the sanitizers each lesson is played once, the four together in
  // both languages and on both displays.
  const uint32_t combination = static_cast<uint32_t>((lesson - 1) * 4 + (std::string(language) == "DEU" ? 2 : 0) +
                                                     (std::string(display) == "DD8_3D" ? 1 : 0));
  if (!sanitizer_sample::Keeps(combination, 5)) {
    GTEST_SKIP() << "the other build's run takes this case (sanitizer_sample.h)";
  }
  int32_t twoLineLooks = 0;
  LookAtEveryNote(LessonSetup(language, display), lesson, twoLineLooks);
}

// A help too long for one line starts on the line above the usual one. The
// shipped helps of the lessons fit one line; in a translation whose help
// for an opportunity attack runs to two, the notes of the lesson that asks
// for one stand clear of both lines.
TEST(LessonNoteClearOfLongHelpTest, EveryNoteStandsClearOfBothLinesOfAHelpTooLongForOne) {
  testing_screens::HarnessSetup setup = LessonSetup("ENG", "DIRECTDRAW_2D");
  setup.prepare = [](TTempFolder& folder) {
    const std::string file = "Languages/ENG/Interface_ENG.cfg";
    const std::string shipped = "[2941]\nRight click: opportunity attack here\n";
    std::string texts = folder.Read(file);
    const std::size_t at = texts.find(shipped);
    ASSERT_NE(at, std::string::npos);
    texts.replace(at, shipped.size(),
                  "[2941]\nRight click: an opportunity attack here, fired at the first enemy that comes into the "
                  "unit's sight while the turn runs\n");
    folder.Write(file, texts);
  };
  int32_t twoLineLooks = 0;
  ASSERT_NO_FATAL_FAILURE(LookAtEveryNote(setup, 3, twoLineLooks));
  // The case holds what it is for.
  EXPECT_GT(twoLineLooks, 0);
}

INSTANTIATE_TEST_SUITE_P(LessonsLanguagesDisplays, LessonNoteClearTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4), ::testing::Values("ENG", "DEU"),
                                            ::testing::Values("DIRECTDRAW_2D", "DD8_3D")),
                         [](const auto& info) {
                           return "Lesson" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param) +
                                  (std::string(std::get<2>(info.param)) == "DD8_3D" ? "Software3D" : "Surfaces2D");
                         });

}  // namespace
