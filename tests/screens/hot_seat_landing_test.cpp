// A hot-seat landing met by what is not part of playing it: the player
// leaves it, the disk is full when it is sent, the window is closed while
// the player is told so; and the screen that hands the seat over once the
// battle is over. Played as two people at one machine play it, by keys and
// clicks through the screens and the window's close as the window manager
// sends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "display/map_view.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "support/local_game_files.h"
#include "support/no_file_growth.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/sides.h"

namespace {

using local_game::ReadGameFolder;
using local_game::TFolderFiles;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

// The first seat's landing, as the game folder stores it once sent: the
// orders for the first turn.
constexpr const char* kLandingOrders = "Orders/orders1_G00000001_T1.dvx";

using hot_seat_screens::Seated;
using battle_screens::SeatedSide;

// The seated side's own living units.
std::vector<const Combatant*> OwnUnits() {
  std::vector<const Combatant*> own;
  const TCombatantList& units = Seated().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == Seated().GetPlayerNumber()) {
      own.push_back(unit);
    }
  }
  return own;
}

// How many of the units stand where the display shows them.
int32_t InSight(const std::vector<const Combatant*>& units) {
  const int32_t width = TMapView::Instance()->GetScreenWidth();
  const int32_t height = TMapView::Instance()->GetScreenHeight();
  int32_t shown = 0;
  for (const Combatant* unit : units) {
    const auto [x, y] = ScreenHarness::DisplayPointOf(unit->Position());
    if (x >= 0 && x < width && y >= 0 && y < height) ++shown;
  }
  return shown;
}

HarnessSetup InLanguage(const char* language) {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language + "\n";
  return setup;
}

class HotSeatLandingTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScreenHarness> harness_;

  ScreenHarness& H() { return *harness_; }
  hot_seat_screens::TSeats Seats() { return hot_seat_screens::TSeats(H()); }

  void Start(const HarnessSetup& setup = battle_screens::ShippedInterface()) {
    harness_.reset();
    harness_ = std::make_unique<ScreenHarness>(setup);
    H().Frame();
  }

  bool QuestionShown() { return H().Manager().IsQuestionShown(); }
  // Whether the last frame showed the text, a wrapped line read whole.
  bool Shows(const std::string& text) { return H().DrawnJoined().find(text) != std::string::npos; }

  void CloseWindow() {
    H().Send(platform::WM_CLOSE, 0, 0);
    H().Frame();
  }

  // A new game, and the first seat's landing as the seats' road lands it,
  // all its points spent; with `send` false it stays placed, not sent.
  void LandFirstSeat(bool send) {
    ASSERT_NO_FATAL_FAILURE(Seats().StartNewGame());
    ASSERT_NO_FATAL_FAILURE(PlaceFirstSeat(send));
  }

  void PlaceFirstSeat(bool send) {
    ASSERT_NO_FATAL_FAILURE(send ? Seats().DeployFirst() : Seats().PlaceFirst());
    if (!send) {
      ASSERT_EQ(OwnUnits().size(), 8U);
    }
  }

  // The first seat, on its orders, concedes from the battle's menu: its
  // game-over screen follows at once.
  void ConcedeOnFirstOrders() {
    ASSERT_NO_FATAL_FAILURE(Seats().OpenOrders());
    H().Press(platform::VK_ESCAPE);
    H().Frame();
    ASSERT_NO_FATAL_FAILURE(Seats().Answer(1));
    ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Game Over Screen");
  }

  // On the landing, the send that a full disk meets: the player is told.
  void SendOnFullDisk() {
    NoFileGrowth full;
    H().Press('D');
    H().Frame(3);
    ASSERT_TRUE(QuestionShown()) << H().ScreenName();
    EXPECT_TRUE(H().Drew("The disk is full")) << H().DrawnJoined();
    EXPECT_EQ(ReadGameFolder().count(kLandingOrders), 0U) << "the orders were stored";
  }
};

// The question that leaves a landing under way says that the units placed
// are not kept, and the game taken up again has them to place anew; the
// question before any is placed says only that the game is kept.
TEST_F(HotSeatLandingTest, LeavingALandingUnderWaySaysTheUnitsPlacedAreNotKept) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Seats().StartNewGame());
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(H().Drew("Leave this battle before it begins?"));
  EXPECT_FALSE(Shows("not the units placed")) << "none is placed yet";
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(1));

  ASSERT_NO_FATAL_FAILURE(PlaceFirstSeat(false));
  const int32_t pointsLeft = Seated().GetScenarioForcePoints();
  EXPECT_EQ(pointsLeft, 0);
  for (const bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "the window's close" : "Escape");
    if (byClose) {
      CloseWindow();
    } else {
      H().Press(platform::VK_ESCAPE);
      H().Frame();
    }
    ASSERT_TRUE(QuestionShown());
    // The close's question says that it closes the game; Escape's leaves
    // the battle for the set-up.
    EXPECT_TRUE(H().Drew(byClose ? "Close the game before this battle begins?" : "Leave this battle before it begins?"));
    EXPECT_TRUE(Shows("not the units placed")) << H().DrawnJoined();
    ASSERT_NO_FATAL_FAILURE(Seats().Answer(1));
    EXPECT_EQ(OwnUnits().size(), 8U) << "staying keeps the landing";
  }
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
  ASSERT_EQ(H().ScreenName(), "Scenario Screen");
  // As told: the game goes on from the race choice, with all its points.
  ASSERT_TRUE(H().ClickElement("Back"));
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), "Intro Screen");
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  ASSERT_TRUE(H().Drew("Continue the saved game"));
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
  EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
  EXPECT_EQ(SeatedSide(), 0);
  EXPECT_TRUE(OwnUnits().empty());
}

// A landing whose orders the full disk did not take: behind the message
// stands the seat's own landing with its units placed and in sight; sent
// again with room, it is stored as the same landing sent without a break,
// and the seat is handed on.
TEST_F(HotSeatLandingTest, ALandingMetByAFullDiskStaysOnItsUnitsUntilSentWithRoom) {
  Start();
  ASSERT_NO_FATAL_FAILURE(LandFirstSeat(true));
  const TFolderFiles unbroken = ReadGameFolder();
  ASSERT_EQ(unbroken.count(kLandingOrders), 1U);

  Start();
  ASSERT_NO_FATAL_FAILURE(LandFirstSeat(false));
  ASSERT_NO_FATAL_FAILURE(SendOnFullDisk());
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
  H().Frame(2);
  EXPECT_FALSE(QuestionShown());
  ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  EXPECT_EQ(SeatedSide(), 0);
  const std::vector<const Combatant*> units = OwnUnits();
  EXPECT_EQ(units.size(), 8U);
  EXPECT_EQ(Seated().GetScenarioForcePoints(), 0);
  EXPECT_EQ(InSight(units), static_cast<int32_t>(units.size())) << "the units placed are out of sight";
  EXPECT_FALSE(Seated().HaveOrdersBeenSent());

  H().Press('D');
  H().Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  EXPECT_EQ(H().ScreenName(), "MidDeploySplash Screen");
  EXPECT_EQ(SeatedSide(), 1);
  const TFolderFiles stored = ReadGameFolder();
  for (const auto& [name, bytes] : unbroken) {
    ASSERT_EQ(stored.count(name), 1U) << name;
    EXPECT_TRUE(stored.at(name) == bytes) << name << " differs from the landing sent without a break";
  }
}

// The window closed while the player is told that the disk is full: the
// message stays until answered, then the close asks as it asks over the
// landing; its leaving answer ends the program. A close over its own
// question is that question's still.
TEST_F(HotSeatLandingTest, TheCloseOverTheFullDiskMessageAsksOnceTheMessageIsAnswered) {
  Start();
  ASSERT_NO_FATAL_FAILURE(LandFirstSeat(false));
  ASSERT_NO_FATAL_FAILURE(SendOnFullDisk());
  CloseWindow();
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(H().Drew("The disk is full")) << "the close took the message away";
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
  H().Frame();
  ASSERT_TRUE(QuestionShown()) << "the close was dropped";
  EXPECT_TRUE(H().Drew("Close the game before this battle begins?")) << H().DrawnJoined();
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  // A second close keeps the question; staying keeps the landing.
  CloseWindow();
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(1));
  H().Frame(2);
  EXPECT_FALSE(QuestionShown()) << "the close asked twice";
  EXPECT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  EXPECT_EQ(OwnUnits().size(), 8U);
  EXPECT_FALSE(TGame::Instance()->IsQuitting());

  // Once more, answered by leaving.
  ASSERT_NO_FATAL_FAILURE(SendOnFullDisk());
  CloseWindow();
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
  H().Frame();
  ASSERT_TRUE(QuestionShown());
  ASSERT_NO_FATAL_FAILURE(Seats().Answer(0));
  EXPECT_TRUE(TGame::Instance()->IsQuitting());
}

// After a concession the winner's hand-over says that the battle is over,
// not that a turn is to be seen and orders given, in each language.
TEST_F(HotSeatLandingTest, TheHandOverAfterAConcessionSaysTheBattleIsOver) {
  struct TCase {
    const char* language;
    const char* over;
    const char* orders;
  };
  for (const TCase& c : {TCase{"ENG", "The battle is over.", "give orders"},
                         TCase{"DEU", "Das Gefecht ist vorbei.", "Befehle zu geben"}}) {
    SCOPED_TRACE(c.language);
    Start(InLanguage(c.language));
    ASSERT_NO_FATAL_FAILURE(Seats().StartNewGame());
    ASSERT_NO_FATAL_FAILURE(Seats().DeployBoth());
    // Between the turns the hand-over asks for orders.
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    H().Frame();
    EXPECT_TRUE(Shows(c.orders)) << H().DrawnJoined();
    EXPECT_FALSE(Shows(c.over));
    ASSERT_NO_FATAL_FAILURE(ConcedeOnFirstOrders());
    ASSERT_TRUE(H().ClickElement("MainMenu"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    EXPECT_EQ(SeatedSide(), 1);
    H().Frame();
    EXPECT_TRUE(Shows(c.over)) << H().DrawnJoined();
    EXPECT_FALSE(Shows(c.orders)) << H().DrawnJoined();
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(3);
    EXPECT_EQ(H().ScreenName(), "Game Over Screen");
  }
}

// After a concession the conceding seat's way out of the game-over screen
// names the next player, whose hand-over it leads to; Escape there asks to
// leave a game that is over, not one kept with orders sent.
TEST_F(HotSeatLandingTest, AfterAConcessionTheWaysOutSayWhereTheyLead) {
  struct TCase {
    const char* language;
    const char* button;
    const char* continueLabel;
    const char* over;
    const char* kept;
  };
  for (const TCase& c :
       {TCase{"ENG", "Next player", "Continue", "The battle is over: nothing waits to be sent",
              "with the orders already sent"},
        TCase{"DEU", "N\xE4" "chster Spieler", "Weiter", "Das Gefecht ist vorbei: nichts wartet darauf",
              "mit den bereits gesendeten Befehlen"}}) {
    SCOPED_TRACE(c.language);
    Start(InLanguage(c.language));
    ASSERT_NO_FATAL_FAILURE(Seats().StartNewGame());
    ASSERT_NO_FATAL_FAILURE(Seats().DeployBoth());
    ASSERT_NO_FATAL_FAILURE(ConcedeOnFirstOrders());
    H().Frame();
    // The button's label, drawn as a text of its own.
    EXPECT_FALSE(H().FacesOf(c.button).empty()) << H().DrawnJoined();
    EXPECT_TRUE(H().FacesOf(c.continueLabel).empty()) << H().DrawnJoined();
    ASSERT_TRUE(H().ClickElement("MainMenu"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    EXPECT_EQ(SeatedSide(), 1);

    H().Press(platform::VK_ESCAPE);
    H().Frame();
    ASSERT_TRUE(QuestionShown());
    EXPECT_TRUE(Shows(c.over)) << H().DrawnJoined();
    EXPECT_FALSE(Shows(c.kept)) << H().DrawnJoined();
    // Staying keeps the hand-over, and the winner is told the end.
    ASSERT_NO_FATAL_FAILURE(Seats().Answer(1));
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(3);
    EXPECT_EQ(H().ScreenName(), "Game Over Screen");
  }
}

// Between turns of a battle that goes on, the hand-over's Escape still says
// the game is kept with the orders sent.
TEST_F(HotSeatLandingTest, TheHandOverOfABattleThatGoesOnTellsTheGameIsKept) {
  Start();
  ASSERT_NO_FATAL_FAILURE(Seats().StartNewGame());
  ASSERT_NO_FATAL_FAILURE(Seats().DeployBoth());
  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(Shows("with the orders already sent")) << H().DrawnJoined();
  EXPECT_FALSE(Shows("The battle is over")) << H().DrawnJoined();
}

}  // namespace
