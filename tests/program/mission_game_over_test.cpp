// The end of a mission as the player meets it: the turn that ended it plays
// back on the game screen by itself, and then the game-over screen says
// from the player's side whether the mission was won or lost, why the game
// ended, who fought whom and the scores.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "display/visuals/visual.h"
#include "program/mission_runner.h"
#include "program_window.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "short_mission.h"
#include "sim/clock.h"
#include "mission_folder_test.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "sim/world.h"

namespace {

using program_window::ClickElement;
using program_window::CurrentScreenName;

std::string ShownText(const std::string& name) {
  auto* text = dynamic_cast<TInteractiveText*>(TScreenManager::Instance()->GetCurrentScreen().FindByName(name));
  return text != nullptr ? text->ShownText() : std::string("<none>");
}

// The label of the named button: the text that follows it on its screen.
std::string ButtonLabel(const std::string& name) {
  TScreen& screen = TScreenManager::Instance()->GetCurrentScreen();
  for (std::size_t i = 0; i + 1 < screen.ChildCount(); ++i) {
    if (screen.ChildAt(i)->GetName() != name) continue;
    auto* text = dynamic_cast<TText*>(screen.ChildAt(i + 1));
    return text != nullptr ? text->GetText() : std::string("<no label>");
  }
  return "<no button>";
}

class MissionGameOverTest : public MissionFolderTest {
 protected:
  // The short first mission, which the computer's force wins on seed 3.
  TMissionSetup ShortLostMission(bool drawing) {
    folder_.Write(short_mission::kShippedScenario,
                  short_mission::Shortened(folder_.Read(short_mission::kShippedScenario)));
    TMissionSetup setup;
    setup.seed = 3;
    setup.drawing = drawing;
    return setup;
  }
};

// The runner's frames, 30 to the second: the last turn's ten seconds of
// playback and the moment its end stands fit well within.
constexpr int32_t kFramesToGameOver = 900;

// Nobody touches anything: the last turn plays back, then Game Over.
void PassToGameOver(TMissionRunner& runner) {
  for (int32_t frame = 0; frame < kFramesToGameOver && CurrentScreenName() != "Game Over Screen"; ++frame) {
    runner.ProgramFrame();
  }
  ASSERT_EQ(CurrentScreenName(), "Game Over Screen");
  for (int32_t frame = 0; frame < 3; ++frame) runner.ProgramFrame();
}

// The mission started and played until the game is over.
TMissionOutcome PlayedToItsEnd(TMissionRunner& runner) {
  if (!runner.Start()) {
    ADD_FAILURE() << runner.GetFailure();
    return TMissionOutcome();
  }
  const TMissionOutcome outcome = runner.Run();
  EXPECT_EQ(outcome.failure, "");
  EXPECT_TRUE(outcome.over);
  return outcome;
}

// Where the pictures of the battle's living units stand, by unit id.
std::map<int32_t, std::pair<float, float>> DrawnUnitPlaces(const TBattleSession& session) {
  std::map<int32_t, std::pair<float, float>> places;
  const TCombatantList& units = session.GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->IsDestroyed() || unit->GetVisual() == nullptr) continue;
    const TVector3& at = *unit->GetVisual()->GetPositionObject();
    places[unit->GetId()] = {at.x, at.y};
  }
  return places;
}

// The player's few units stand still; the computer's force wipes them out.
TEST_F(MissionGameOverTest, ALostMissionSaysItWasLostWhyAndTheScores) {
  TMissionRunner runner(ShortLostMission(false));
  const TMissionOutcome outcome = PlayedToItsEnd(runner);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(outcome.winner, 1);
  // The standings the runner reports agree: none of the player's units is
  // left, and the computer scored the cost of every one of them.
  EXPECT_EQ(outcome.livingUnits[0], 0);
  EXPECT_GT(outcome.livingUnits[1], 0);
  EXPECT_GT(outcome.scores[1], 0.0f);
  PassToGameOver(runner);
  EXPECT_EQ(ShownText("ResultText"), "You have lost the mission.");
  EXPECT_EQ(ShownText("PlayerText"), "Marines versus Machina");
  EXPECT_EQ(ShownText("ReasonText"), "The defeated force was wiped out.");
  EXPECT_EQ(ShownText("OneScore").rfind("Marines: ", 0), 0U) << ShownText("OneScore");
  EXPECT_EQ(ShownText("TwoScore").rfind("Machina: ", 0), 0U) << ShownText("TwoScore");
  // The button says where it leads: back to the campaign menu.
  EXPECT_EQ(ButtonLabel("MainMenu"), "Single Player");
  ASSERT_TRUE(ClickElement("MainMenu"));
  for (int32_t frame = 0; frame < 3; ++frame) runner.ProgramFrame();
  EXPECT_EQ(CurrentScreenName(), "Play");
}

// A whole force lands and goes at the enemy: the first mission is won.
TEST_F(MissionGameOverTest, AWonMissionSaysItWasWon) {
  TMissionSetup setup;
  setup.sideZero = TMissionSetup::ESideZero::kAttacking;
  TMissionRunner runner(setup);
  const TMissionOutcome outcome = PlayedToItsEnd(runner);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(outcome.winner, 0);
  PassToGameOver(runner);
  EXPECT_EQ(ShownText("ResultText"), "You have won the mission.");
  EXPECT_EQ(ShownText("PlayerText"), "Marines versus Machina");
  EXPECT_NE(ShownText("ReasonText"), "");
}

// The lost mission again, drawn: after the computer's last turn the game
// screen shows that turn from its start, plays it to its end without a key
// or a click, the units' pictures moving, and only then gives way to the
// game-over screen.
TEST_F(MissionGameOverTest, TheTurnThatEndedTheMissionIsPlayedBackBeforeGameOver) {
  TMissionRunner runner(ShortLostMission(true));
  PlayedToItsEnd(runner);
  ASSERT_FALSE(HasFailure());

  int32_t playbackFrames = 0;
  float firstTime = -1.0f;
  float lastTime = -1.0f;
  int32_t shownTurn = -1;
  std::map<int32_t, std::pair<float, float>> atStart;
  bool moved = false;
  bool wentBack = false;
  for (int32_t frame = 0; frame < kFramesToGameOver && CurrentScreenName() != "Game Over Screen"; ++frame) {
    runner.ProgramFrame();
    auto* screen = dynamic_cast<TGameScreen*>(&TScreenManager::Instance()->GetCurrentScreen());
    // The frame in which the screen leaves closes the turn: the battle
    // moves to the next turn's start.
    if (screen == nullptr || screen->IsModeChangePending() || screen->IsGameOverPending()) continue;
    ASSERT_EQ(screen->GetMode(), TGameScreen::kResults);
    ASSERT_TRUE(screen->IsShowingEnding());
    const TBattleSession& session = *TGame::Instance()->GetSession();
    const float time = session.GetTurnClock().GetTime();
    if (firstTime < 0.0f) {
      firstTime = time;
      shownTurn = session.GetTurnClock().GetTurn();
      atStart = DrawnUnitPlaces(session);
    }
    if (time < lastTime) wentBack = true;
    if (time > lastTime && lastTime >= 0.0f) ++playbackFrames;
    lastTime = time;
    if (DrawnUnitPlaces(session) != atStart) moved = true;
  }
  ASSERT_EQ(CurrentScreenName(), "Game Over Screen");
  // The turn from its start (the first frame shown has moved it on by its
  // own step) to its end, at the pace of the clock: ten seconds of the
  // runner's 30 frames a second.
  ASSERT_GE(shownTurn, 1);
  const float turnStart = static_cast<float>(shownTurn) * TTurnClock::kTurnLength;
  EXPECT_GE(firstTime, turnStart);
  EXPECT_LT(firstTime, turnStart + 0.1f);
  EXPECT_FLOAT_EQ(lastTime, static_cast<float>(shownTurn + 1) * TTurnClock::kTurnLength);
  EXPECT_FALSE(wentBack);
  EXPECT_NEAR(playbackFrames, 300, 3);
  EXPECT_TRUE(moved) << "no unit's picture moved while the last turn played";
  EXPECT_FALSE(atStart.empty());
  for (int32_t frame = 0; frame < 3; ++frame) runner.ProgramFrame();
  EXPECT_EQ(ShownText("ResultText"), "You have lost the mission.");
}

// The player pauses the last turn midway and looks at the battle for
// longer than the ending's hold: the game screen stays, the turn where it
// was paused. Played on, the turn runs to its end and Game Over follows.
TEST_F(MissionGameOverTest, ALastTurnPausedMidwayKeepsTheGameScreenUntilItIsPlayedToItsEnd) {
  TMissionRunner runner(ShortLostMission(true));
  PlayedToItsEnd(runner);
  ASSERT_FALSE(HasFailure());

  // Four seconds into the last turn's ten.
  const TTurnClock* clock = nullptr;
  for (int32_t frame = 0; frame < kFramesToGameOver; ++frame) {
    runner.ProgramFrame();
    auto* screen = dynamic_cast<TGameScreen*>(&TScreenManager::Instance()->GetCurrentScreen());
    if (screen == nullptr || !screen->IsShowingEnding() || screen->IsModeChangePending()) continue;
    const TTurnClock& shown = TGame::Instance()->GetSession()->GetTurnClock();
    if (shown.GetTime() >= shown.GetTimeLimit() - 6.0f) {
      clock = &shown;
      break;
    }
  }
  ASSERT_NE(clock, nullptr) << "the last turn was not played back";
  ASSERT_TRUE(ClickElement("Pause"));
  runner.ProgramFrame();
  ASSERT_TRUE(clock->IsPaused());
  const float pausedAt = clock->GetTime();
  ASSERT_LT(pausedAt, clock->GetTimeLimit() - 5.0f);

  // Three times the hold, at the runner's 30 frames a second.
  const auto holdFrames = static_cast<int32_t>(3.0 * TGameScreen::kEndingHoldSeconds * 30.0);
  for (int32_t frame = 0; frame < holdFrames; ++frame) runner.ProgramFrame();
  ASSERT_EQ(CurrentScreenName(), TGameScreen::kScreenName);
  EXPECT_FLOAT_EQ(clock->GetTime(), pausedAt);

  ASSERT_TRUE(ClickElement("Play"));
  ASSERT_NO_FATAL_FAILURE(PassToGameOver(runner));
  EXPECT_EQ(ShownText("ResultText"), "You have lost the mission.");
}

}  // namespace
