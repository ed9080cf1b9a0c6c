// The tutorial's scripted opponent plays side 1 of a battle at one machine
// through the real screens: its race key reaches the race screen, its
// "Deploy" lines and its random placements reach the deployment screen,
// and its send keys hand the turn to the game. Side 0 is played by the
// test as a person would, by keys and clicks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "battle_screens.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/player_controller.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

using testing_screens::ScreenHarness;

using battle_screens::Seated;
using battle_screens::SeatedSide;
THotSeatMode& HotSeat() { return dynamic_cast<THotSeatMode&>(*TGame::Instance()->GetCurrentMode()); }

// The own units of the side in its session, with their places.
std::vector<std::pair<std::string, TVector3>> OwnUnits(const TBattleSession& session) {
  std::vector<std::pair<std::string, TVector3>> units;
  const TCombatantList& list = session.GetCombatantList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Combatant* unit = list.UnitAt(i);
    if (unit != nullptr && unit->GetOwner() == session.GetPlayerNumber()) {
      units.emplace_back(unit->GetType().GetName(), unit->Position());
    }
  }
  return units;
}

std::string OrdersBody(const std::string& name) {
  TDataStream stream;
  if (!stream.LoadFromFile("Games/00000001/Orders/" + name)) return std::string();
  return std::string(stream.Body().begin(), stream.Body().end());
}

class ScriptedPlayerScreensTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScreenHarness> harness_;
  ScreenHarness& H() { return *harness_; }

  // The front end's hot-seat set-up on the Foundry with 20 force points;
  // side 0 deploys two grenadiers and two grunts and hands the seat on.
  void StartAndDeploySideZero() {
    harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
    H().Frame();
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    H().Frame(2);
    ASSERT_TRUE(H().ClickElement("ScenarioMapFoundry"));
    H().Frame();
    ASSERT_TRUE(H().ClickElement("FP20"));
    H().Frame();
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press('1');
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    std::size_t next = 0;
    for (const uint32_t slotKey : {'0', '0', '1', '1'}) {
      H().Press(slotKey);
      H().Frame();
      ASSERT_LT(next, squares.size());
      const TVector3 at(squares[next].x + 0.1f, squares[next].y + 0.1f, 0.0f);
      ++next;
      H().MoveMouseToWorld(at);
      H().Frame();
      H().ClickWorld(at);
      H().Frame();
    }
    ASSERT_EQ(Seated().GetScenarioForcePoints(), 0);
    H().Press('D');
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    ASSERT_EQ(SeatedSide(), 1);
  }

  // The scripted opponent with the phase lines plays side 1 from now on.
  void InstallScriptedPlayer(const std::string& lines) {
    H().Folder().Write("tutorial.cfg", "# test\n[Instructions]\n" + lines);
    std::unique_ptr<TPlayerController> player = MakeScriptedPlayer("tutorial.cfg");
    ASSERT_NE(player, nullptr);
    HotSeat().SetSideController(std::move(player));
  }
};

TEST_F(ScriptedPlayerScreensTest, PhaseLinesAndRandomPlacementsDeploySideOneThroughTheScreens) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploySideZero());
  const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 2U);
  const TVector3 first = squares[0];
  const std::string point = std::to_string(first.x) + "," + std::to_string(first.y);
  // The greys; a psyker (the race's first unit type) where the line says,
  // then the random play spends the rest.
  ASSERT_NO_FATAL_FAILURE(InstallScriptedPlayer("Choose|3\nDeploy|0|" + point + "\n"));

  // The race key reaches the race screen.
  H().Frame();
  EXPECT_EQ(Seated().GetGameRecord().GetRace(), "grey");
  // The deployment screen is up when the opponent places its units.
  H().Frame();
  ASSERT_EQ(SeatedSide(), 1);
  ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  const std::vector<std::pair<std::string, TVector3>> units = OwnUnits(Seated());
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units[0].first, "Psyker");
  EXPECT_LT(units[0].second.DistanceTo(first), 0.75f) << units[0].second.x << "," << units[0].second.y;
  // The random placements spend the rest until one places nothing; what
  // is left then goes unspent, so that the send key ends the deployment.
  EXPECT_EQ(Seated().GetScenarioForcePoints(), 0);
  // The send keys hand the deployment on: the turn is computed and side 0
  // is seated again.
  H().Frame(3);
  EXPECT_EQ(HotSeat().GetFailure(), "");
  EXPECT_EQ(SeatedSide(), 0);
  const std::string orders = OrdersBody("orders2_G00000001_T1.dvx");
  EXPECT_NE(orders.find("Deploy"), std::string::npos);
  EXPECT_NE(orders.find("Psyker"), std::string::npos);
  // The line's psyker and at least one random placement.
  std::size_t deploys = 0;
  for (std::size_t at = orders.find("Deploy"); at != std::string::npos; at = orders.find("Deploy", at + 1)) ++deploys;
  EXPECT_GE(deploys, 2U);
}

// After its deployment the opponent plays its turns at random through the
// game screen: the orders key, a click for each unit at its nearest enemy or
// toward its goal, and the send key, which computes the turn.
TEST_F(ScriptedPlayerScreensTest, RandomTurnsAreOrdersGivenAndSentOnTheGameScreen) {
  ASSERT_NO_FATAL_FAILURE(StartAndDeploySideZero());
  ASSERT_NO_FATAL_FAILURE(InstallScriptedPlayer("Choose|2\n"));
  H().Frame(5);
  ASSERT_EQ(HotSeat().GetFailure(), "");
  ASSERT_EQ(SeatedSide(), 0);
  ASSERT_NE(OrdersBody("orders2_G00000001_T1.dvx").find("Deploy"), std::string::npos);
  // Side 0 sends its first turn without orders.
  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), "Game Screen");
  H().Press('O');
  H().Frame(2);
  H().PressSendAndConfirm();
  H().Frame(2);
  ASSERT_EQ(SeatedSide(), 1);
  // The seat's splash screen is the seated player's to leave; behind it the
  // opponent's keys change nothing.
  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(6);
  EXPECT_EQ(HotSeat().GetFailure(), "");
  EXPECT_EQ(SeatedSide(), 0);
  const std::string orders = OrdersBody("orders2_G00000001_T2.dvx");
  ASSERT_FALSE(orders.empty());
  // A click at an enemy pursues it, a click at the ground walks there.
  std::string printable;
  for (const char c : orders) printable += (c >= 32 && c < 127) ? c : '.';
  EXPECT_TRUE(orders.find("Pursue") != std::string::npos || orders.find("Movement") != std::string::npos)
      << printable;
}

}  // namespace
