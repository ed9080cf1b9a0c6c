/*
 * Builds a game on a generated map up to its deployment turn and writes the orders of both sides
 * for it. The map and its landing areas come first, then a start file naming that map, from which
 * the server battle creates the game; each side's orders are then made from its own results file.
 * The steps hand their work on through files at relative paths, so their order matters and the
 * working folder must hold the configuration read here. A step that reports failure leaves its
 * reason in the error string and ends the run.
 */
#include "support/powered_field_map.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/data_stream.h"
#include "app/vector3.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "session/orders_file.h"
#include "session/server_battle.h"
#include "session/turn_file_reader.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/terrain_object.h"

namespace powered_field {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kBlockWidth = 12;
constexpr std::array<const char*, 4> kBlock = {"P-C-RfffffR.", "..|.......|.", "..L-------J.", "............"};
// The landing columns are 1 + 3 * i, so three units stand at 1, 4 and 7; a fourth would stand at
// 10, past the end of the landing area at 9.
constexpr int32_t kUnitsASide = 3;

// What stands on a cell of the block, ground first.
std::vector<const char*> Stack(char key) {
  switch (key) {
    case '-':
      return {"conduit_ew"};
    case '|':
      return {"conduit_ns"};
    case 'L':
      return {"conduit_ne"};
    case 'J':
      return {"conduit_wn"};
    case 'P':
      return {"Floor", "power_control_on_1"};
    case 'C':
      return {"Floor", "power_cell_on_1"};
    case 'R':
      return {"Floor", "relay_post_on_1"};
    case 'f':
      return {"Floor", "field_000"};
    default:
      return {"Floor"};
  }
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Player p lands on the block's last row, all floor: the first row of the
// map for player 1, the last for player 2.
float LandingRow(int32_t player, int32_t side) { return player == 0 ? 3.0f : static_cast<float>(side - 1); }

bool WriteMap(const std::string& name, int32_t side, ECover cover, std::string& error) {
  const TGameData gameData("", "city", FileText("Configs/cityData.cfg"));
  TMap map(side, side);
  map.SetTerrainSet("city");
  // Cell by cell, row by row, each cell's stack ground first: the order in
  // which the map tool writes a text map.
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      // Remainders repeat the block: cell (14, 5) takes column 2 of row 1, a north-south conduit.
      // A side that is no multiple of 12 cuts the last block short on the right.
      const char key = cover == ECover::kFloor ? '.' : kBlock[static_cast<std::size_t>(y % 4)][x % kBlockWidth];
      for (const char* typeName : Stack(key)) {
        const TVector3 at(static_cast<float>(x), static_cast<float>(y), 0.0f);
        std::unique_ptr<TTerrainObject> object = CreateTerrainObject(typeName, gameData, at, 0.0f);
        if (object == nullptr) {
          error = std::string("no terrain type ") + typeName;
          return false;
        }
        map.Add(std::move(object));
      }
    }
  }
  if (!SaveMapFile("Map/" + name + ".map", map, kVersionTag)) {
    error = "the map was not written";
    return false;
  }
  TDataStream areas;
  areas.WriteInt(2);
  for (int32_t player = 0; player < 2; ++player) {
    const float row = LandingRow(player, side);
    TAreaList list;
    // The area is a flat box one row deep, from column 0 to 9. The lists follow the count of 2 in
    // player order.
    list.Add(std::make_unique<TBoundingBox>(TVector3(0, row, 0), TVector3(9, row, 0)));
    list.Save(areas);
  }
  if (!areas.Save("Map/" + name + ".ara")) {
    error = "the deployment areas were not written";
    return false;
  }
  return true;
}

bool WriteDeployment(int32_t player, int32_t side, const std::string& results, const std::string& output,
                     std::string& error) {
  // The orders are built with this view's resolver. Declared before them, the view is destroyed
  // after them.
  TTurnSimulator view;
  TGameRecord record;
  TTurnFileHead head;
  if (!LoadTurnFile(view, record, results, head, error)) return false;
  record.FillFromPlayer();
  record.SetRace("marn");
  TOrderList orders;
  for (int32_t i = 0; i < kUnitsASide; ++i) {
    const TVector3 at(static_cast<float>(1 + 3 * i), LandingRow(player, side), 0.0f);
    orders.Add(std::make_unique<TDeployOrder>("Grunt", player, view.GetResolver(), at));
  }
  if (!SaveOrdersFile(output, record, orders, 1)) {
    error = "could not write " + output;
    return false;
  }
  return true;
}

}  // namespace

bool PrepareDeploymentTurn(const std::string& name, int32_t side, ECover cover, TDeploymentTurn& turn,
                           std::string& error) {
  if (!WriteMap(name, side, cover, error)) return false;
  const std::string folder = name + "_T0";
  fs::create_directories(folder);
  const std::string start = "start_" + name + ".cfg";
  // The stream is a temporary, closed at the end of this statement, so the file is written out
  // before the server battle opens it.
  std::ofstream(start) << "# powered field line\n[GameStart]\nscenario = WipeOut\nmap = " << name
                       << "\nplayer1 = A\nplayer2 = B\nforcePoints1 = 100\nforcePoints2 = 100\n"
                       << "maxFPPerUnit1 = 10\nmaxFPPerUnit2 = 10\nturnLimit = 25\n";
  TServerBattle create;
  if (!create.ProcessFile({start, folder})) {
    error = create.GetError();
    return false;
  }
  // For the name "line" the first side reads line_T0/results1_Gline_T0.dvx and writes
  // line_T0/orders1.dvx. Players count from 0 in the code but from 1 in the file names.
  const std::string suffix = "_G" + name + "_T0.dvx";
  turn.gamestate = folder + "/gamestate" + suffix;
  turn.orders1 = folder + "/orders1.dvx";
  turn.orders2 = folder + "/orders2.dvx";
  return WriteDeployment(0, side, folder + "/results1" + suffix, turn.orders1, error) &&
         WriteDeployment(1, side, folder + "/results2" + suffix, turn.orders2, error);
}

}  // namespace powered_field
