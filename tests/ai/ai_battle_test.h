// A small battle for the computer opponent's planner and orders: a floor of
// the shipped terrain in a copy of the data set, units placed as a step of
// the simulation places them, the opponent's records and a scripted random
// source, and the order chain a unit was given, read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_unit_record.h"
#include "ai/node_graph.h"
#include "session/battle_session.h"
#include "support/game_folder_test.h"
#include "support/scripted_ai_random.h"
#include "support/shipped_world.h"
#include "units/combatant.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/rules_orders.h"
#include "units/walk_orders.h"
#include "world/game_data.h"
#include "world/terrain_object.h"
#include "world/world.h"

class AIBattleTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    session_ = std::make_unique<TBattleSession>(TAIPlayer::kOwnPlayer);
    Floor(30, 20);
    player_ = std::make_unique<TAIPlayer>();
    Script({}, {});
  }
  void TearDown() override {
    player_.reset();
    session_.reset();
    GameFolderTest::TearDown();
  }

  TWorld& World() const { return session_->GetWorld(); }

  void Tile(const std::string& typeName, float x, float y) {
    const TTerrainType* type = World().GetGameData().FindTerrainType(typeName);
    ASSERT_NE(type, nullptr) << typeName;
    test_world::Place(World(), std::make_unique<TTerrainObject>(*type, TVector3(x, y, 0.0f), 0.0f));
  }
  void Floor(int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) Tile("Floor", static_cast<float>(x), static_cast<float>(y));
    }
  }

  Combatant* Unit(const std::string& type, int32_t owner, float x, float y) {
    return test_world::PlaceUnit(World(), type, owner, TVector3(x, y, 0.0f));
  }

  // A record of the opponent for the object; returns its index.
  int32_t AddRecord(const TGameObject& object, int32_t state, const TVector3& point = TVector3(),
                    int32_t targetId = -1) {
    auto record = std::make_unique<TAIUnitRecord>(object.GetId(), "u" + std::to_string(object.GetId()));
    record->SetState(state);
    record->SetPoint(point);
    record->SetTargetId(targetId);
    player_->Records().push_back(std::move(record));
    return static_cast<int32_t>(player_->Records().size()) - 1;
  }
  TAIUnitRecord& Record(int32_t index) const { return *player_->Records()[static_cast<std::size_t>(index)]; }

  // The opponent draws from the script from now on.
  TScriptedAIRandom& Script(std::deque<int32_t> ints, std::deque<float> floats) {
    auto random = std::make_unique<TScriptedAIRandom>(std::move(ints), std::move(floats));
    TScriptedAIRandom& kept = *random;
    player_->SetRandomSource(std::move(random));
    return kept;
  }

  // Two nodes joined both ways, their route lengths worked out on the map.
  void JoinNodes(const TVector3& a, const TVector3& b) {
    TNodeGraph& graph = player_->GetNodeGraph();
    const int32_t first = graph.AddNode(a);
    const int32_t second = graph.AddNode(b);
    ASSERT_TRUE(graph.Connect(first, second));
    graph.ComputeConnectionCosts(first, 0, World());
    graph.ComputeConnectionCosts(second, 0, World());
  }

  // The unit's orders in its chain, by name; a rule shows its value.
  std::vector<std::string> OrdersOf(const TGameObject& unit) const {
    std::vector<std::string> names;
    TOrderList& list = session_->GetOrderList();
    for (int32_t i = 0; i < list.GetChainCount(); ++i) {
      const TOrderChain* chain = list.GetChain(i);
      if (chain == nullptr || chain->UnitId() != unit.GetId()) continue;
      for (const TOrder* order = chain->Head(); order != nullptr; order = order->Next()) {
        std::string name(order->Name());
        if (order->Name() == TRulesOrder::kName) name += ":" + static_cast<const TRulesOrder*>(order)->GetValue();
        names.push_back(name);
      }
    }
    return names;
  }
  // The end points of the unit's movement orders, in order.
  std::vector<TVector3> MovesOf(const TGameObject& unit) const {
    std::vector<TVector3> points;
    TOrderList& list = session_->GetOrderList();
    for (int32_t i = 0; i < list.GetChainCount(); ++i) {
      const TOrderChain* chain = list.GetChain(i);
      if (chain == nullptr || chain->UnitId() != unit.GetId()) continue;
      for (const TOrder* order = chain->Head(); order != nullptr; order = order->Next()) {
        if (order->Name() != TMovementOrder::kName) continue;
        const std::optional<TVector3> to = static_cast<const TMovementOrder*>(order)->Destination();
        if (to) points.push_back(*to);
      }
    }
    return points;
  }

  std::unique_ptr<TBattleSession> session_;
  std::unique_ptr<TAIPlayer> player_;
};
