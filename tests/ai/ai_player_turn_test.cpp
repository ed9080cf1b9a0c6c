// The computer opponent's turn on the greys' side of a new game: what it
// presses, what it leaves of the deployment, which files it writes, and the
// mission's "Deploy" lines at each difficulty level.
#include "ai/ai_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../session/first_turn_session.h"
#include "app/files.h"
#include "app/random.h"
#include "app/text_utils.h"
#include "level_mode.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/game_folder_test.h"
#include "support/input_log.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/deploy_tile.h"
#include "world/unit_type.h"

namespace {

// The computer's draws of a turn depend on the turn alone: a level taken up
// after the program was closed, whose generator was seeded at start-up and
// has drawn for whatever the screens showed, plays the turn as the game
// that ran on would have.
TEST(AIRandomSourceTest, ATurnsDrawsFollowFromTheTurnWhateverCameBefore) {
  const std::unique_ptr<TAIRandomSource> source = MakeGameRandomSource();
  const auto draws = [&source](uint32_t startUp, int32_t drawnBefore, int32_t turn) {
    GetRandom()->Seed(startUp);
    for (int32_t i = 0; i < drawnBefore; ++i) GetRandom()->Int(1000);
    source->StartTurn(turn);
    std::vector<float> values;
    for (int32_t i = 0; i < 8; ++i) {
      values.push_back(static_cast<float>(source->Int(1000)));
      values.push_back(source->Float(1.0f));
    }
    return values;
  };
  const std::vector<float> ranOn = draws(7, 350, 3);
  EXPECT_EQ(draws(1234567, 0, 3), ranOn);
  EXPECT_EQ(draws(7, 12, 3), ranOn);
  EXPECT_NE(draws(7, 350, 4), ranOn);
}

class AIPlayerTurnTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    GetRandom()->Seed(5);
    std::string error;
    session_ = first_turn_session::LoadGreys(error);
    ASSERT_NE(session_, nullptr) << error;
    folder_.MakeFolder("Level1");
  }
  void TearDown() override {
    session_.reset();
    GameFolderTest::TearDown();
  }

  void LoadMission(const std::string& instructions) {
    folder_.Write("mission.cfg",
                  "# mission\n[Description]\nMap = Map\\Foundry\nAI Race = grey\n[Instructions]\n" + instructions + "\n");
    player_.LoadMission("mission.cfg", "Level1\\");
  }
  // The first of the greys' deploy squares.
  TVector3 DeployPlace() const {
    const TDeployTileList& tiles = session_->GetWorld().GetDeployTiles();
    for (int32_t i = 0; i < tiles.Count(); ++i) {
      const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
      if (tile != nullptr && tile->GetOwner() == 1) return tile->Position();
    }
    ADD_FAILURE() << "no deploy square of the greys";
    return TVector3();
  }
  int32_t OwnUnits(const std::string& type) const {
    int32_t count = 0;
    const TCombatantList& list = session_->GetCombatantList();
    for (int32_t i = 0; i < list.Count(); ++i) {
      const Combatant* unit = list.UnitAt(i);
      if (unit != nullptr && unit->GetOwner() == 1 && unit->GetType().GetName() == type) ++count;
    }
    return count;
  }

  std::unique_ptr<TBattleSession> session_;
  TInputLog log_;
  TAIPlayer player_;
};

// With nothing to deploy the first turn still ends the deployment and the
// turn: the set-up's 'O', then 'D' and 'S'; the state is saved.
TEST_F(AIPlayerTurnTest, AMissionWithoutInstructionsEndsItsDeploymentAndItsTurn) {
  LoadMission("");
  ASSERT_LE(session_->GetTurnClock().GetTurn(), 1);
  ASSERT_GT(session_->GetScenarioForcePoints(), 0);
  player_.TakeTurn(*session_);
  EXPECT_EQ(log_.keys, std::vector<std::string>({"O", "D", "S"}));
  EXPECT_TRUE(log_.mouse.empty());
  EXPECT_EQ(session_->GetScenarioForcePoints(), 0);
  EXPECT_EQ(OwnUnits("Psyker"), 0);
  EXPECT_EQ(session_->GetGameRecord().GetRace(), "grey");
  EXPECT_TRUE(player_.IsStarted());
  EXPECT_TRUE(player_.IsSetUpPending());
  EXPECT_TRUE(FileExists("Level1\\AI.dat"));
  EXPECT_TRUE(FileExists("Level1\\Node.dat"));
  // The next turn does not start the mission again.
  TAIPlayer continued;
  continued.LoadMission("mission.cfg", "Level1\\");
  ASSERT_TRUE(continued.LoadState());
  EXPECT_TRUE(continued.IsStarted());
}

TEST_F(AIPlayerTurnTest, DeployLinesBringUnitsInOnTheirTurnAtTheirLevels) {
  const TVector3 place = DeployPlace();
  const int32_t turn = session_->GetTurnClock().GetTurn();
  const std::string at = FloatToString(place.x, 3) + "," + FloatToString(place.y, 3);
  LoadMission("Deploy|Psyker|id = p1|" + at + "|level = 2|turn = " + IntToString(turn < 1 ? 1 : turn));
  session_->GetTurnClock().SetTurn(turn < 1 ? 1 : turn);
  for (int32_t level : {1, 3, 2}) {
    SCOPED_TRACE(level);
    TGame::Instance()->AdoptMode(std::make_unique<ai_test::TLevelMode>(level));
    player_.RunInstructions(*session_);
    EXPECT_EQ(OwnUnits("Psyker"), level == 2 ? 1 : 0);
  }
  // Another turn: the line does not run again.
  session_->GetTurnClock().SetTurn((turn < 1 ? 1 : turn) + 1);
  player_.RunInstructions(*session_);
  EXPECT_EQ(OwnUnits("Psyker"), 1);
}

}  // namespace
