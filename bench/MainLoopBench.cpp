// The cost of one empty headless frame: every phase over the managers that
// kalvu starts, game layer included, with no level loaded.
#include <benchmark/benchmark.h>

#include "bench/DemoProgram.h"
#include "bench/TempDir.h"

static void BM_EmptyHeadlessFrame(benchmark::State& state) {
  const TempDir disc("kalvu-bench-empty");
  demo_program::Quiet quiet;
  demo_program::Start(disc.Path(), false);
  for (auto _ : state)
    if (!demo_program::Frame()) {
      state.SkipWithError("the frame loop ended");
      break;
    }
  demo_program::Stop();
}
BENCHMARK(BM_EmptyHeadlessFrame);
