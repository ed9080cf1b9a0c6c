// The Choose Race screen as a player meets it: a received first-turn file
// opens on it, over the battle, with the camera on the player's deployment
// area; a race button or its key stores the race and leads on to the
// deployment screen, and a game that sets the race refuses the others.
#include "screens/choose_race_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "display/direct_draw_display.h"
#include "display/map_view.h"
#include "platform/frame_presenter.h"
#include "platform/window.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "world/deploy_tile.h"

namespace {

using testing_screens::ScreenHarness;

// The record is fetched again on each call, so a caller gets the one the current game holds. The
// pointer is dereferenced unchecked, so a game record has to exist by then.
TGameRecord& Record() { return *TGame::Instance()->GetGameRecord(); }

// GoogleTest makes a new fixture object for each test, so harness_ starts anew every time, while
// ServerGame() runs once, before the first of them is built.
class ChooseRaceScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { battle_screens::ServerGame(); }
  // A fatal failure here makes GoogleTest skip the test body, so the tests can count on an open
  // first turn.
  void SetUp() override { ASSERT_TRUE(battle_screens::OpenFirstTurn(harness_)); }

  // The request is followed by a frame before the name is checked. The ASSERT leaves only this
  // helper, so a calling test runs on even when the screen did not come up.
  void ShowRaceChoice() {
    harness_.Manager().RequestScreen(TChooseRaceScreen::kScreenName);
    harness_.Frame();
    ASSERT_EQ(harness_.ScreenName(), TChooseRaceScreen::kScreenName);
  }

  ScreenHarness harness_{battle_screens::ShippedInterface()};
};

TEST_F(ChooseRaceScreenTest, AFirstTurnOpensOnTheRaceChoiceOverTheBattle) {
  ASSERT_EQ(harness_.ScreenName(), "Choose Race Screen");
  EXPECT_EQ(harness_.Screen().GetTypeName(), TChooseRaceScreen::kTypeName);
  // The battle is drawn under the screen.
  EXPECT_TRUE(TMapView::Instance()->GetClearEachFrame());
  EXPECT_TRUE(TMapView::Instance()->GetDrawLayers());
  // The names come from the screen's own list of buttons, so a button added there is looked up
  // here as well.
  for (const auto& button : TChooseRaceScreen::RaceButtons()) {
    EXPECT_NE(harness_.Screen().FindByName(button.element), nullptr) << button.element;
  }
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("Choose Your Race"));
  EXPECT_TRUE(harness_.Drew("Marines"));
  // The camera looks at the middle of the player's deployment area.
  TBattleSession* session = TGame::Instance()->GetSession();
  TVector3 zone;
  session->GetWorld().GetDeployTiles().ZoneCentre(zone, session->GetPlayerNumber());
  // The zone must lie clear of the origin, or the comparison below would also pass for a camera
  // left at the map's corner.
  EXPECT_FALSE(zone.IsWithin(TVector3(), 0.5f)) << "the game gives the player a deployment area";
  TVector3 centre;
  TMapView::Instance()->GetCamera().GetViewCentre(centre);
  EXPECT_NEAR(centre.x, zone.x, 0.01f);
  EXPECT_NEAR(centre.y, zone.y, 0.01f);
}

// Each race button's label is its key and its race's name, one blank
// between, in either language.
TEST(ChooseRaceLabelsTest, EachLabelIsTheKeyAndTheRaceWithOneBlankBetween) {
  battle_screens::ServerGame();
  for (const char* language : {"ENG", "DEU"}) {
    SCOPED_TRACE(language);
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    // This replaces the shipped settings text as a whole. The std::string in front is needed
    // because two plain C strings cannot be joined with +.
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language + "\n";
    // The settings are handed over at construction, so each language needs a harness of its own.
    ScreenHarness harness(setup);
    ASSERT_TRUE(battle_screens::OpenFirstTurn(harness));
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), TChooseRaceScreen::kScreenName);
    std::vector<std::string> labels;
    for (const std::string& drawn : harness.DrawnTexts()) {
      // Keeps texts that begin with a digit from 1 to 4 and a blank: "2 Machina" stays, "12 Days"
      // goes because its second character is a digit. The size test comes first, so drawn[1] is
      // read only where it exists.
      if (drawn.size() > 1 && drawn[0] >= '1' && drawn[0] <= '4' && drawn[1] == ' ') labels.push_back(drawn);
    }
    // Comparing whole lists also fixes the order and count: a label drawn twice, or with two
    // blanks, fails here.
    EXPECT_EQ(labels, (std::vector<std::string>{"1 Marines", "2 Machina", "3 Greys", "4 Spawn"}));
  }
}

TEST_F(ChooseRaceScreenTest, WithoutADeploymentAreaTheCameraLooksAtTheMapsCorner) {
  TBattleSession* session = TGame::Instance()->GetSession();
  // The tiles go before the screen is requested again, because the camera was already placed when
  // the fixture opened the first turn.
  session->GetWorld().GetDeployTiles().DeleteAll();
  ShowRaceChoice();
  TVector3 centre;
  TMapView::Instance()->GetCamera().GetViewCentre(centre);
  EXPECT_NEAR(centre.x, 0.0f, 0.01f);
  EXPECT_NEAR(centre.y, 0.0f, 0.01f);
}

// Runs eight rounds, each of the four races once by click and once by key.
TEST_F(ChooseRaceScreenTest, EachButtonAndKeyStoresItsRaceAndAsksForDeployment) {
  struct TCase {
    const char* element;
    uint32_t key;
    const char* race;
  };
  const TCase cases[] = {
      {"RaceMarine", '1', "marn"}, {"RaceMachina", '2', "mech"}, {"RaceGrey", '3', "grey"}, {"RaceSpawn", '4', "spwn"}};
  for (const TCase& c : cases) {
    for (const bool byKey : {false, true}) {
      SCOPED_TRACE(std::string(c.element) + (byKey ? " by key" : " by click"));
      // The round before ended on the deployment screen, so each round has to return to the race
      // choice first.
      ShowRaceChoice();
      // Without this the key round would find the race its click round had stored, and would pass
      // even if the key did nothing.
      Record().SetRace("");
      if (byKey) {
        harness_.Press(c.key);
      } else {
        ASSERT_TRUE(harness_.ClickElement(c.element));
      }
      EXPECT_EQ(Record().GetRace(), c.race);
      EXPECT_FALSE(harness_.Manager().IsDialogueShown());
      // The frame after the choice draws none of the screen's own widgets
      // and ends on the deployment screen.
      harness_.Frame();
      EXPECT_FALSE(harness_.Drew("Choose Your Race"));
      EXPECT_EQ(harness_.ScreenName(), "Deployment Screen");
    }
  }
}

TEST_F(ChooseRaceScreenTest, AGameThatSetsTheRaceRefusesTheOthersWithAMessage) {
  // The screen is already open when the record changes, so the refusal has to follow the record as
  // it is at the moment of choice.
  Record().SetScenarioRace("grey");
  Record().SetRace("");
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "by key" : "by click");
    if (byKey) {
      harness_.Press('1');
    } else {
      ASSERT_TRUE(harness_.ClickElement("RaceMarine"));
    }
    EXPECT_TRUE(harness_.Manager().IsDialogueShown());
    // A refused choice must leave the record untouched, not store the race and then warn.
    EXPECT_EQ(Record().GetRace(), "");
    harness_.Frame(2);
    EXPECT_TRUE(harness_.Drew("This game sets the race you play."));
    EXPECT_EQ(harness_.ScreenName(), TChooseRaceScreen::kScreenName);
    // Closing the message matters for the second round too: a dialogue left open would satisfy its
    // check without a new refusal.
    ASSERT_TRUE(harness_.ClickElement("Dialogue"));
    harness_.Frame(2);
    EXPECT_FALSE(harness_.Manager().IsDialogueShown());
    EXPECT_EQ(harness_.ScreenName(), TChooseRaceScreen::kScreenName);
  }
  // The race the game sets is still accepted after two refusals, and leads on as in a free choice.
  ASSERT_TRUE(harness_.ClickElement("RaceGrey"));
  EXPECT_FALSE(harness_.Manager().IsDialogueShown());
  EXPECT_EQ(Record().GetRace(), "grey");
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), "Deployment Screen");
}

TEST_F(ChooseRaceScreenTest, OnlyAButtonReleaseOverAnotherRaceWarns) {
  Record().SetScenarioRace("grey");
  TWidget* marine = harness_.Screen().FindByName("RaceMarine");
  ASSERT_NE(marine, nullptr);
  // Two pixels in from the button's corner, so the point lies on the button and not on its edge.
  const int32_t x = static_cast<int32_t>(marine->ScreenPosition().x) + 2;
  const int32_t y = static_cast<int32_t>(marine->ScreenPosition().y) + 2;
  const intptr_t at = platform::MakeLParam(x, y);
  harness_.MoveMouse(x, y);
  struct TEvent {
    uint32_t message;
    uintptr_t wParam;
    bool warns;
  };
  // The one event that warns stands last. Were it earlier, its open dialogue would make the
  // entries after it fail, since they expect none. The wheel entry carries its turn of 120, one
  // notch, in the high word of wParam, as Windows does.
  const TEvent events[] = {
      {platform::WM_RBUTTONDOWN, 0, false}, {platform::WM_LBUTTONDOWN, 0, false},
      {platform::WM_MOUSEWHEEL, uintptr_t{120} << 16, false}, {platform::WM_MBUTTONDOWN, 0, false},
      {platform::WM_MBUTTONUP, 0, false}, {platform::WM_RBUTTONUP, 0, true}};
  for (const TEvent& event : events) {
    SCOPED_TRACE(event.message);
    harness_.Send(event.message, event.wParam, at);
    EXPECT_EQ(harness_.Manager().IsDialogueShown(), event.warns);
  }
  // A release over the race the game sets says nothing.
  harness_.Frame();
  ASSERT_TRUE(harness_.ClickElement("Dialogue"));
  harness_.Frame();
  ASSERT_FALSE(harness_.Manager().IsDialogueShown());
  ASSERT_TRUE(harness_.ClickElement("RaceGrey"));
  EXPECT_FALSE(harness_.Manager().IsDialogueShown());
}

// The share of the middle of the last frame of the 2D display that is not
// black; -1 without such a display.
double DrawnShareOfMiddle() {
  // A display of another kind gives a null pointer here, and the -1 that follows fails the
  // caller's check instead of crashing.
  const auto* display = dynamic_cast<const TDirectDrawDisplay*>(TMapView::Instance()->GetDisplay());
  if (display == nullptr) return -1.0;
  const platform::FramePresenter& presenter = display->GetPresenter();
  const int32_t width = presenter.LastWidth();
  const int32_t height = presenter.LastHeight();
  int32_t drawn = 0;
  int32_t total = 0;
  // Samples every second pixel of the middle half in both directions. A frame of 800 by 600 gives
  // 150 rows of 200 samples, 30000 in all.
  for (int32_t y = height / 4; y < height * 3 / 4; y += 2) {
    for (int32_t x = width / 4; x < width * 3 / 4; x += 2) {
      ++total;
      // Pixels lie row by row, hence y * width + x. The mask drops the top byte, so a pixel with
      // only that byte set still counts as black.
      if ((presenter.LastFrame()[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu) != 0) ++drawn;
    }
  }
  // A frame too small to give a sample returns -1 instead of dividing by zero.
  return total > 0 ? static_cast<double>(drawn) / total : -1.0;
}

TEST(ChooseRaceScreenFrameTest, TheBattleIsDrawnUnderTheScreen) {
  battle_screens::ServerGame();
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  // Added to the shipped settings, not put in their place, so the other settings stay as they are.
  setup.userSettings += "  DisplayType = DIRECTDRAW_2D\n";
  setup.harnessPictures = false;
  ScreenHarness harness(setup);
  ASSERT_TRUE(battle_screens::OpenFirstTurn(harness));
  ASSERT_EQ(harness.ScreenName(), TChooseRaceScreen::kScreenName);
  harness.Frame();
  // The floor of the deployment area fills the middle of the frame.
  EXPECT_GT(DrawnShareOfMiddle(), 0.9);
}

}  // namespace
