// The map the designer tests make, save and play on: 40 x 40 tiles of the
// city set's basic floor, both sides' deployment boxes where the scripted
// infantry battle deploys (side 1 around y 17, side 2 around y 31), two
// vision areas, a point of each kind and a small node graph whose nodes are
// linked in a row.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/designer_graph.h"
#include "app/game_data.h"
#include "app/string_table.h"
#include "app/version_info.h"
#include "session/designer_node_graph.h"
#include "session/game.h"
#include "session/hot_seat_game.h"
#include "session/hot_seat_mode.h"
#include "session/map_designer_mode.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/temp_folder.h"
#include "world/map.h"
#include "world/sides.h"

namespace designer_map {

constexpr const char* kName = "Designed";
constexpr int32_t kSize = 40;
// The nodes of the graph, linked each to the next.
inline const TVector3 kNodes[] = {{6, 18, 0}, {6, 24, 0}, {6, 30, 0}};

// The parts of the data set a session without a display reads: the rules,
// the maps and the texts; the pictures too when a display is to show them.
inline void CopyDataSet(const std::filesystem::path& folder, bool withArt = false) {
  for (const char* part : {"Configs", "Map", "Languages", "Scenarios", "Art"}) {
    if (!withArt && std::string(part) == "Art") continue;
    std::filesystem::copy(std::filesystem::path(DVX_DATA_DIR) / part, folder / part,
                          std::filesystem::copy_options::recursive);
  }
}

// Makes the map in the mode and saves it; false (with the test's failures)
// when a step did not work.
inline bool Build(TMapDesignerMode& mode) {
  if (!mode.SetDesignerName(kName)) return false;
  mode.SetXDimension(std::to_string(kSize));
  mode.SetYDimension(std::to_string(kSize));
  mode.SetTerrainType("city");
  if (!mode.CreateMap()) return false;
  if (mode.AddPoint(0, {2, 15, 0}, {10, 19, 0}) == nullptr) return false;
  if (mode.AddPoint(1, {2, 29, 0}, {10, 33, 0}) == nullptr) return false;
  if (mode.AddArea({0, 20, 0}, {12, 27, 0}) == nullptr) return false;
  if (mode.AddArea({20, 0, 0}, {39, 39, 0}) == nullptr) return false;
  for (int32_t kind = 0; kind < TMapDesignerMode::kPointKindCount; ++kind) {
    if (!mode.AddMapPoint(kind, TVector3(static_cast<float>(12 + 2 * kind), 22.0f, 0.0f))) return false;
  }
  for (const TVector3& node : kNodes) {
    if (mode.AddNodeAt(node) < 0) return false;
  }
  for (std::size_t i = 0; i + 1 < std::size(kNodes); ++i) {
    mode.LinkNodeAt(kNodes[i]);
    if (!mode.LinkNodeAt(kNodes[i + 1])) return false;
  }
  return mode.SaveMap();
}

// A hot-seat game of two turns on the map, in the current folder's data
// set: both sides deploy in the map's boxes where the scripted battle
// deploys, then give its orders; the map the game is played on is the one
// saved, `objects` map objects in all.
inline void PlayHotSeat(const std::string& name, int32_t objects) {
  ASSERT_TRUE(TGame::Instance()->SetMode(1));
  auto* mode = dynamic_cast<THotSeatMode*>(TGame::Instance()->GetCurrentMode());
  ASSERT_NE(mode, nullptr);
  THotSeatDriver driver(*mode);
  ASSERT_TRUE(driver.StartGame(name, hot_seat_game::kForcePoints, hot_seat_game::kMaxPerUnit)) << mode->GetFailure();
  const TWorld& world = mode->GetServerBattle().GetWorld();
  EXPECT_EQ(world.GetMap().GetWidth(), kSize);
  EXPECT_EQ(world.GetMap().Count(), objects);

  // Two turns: the deployment in the designed boxes, then the script's
  // orders.
  for (int32_t turn = 1; turn <= 2; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver.Side(), side) << "turn " << turn;
      ASSERT_TRUE(driver.PlayUntilOrders()) << "side " << side + 1 << " turn " << turn;
      if (turn > 1) hot_seat_game::ExpectSeesWhatWasComputed(driver.Session(), mode->GetServerBattle(), turn - 1);
      ASSERT_NO_FATAL_FAILURE(hot_seat_game::GiveOrders(driver, turn));
      ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
    }
    ASSERT_EQ(mode->GetFailure(), "") << "turn " << turn;
    EXPECT_TRUE(std::filesystem::exists(hot_seat_game::kFolder + hot_seat_game::FileOf("results2", turn))) << turn;
    if (turn == 1) {
      // Every unit was placed on its side's squares: all three of each side
      // are in the game.
      int32_t perSide[2] = {0, 0};
      for (const auto& unit : hot_seat_game::Units(mode->GetServerBattle().GetWorld())) ++perSide[std::get<0>(unit)];
      EXPECT_EQ(perSide[0], 3);
      EXPECT_EQ(perSide[1], 3);
    }
  }
}

// A test in a copy of the data set with a fresh game object, the designer's
// node graph installed.
class DesignerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDataSet(folder_.Path(), WithArt());
    FreshGame();
  }
  void TearDown() override {
    InstallDesignerNodeGraphMaker(nullptr);
    ResetGame();
    DestroyStringTable();
    TSides::Free();
  }

  virtual bool WithArt() const { return false; }

  // A new game object, as a run of the program starts with.
  static void FreshGame() {
    ResetGame();
    TSides::Free();
    GetStringTable()->SetLanguage("ENG");
    InstallDesignerGraph();
  }

  static void ResetGame() {
    TGame::DestroyInstance();
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  // The game object in the designer mode.
  static TMapDesignerMode& EnterDesigner() {
    TGame* game = TGame::Instance();
    EXPECT_TRUE(game->SetMode(kMapDesignerMode));
    auto* mode = dynamic_cast<TMapDesignerMode*>(game->GetCurrentMode());
    if (mode == nullptr) std::abort();
    return *mode;
  }

  TTempFolder folder_;
};

}  // namespace designer_map
