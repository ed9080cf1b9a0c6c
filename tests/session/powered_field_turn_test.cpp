// The deployment turn of a map covered with powered field lines, computed
// as the game server computes it. Every relay's field crosses a conduit
// that feeds a relay of the next block; a field that cut the line it stands
// over made the network switch every tick all turn, each tick leaving new
// tiles and surrogates behind, so that a large map's turn took minutes and
// its results outgrew what a player's program reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "session/server_battle.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/data_set_folder_test.h"
#include "support/powered_field_map.h"
#include "world/map.h"
#include "world/surrogate.h"
#include "world/terrain_object.h"

namespace {

namespace fs = std::filesystem;

class PoweredFieldTurnTest : public DataSetFolderTest {
 protected:
  struct TTurnEnd {
    int32_t surrogates = 0;
    int32_t relaysOn = 0;
    int32_t relaysOff = 0;
    int32_t fieldTiles = 0;
  };

  TTurnEnd DeploymentTurn(const std::string& name, int32_t side) {
    TTurnEnd end;
    powered_field::TDeploymentTurn files;
    std::string error;
    EXPECT_TRUE(powered_field::PrepareDeploymentTurn(name, side, powered_field::ECover::kPowerLines, files, error)) << error;
    const std::string output = name + "_T1";
    fs::create_directories(output);
    TServerBattle turn;
    turn.SetRefuseDroppedOrders(true);
    EXPECT_TRUE(turn.ProcessFile({files.gamestate, files.orders1, files.orders2, output})) << turn.GetError();
    const std::string status = folder_.Read(output + "/status_G" + name + "_T1.dvx");
    EXPECT_NE(status.find("units1 = Grunt;3\n"), std::string::npos) << status;
    EXPECT_NE(status.find("units2 = Grunt;3\n"), std::string::npos) << status;
    const TWorld& world = turn.GetSimulator().GetWorld();
    end.surrogates = world.GetSurrogates().Count();
    const TMap& map = world.GetMap();
    for (int32_t i = 0; i < map.Count(); ++i) {
      const auto* tile = static_cast<const TTerrainObject*>(map.At(i));
      const std::string& type = tile->GetTypeName();
      if (type == "relay_post_on_1") ++end.relaysOn;
      if (type == "relay_post_off_1") ++end.relaysOff;
      if (type == "field_000" || type == "field_001") ++end.fieldTiles;
    }
    return end;
  }
};

TEST_F(PoweredFieldTurnTest, TheNetworkSettlesAndItsFieldsStandOverTheConduits) {
  for (const int32_t side : {24, 48}) {
    const TTurnEnd end = DeploymentTurn("Powered" + std::to_string(side), side);
    if (HasFailure()) return;
    // Every cell is on, so every relay ends the turn on: 2 in each block of
    // 12 x 4 cells.
    const int32_t blocks = (side / 4) * (side / 12);
    EXPECT_EQ(end.relaysOn, 2 * blocks) << side;
    EXPECT_EQ(end.relaysOff, 0) << side;
    EXPECT_GT(end.fieldTiles, 5 * blocks) << side;
    // The parts that changed while the network settled went once each: the
    // surrogates they left are fewer than the relays and fields standing (a
    // network that switches every tick leaves that many every few ticks, on
    // 300 ticks a turn).
    EXPECT_LT(end.surrogates, end.relaysOn + end.fieldTiles) << side;
  }
}

}  // namespace
