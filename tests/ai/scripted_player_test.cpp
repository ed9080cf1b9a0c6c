// The tutorial's scripted opponent: what its phase lines press and click,
// read off the key map and the mouse as the screens would read them.
#include "ai/scripted_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../session/first_turn_session.h"
#include "app/key_map.h"
#include "app/mouse.h"
#include "app/random.h"
#include "session/battle_session.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/game_folder_test.h"
#include "support/input_log.h"
#include "support/shipped_world.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/reaction_manager.h"
#include "world/deploy_tile.h"
#include "world/sides.h"

namespace {

std::string Instructions(const std::string& lines) { return "# tutorial\n[Instructions]\n" + lines + "\n[Other]\nx = 1\n"; }

class ScriptedPlayerLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { GetRandom()->Seed(11); }

  TTempFolder folder_;
  TBattleSession session_{1};
  TInputLog log_;
  TScriptedPlayer player_;
};

TEST_F(ScriptedPlayerLinesTest, ChoosePressesTheDigitAndStopsTheRun) {
  player_.SetInstructionsText(Instructions("Choose|2\nChoose|3"));
  EXPECT_TRUE(player_.RunScriptLines(session_));
  EXPECT_EQ(log_.keys, std::vector<std::string>({"2"}));
  EXPECT_TRUE(player_.IsRaceChosen());
  EXPECT_EQ(player_.LineIndex(), 1);
  // The next frame runs the next chunk.
  EXPECT_TRUE(player_.RunScriptLines(session_));
  EXPECT_EQ(log_.keys, std::vector<std::string>({"2", "3"}));
  EXPECT_FALSE(player_.RunScriptLines(session_));
}

TEST_F(ScriptedPlayerLinesTest, EndTurnPressesDThenSAndStopsTheRun) {
  player_.SetInstructionsText(Instructions("EndTurn\nChoose|1"));
  EXPECT_TRUE(player_.RunScriptLines(session_));
  EXPECT_EQ(log_.keys, std::vector<std::string>({"D", "S"}));
  EXPECT_TRUE(player_.IsTurnPending());
  // No force points are left to spend: the deployment is over.
  EXPECT_TRUE(player_.IsDeployed());
  EXPECT_TRUE(log_.mouse.empty());
}

TEST_F(ScriptedPlayerLinesTest, AMoveForAMissingUnitDoesNothingAndTheNextLineRunsInTheSameFrame) {
  player_.SetInstructionsText(Instructions("Move|3|10,10\nFire|0|4,4\nSightingReaction|1|halt\nChoose|1"));
  EXPECT_TRUE(player_.RunScriptLines(session_));
  EXPECT_EQ(log_.keys, std::vector<std::string>({"1"}));
  EXPECT_TRUE(log_.mouse.empty());
  EXPECT_EQ(player_.LineIndex(), 4);
  EXPECT_EQ(player_.TargetId(), -1);
}

// A line short of its fields is skipped whole: nothing pressed or clicked,
// and the lines after it run.
TEST_F(ScriptedPlayerLinesTest, LinesWithMissingFieldsAreSkipped) {
  for (const char* line : {"Choose", "Deploy|1", "Deploy", "Move|0", "Fire", "CombatReaction|0",
                           "SightingReaction", "Choose|", "Deploy|1|"}) {
    SCOPED_TRACE(line);
    log_.keys.clear();
    log_.mouse.clear();
    TScriptedPlayer player;
    player.SetInstructionsText(Instructions(std::string(line) + "\nEndTurn"));
    EXPECT_TRUE(player.RunScriptLines(session_));
    EXPECT_EQ(log_.keys, std::vector<std::string>({"D", "S"}));
    EXPECT_TRUE(log_.mouse.empty());
    EXPECT_FALSE(player.IsRaceChosen());
    EXPECT_EQ(player.LineIndex(), 2);
  }
}

TEST_F(ScriptedPlayerLinesTest, OtherLinesAndNumbersOutsideTheDigitsPressNothing) {
  player_.SetInstructionsText(Instructions("Dance|1\nChoose|12\nChoose|-1\nChoose|1e40\nChoose|2.9"));
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(player_.RunScriptLines(session_));
  // Truncated toward zero: 2.9 is the key "2".
  EXPECT_EQ(log_.keys, std::vector<std::string>({"2"}));
  EXPECT_FALSE(player_.RunScriptLines(session_));
}

TEST_F(ScriptedPlayerLinesTest, TheInstructionsAreTheSectionsTrimmedNonBlankLines) {
  EXPECT_EQ(InstructionLines(Instructions("  Choose | 2  \n\n\t\nDeploy|0|3,4\r\nEndTurn")),
            std::vector<std::string>({"Choose | 2", "Deploy|0|3,4", "EndTurn"}));
  EXPECT_TRUE(InstructionLines("[Description]\nChoose|1\n").empty());
  folder_.Write("tutorial.cfg", Instructions("Choose|4"));
  EXPECT_TRUE(player_.LoadInstructions("tutorial.cfg"));
  EXPECT_EQ(player_.Lines(), std::vector<std::string>({"Choose|4"}));
  EXPECT_FALSE(player_.LoadInstructions("missing.cfg"));
  EXPECT_TRUE(player_.Lines().empty());
}

// Without lines the race is a random one of the four keys, once.
TEST_F(ScriptedPlayerLinesTest, WithoutLinesTheRaceIsChosenAtRandom) {
  player_.SetInstructionsText("[Description]\n");
  player_.Update(session_);
  ASSERT_EQ(log_.keys.size(), 1U);
  EXPECT_GE(log_.keys[0], "1");
  EXPECT_LE(log_.keys[0], "4");
  EXPECT_TRUE(player_.IsRaceChosen());
  // The race is not chosen again; with nothing to deploy, the side waits
  // for its first turn.
  player_.Update(session_);
  EXPECT_EQ(log_.keys.size(), 1U);
  EXPECT_FALSE(player_.IsDeployed());
}

// The greys' session of a new game, with one psyker placed on their
// deploy squares.
class ScriptedPlayerBattleTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    GetRandom()->Seed(5);
    std::string error;
    session_ = first_turn_session::LoadGreys(error);
    ASSERT_NE(session_, nullptr) << error;
  }
  void TearDown() override {
    session_.reset();
    GameFolderTest::TearDown();
  }

  // The first point of the greys' deploy squares where a unit of the type
  // can be placed.
  bool PlaceOne(const std::string& type) {
    const TDeployTileList& tiles = session_->GetWorld().GetDeployTiles();
    for (int32_t i = 0; i < tiles.Count(); ++i) {
      const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
      if (tile == nullptr || tile->GetOwner() != 1) continue;
      if (session_->GiveDeployOrder(type, tile->Position())) return true;
    }
    return false;
  }
  void EndDeployment() { session_->GetSimulator().GetScenario()->ClearSharedForcePoints(); }

  std::unique_ptr<TBattleSession> session_;
  TInputLog log_;
  TScriptedPlayer player_;
};

// After the deployment the side's next turn starts with the orders key; the
// units are taken on then, and the lines reach them by their index.
TEST_F(ScriptedPlayerBattleTest, AfterTheDeploymentTheLinesOrderTheSidesUnits) {
  ASSERT_TRUE(PlaceOne("Psyker"));
  EndDeployment();
  player_.SetInstructionsText(Instructions(
      "EndTurn\nSightingReaction|0|halt\nCombatReaction|0|HoldFire\nMove|0|12,30\nFire|0|6,20\nEndTurn"));
  EXPECT_TRUE(player_.RunScriptLines(*session_));
  ASSERT_TRUE(player_.IsDeployed());
  log_.keys.clear();
  player_.Update(*session_);
  ASSERT_EQ(player_.UnitCount(), 1);
  const Combatant* unit = player_.UnitAt(0).GetUnit(*session_);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetOwner(), 1);
  EXPECT_EQ(log_.keys, std::vector<std::string>({"O", "D", "S"}));
  EXPECT_EQ(log_.mouse, std::vector<int32_t>({TMouse::kLeftPressed, TMouse::kLeftReleased, TMouse::kRightPressed,
                                              TMouse::kRightReleased}));
  EXPECT_EQ(session_->GetCombatantList().GetSelected(), unit);
  EXPECT_TRUE(player_.TargetPoint().IsWithin(TVector3(6.0f, 20.0f, 0.0f), 0.0001f));
  const TReactionManager& reactions = session_->GetReactionManager();
  EXPECT_TRUE(reactions.HasSightingCode(unit->GetId(), "halt"));
  EXPECT_TRUE(reactions.HasCombatPolicy(unit->GetId(), "HoldFire"));
}

// "EndTurn" while force points remain leaves the deployment open for the
// random play once the lines are used up. Here no screen takes the click,
// so no square places anything: each free square is tried once, and then
// the deployment ends with its points unspent instead of clicking for ever.
TEST_F(ScriptedPlayerBattleTest, ARandomDeploymentTriesEveryFreeSquareBeforeItEnds) {
  const int32_t squares = session_->GetWorld().GetDeployTiles().Count();
  ASSERT_GE(squares, 2);
  player_.SetInstructionsText(Instructions("Choose|3\nEndTurn"));
  player_.Update(*session_);
  player_.Update(*session_);
  EXPECT_FALSE(player_.IsDeployed());
  EXPECT_GT(session_->GetScenarioForcePoints(), 0);
  log_.keys.clear();
  player_.Update(*session_);
  EXPECT_TRUE(player_.IsDeployed());
  EXPECT_TRUE(player_.IsTurnPending());
  EXPECT_EQ(session_->GetScenarioForcePoints(), 0);
  // More than the one click that used to end it; every try steps the type,
  // and so does the last pass, which finds no square left.
  const auto clicks = static_cast<int32_t>(log_.mouse.size()) / 2;
  EXPECT_GT(clicks, 1);
  EXPECT_LE(clicks, squares);
  ASSERT_EQ(log_.keys.size(), static_cast<std::size_t>(2 * clicks + 4));
  EXPECT_EQ(std::vector<std::string>(log_.keys.end() - 2, log_.keys.end()), std::vector<std::string>({"D", "S"}));
}

// Without a free deploy square the draws run out instead of going on for
// ever, and nothing is clicked.
TEST_F(ScriptedPlayerBattleTest, RandomDeploymentWithoutADeploySquareStopsDrawing) {
  session_->GetWorld().GetDeployTiles().DeleteAll();
  player_.SetInstructionsText(Instructions("Choose|3"));
  player_.Update(*session_);
  log_.keys.clear();
  player_.Update(*session_);
  EXPECT_TRUE(player_.IsDeployed());
  EXPECT_EQ(session_->GetScenarioForcePoints(), 0);
  EXPECT_EQ(log_.keys, std::vector<std::string>({"D", "A", "D", "S"}));
  EXPECT_TRUE(log_.mouse.empty());
}

// A random placement never clicks a square where one of the side's units
// stands: the click would pick the unit up again. With the only square
// taken, nothing is clicked.
TEST_F(ScriptedPlayerBattleTest, RandomPlacementsPassOverSquaresWhereTheSidesUnitsStand) {
  ASSERT_TRUE(PlaceOne("Psyker"));
  const Combatant* psyker = session_->GetCombatantList().UnitAt(0);
  ASSERT_NE(psyker, nullptr);
  const TVector3 square = RoundVector(psyker->Position());
  TWorld& world = session_->GetWorld();
  world.GetDeployTiles().DeleteAll();
  world.Add(std::make_unique<DeployTile>(square, 1));
  player_.SetInstructionsText(Instructions("Choose|3"));
  player_.Update(*session_);
  log_.keys.clear();
  player_.Update(*session_);
  EXPECT_TRUE(player_.IsDeployed());
  EXPECT_TRUE(log_.mouse.empty());
  EXPECT_EQ(session_->GetCombatantList().Count(), 1);
}

// Once the lines are used up, each turn every unit of the side is selected
// in turn and sent by a click at its nearest enemy within 20, else at a map
// object on the way to its goal; the turn then ends.
TEST_F(ScriptedPlayerBattleTest, RandomTurnsSendEachUnitAtItsNearestEnemyOrTowardItsGoal) {
  ASSERT_TRUE(PlaceOne("Psyker"));
  ASSERT_TRUE(PlaceOne("Psyker"));
  EndDeployment();
  player_.SetInstructionsText(Instructions("Choose|3\nEndTurn"));
  ASSERT_TRUE(player_.RunScriptLines(*session_));
  ASSERT_TRUE(player_.RunScriptLines(*session_));
  log_.keys.clear();
  player_.Update(*session_);
  ASSERT_EQ(player_.UnitCount(), 2);
  EXPECT_EQ(log_.keys, std::vector<std::string>({"O", "D", "S"}));
  EXPECT_TRUE(player_.IsTurnPending());
  // No enemy is near: each unit clicks a map object toward its goal.
  EXPECT_EQ(log_.mouse.size(), 4U);
  EXPECT_EQ(session_->GetCombatantList().GetSelected(), player_.UnitAt(1).GetUnit(*session_));

  // An enemy near the second unit is its target next turn; a unit that is
  // gone is passed over.
  const Combatant* second = player_.UnitAt(1).GetUnit(*session_);
  const TVector3 near(second->Position().x + 3.0f, second->Position().y - 6.0f, 0.0f);
  const Combatant* enemy = test_world::PlaceUnit(session_->GetWorld(), "Grunt", 0, near);
  ASSERT_NE(enemy, nullptr);
  player_.UnitAt(0).GetUnit(*session_)->LoseEndurance(1000.0f);
  log_.keys.clear();
  log_.mouse.clear();
  player_.Update(*session_);
  EXPECT_EQ(log_.keys, std::vector<std::string>({"O", "D", "S"}));
  EXPECT_EQ(player_.TargetId(), enemy->GetId());
  EXPECT_EQ(log_.mouse, std::vector<int32_t>({TMouse::kLeftPressed, TMouse::kLeftReleased}));
}

}  // namespace
