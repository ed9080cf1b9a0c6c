// A lesson's note stands clear of what it talks about: the units it names,
// the line of the shot or watch it asks for, and the line of help above the
// panel that says what a click does, in each language and on each display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "app/string_table.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "tutorial_player.h"
#include "ui/box_text.h"
#include "ui/dialogue_panel.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/unit_type.h"

namespace {

using testing_screens::ScreenHarness;
using namespace tutorial_player;

TBattleSession& Seated() { return *TGame::Instance()->GetSession(); }

struct TScreenRect {
  float left, top, right, bottom;
  bool Meets(const TScreenRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  std::string Text() const {
    return "(" + std::to_string(static_cast<int>(left)) + ", " + std::to_string(static_cast<int>(top)) + ")-(" +
           std::to_string(static_cast<int>(right)) + ", " + std::to_string(static_cast<int>(bottom)) + ")";
  }
};

// A unit's figure on the display: about its ground point, its height above.
TScreenRect FigureOf(const TVector3& ground) {
  const auto [x, y] = ScreenHarness::DisplayPointOf(ground);
  return {static_cast<float>(x) - 20.0f, static_cast<float>(y) - 48.0f, static_cast<float>(x) + 20.0f,
          static_cast<float>(y) + 6.0f};
}

// What the note talks about, beyond the help line.
enum class TTalked { kOwnGrunts, kAimLine };

struct TNoteCase {
  const char* name;
  int32_t lesson;
  // The note, by its text in the lesson's language section.
  const char* note;
  TTalked talked;
};

const TNoteCase kNotes[] = {
    {"OtherGrunt", 1, "@20", TTalked::kOwnGrunts},
    {"ShotLine", 2, "@22", TTalked::kAimLine},
    {"WatchLine", 3, "@20", TTalked::kAimLine},
};

class LessonNoteClearTest
    : public ::testing::TestWithParam<std::tuple<TNoteCase, const char* /*language*/, const char* /*display*/>> {};

TEST_P(LessonNoteClearTest, TheNoteStandsClearOfWhatItTalksAboutAndOfTheHelpLine) {
  const auto& [note, language, display] = GetParam();
  testing_screens::HarnessSetup setup = AsThePlayerSeesIt();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language +
                       "\n  WindowWidth = 1024\n  WindowHeight = 768\n  DisplayType = " + display + "\n";
  ScreenHarness harness(setup);
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(note.lesson));
  const std::string section = "Tutorial" + std::to_string(note.lesson);
  GetStringTable()->EnsureSection(section);
  const std::string text = GetStringTable()->TranslateIn(section, note.note);
  const auto shown = [&harness, &text] {
    const auto* box = dynamic_cast<const TBoxText*>(harness.Screen().FindByName("TutorialText"));
    return box != nullptr && box->GetText() == text && Side() == 0 && !Tutorial()->IsComputing() &&
           harness.ScreenName() == "Game Screen";
  };
  TPlayed played;
  player.PlayToTheEnd(played, shown);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(shown()) << "never shown: " << text;
  harness.Frame(3);
  auto* panel = dynamic_cast<TDialoguePanel*>(harness.Screen().FindByName("TutorialPanel"));
  ASSERT_NE(panel, nullptr);
  const TScreenRect box{panel->ScreenPosition().x, panel->ScreenPosition().y, panel->GetBottomRight().x,
                        panel->GetBottomRight().y};
  std::vector<std::string> covered;
  if (note.talked == TTalked::kOwnGrunts) {
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    int32_t grunts = 0;
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->GetOwner() != Seated().GetPlayerNumber() || unit->GetType().GetName() != "Grunt") {
        continue;
      }
      ++grunts;
      const TScreenRect figure = FigureOf(unit->Position());
      if (box.Meets(figure)) covered.push_back("a Grunt at " + figure.Text());
    }
    EXPECT_EQ(grunts, 2);
  } else {
    ASSERT_TRUE(Tutorial()->HasMapHighlight());
    const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
    ASSERT_NE(unit, nullptr);
    const TVector3 from = Seated().GetOrderList().EndPosition(unit->GetId()).value_or(unit->Position());
    const TVector3 to = Tutorial()->GetMapHighlightPosition();
    for (int32_t step = 0; step <= 20; ++step) {
      const float part = static_cast<float>(step) / 20.0f;
      const auto [x, y] =
          ScreenHarness::DisplayPointOf(TVector3(from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part, 0.0f));
      const TScreenRect point{static_cast<float>(x) - 2.0f, static_cast<float>(y) - 2.0f, static_cast<float>(x) + 2.0f,
                              static_cast<float>(y) + 2.0f};
      if (box.Meets(point)) covered.push_back("the line at " + point.Text());
    }
  }
  // The help line: its letters stand on its baseline, across the panel's
  // width.
  const auto* hint = dynamic_cast<const TText*>(harness.Screen().FindByName(TGameScreen::kHintLineName));
  ASSERT_NE(hint, nullptr);
  const float width = static_cast<float>(TMapView::Instance()->GetScreenWidth());
  const TVector3 base = hint->ScreenPosition();
  const TScreenRect line{base.x, base.y - 14.0f, width - base.x, base.y + 4.0f};
  if (box.Meets(line)) covered.push_back("the help line at " + line.Text());
  for (const std::string& what : covered) ADD_FAILURE() << "the note at " << box.Text() << " covers " << what;
}

INSTANTIATE_TEST_SUITE_P(NotesLanguagesDisplays, LessonNoteClearTest,
                         ::testing::Combine(::testing::ValuesIn(kNotes), ::testing::Values("ENG", "DEU"),
                                            ::testing::Values("DIRECTDRAW_2D", "DD8_3D")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param) +
                                  (std::string(std::get<2>(info.param)) == "DD8_3D" ? "Software3D" : "Surfaces2D");
                         });

}  // namespace
