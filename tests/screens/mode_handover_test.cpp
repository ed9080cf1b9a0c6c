// One run of the program taking the modes in another order than a new user
// would: whatever way a mode is left (the game over screen, a battle left
// for later, a lesson or a mission left, the designer's main menu), the
// next mode starts as it does from a fresh start and its first screen
// answers its own buttons and keys. Played by clicks and keys alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle_screens.h"
#include "display/map_view.h"
#include "display/mapview/map_camera.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/play_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/game_mode_number.h"
#include "world/sides.h"

namespace {

using hot_seat_screens::Seated;
using testing_screens::ScreenHarness;

class ModeHandoverTest : public ::testing::Test {
 protected:
  ScreenHarness h_{battle_screens::ShippedInterface()};
  hot_seat_screens::TSeats seats_{h_};

  void SetUp() override { h_.Frame(); }

  // Frames until the screen of that name is on show; false after the
  // frames (a mode that never hands the screen over).
  bool FramesUntil(const std::string& screen, int32_t frames = 600) {
    for (int32_t i = 0; i < frames; ++i) {
      if (h_.ScreenName() == screen && !h_.Manager().IsSwitchPending()) return true;
      h_.Frame();
    }
    return false;
  }

  // A hot-seat game given up by the first seat on its first orders, both
  // seats through its last playback to the game over screen, then its main
  // menu.
  void HotSeatToGameOver() {
    ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(1));
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    ASSERT_EQ(TGame::Instance()->GetModeFailure(), "");
    // The conceding seat is told at once; it hands the seat on, and the
    // other seat is told as it comes to the screen.
    ASSERT_EQ(h_.ScreenName(), "Game Over Screen");
    ASSERT_TRUE(h_.ClickElement("MainMenu"));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), "Splash Screen");
    ASSERT_TRUE(h_.ClickElement("Continue"));
    h_.Frame(3);
    ASSERT_EQ(h_.ScreenName(), "Game Over Screen");
    ASSERT_TRUE(h_.ClickElement("MainMenu"));
    h_.Frame(3);
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
  }

  // A hot-seat game whose second seat, at its first orders, leaves the
  // battle for later: the game is kept, the front end shows.
  void HotSeatLeftOnSecondSeat() {
    ASSERT_NO_FATAL_FAILURE(seats_.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(seats_.DeployBoth());
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    h_.PressSendAndConfirm();
    h_.Frame(2);
    ASSERT_NO_FATAL_FAILURE(seats_.OpenOrders());
    ASSERT_EQ(TSides::Instance()->GetCurrentSide(), 1);
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
  }

  // The tutorial menu by the intro screen's button, and each lesson by its
  // key: the lesson's battle starts on its race choice, and Escape leaves it
  // for the menu again. Then the menu's Main Menu button.
  void TutorialAnswersItsKeys() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h_.ClickElement("TutorialMenu"));
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), "Tutorial Menu");
    for (const uint32_t key : {'1', '2', '3', '4'}) {
      SCOPED_TRACE(std::string("lesson ") + static_cast<char>(key));
      h_.Press(key);
      ASSERT_TRUE(FramesUntil("Choose Race Screen", 20)) << h_.ScreenName();
      EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
      h_.Press(platform::VK_ESCAPE);
      h_.Frame();
      ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
      ASSERT_TRUE(FramesUntil("Tutorial Menu", 5)) << h_.ScreenName();
    }
    ASSERT_TRUE(h_.ClickElement("MainMenu"));
    ASSERT_TRUE(FramesUntil("Intro Screen", 5)) << h_.ScreenName();
    EXPECT_EQ(TGame::Instance()->GetModeNumber(), kFrontEndMode);
  }

  // "Single Player", the first mission of the first campaign: it lands on
  // its deployment screen; its force placed and sent, the computer plans its
  // turn and the player's first turn plays back on the game screen.
  void MissionDeploysAndPlays() {
    ASSERT_NO_FATAL_FAILURE(seats_.DeployFirstMission());
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 0);
    EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  }

  // The player's own units alive in the seated battle, by id.
  static std::vector<std::pair<int32_t, TVector3>> OwnUnits() {
    std::vector<std::pair<int32_t, TVector3>> own;
    const TCombatantList& units = Seated().GetCombatantList();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->IsDestroyed() || unit->GetOwner() != Seated().GetPlayerNumber()) continue;
      own.emplace_back(unit->GetId(), unit->Position());
    }
    return own;
  }

  // Where the player's unit stands, or fell: a walker may be shot where
  // its walk took it.
  static TVector3 PlaceOf(int32_t id) {
    const TCombatantList& units = Seated().GetCombatantList();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && unit->GetId() == id && unit->GetOwner() == Seated().GetPlayerNumber()) {
        return unit->Position();
      }
    }
    ADD_FAILURE() << "no unit " << id << " of the player's";
    return TVector3(0.0f, 0.0f, 0.0f);
  }

  // The game screen as the player first sees it (drawn once), its Play
  // button, then frames until the playback stops at the turn's end.
  void PlayTheTurnBack() {
    ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
    h_.Frame();
    ASSERT_TRUE(h_.ClickElement("Play"));
    h_.Frame();
    ASSERT_FALSE(Seated().GetTurnClock().IsPaused()) << "Play did not start the playback";
    for (int32_t frame = 0; frame < 3000 && !Seated().GetTurnClock().IsPaused(); ++frame) h_.Frame();
    ASSERT_TRUE(Seated().GetTurnClock().IsPaused()) << "the playback never ended";
    h_.Frame(2);
    ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
  }

  // Frames until the player's game screen shows the turn.
  bool FramesUntilPlayersTurn(int32_t turn) {
    for (int32_t i = 0; i < 3000; ++i) {
      if (TSides::Instance()->GetCurrentSide() == 0 && Seated().GetTurn() == turn &&
          h_.ScreenName() == TGameScreen::kScreenName && !h_.Manager().IsSwitchPending()) {
        return true;
      }
      h_.Frame();
    }
    return false;
  }

  // The battle's menu by Escape and its Leave, then the first mission on
  // the campaign menu and the question's first answer, Continue.
  void ContinueTheMissionFromTheMenu() {
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    ASSERT_TRUE(FramesUntil(TPlayScreen::kScreenName, 10)) << h_.ScreenName();
    h_.Frame();
    TButton* first = hot_seat_screens::FirstMissionButton(h_.Screen());
    ASSERT_NE(first, nullptr);
    h_.Click(static_cast<int32_t>(first->ScreenPosition().x) + 2, static_cast<int32_t>(first->ScreenPosition().y) + 2);
    h_.Frame(2);
    auto* question = dynamic_cast<TNode*>(h_.Screen().FindByName(TPlayScreen::kConfirmationName));
    ASSERT_NE(question, nullptr);
    TButton* carryOn = nullptr;
    for (std::size_t i = 0; i < question->ChildCount() && carryOn == nullptr; ++i) {
      carryOn = dynamic_cast<TButton*>(question->ChildAt(i));
    }
    ASSERT_NE(carryOn, nullptr);
    h_.Click(static_cast<int32_t>(carryOn->ScreenPosition().x) + 2,
             static_cast<int32_t>(carryOn->ScreenPosition().y) + 2);
    ASSERT_TRUE(FramesUntil(TGameScreen::kScreenName, 50)) << h_.ScreenName();
  }

  // "Hot Seat" with the game left for later: the players are asked, and
  // "Continue" brings the second seat back to the orders it had not sent.
  void HotSeatContinuesTheKeptGame() {
    ASSERT_EQ(h_.ScreenName(), "Intro Screen");
    ASSERT_TRUE(h_.ClickElement("HotseatGame"));
    h_.Frame(2);
    ASSERT_TRUE(seats_.QuestionShown()) << "the kept hot-seat game is not offered; on " << h_.ScreenName();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    ASSERT_EQ(TGame::Instance()->GetModeFailure(), "");
    EXPECT_EQ(TSides::Instance()->GetCurrentSide(), 1);
    EXPECT_EQ(Seated().GetTurnClock().GetTurn(), 2);
  }

  // Escape on the game screen, "Leave the battle", and the mission's way
  // home to the intro screen.
  void LeaveMissionForTheIntro() {
    ASSERT_EQ(h_.ScreenName(), TGameScreen::kScreenName);
    h_.Press(platform::VK_ESCAPE);
    h_.Frame();
    ASSERT_NO_FATAL_FAILURE(seats_.Answer(0));
    h_.Frame(2);
    if (h_.ScreenName() == TPlayScreen::kScreenName) {
      h_.Press(platform::VK_ESCAPE);
      h_.Frame(3);
    }
    ASSERT_TRUE(FramesUntil("Intro Screen", 5)) << h_.ScreenName();
  }
};

TEST_F(ModeHandoverTest, AfterAHotSeatGameOverTheTutorialMenuAnswersItsLessonKeys) {
  ASSERT_NO_FATAL_FAILURE(HotSeatToGameOver());
  ASSERT_NO_FATAL_FAILURE(TutorialAnswersItsKeys());
}

TEST_F(ModeHandoverTest, AfterABattleLeftOnTheSecondSeatAMissionDeploysAndPlays) {
  ASSERT_NO_FATAL_FAILURE(HotSeatLeftOnSecondSeat());
  ASSERT_NO_FATAL_FAILURE(MissionDeploysAndPlays());
}

// A mission's first turn, played back after the landing, is watched where
// the player's force stands, as a hot-seat game's is.
TEST_F(ModeHandoverTest, AMissionsFirstTurnIsWatchedWhereTheForceStands) {
  ASSERT_NO_FATAL_FAILURE(MissionDeploysAndPlays());
  ASSERT_NO_FATAL_FAILURE(PlayTheTurnBack());
  const std::vector<std::pair<int32_t, TVector3>> units = OwnUnits();
  ASSERT_FALSE(units.empty());
  TVector3 sum(0.0f, 0.0f, 0.0f);
  for (const auto& [id, at] : units) {
    sum.x += at.x;
    sum.y += at.y;
  }
  TVector3 centre;
  TMapView::Instance()->GetCamera().GetViewCentre(centre);
  EXPECT_NEAR(centre.x, sum.x / static_cast<float>(units.size()), 1.5f);
  EXPECT_NEAR(centre.y, sum.y / static_cast<float>(units.size()), 1.5f);
}

// A unit sent on in the mission's next orders walks in that turn's
// playback, and again when the mission, left, is continued from the
// campaign menu.
TEST_F(ModeHandoverTest, AMissionsLaterTurnPlaysItsMovesBackAlsoWhenContinued) {
  ASSERT_NO_FATAL_FAILURE(MissionDeploysAndPlays());
  ASSERT_NO_FATAL_FAILURE(PlayTheTurnBack());
  h_.Press('O');
  h_.Frame(2);
  h_.Press(platform::VK_TAB);
  h_.Frame();
  const Combatant* walker = Seated().GetCombatantList().GetSelected();
  ASSERT_NE(walker, nullptr);
  const int32_t id = walker->GetId();
  const TVector3 from = walker->Position();
  const TVector3 to(from.x + 2.5f, from.y + 0.5f, 0.0f);
  h_.ClickWorld(to);
  h_.Frame();
  h_.Press('S');
  h_.Frame();
  ASSERT_TRUE(h_.ClickElement("ConfirmFinish"));
  h_.Frame();
  ASSERT_TRUE(FramesUntilPlayersTurn(2)) << h_.ScreenName();
  ASSERT_NO_FATAL_FAILURE(PlayTheTurnBack());
  const TVector3 walked = PlaceOf(id);
  EXPECT_LT(walked.DistanceTo(to), 1.0f) << "from " << from.x << "," << from.y;

  ASSERT_NO_FATAL_FAILURE(ContinueTheMissionFromTheMenu());
  ASSERT_EQ(Seated().GetTurn(), 2);
  ASSERT_NO_FATAL_FAILURE(PlayTheTurnBack());
  const TVector3 again = PlaceOf(id);
  EXPECT_EQ(again.x, walked.x);
  EXPECT_EQ(again.y, walked.y);
}

// The lessons and the missions play in folders of their own: a hot-seat
// game left for later is still there to continue after either.
TEST_F(ModeHandoverTest, AHotSeatGameLeftForLaterOutlivesTheLessons) {
  ASSERT_NO_FATAL_FAILURE(HotSeatLeftOnSecondSeat());
  ASSERT_NO_FATAL_FAILURE(TutorialAnswersItsKeys());
  ASSERT_NO_FATAL_FAILURE(HotSeatContinuesTheKeptGame());
}

TEST_F(ModeHandoverTest, AHotSeatGameLeftForLaterOutlivesAMission) {
  ASSERT_NO_FATAL_FAILURE(HotSeatLeftOnSecondSeat());
  ASSERT_NO_FATAL_FAILURE(MissionDeploysAndPlays());
  ASSERT_NO_FATAL_FAILURE(LeaveMissionForTheIntro());
  ASSERT_NO_FATAL_FAILURE(HotSeatContinuesTheKeptGame());
}

}  // namespace
