// A mission's turns as the player meets them at the window: a close while
// the computer plans its turn ends the program at once (the planning writes
// nothing a close would cut short, and the level is taken up again from the
// last turn's files), the zoom the player chose holds from one turn's
// game screen to the next, and each turn plays by itself on the player's
// force.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include "screens/map_view_screen.h"

#include "app/application.h"
#include "display/map_view.h"
#include "platform/sdl_events.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "program/game_application.h"
#include "program/mission_runner.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "session/screen_host.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/battle_session.h"
#include "sim/clock.h"
#include "ui/widget.h"
#include "program_window.h"
#include "mission_folder_test.h"
#include "support/no_file_growth.h"
#include "support/own_force_view.h"

namespace {

using program_window::CurrentScreenName;
using program_window::SendToWindow;

class SinglePlayerTurnsTest : public MissionFolderTest {
 protected:
  // The player's game screen of the turn (the server's turn, which the
  // player's playback shows one less of), before the stand-in player acts
  // on it: while the computer is seated nobody at the machine acts.
  static bool FrameToPlayersGameScreen(TMissionRunner& runner, int32_t turn) {
    for (int32_t frame = 0; frame < 2000 && !runner.IsOver(); ++frame) {
      if (runner.Turn() == turn && runner.SeatedSide() == 0) break;
      if (runner.SeatedSide() == 1) {
        runner.ProgramFrame();
      } else {
        runner.Frame();
      }
    }
    for (int32_t frame = 0; frame < 20 && CurrentScreenName() != "Game Screen"; ++frame) runner.ProgramFrame();
    return runner.Turn() == turn && runner.SeatedSide() == 0 && CurrentScreenName() == "Game Screen";
  }
};

TEST_F(SinglePlayerTurnsTest, TheFirstCloseDuringTheComputersTurnEndsTheProgram) {
  TMissionRunner runner(TMissionSetup{});
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  // The player's deployment is sent: the computer takes its seat.
  ASSERT_EQ(runner.Run(1).failure, "");
  ASSERT_EQ(runner.SeatedSide(), 1);
  ASSERT_TRUE(TGame::Instance()->GetCurrentMode()->IsBusy());
  TGameApplication* application = GetGameApplication();
  ASSERT_NE(application, nullptr);
  ASSERT_FALSE(application->IsFinished());

  SendToWindow(platform::WM_CLOSE, 0);
  EXPECT_TRUE(application->IsFinished());
}

TEST_F(SinglePlayerTurnsTest, TheZoomThePlayerChoseHoldsOnTheNextTurn) {
  TMissionRunner runner(TMissionSetup{});
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  ASSERT_TRUE(FrameToPlayersGameScreen(runner, 2));
  runner.ProgramFrame();
  const float standard = TMapView::Instance()->GetZoom();
  // The screen's own zoom command, as its "-" key and its button run it.
  auto* screen = dynamic_cast<TMapViewScreen*>(&TScreenManager::Instance()->GetCurrentScreen());
  ASSERT_NE(screen, nullptr);
  screen->ZoomOut();
  runner.ProgramFrame();
  const float chosen = TMapView::Instance()->GetZoom();
  ASSERT_LT(chosen, standard);

  // The turn goes to the computer and comes back on a new game screen.
  ASSERT_EQ(runner.Run(2).failure, "");
  ASSERT_TRUE(FrameToPlayersGameScreen(runner, 3));
  runner.ProgramFrame();
  EXPECT_EQ(TMapView::Instance()->GetZoom(), chosen);
}

// Each of the player's turns plays by itself as its game screen opens, at
// the normal speed, the view on the player's force: at the first turn on
// the force its landing places.
TEST_F(SinglePlayerTurnsTest, EachTurnPlaysByItselfOnThePlayersForce) {
  TMissionRunner runner(TMissionSetup{});
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  for (const int32_t turn : {2, 3}) {
    SCOPED_TRACE("the playback of turn " + std::to_string(turn - 1));
    ASSERT_TRUE(FrameToPlayersGameScreen(runner, turn));
    for (int32_t frame = 0; frame < 3; ++frame) runner.ProgramFrame();
    const TBattleSession& session = *TGame::Instance()->GetSession();
    const TTurnClock& clock = session.GetTurnClock();
    EXPECT_EQ(clock.GetTurn(), turn - 1);
    EXPECT_FLOAT_EQ(clock.GetRate(), clock.GetSpeed());
    EXPECT_TRUE(own_force_view::ViewIsOnOwnForce(session));
    // A second of the runner's frames plays a second of the turn.
    const float before = clock.GetTime();
    for (int32_t frame = 0; frame < 30; ++frame) runner.ProgramFrame();
    EXPECT_NEAR(clock.GetTime() - before, clock.GetSpeed(), 0.01f);
    if (turn == 2) {
      ASSERT_EQ(runner.Run(2).failure, "");
    }
  }
}

// A full disk while a mission turn is computed does not end the program:
// the player is told that the disk is full, the level's files stay as the
// last whole turn left them, and once there is room the level is continued
// and played on.
TEST_F(SinglePlayerTurnsTest, AFullDiskDuringATurnIsToldAndTheLevelPlaysOnOnceThereIsRoom) {
  TMissionSetup setup;
  {
    TMissionRunner runner(setup);
    ASSERT_TRUE(runner.Start()) << runner.GetFailure();
    ASSERT_EQ(runner.Run(3).failure, "");
    TMissionOutcome outcome;
    {
      NoFileGrowth full;
      outcome = runner.Run(4);
    }
    EXPECT_NE(outcome.failure.find("the disk is full"), std::string::npos) << outcome.failure;
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    EXPECT_EQ(TGame::Instance()->GetExitStatus(), 0);
    TScreenHost* host = GetScreenHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->IsQuestionShown()) << CurrentScreenName();
  }
  ResetGame();
  setup.continueLevel = true;
  TMissionRunner again(setup);
  ASSERT_TRUE(again.Start()) << again.GetFailure();
  const TMissionOutcome outcome = again.Run(5);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_TRUE(outcome.over || again.Turn() == 5) << again.Turn();
}

// A full disk while the computer plays its turn stops the game as a full
// disk does in every mode: the player is told over the campaign menu, and
// the thinking panel the computer played behind goes, so that the question
// shows and answers the player's keys.
TEST_F(SinglePlayerTurnsTest, AFullDiskWhileTheComputerPlaysIsToldOverTheMenu) {
  TMissionRunner runner(TMissionSetup{});
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  ASSERT_EQ(runner.Run(2).failure, "");
  ASSERT_EQ(runner.SeatedSide(), 1);
  TScreenHost* host = GetScreenHost();
  ASSERT_NE(host, nullptr);
  {
    NoFileGrowth full;
    for (int32_t frame = 0; frame < 3000 && !host->IsQuestionShown(); ++frame) runner.ProgramFrame();
  }
  ASSERT_TRUE(host->IsQuestionShown()) << CurrentScreenName();
  EXPECT_EQ(CurrentScreenName(), "Play");
  EXPECT_TRUE(TGame::Instance()->GetCurrentMode()->IsDrawEnabled());
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  SendToWindow(platform::WM_KEYDOWN, platform::VK_RETURN);
  SendToWindow(platform::WM_KEYUP, platform::VK_RETURN);
  runner.ProgramFrame();
  EXPECT_FALSE(host->IsQuestionShown());
  EXPECT_EQ(CurrentScreenName(), "Play");
}

}  // namespace
