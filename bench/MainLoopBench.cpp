// The cost of one empty headless frame: every phase over thin managers.
#include <benchmark/benchmark.h>

#include <new>

#include "engine/core/Memory_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

static void BM_EmptyHeadlessFrame(benchmark::State& state) {
  host::Options o;
  o.headless = true;
  o.fixedFrame = true;
  host::SetOptions(o);
  host::os::Init();
  MemManager.Init();
  // The heap was laid out anew: what earlier benchmarks left in the global
  // record lived in the old one.
  gData.~GCGlobals();
  new (&gData) GCGlobals();
  gData.Cons = K_NEW("GCConsole_K") GCConsole_K();
  std::FILE* saved = stdout;
  stdout = std::fopen("/dev/null", "w");
  ProgramInit();
  std::fclose(stdout);
  stdout = saved;
  gData.FixedFrames = 1.0f;
  for (auto _ : state) _CoreMainLoop();
  CloseProgram();
}
BENCHMARK(BM_EmptyHeadlessFrame);
