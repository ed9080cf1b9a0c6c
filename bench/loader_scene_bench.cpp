// What outside data makes the first screen and a battle's scene build: a
// long text wrapped into a box (an interface or language text), and the
// deployment squares of a map's areas laid into a world under a map view
// and torn down again with their visuals. Both once grew with the square of
// their size; the fitted complexity ("BigO") of each must stay at N log N
// or below.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_data_folder.h"
#include "display/bounding_box.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "display/text/text_run.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "support/fixed_font.h"
#include "support/map_view_library.h"
#include "world/deploy_tile.h"

namespace {

// A text of n characters: words of four letters, a newline every tenth
// word.
std::string WordText(int64_t n) {
  std::string text;
  text.reserve(static_cast<std::size_t>(n));
  for (int64_t word = 0; static_cast<int64_t>(text.size()) < n; ++word) text += word % 10 == 9 ? "abcd\n" : "abcd ";
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Wrapped into lines of ten characters of the fixed font ("^n": 8 wide).
void BM_LoaderBoxTextWrap(benchmark::State& state) {
  if (!bench::DataReady()) {
    state.SkipWithError("no data set");
    return;
  }
  testing_display::MapViewWithLibrary view;
  testing_fonts::TextJournal journal;
  testing_fonts::LoadFixedFonts(*TMapView::Instance()->GetFontManager(), journal);
  const std::string text = WordText(state.range(0));
  const std::unique_ptr<TTextRun> chain = TTextRun::Layout(*TMapView::Instance()->GetFontManager(), "^n", text);
  std::size_t lines = 0;
  for (auto _ : state) {
    const std::vector<std::unique_ptr<TTextRun>> wrapped = chain->WrapLines(80.0f);
    lines = wrapped.size();
    benchmark::DoNotOptimize(lines);
  }
  state.SetComplexityN(state.range(0));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LoaderBoxTextWrap)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// One player's box of about n squares (the other's a single square) laid in
// a world of the shipped data whose map view builds a visual for each, then
// the world torn down.
void BM_LoaderDeploymentSquares(benchmark::State& state) {
  if (!bench::DataReady()) {
    state.SkipWithError("no data set");
    return;
  }
  testing_display::MapViewWithLibrary view;
  const auto side = static_cast<float>(std::ceil(std::sqrt(static_cast<double>(state.range(0)))) - 1.0);
  std::size_t laid = 0;
  for (auto _ : state) {
    auto world = std::make_unique<TWorld>();
    std::vector<std::unique_ptr<TAreaList>> areas;
    for (const float far : {side, 0.0f}) {
      auto list = std::make_unique<TAreaList>();
      list->Add(std::make_unique<TBoundingBox>(TVector3(0, 0, 0), TVector3(far, far, 0)));
      areas.push_back(std::move(list));
    }
    const TDeploymentEvent event(0.0f, std::move(areas), *world);
    laid = static_cast<std::size_t>(world->GetDeployTiles().Count());
    world.reset();
  }
  state.SetComplexityN(static_cast<int64_t>(laid));
  state.counters["squares"] = static_cast<double>(laid);
}
BENCHMARK(BM_LoaderDeploymentSquares)
    ->RangeMultiplier(4)
    ->Range(1 << 6, TDeploymentEvent::kMaxSquares)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
