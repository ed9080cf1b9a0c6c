// A battle on a 200 x 200 map of plain floor, the size a crafted map may
// take: the server sets it up and computes the deployment turn, and each
// side's view of it reads the whole map its first results reveal. Every tile
// of such a map is revealed at once, so a step that grows with the square of
// the tiles shows here as a test that no longer finishes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/vector3.h"
#include "display/bounding_box.h"
#include "session/orders_file.h"
#include "session/server_battle.h"
#include "session/turn_file_reader.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/data_set_folder_test.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/terrain_object.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 200;
constexpr int32_t kTiles = kSide * kSide;
// The near corners of the two 10 x 10 deployment boxes, in opposite corners.
constexpr float kBoxCorner[2] = {5.0f, 185.0f};
constexpr int32_t kUnitsASide = 3;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LargeMapBattleTest : public DataSetFolderTest {
 protected:

  // Map/Floor.map: a floor tile on every cell; Map/Floor.ara: the boxes.
  static void WriteFloorMap() {
    TGameData gameData("", "city", FileText("Configs/cityData.cfg"));
    ASSERT_TRUE(gameData.HasTerrain());
    TMap map(kSide, kSide);
    map.SetTerrainSet("city");
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const TVector3 at(static_cast<float>(x), static_cast<float>(y), 0.0f);
        std::unique_ptr<TTerrainObject> floor = CreateTerrainObject("Floor", gameData, at, 0.0f);
        ASSERT_NE(floor, nullptr);
        map.Add(std::move(floor));
      }
    }
    ASSERT_TRUE(SaveMapFile("Map/Floor.map", map, kVersionTag));
    TDataStream areas;
    areas.WriteInt(2);
    for (const float corner : kBoxCorner) {
      TAreaList list;
      list.Add(std::make_unique<TBoundingBox>(TVector3(corner, corner, 0), TVector3(corner + 9, corner + 9, 0)));
      list.Save(areas);
    }
    ASSERT_TRUE(areas.Save("Map/Floor.ara"));
  }

  // Player p's view after reading its results files, in order.
  static void LoadView(TTurnSimulator& view, TGameRecord& record, const std::vector<std::string>& files) {
    TTurnFileHead head;
    std::string error;
    for (const std::string& file : files) ASSERT_TRUE(LoadTurnFile(view, record, file, head, error)) << error;
    record.FillFromPlayer();
    record.SetRace("marn");
  }

  // Grunts of player p on the first squares of the first row of its box.
  static void WriteDeployment(int32_t player, const std::string& output) {
    TTurnSimulator view;
    TGameRecord record;
    LoadView(view, record, {"T0/results" + std::to_string(player + 1) + "_Gfloor_T0.dvx"});
    if (::testing::Test::HasFatalFailure()) return;
    // The first results reveal the whole map to each side.
    EXPECT_EQ(view.GetWorld().GetMap().Count(), kTiles);
    TOrderList orders;
    for (int32_t i = 0; i < kUnitsASide; ++i) {
      const TVector3 at(kBoxCorner[player] + static_cast<float>(i), kBoxCorner[player], 0.0f);
      orders.Add(std::make_unique<TDeployOrder>("Grunt", player, view.GetResolver(), at));
    }
    ASSERT_TRUE(SaveOrdersFile(output, record, orders, 1));
  }

};

TEST_F(LargeMapBattleTest, ADeploymentTurnIsComputedAndSeenOnAWholeFloorMap) {
  WriteFloorMap();
  if (HasFatalFailure()) return;
  std::ofstream("start_floor.cfg") << "# test\n[GameStart]\nscenario = WipeOut\nmap = Floor\nplayer1 = A\n"
                                   << "player2 = B\nforcePoints1 = 1000\nforcePoints2 = 1000\nmaxFPPerUnit1 = 10\n"
                                   << "maxFPPerUnit2 = 10\nturnLimit = 25\n";
  fs::create_directories("T0");
  fs::create_directories("T1");
  TServerBattle first;
  ASSERT_TRUE(first.ProcessFile({"start_floor.cfg", "T0"})) << first.GetError();
  EXPECT_EQ(first.GetSimulator().GetWorld().GetMap().Count(), kTiles);

  WriteDeployment(0, "o1.dvx");
  WriteDeployment(1, "o2.dvx");
  if (HasFatalFailure()) return;
  TServerBattle turn;
  turn.SetRefuseDroppedOrders(true);
  ASSERT_TRUE(turn.ProcessFile({"T0/gamestate_Gfloor_T0.dvx", "o1.dvx", "o2.dvx", "T1"})) << turn.GetError();
  const std::string status = folder_.Read("T1/status_Gfloor_T1.dvx");
  EXPECT_NE(status.find("units1 = Grunt;3\n"), std::string::npos) << status;
  EXPECT_NE(status.find("units2 = Grunt;3\n"), std::string::npos) << status;

  // Player 1's view after both results holds its three grunts in its box,
  // over the whole map still.
  TTurnSimulator view;
  TGameRecord record;
  LoadView(view, record, {"T0/results1_Gfloor_T0.dvx", "T1/results1_Gfloor_T1.dvx"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(view.GetWorld().GetMap().Count(), kTiles);
  const TCombatantList& units = view.GetWorld().GetUnits();
  int32_t own = 0;
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit == nullptr || unit->GetOwner() != 0) continue;
    ++own;
    EXPECT_GE(unit->Position().x, kBoxCorner[0]);
    EXPECT_LE(unit->Position().x, kBoxCorner[0] + 9);
    EXPECT_EQ(unit->Position().y, kBoxCorner[0]);
  }
  EXPECT_EQ(own, kUnitsASide);
}

}  // namespace
