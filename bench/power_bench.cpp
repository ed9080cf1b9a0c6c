// The power network's share of a turn on maps full of conduits and relays,
// at growing map sizes: every tick the relays are switched after the power
// reaching them and raise or lower their fields, and the world's step makes
// the changes. The fitted complexity ("BigO", N the map's squares) must stay
// at N log N or below.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "bench_data_folder.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/terrain_object.h"

namespace {

// The ticks of the measured stretch of a turn: the first raises the fields,
// the later ones find the network settled.
constexpr int32_t kTicks = 30;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const TGameData& CityData() {
  static const TGameData data("", "city", ReadAll(bench::FindDataSet() / "Configs" / "cityData.cfg"));
  return data;
}

// What stands on a square of the network: blocks of 4 x 4 with a relay in
// the corner, a power cell below every relay (on under every other one), a
// control beside each cell, and crossing conduits on every other square, so
// that every line runs on until it meets a part.
std::string PartAt(int32_t x, int32_t y) {
  if (y % 4 == 0 && x % 4 == 0) return "relay_post_off_1";
  if (y % 4 == 1 && x % 4 == 0) return (x / 4 + y / 4) % 2 == 0 ? "power_cell_on_1" : "power_cell_off_1";
  if (y % 4 == 1 && x % 4 == 1) return "power_control_off_1";
  return "";
}

std::unique_ptr<TMap> NetworkMap(int32_t side) {
  const TGameData& data = CityData();
  auto map = std::make_unique<TMap>(side, side);
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const TVector3 at(static_cast<float>(x), static_cast<float>(y), 0.0f);
      map->Add(CreateTerrainObject("conduit_cross", data, at, 0.0f));
      const std::string part = PartAt(x, y);
      if (!part.empty()) map->Add(CreateTerrainObject(part, data, at, 0.0f));
    }
  }
  return map;
}

// The map's part of the world's step.
void Tick(TMap& map, float time) {
  map.UpdatePower();
  TNewObjects created;
  map.HandleDestroyedAll(created, CityData(), time);
  for (auto& object : created) {
    if (object->TypeName() == TTerrainObject::StaticTypeName()) map.Add(std::move(object));
  }
  map.RemoveDestroyed();
}

void BM_PowerTicksOnANetworkMap(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TMap> map = NetworkMap(side);
    state.ResumeTiming();
    for (int32_t tick = 0; tick < kTicks; ++tick) Tick(*map, static_cast<float>(tick) / 30.0f);
    benchmark::DoNotOptimize(map->Count());
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(static_cast<int64_t>(side) * side);
  state.counters["squares"] = static_cast<double>(side) * side;
}
BENCHMARK(BM_PowerTicksOnANetworkMap)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(192)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
