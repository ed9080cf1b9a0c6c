// Landing on a map as a designer draws one for a small skirmish: each side
// lands on a strip one square wide, a crate stands beside the first side's
// strip, and the map is small enough that the dark beside it is in view.
// Played through the screens in a hot-seat game, as a player lands: the
// mouse over the map, clicks and the panel's keys. A refusal names its
// cause: the object a unit does not fit beside, the dark beside the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/visuals/visual.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/landing_rule.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/interface_sounds.h"
#include "units/combatant_list.h"
#include "world/ammo_dump.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;
using testing_screens::ScreenHarness;

using battle_screens::Seated;
using battle_screens::ForcePoints;
using battle_screens::LastSound;

// The first side's strip runs along y 5 from x 5 to 15; the crate stands
// at (8, 6), beside the strip's square (8, 5).
const TVector3 kBesideTheCrate(8.0f, 5.0f, 0.0f);
const TVector3 kOpenSquare(12.0f, 5.0f, 0.0f);
const TVector3 kStripStart(5.0f, 5.0f, 0.0f);

class LandingStripTest : public ::testing::Test {
 protected:
  // The strip map in the game's map folder, a hot-seat game on it, the
  // first player on the deployment screen of the race of the key.
  void Start(uint32_t raceKey, const char* language = "ENG") {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language +
                         "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
    // The shipped pictures: the map cursor's outline among them.
    setup.harnessPictures = false;
    setup.prepare = [](TTempFolder& folder) {
      const fs::path fixtures = fs::path(DVX_TEST_FIXTURES) / "maps";
      for (const char* extension : {".map", ".ara"}) {
        fs::copy_file(fixtures / (std::string("strip") + extension),
                      folder.Path() / "Map" / (std::string("Strip") + extension));
      }
    };
    harness_ = std::make_unique<ScreenHarness>(setup);
    H().Frame();
    auto owned = std::make_unique<THotSeatMode>();
    THotSeatMode* mode = owned.get();
    TGame::Instance()->AdoptMode(std::move(owned));
    THotSeatDriver driver(*mode);
    driver.Session().GetGameRecord().SetScenarioType("WipeOut");
    ASSERT_TRUE(driver.StartGame("Strip", 60, 20)) << mode->GetFailure();
    H().Frame();
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(raceKey);
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    ASSERT_EQ(Seated().GetWorld().GetMap().GetWidth(), 30);
  }

  ScreenHarness& H() { return *harness_; }
  TDeploymentScreen& Screen() { return dynamic_cast<TDeploymentScreen&>(H().Screen()); }

  // The type of the race's panel place chosen by its key.
  void Choose(const std::string& typeName) {
    const TGameData& data = Seated().GetWorld().GetGameData();
    const std::string race = Seated().GetGameRecord().GetRace();
    int32_t place = 0;
    for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
      const TUnitType* type = data.GetUnitType(i);
      if (type->GetRace() != race) continue;
      if (type->GetName() == typeName) {
        H().Press(static_cast<uint32_t>('0' + place));
        H().Frame();
        return;
      }
      ++place;
    }
    ADD_FAILURE() << "no panel place for " << typeName;
  }

  // The mouse over the map point, the view scrolled so that the point
  // stands clear of the panels; false when it cannot be.
  bool PointAt(const TVector3& point) {
    if (!H().ScrollIntoView(point, 60, 200, 60)) return false;
    const auto [x, y] = ScreenHarness::DisplayPointOf(point);
    mouseX_ = x;
    mouseY_ = y;
    H().MoveMouse(x, y);
    H().Frame();
    return true;
  }

  void ClickHere() {
    TInterfaceSounds::Instance()->Play("Selection");
    H().Click(mouseX_, mouseY_);
    H().Frame();
  }

  int32_t PiecesLanded() {
    const TWorld& world = Seated().GetWorld();
    return world.GetUnits().Count() + world.GetAmmoDumps().Count();
  }

  std::unique_ptr<ScreenHarness> harness_;
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
};

// The marines' headquarters is broader than the room the crate leaves on
// the square beside it: the refusal names the crate, in the player's
// language; a wall is still told as a wall (the Foundry's landing test),
// and on an open square of the strip the headquarters lands.
TEST_F(LandingStripTest, AUnitTooBroadBesideACrateIsToldTheCrateInEitherLanguage) {
  struct TCase {
    const char* language;
    const char* told;
  };
  const TCase cases[] = {
      {"ENG", "Too near an obstacle (Crate) for this unit: choose a square with more room."},
      {"DEU", "Zu nah an einem Hindernis (Kiste) f\xfcr diese Einheit: w\xe4hle ein Feld mit mehr Platz."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_NO_FATAL_FAILURE(Start('1', c.language));
    Choose("Marine HQ");
    ASSERT_TRUE(PointAt(TVector3(kBesideTheCrate.x + 0.2f, kBesideTheCrate.y - 0.3f, 0.0f)));
    EXPECT_EQ(Screen().GetGhostRefusal(), TLandingRefusal::kTooNearAWall);
    ClickHere();
    EXPECT_EQ(ForcePoints(), 60);
    EXPECT_EQ(PiecesLanded(), 0);
    EXPECT_EQ(LastSound(), "Error");
    EXPECT_EQ(Screen().GetToldRefusal(), TLandingRefusal::kTooNearAWall);
    EXPECT_TRUE(H().Drew(c.told)) << H().DrawnJoined();
    EXPECT_FALSE(H().Drew("Too near a wall")) << "a crate is told as a wall";
    // Away from the crate the same piece lands.
    ASSERT_TRUE(PointAt(kOpenSquare));
    ClickHere();
    EXPECT_EQ(PiecesLanded(), 1);
    EXPECT_LT(ForcePoints(), 60);
    harness_.reset();
  }
}

// Beside the map lies the dark. The pointer there outlines no square and
// shows no ghost, and a click there lands nothing, takes nothing back and
// says that it was off the map; back over the strip the outline and the
// ghost follow the pointer again, and a click lands.
TEST_F(LandingStripTest, OverTheDarkBesideTheMapNoSquareIsOutlinedAndAClickSaysItWasOffTheMap) {
  ASSERT_NO_FATAL_FAILURE(Start('1'));
  Choose("Grunt");
  const TInterfaceCursor& cursor = *Seated().GetCursor();
  ASSERT_NE(cursor.GetTopVisual(), nullptr);
  ASSERT_NE(cursor.GetBottomVisual(), nullptr);
  const auto outlined = [&] { return !cursor.GetTopVisual()->IsHidden() || !cursor.GetBottomVisual()->IsHidden(); };
  const auto ghostShown = [&] {
    const TGameObject* ghost = Screen().GetCursorSelection().GetSelected();
    return ghost != nullptr && ghost->GetVisual() != nullptr && !ghost->GetVisual()->IsHidden();
  };
  // A unit on the strip's first square, so that a click that took back
  // would show.
  ASSERT_TRUE(PointAt(kStripStart));
  ClickHere();
  ASSERT_EQ(PiecesLanded(), 1);
  const int32_t points = ForcePoints();
  // The dark two and four squares off the map's left edge, in view with the
  // strip's start.
  const int32_t width = TMapView::Instance()->GetScreenWidth();
  const int32_t height = TMapView::Instance()->GetScreenHeight();
  for (const float x : {-2.0f, -4.0f}) {
    SCOPED_TRACE(x);
    const auto [px, py] = ScreenHarness::DisplayPointOf(TVector3(x, kStripStart.y, 0.0f));
    ASSERT_TRUE(px > 0 && px < width && py > 0 && py < height - 200) << px << ", " << py;
    mouseX_ = px;
    mouseY_ = py;
    H().MoveMouse(px, py);
    H().Frame();
    EXPECT_FALSE(outlined()) << "the outline is drawn over the dark";
    EXPECT_FALSE(ghostShown());
    EXPECT_EQ(Screen().GetGhostRefusal(), TLandingRefusal::kOffTheMap);
    ClickHere();
    EXPECT_EQ(PiecesLanded(), 1);
    EXPECT_EQ(ForcePoints(), points);
    EXPECT_EQ(LastSound(), "Error");
    EXPECT_EQ(Screen().GetToldRefusal(), TLandingRefusal::kOffTheMap);
    EXPECT_TRUE(H().Drew("Off the map: place your units on the blue squares.")) << H().DrawnJoined();
    EXPECT_FALSE(H().Drew("Not your square"));
  }
  ASSERT_TRUE(PointAt(TVector3(kStripStart.x + 2.0f, kStripStart.y, 0.0f)));
  EXPECT_TRUE(outlined());
  EXPECT_TRUE(ghostShown());
  ClickHere();
  EXPECT_EQ(PiecesLanded(), 2);
}

}  // namespace
