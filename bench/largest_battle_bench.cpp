// The largest battle the server allows, grown to it: n units a side (up to
// the hundred a side may land, each on a square of its own) deployed on an
// open field, then a turn in which every unit walks to the far corner
// through the other side's units, as the game server computes it from
// files. The fitted complexity ("BigO") over the total of units must stay
// at N log N or below, and "ms/turn" of the largest within a few seconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_data_folder.h"
#include "session/orders_file.h"
#include "session/server_battle.h"
#include "session/turn_file_reader.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "units/walk_orders.h"

namespace {

namespace fs = std::filesystem;

const char* const kSetUp =
    "# bench\n[GameStart]\nscenario = WipeOut\nmap = Field\nplayer1 = A\nplayer2 = B\n"
    "forcePoints1 = 1000\nforcePoints2 = 1000\nmaxFPPerUnit1 = 10\nmaxFPPerUnit2 = 10\nturnLimit = 25\n";
// The corners of the field's two deployment boxes of 10 x 10 squares.
constexpr float kCorner[2] = {2.0f, 28.0f};

bool FieldReady() {
  static const bool ready = [] {
    std::error_code error;
    for (const char* extension : {".map", ".ara"}) {
      fs::copy_file(fs::path(DVX_BENCH_MAP_DIR) / (std::string("Field") + extension),
                    std::string("Map/Field") + extension, fs::copy_options::overwrite_existing, error);
      if (error) return false;
    }
    return true;
  }();
  return ready;
}

bool LoadView(TTurnSimulator& sim, TGameRecord& record, const std::vector<std::string>& files) {
  TTurnFileHead head;
  std::string error;
  for (const std::string& file : files) {
    if (!LoadTurnFile(sim, record, file, head, error)) return false;
  }
  record.FillFromPlayer();
  record.SetRace("marn");
  return true;
}

std::string Folder(int64_t units, int32_t turn) { return "battle" + std::to_string(units) + "_" + std::to_string(turn); }

// Grunts of player p on the first n squares of its box, row by row.
bool WriteDeployment(int64_t n, int32_t player, const std::string& output) {
  TTurnSimulator sim;
  TGameRecord record;
  if (!LoadView(sim, record, {Folder(n, 0) + "/results" + std::to_string(player + 1) + "_Gfield_T0.dvx"})) return false;
  TOrderList orders;
  for (int64_t i = 0; i < n; ++i) {
    const TVector3 at(kCorner[player] + static_cast<float>(i % 10), kCorner[player] + static_cast<float>(i / 10), 0.0f);
    orders.Add(std::make_unique<TDeployOrder>("Grunt", player, sim.GetResolver(), at));
  }
  return SaveOrdersFile(output, record, orders, 1);
}

// Every unit of player p walks to the mirrored place in the other corner.
bool WriteWalks(int64_t n, int32_t player, const std::string& output) {
  TTurnSimulator sim;
  TGameRecord record;
  const std::string p = std::to_string(player + 1);
  if (!LoadView(sim, record,
                {Folder(n, 0) + "/results" + p + "_Gfield_T0.dvx", Folder(n, 1) + "/results" + p + "_Gfield_T1.dvx"})) {
    return false;
  }
  TOrderList orders;
  const TWorld& world = sim.GetWorld();
  for (int32_t i = 0; i < world.GetUnits().Count(); ++i) {
    const Combatant* unit = world.GetUnits().UnitAt(i);
    if (unit == nullptr || unit->GetOwner() != player) continue;
    const TVector3 to(39.0f - unit->Position().x, 39.0f - unit->Position().y, 0.0f);
    orders.Add(std::make_unique<TMovementOrder>(unit->GetId(), sim.GetResolver(), to, false));
  }
  return SaveOrdersFile(output, record, orders, 2);
}

bool Prepare(int64_t n) {
  fs::create_directories(Folder(n, 0));
  fs::create_directories(Folder(n, 1));
  std::ofstream("start_field.cfg") << kSetUp;
  TServerBattle create;
  if (!create.ProcessFile({"start_field.cfg", Folder(n, 0)})) return false;
  const std::string d1 = Folder(n, 0) + "/d1.dvx";
  const std::string d2 = Folder(n, 0) + "/d2.dvx";
  if (!WriteDeployment(n, 0, d1) || !WriteDeployment(n, 1, d2)) return false;
  TServerBattle deploy;
  deploy.SetRefuseDroppedOrders(true);
  if (!deploy.ProcessFile({Folder(n, 0) + "/gamestate_Gfield_T0.dvx", d1, d2, Folder(n, 1)})) return false;
  return WriteWalks(n, 0, Folder(n, 1) + "/o1.dvx") && WriteWalks(n, 1, Folder(n, 1) + "/o2.dvx");
}

void BM_LoaderLargestBattle(benchmark::State& state) {
  const int64_t n = state.range(0);
  if (!bench::DataReady() || !FieldReady()) {
    state.SkipWithError("no data set (set DVX_DATA_DIR) or no field map");
    return;
  }
  if (!Prepare(n)) {
    state.SkipWithError("the battle could not be prepared");
    return;
  }
  const std::string output = Folder(n, 2);
  fs::create_directories(output);
  double milliseconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TServerBattle battle;
    battle.SetRefuseDroppedOrders(true);
    if (!battle.ProcessFile({Folder(n, 1) + "/gamestate_Gfield_T1.dvx", Folder(n, 1) + "/o1.dvx",
                             Folder(n, 1) + "/o2.dvx", output})) {
      state.SkipWithError(battle.GetError().c_str());
      return;
    }
    milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetComplexityN(2 * n);
  state.counters["units"] = static_cast<double>(2 * n);
  state.counters["ms/turn"] = milliseconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoaderLargestBattle)
    ->RangeMultiplier(2)
    ->Range(12, TServerBattle::kMaxDeployedUnits)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
