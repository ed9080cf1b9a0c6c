// A level of the first campaign played headless through the screens in the
// single-player mode, the computer opponent on side 1: the level's own
// deployments of the player join the player's when the deployment screen
// and the game screen send the orders, its dialogue opens on the game
// screen at its turn, and the game runs until a side wins by the level's
// rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/string_table.h"
#include "program/mission_runner.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/server_battle.h"
#include "short_mission.h"
#include "sim/world.h"
#include "mission_folder_test.h"
#include "program_window.h"
#include "ui/box_text.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/unit_type.h"

namespace {

// The player's units of the game's last computed turn of that type near the
// point.
int CountPlayerUnitsNear(const TMissionRunner& runner, const std::string& type, float x, float y) {
  const TCombatantList& units = runner.Mode().GetServerBattle().GetWorld().GetUnits();
  int count = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->GetOwner() != 0 || unit->GetType().GetName() != type) continue;
    if (unit->Position().DistanceTo(TVector3(x, y, 0.0f)) < 0.5f) ++count;
  }
  return count;
}

using program_window::ShownElement;

// The one-line texts of the dialogue, its boxed message left out.
std::vector<std::string> DialogueTexts(TWidget* dialogue) {
  std::vector<std::string> texts;
  auto* node = dynamic_cast<TNode*>(dialogue);
  if (node == nullptr) return texts;
  for (std::size_t i = 0; i < node->ChildCount(); ++i) {
    TWidget* child = node->ChildAt(i);
    if (dynamic_cast<TBoxText*>(child) != nullptr) continue;
    if (auto* text = dynamic_cast<TText*>(child)) texts.push_back(text->GetText());
  }
  return texts;
}

class SinglePlayerMissionTest : public MissionFolderTest {};

TEST_F(SinglePlayerMissionTest, ALevelsDirectionsRunThroughTheScreensUntilTheGameIsDecided) {
  std::string text = short_mission::Shortened(folder_.Read(short_mission::kShippedScenario));
  ASSERT_FALSE(HasFailure());
  // The level's own directions in place of the shipped ones.
  const std::size_t directions = text.find("[Directions]");
  ASSERT_NE(directions, std::string::npos);
  text.erase(directions);
  text += "[Directions]\n"
          "Deploy | Grunt | 4, 18 | level = 3 | turn = 1\n"
          "Deploy | Grenadier | 8, 18 | level = 1, 2 | turn = 1\n"
          "Dialogue Text | CentrePosX = -100, CentrePosY = -75 | CentrePosX = 100, CentrePosY = 75 | Text = @1 | "
          "turn = 2\n"
          "Deploy | Grunt | 10, 18 | level = 3 | turn = 2\n";
  folder_.Write("SinglePlayer/Trial/Scenario1/scenario1.cfg", text);
  TMissionSetup setup;
  setup.scenarioFolder = "SinglePlayer\\Trial\\Scenario1";
  setup.level = 3;
  setup.seed = 11;
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  EXPECT_EQ(runner.Mode().GetModeNumber(), 6);
  EXPECT_TRUE(runner.Mode().IsDifficulty(3));
  ASSERT_EQ(runner.Mode().GetDirections().size(), 4U);

  // The player's deployment is sent: the computer takes its seat.
  ASSERT_EQ(runner.Run(1).failure, "");
  EXPECT_EQ(runner.Mode().GetDirectionIndex(), 2U);

  // Turn 2 on the player's game screen: the dialogue opens.
  bool opened = false;
  for (int frame = 0; frame < 2000 && !opened && !runner.IsOver(); ++frame) {
    runner.Frame();
    opened = runner.Turn() == 2 && runner.SeatedSide() == 0 && ShownElement("Dialogue") != nullptr;
  }
  ASSERT_TRUE(opened);
  EXPECT_NE(ShownElement("StandardDialogueID"), nullptr);
  // The box's button says what it does, in the player's language.
  EXPECT_EQ(DialogueTexts(ShownElement("StandardDialogueID")), (std::vector<std::string>{"Continue"}));
  EXPECT_EQ(runner.Mode().GetDirectionIndex(), 3U);
  // The level's grunt of difficulty 3 landed with the player's force; the
  // grenadier of the lower difficulties did not.
  EXPECT_EQ(CountPlayerUnitsNear(runner, "Grunt", 4.0f, 18.0f), 1);
  EXPECT_EQ(CountPlayerUnitsNear(runner, "Grenadier", 8.0f, 18.0f), 0);
  EXPECT_EQ(CountPlayerUnitsNear(runner, "Grunt", 10.0f, 18.0f), 0);

  // The turn's orders go from the game screen with the level's grunt of
  // turn 2.
  ASSERT_EQ(runner.Run(3).failure, "");
  EXPECT_EQ(runner.Mode().GetDirectionIndex(), 4U);
  EXPECT_EQ(CountPlayerUnitsNear(runner, "Grunt", 10.0f, 18.0f), 1);

  const TMissionOutcome outcome = runner.Run();
  EXPECT_EQ(outcome.failure, "");
  EXPECT_TRUE(outcome.over);
  // With the level's two grunts beside its own the player's side holds out;
  // either way one side has won.
  EXPECT_TRUE(outcome.winner == 0 || outcome.winner == 1) << outcome.winner;
  EXPECT_LE(outcome.turns, runner.TurnLimit());
}

}  // namespace
