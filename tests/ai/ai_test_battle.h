// A battle of side 1 for the computer opponent's tests: units placed on an
// empty map, each with its AI record, and the orders each unit's chain holds
// read back from the battle's order list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "ai/ai_unit_record.h"
#include "app/data_stream.h"
#include "app/text_utils.h"
#include "session/battle_session.h"
#include "sim/event.h"
#include "sim/event_factory.h"
#include "sim/event_list.h"
#include "sim/world.h"
#include "support/ai_battle.h"
#include "support/game_folder_test.h"
#include "support/shipped_world.h"
#include "units/combatant.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/id_mapper.h"

namespace ai_test {

class AIBattleTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    session_ = std::make_unique<TBattleSession>(TAIPlayer::kOwnPlayer);
    player_.SetErrorSink([this](const std::string& text) { errors_.push_back(text); });
  }
  void TearDown() override {
    session_.reset();
    GameFolderTest::TearDown();
  }

  TWorld& World() const { return session_->GetWorld(); }

  Combatant* Place(const std::string& type, const TVector3& at, int32_t owner = TAIPlayer::kOwnPlayer) {
    return test_world::PlaceUnit(World(), type, owner, at);
  }

  // A unit of side 1 and its record under the script id; the record's index.
  int32_t AddUnit(const std::string& type, const std::string& scriptId, const TVector3& at) {
    const Combatant* unit = Place(type, at);
    if (unit == nullptr) return -1;
    player_.Records().push_back(std::make_unique<TAIUnitRecord>(unit->GetId(), scriptId));
    return static_cast<int32_t>(player_.Records().size()) - 1;
  }

  TAIUnitRecord& Record(int32_t index) const { return *player_.Records()[static_cast<std::size_t>(index)]; }

  // The orders of the record's unit, first to last.
  std::vector<const TOrder*> Orders(int32_t record) const {
    return test_ai::UnitOrders(*session_, Record(record).UnitId());
  }

  std::vector<std::string> OrderNames(int32_t record) const {
    std::vector<std::string> names;
    for (const TOrder* order : Orders(record)) names.emplace_back(order->Name());
    return names;
  }

  // One played turn of events as side 1 receives them.
  void AddTurn(std::vector<std::unique_ptr<TEvent>> events) {
    TEventList recorded;
    for (auto& event : events) {
      event->SetFlag(TAIPlayer::kOwnPlayer);
      recorded.Add(std::move(event));
    }
    TRawIdMapper ids;
    TDataStream stream("Vorhelm-2-26");
    ASSERT_TRUE(recorded.SaveForPlayer(stream, ids, TAIPlayer::kOwnPlayer));
    stream.Rewind();
    TEventFactoryContext context;
    context.world = &World();
    ASSERT_TRUE(session_->GetEventList().LoadTurn(stream, context));
  }

  static std::vector<std::string> Fields(const std::string& line) { return SplitString(line, "|"); }

  static std::vector<std::string> Repeated(const std::string& name, std::size_t count) {
    return std::vector<std::string>(count, name);
  }

  std::unique_ptr<TBattleSession> session_;
  TAIPlayer player_;
  std::vector<std::string> errors_;
};

}  // namespace ai_test
