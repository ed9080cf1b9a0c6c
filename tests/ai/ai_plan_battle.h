// The computer opponent's small battle, for its planner and its orders: a
// floor laid at once, the opponent's records made by hand, nodes joined on
// the map, the draws scripted per step, and the order chain a unit was
// given, read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_unit_record.h"
#include "ai/node_graph.h"
#include "support/ai_battle.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/rules_orders.h"
#include "units/walk_orders.h"

class AIPlanBattleTest : public test_ai::AIBattleTest {
 protected:
  void SetUp() override {
    test_ai::AIBattleTest::SetUp();
    Floor(30, 20);
  }

  using test_ai::AIBattleTest::Unit;
  Combatant* Unit(const std::string& type, int32_t owner, float x, float y) {
    return Unit(type, owner, TVector3(x, y, 0.0f));
  }

  // A record of the opponent for the object; returns its index.
  int32_t AddRecord(const TGameObject& object, int32_t state, const TVector3& point = TVector3(),
                    int32_t targetId = -1) {
    auto record = std::make_unique<TAIUnitRecord>(object.GetId(), "u" + std::to_string(object.GetId()));
    record->SetState(state);
    record->SetPoint(point);
    record->SetTargetId(targetId);
    ai_->Records().push_back(std::move(record));
    return static_cast<int32_t>(ai_->Records().size()) - 1;
  }
  TAIUnitRecord& Record(int32_t index) const { return *ai_->Records()[static_cast<std::size_t>(index)]; }

  // The draws from now on; what was drawn before is forgotten.
  test_ai::TScriptedDraws& Script(std::vector<int32_t> ints, std::vector<float> floats) {
    random_->ints = std::move(ints);
    random_->nextInt = 0;
    random_->askedInts.clear();
    random_->floats = std::move(floats);
    random_->next = 0;
    random_->asked.clear();
    return *random_;
  }

  // Two nodes joined both ways, their route lengths worked out on the map.
  void JoinNodes(const TVector3& a, const TVector3& b) {
    TNodeGraph& graph = ai_->GetNodeGraph();
    const int32_t first = graph.AddNode(a);
    const int32_t second = graph.AddNode(b);
    ASSERT_TRUE(graph.Connect(first, second));
    graph.ComputeConnectionCosts(first, 0, World());
    graph.ComputeConnectionCosts(second, 0, World());
  }

  // Nodes at the points, each joined both ways to the next, every link's
  // route lengths worked out on the map; the nodes are numbered from 0 in
  // the points' order.
  void ChainNodes(const std::vector<TVector3>& points) {
    TNodeGraph& graph = ai_->GetNodeGraph();
    for (const TVector3& at : points) graph.AddNode(at);
    for (int32_t i = 0; i + 1 < graph.NodeCount(); ++i) ASSERT_TRUE(graph.Connect(i, i + 1));
    for (int32_t i = 0; i < graph.NodeCount(); ++i) {
      for (int32_t c = 0; c < graph.Node(i)->ConnectionCount(); ++c) graph.ComputeConnectionCosts(i, c, World());
    }
  }

  // The unit's orders in its chain; a rule shows its value after a colon.
  std::vector<std::string> OrdersOf(const TGameObject& unit) const {
    std::vector<std::string> names;
    for (const TOrder* order : ChainOf(unit)) {
      std::string name(order->Name());
      if (order->Name() == TRulesOrder::kName) name += ":" + static_cast<const TRulesOrder*>(order)->GetValue();
      names.push_back(name);
    }
    return names;
  }
  // Where the unit's movement orders lead, in order.
  std::vector<TVector3> MovesOf(const TGameObject& unit) const {
    std::vector<TVector3> points;
    for (const TOrder* order : ChainOf(unit)) {
      if (order->Name() != TMovementOrder::kName) continue;
      const std::optional<TVector3> to = static_cast<const TMovementOrder*>(order)->Destination();
      if (to) points.push_back(*to);
    }
    return points;
  }

 private:
  std::vector<const TOrder*> ChainOf(const TGameObject& unit) const { return test_ai::UnitOrders(*session_, unit.GetId()); }
};
