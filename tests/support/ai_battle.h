// A small battle for the computer opponent's measures and plans: a battle
// session over a copy of the shipped data set, a floor of tiles with holes
// and walls where a test wants them, units placed as a simulation step
// places them, the opponent's sighting memory fed by hand and its draws
// scripted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_player.h"
#include "ai/sighting_memory.h"
#include "ai/unit_weapon.h"
#include "session/battle_session.h"
#include "sim/world.h"
#include "support/game_folder_test.h"
#include "support/shipped_world.h"
#include "units/combatant.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/game_data.h"
#include "world/terrain_object.h"

namespace test_ai {

// The orders of the unit's chain in the battle's order list, first to last.
inline std::vector<const TOrder*> UnitOrders(const TBattle& battle, int32_t unitId) {
  std::vector<const TOrder*> orders;
  const TOrderList& list = battle.GetOrderList();
  for (int32_t i = 0; i < list.GetChainCount(); ++i) {
    const TOrderChain* chain = list.GetChain(i);
    if (chain == nullptr || chain->UnitId() != unitId) continue;
    for (const TOrder* order = chain->Head(); order != nullptr; order = order->Next()) orders.push_back(order);
  }
  return orders;
}

// Draws given in advance; 0 once they run out. Every bound asked is kept.
class TScriptedDraws : public TAIRandomSource {
 public:
  int32_t Int(int32_t n) override {
    askedInts.push_back(n);
    return nextInt < ints.size() ? ints[nextInt++] : 0;
  }
  float Float(float f) override {
    asked.push_back(f);
    return next < floats.size() ? floats[next++] : 0.0f;
  }

  std::vector<float> floats;
  std::size_t next = 0;
  std::vector<float> asked;
  std::vector<int32_t> ints;
  std::size_t nextInt = 0;
  std::vector<int32_t> askedInts;
};

class AIBattleTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    session_ = std::make_unique<TBattleSession>(1);
    ai_ = std::make_unique<TAIPlayer>();
    auto draws = std::make_unique<TScriptedDraws>();
    random_ = draws.get();
    ai_->SetRandomSource(std::move(draws));
  }
  void TearDown() override {
    ai_.reset();
    session_.reset();
    GameFolderTest::TearDown();
  }

  TWorld& World() { return session_->GetWorld(); }
  const TBattle& Battle() const { return *session_; }

  void Tile(const std::string& typeName, float x, float y) {
    const TTerrainType* type = World().GetGameData().FindTerrainType(typeName);
    ASSERT_NE(type, nullptr) << typeName;
    test_world::Place(World(), std::make_unique<TTerrainObject>(*type, TVector3(x, y, 0.0f), 0.0f));
  }
  // Floor tiles over [0, width) x [0, height), the holes left out.
  void Floor(int32_t width, int32_t height, const std::vector<std::pair<int32_t, int32_t>>& holes = {}) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        bool hole = false;
        for (const auto& h : holes) hole = hole || (h.first == x && h.second == y);
        if (!hole) Tile("Floor", static_cast<float>(x), static_cast<float>(y));
      }
    }
  }

  Combatant* Unit(const std::string& type, int32_t owner, const TVector3& at) {
    return test_world::PlaceUnit(World(), type, owner, at);
  }
  // A unit of the type without any weapon.
  Combatant* Unarmed(const std::string& type, int32_t owner, const TVector3& at) {
    const TUnitType* unitType = World().GetGameData().FindUnitType(type);
    EXPECT_NE(unitType, nullptr) << type;
    if (unitType == nullptr) return nullptr;
    return AsCombatant(
        test_world::Place(World(), std::make_unique<Combatant>(*unitType, nullptr, owner, at, 0.0f)));
  }

  // The enemy seen in the world now: a current record.
  void See(const Combatant& enemy) {
    ai_->GetSightingMemory().RefreshFromWorld(
        {enemy.GetId(), enemy.Position(), enemy.GetEndurance(), UnitWeaponDamage(enemy)}, 0.0f);
  }
  // An object known only from a sighting event: a record that is not current.
  void Remember(int32_t objectId, const TVector3& at, float danger) {
    ai_->GetSightingMemory().RecordSightingEvent({objectId, at, 10.0f, danger}, 0.0f, false);
  }

  std::unique_ptr<TBattleSession> session_;
  std::unique_ptr<TAIPlayer> ai_;
  TScriptedDraws* random_ = nullptr;
};

}  // namespace test_ai
