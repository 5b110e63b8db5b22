// The demo level headless, run as kalvu runs it (game layer included): the
// wall time from start-up to the first frame with the game shown, and the
// steady cost of one frame of the shown level.
#include <benchmark/benchmark.h>

#include "bench/DemoProgram.h"

static void BM_DemoLevelStartToFirstShownFrame(benchmark::State& state) {
  demo_program::Quiet quiet;
  int frames = 0;
  for (auto _ : state) {
    demo_program::Start(KALVU_DEMO_DISC, true);
    frames = demo_program::FramesUntilGameShown(300);
    state.PauseTiming();
    demo_program::Stop();
    state.ResumeTiming();
    if (frames < 0) break;
  }
  if (frames < 0) state.SkipWithError("the demo game was never shown");
  state.counters["frames"] = frames;
}
BENCHMARK(BM_DemoLevelStartToFirstShownFrame)->Unit(benchmark::kMillisecond);

static void BM_DemoLevelFrame(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) state.SkipWithError("the demo game was never shown");
  for (auto _ : state)
    if (!demo_program::Frame()) {
      state.SkipWithError("the frame loop ended");
      break;
    }
  demo_program::Stop();
}
BENCHMARK(BM_DemoLevelFrame)->Unit(benchmark::kMicrosecond);
