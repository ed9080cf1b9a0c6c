// The end of a mission as the player meets it: the game-over screen says
// from the player's side whether the mission was won or lost, why the game
// ended, who fought whom and the scores.
#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "program/game_application.h"
#include "program/mission_runner.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "short_mission.h"
#include "support/game_folder_test.h"
#include "ui/text_widgets.h"

namespace {

std::string CurrentScreenName() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return std::string();
  return TScreenManager::Instance()->GetCurrentScreen().GetScreenName();
}

std::string ShownText(const std::string& name) {
  auto* text = dynamic_cast<TInteractiveText*>(TScreenManager::Instance()->GetCurrentScreen().FindByName(name));
  return text != nullptr ? text->ShownText() : std::string("<none>");
}

void PressKey(uint32_t key) {
  WindowProc(GetGameApplication()->GetWindow(), platform::WM_KEYDOWN, key, 0);
  WindowProc(GetGameApplication()->GetWindow(), platform::WM_KEYUP, key, 0);
}

class MissionGameOverTest : public GameFolderTest {};

void PassToGameOver(TMissionRunner& runner) {
  // The player turns from the last turn to the orders: the game is over.
  for (int32_t frame = 0; frame < 200 && CurrentScreenName() != "Game Over Screen"; ++frame) {
    if (CurrentScreenName() == "Game Screen" && frame % 10 == 5) PressKey('O');
    runner.ProgramFrame();
  }
  ASSERT_EQ(CurrentScreenName(), "Game Over Screen");
  for (int32_t frame = 0; frame < 3; ++frame) runner.ProgramFrame();
}

// The player's few units stand still; the computer's force wipes them out.
TEST_F(MissionGameOverTest, ALostMissionSaysItWasLostWhyAndTheScores) {
  folder_.Write(short_mission::kShippedScenario, short_mission::Shortened(folder_.Read(short_mission::kShippedScenario)));
  ASSERT_FALSE(HasFailure());
  TMissionSetup setup;
  setup.seed = 3;
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  const TMissionOutcome outcome = runner.Run();
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.over);
  ASSERT_EQ(outcome.winner, 1);
  PassToGameOver(runner);
  EXPECT_EQ(ShownText("ResultText"), "You have lost the mission.");
  EXPECT_EQ(ShownText("PlayerText"), "Marines versus Machina");
  EXPECT_EQ(ShownText("ReasonText"), "The defeated force could no longer fight.");
  EXPECT_EQ(ShownText("OneScore").rfind("Marines: ", 0), 0U) << ShownText("OneScore");
  EXPECT_EQ(ShownText("TwoScore").rfind("Machina: ", 0), 0U) << ShownText("TwoScore");
}

// A whole force lands and goes at the enemy: the first mission is won.
TEST_F(MissionGameOverTest, AWonMissionSaysItWasWon) {
  TMissionSetup setup;
  setup.sideZero = TMissionSetup::ESideZero::kAttacking;
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  const TMissionOutcome outcome = runner.Run();
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.over);
  ASSERT_EQ(outcome.winner, 0);
  PassToGameOver(runner);
  EXPECT_EQ(ShownText("ResultText"), "You have won the mission.");
  EXPECT_EQ(ShownText("PlayerText"), "Marines versus Machina");
  EXPECT_NE(ShownText("ReasonText"), "");
}

}  // namespace
