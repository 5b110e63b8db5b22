// The demo level headless: the wall time from start-up to the first frame
// with the game shown, and the steady cost of one frame of the shown level.
// Fixed frames, so the stream manager serves reads at once and runs repeat.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>

#include "engine/core/Memory_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/disc/Disc.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

namespace {

// Starts the program on the demo disc and runs frames until the game shows;
// the number of frames that took, or -1 when it never did.
int StartDemo() {
  gData.~GCGlobals();
  new (&gData) GCGlobals();
  gData.Cons = K_NEW("GCConsole_K") GCConsole_K();
  gData.Cons->Init();
  ProgramInit();
  gData.FixedFrames = 1.0f;
  gData.Cons->InterpCommand("BSource User.tsc");
  for (int f = 1; f <= 300; ++f) {
    _CoreMainLoop();
    const Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    if (g && g->IsActive()) return f;
  }
  return -1;
}

void StopDemo() {
  CloseProgram();
  delete gData.Cons;
  gData.Cons = nullptr;
}

// Console and memory-status lines go to /dev/null while the program runs.
struct Quiet {
  Quiet() : saved(stdout) { stdout = std::fopen("/dev/null", "w"); }
  ~Quiet() {
    std::fclose(stdout);
    stdout = saved;
  }
  std::FILE* saved;
};

void SetUpHost() {
  host::Options o;
  o.headless = true;
  o.fixedFrame = true;
  o.disc = KALVU_DEMO_DISC;
  host::SetOptions(o);
  host::os::Init();
  if (!MemManager.GetHeapBase()) MemManager.Init();
  host::disc::Init(KALVU_DEMO_DISC);
}

}  // namespace

static void BM_DemoLevelStartToFirstShownFrame(benchmark::State& state) {
  SetUpHost();
  Quiet quiet;
  int frames = 0;
  for (auto _ : state) {
    frames = StartDemo();
    state.PauseTiming();
    StopDemo();
    state.ResumeTiming();
  }
  host::disc::Shut();
  if (frames < 0) state.SkipWithError("the demo game was never shown");
  state.counters["frames"] = frames;
}
BENCHMARK(BM_DemoLevelStartToFirstShownFrame)->Unit(benchmark::kMillisecond);

static void BM_DemoLevelFrame(benchmark::State& state) {
  SetUpHost();
  Quiet quiet;
  if (StartDemo() < 0) state.SkipWithError("the demo game was never shown");
  for (auto _ : state) _CoreMainLoop();
  StopDemo();
  host::disc::Shut();
}
BENCHMARK(BM_DemoLevelFrame)->Unit(benchmark::kMicrosecond);
