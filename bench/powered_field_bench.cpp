// The deployment turn of a map covered with the outpost's powered field line
// (tests/support/powered_field_map.h), at growing map sizes, as the game
// server computes it from its files. Every relay's field crosses a conduit
// that feeds another block's relay: the network must settle, and the turn's
// tiles, surrogates, power registers and fields grow with the map. Beside it
// the same turn on plain floor of the same size, the measure it is held to.
// The fitted complexity ("BigO", N the map's squares) must stay at N log N
// or below.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench_data_folder.h"
#include "session/server_battle.h"
#include "support/powered_field_map.h"

namespace {

namespace fs = std::filesystem;

void RunDeploymentTurn(benchmark::State& state, powered_field::ECover cover) {
  const auto side = static_cast<int32_t>(state.range(0));
  if (!bench::DataReady()) {
    state.SkipWithError("no data set (set DVX_DATA_DIR)");
    return;
  }
  const std::string name =
      (cover == powered_field::ECover::kFloor ? "Floor" : "Powered") + std::to_string(side);
  powered_field::TDeploymentTurn files;
  std::string error;
  if (!powered_field::PrepareDeploymentTurn(name, side, cover, files, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string output = name + "_T1";
  fs::create_directories(output);
  double milliseconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TServerBattle turn;
    turn.SetRefuseDroppedOrders(true);
    if (!turn.ProcessFile({files.gamestate, files.orders1, files.orders2, output})) {
      state.SkipWithError(turn.GetError().c_str());
      return;
    }
    milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetComplexityN(static_cast<int64_t>(side) * side);
  state.counters["squares"] = static_cast<double>(side) * side;
  state.counters["ms/turn"] = milliseconds / static_cast<double>(state.iterations());
}

void BM_PoweredFieldDeploymentTurn(benchmark::State& state) {
  RunDeploymentTurn(state, powered_field::ECover::kPowerLines);
}
void BM_FloorDeploymentTurn(benchmark::State& state) { RunDeploymentTurn(state, powered_field::ECover::kFloor); }

// One turn each: the largest takes seconds.
void MapSizes(benchmark::internal::Benchmark* bench) {
  for (const int64_t side : {64, 128, 192, 256}) bench->Arg(side);
  bench->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();
}
BENCHMARK(BM_PoweredFieldDeploymentTurn)->Apply(MapSizes);
BENCHMARK(BM_FloorDeploymentTurn)->Apply(MapSizes);

}  // namespace
