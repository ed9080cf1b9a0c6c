// What a still battle screen costs while nobody touches anything: the
// battle frame of tests/support/battle_frame_fixture.h (the skirmish, both
// armies in view with their orders' markers, at 1024 x 768), with the map
// cursor's animated marker in the middle of the view, or with it hidden (a
// still view). Each iteration is one second of the program's clock through
// the main loop's pacer: a frame drawn and presented, the rest the pacer
// decides (on the clock, not slept), the next frame. The counters:
// "frames" drawn in that second, and "core_percent", the processor time of
// those frames as a share of the second (the share of a core the idle
// program takes for its frames). "AnimatedMarkerUnpaced" draws the animated view as a
// screen on which something moves is drawn, sixty frames a second: the cost
// of a marker that holds the whole frame at full rate.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "app/frame_pacer.h"
#include "app/system_clock.h"
#include "bench_data_folder.h"
#include "display/interface_cursor.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "platform/clock.h"
#include "support/battle_frame_fixture.h"

namespace {

using battle_frame::TBattleFrame;
using battle_frame::TFrameDisplay;

enum class TIdleView { kStill, kAnimatedMarker, kAnimatedMarkerUnpaced };

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The program's clock, moved by the pacer's rests alone.
uint64_t& ClockMilliseconds() {
  static uint64_t now = 1000000;
  return now;
}

void BM_IdleSecond(benchmark::State& state, TFrameDisplay display, TIdleView view) {
  if (!bench::DataReady()) {
    state.SkipWithError("no data set");
    return;
  }
  platform::SetTickSource([] { return ClockMilliseconds(); });
  {
    battle_frame::TBattleFrameOptions options;
    options.skirmish = true;
    TBattleFrame frame(battle_frame::MakeDisplay(display), options);
    if (!frame.IsReady()) {
      state.SkipWithError("the display or the map did not start");
      platform::SetTickSource({});
      return;
    }
    // The mouse in the middle of the view, on the skirmish.
    SetMousePositionOnMapView(battle_frame::kWidth / 2, battle_frame::kHeight / 2);
    TInterfaceCursor cursor;
    cursor.SetSetting(1);
    cursor.SetVisible(view != TIdleView::kStill);
    const TFramePacer pacer(true);
    const bool atRest = view != TIdleView::kAnimatedMarkerUnpaced;
    int64_t frames = 0;
    double busySeconds = 0.0;
    for (auto _ : state) {
      const uint64_t end = ClockMilliseconds() + 1000;
      while (ClockMilliseconds() < end) {
        const double before = ThreadSeconds();
        // As the screen's Think and the mode's frame do.
        cursor.Update();
        frame.Frame();
        busySeconds += ThreadSeconds() - before;
        ++frames;
        std::optional<uint64_t> nextStep;
        const double next = cursor.NextStepTime(TSystemClock::Instance()->GetSeconds());
        if (std::isfinite(next)) nextStep = TSystemClock::FirstTickAt(next);
        const TFrameRest rest = pacer.AfterFrame(ClockMilliseconds(), ClockMilliseconds(), atRest, nextStep);
        ClockMilliseconds() += rest.sleepMilliseconds + rest.inputWaitMilliseconds;
      }
    }
    const auto seconds = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / seconds;
    state.counters["core_percent"] = 100.0 * busySeconds / seconds;
  }
  platform::SetTickSource({});
}

constexpr auto kMs = benchmark::kMillisecond;
BENCHMARK_CAPTURE(BM_IdleSecond, 2D_Still, TFrameDisplay::k2D, TIdleView::kStill)->Unit(kMs)->Iterations(5);
BENCHMARK_CAPTURE(BM_IdleSecond, 2D_AnimatedMarker, TFrameDisplay::k2D, TIdleView::kAnimatedMarker)
    ->Unit(kMs)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_IdleSecond, 2D_AnimatedMarkerUnpaced, TFrameDisplay::k2D, TIdleView::kAnimatedMarkerUnpaced)
    ->Unit(kMs)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_IdleSecond, 3DSoftware_Still, TFrameDisplay::k3DSoftware, TIdleView::kStill)
    ->Unit(kMs)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_IdleSecond, 3DSoftware_AnimatedMarker, TFrameDisplay::k3DSoftware, TIdleView::kAnimatedMarker)
    ->Unit(kMs)
    ->Iterations(3);

}  // namespace
