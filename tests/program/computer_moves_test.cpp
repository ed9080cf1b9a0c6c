// The computer opponent's moves over a whole mission played through the
// screens: a unit it gives move orders steps off its place in that turn,
// and a unit that did not is planned again rather than ordered the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/key_map.h"
#include "app/vector3.h"
#include "program/mission_runner.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "mission_folder_test.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/walk_orders.h"
#include "world/unit_type.h"

namespace {

// A unit of the computer that was sent somewhere: where it stood when its
// orders went out and where they lead.
struct TSentUnit {
  TVector3 from;
  TVector3 to;
  std::string type;
};

// What the computer did in one turn: where each of its units stood when it
// pressed the key that ends its orders, and the units it sent somewhere.
struct TComputerTurn {
  int32_t turn = 0;
  std::map<int32_t, TVector3> positions;
  std::map<int32_t, TSentUnit> sent;
};

// Listens to the computer's keys: when it presses the key that ends its
// orders, its units and their move orders are read off the seated session.
class TMoveOrdersLog : public TKeyListener {
 public:
  void OnKeyEvent() override {
    if (GetKeyMap()->GetLastKey().GetName() != "D") return;
    TBattleSession* session = TGame::Instance()->GetSession();
    if (session == nullptr || session->GetPlayerNumber() != 1) return;
    TComputerTurn turn;
    turn.turn = session->GetTurnClock().GetTurn();
    const TCombatantList& list = session->GetCombatantList();
    for (int32_t i = 0; i < list.Count(); ++i) {
      const Combatant* unit = list.UnitAt(i);
      if (unit != nullptr && unit->GetOwner() == 1) turn.positions[unit->GetId()] = unit->Position();
    }
    for (const TOrder* order : session->GetOrderList().CollectOrders()) {
      if (order->Name() != TMovementOrder::kName) continue;
      const Combatant* unit = AsCombatant(session->GetWorld().FindById(order->GetUnitId()));
      if (unit == nullptr || turn.sent.count(unit->GetId()) > 0) continue;
      turn.sent[unit->GetId()] = TSentUnit{unit->Position(), order->EndPosition(), unit->GetType().GetName()};
    }
    if (turns.empty() || turns.back().turn != turn.turn) turns.push_back(turn);
  }

  std::vector<TComputerTurn> turns;
};

class ComputerMovesTest : public MissionFolderTest, public ::testing::WithParamInterface<uint32_t> {};

// Campaign 2's third mission at the middle level against a player who only
// ends its turns: the computer's units run out of ammunition, go for more
// and press on, beside one another, for many turns (on seeds where the
// player's points buy more than its headquarters, so that a game is fought).
TEST_P(ComputerMovesTest, NoUnitSentSomewhereKeepsItsPlaceForAWholeTurn) {
  TMissionSetup setup;
  setup.scenarioFolder = "SinglePlayer\\Campaign2\\Scenario3";
  setup.level = 2;
  setup.seed = GetParam();
  setup.sideZero = TMissionSetup::ESideZero::kPassive;
  TMissionRunner runner(setup);
  ASSERT_TRUE(runner.Start()) << runner.GetFailure();
  TMoveOrdersLog log;
  const TMissionOutcome outcome = runner.Run();
  ASSERT_EQ(outcome.failure, "");
  ASSERT_GE(log.turns.size(), 10U);
  std::vector<std::string> stuck;
  int32_t sentCount = 0;
  for (std::size_t i = 0; i + 1 < log.turns.size(); ++i) {
    const TComputerTurn& before = log.turns[i];
    const TComputerTurn& after = log.turns[i + 1];
    for (const auto& [id, unit] : before.sent) {
      const auto found = after.positions.find(id);
      // A unit killed in the turn moved or not, nobody can tell.
      if (found == after.positions.end() || unit.from.DistanceTo(unit.to) < 1.0f) continue;
      ++sentCount;
      if (found->second.DistanceTo(unit.from) < 0.01f) {
        std::ostringstream line;
        line << "turn " << before.turn << ": " << unit.type << " " << id << " at " << unit.from.x << ","
             << unit.from.y << " sent to " << unit.to.x << "," << unit.to.y;
        stuck.push_back(line.str());
      }
    }
  }
  EXPECT_GT(sentCount, 20);
  EXPECT_EQ(stuck, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerMovesTest, ::testing::Values(1U, 3U));

}  // namespace
