// A sub-level of 2,000 nodes streamed in and out of the shown demo game: one
// cycle reads its big file, hangs it in with "LoadSubLevel" (grids, lighting,
// an agent per box), takes it out with "RemoveSubLevel" and runs the handle
// check that releases it. Reported: the time of a cycle, and the heap's bytes
// in use after the first and after the hundredth cycle (they must not grow).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/DemoProgram.h"
#include "bench/TempDir.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/SubWorld_K.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/SubWorldRecordWriter.h"
#include "tools/demodisc/DemoLevel.h"

namespace {

constexpr int kNodes = 2000;
constexpr int kCycles = 100;
constexpr const char* kSub = "BIGSUB";

// The root and its 1,999 boxes on a grid inside the demo's sub-level area,
// sharing one level of detail that gives each an agent.
std::vector<uint8_t> BigSubLevel() {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  BigFileWriter w;
  ObjectHeaderRecord h;
  h.name = id("BIGSUB_LOD");
  h.type = 5;
  h.flags |= 0x200000;
  h.sphere[3] = 0.5f;
  LodRecord lod;
  lod.boxes.emplace_back();
  w.AddRawRecord(id("Lod_K"), id("BIGSUB_LOD"), WriteObjectHeader(h), WriteLodRecord(lod));

  const auto at = [](NodeRecord& r, float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      r.translation[i] = p[i];
      r.world[12 + i] = p[i];
      r.invWorld[12 + i] = -p[i];
    }
    r.flags = 0x4000000 | 0x40000 | 0x1000;
  };
  const auto name = [](int i) { return "BIGSUB_N" + std::to_string(i); };
  NodeRecord root;
  at(root, 60, 0, 60);
  root.headSon = id(name(1));
  w.AddRecord("Node_K", name(0), {}, NodeRecordWriter::Write(root));
  for (int i = 1; i < kNodes; ++i) {
    NodeRecord r;
    const float x = 41.0f + static_cast<float>(i % 45), z = 41.0f + static_cast<float>(i / 45);
    at(r, x, 0.5f, z);
    r.flags |= 0x2000;
    r.parent = id(name(0));
    if (i > 1) r.prevBrother = id(name(i - 1));
    if (i + 1 < kNodes) r.nextBrother = id(name(i + 1));
    r.object = id("BIGSUB_LOD");
    r.sphere[0] = x;
    r.sphere[1] = 0.5f;
    r.sphere[2] = z;
    r.sphere[3] = 0.5f;
    w.AddRecord("Node_K", name(i), {}, NodeRecordWriter::Write(r));
  }
  SubWorldFileRecord sub;
  SubWorldLeafRecord leaf;
  leaf.parent = id("SUB_ROOT");
  leaf.root = id(name(0));
  sub.leaves.push_back(leaf);
  w.AddRecord("SubWorld_K", kSub, {}, SubWorldRecordWriter::Write(sub));
  return w.Build();
}

// The demo disc with the big sub-level beside it, in a folder of its own.
bool MakeDisc(const std::string& root) {
  std::string error;
  if (root.empty() || !DemoLevel::WriteDisc(root, std::string(KALVU_DEMO_DISC) + "/USER.TSC", error)) return false;
  const std::vector<uint8_t> bytes = BigSubLevel();
  std::FILE* f = std::fopen((root + "/WORLD/BIGSUB.DRV").c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

SubWorld_K* LoadedSub() {
  return SubWorld_KHdl(gData.ClassMgr->GetObjectByName(Name_K(kSub), Name_K("SubWorld_K"))).GetPtr();
}

// One cycle; false when a step did not take.
bool Cycle() {
  gData.Cons->PushCommand("OpenBF WORLD\\BIGSUB");
  for (int f = 0; f < 300 && (!LoadedSub() || gData.ClassMgr->IsBigFileOpened()); ++f) _CoreMainLoop();
  if (!LoadedSub()) return false;
  if (!gData.Cons->InterpCommand("LoadSubLevel DEMO BIGSUB 1")) return false;
  _CoreMainLoop();
  if (!gData.Cons->InterpCommand("RemoveSubLevel DEMO 1")) return false;
  gData.ClassMgr->CheckHandles();
  return LoadedSub() == nullptr;
}

}  // namespace

static void BM_SubLevelLoadAndRemove2000Nodes(benchmark::State& state) {
  const TempDir disc("kalvu-bench-sublevel");
  if (!MakeDisc(disc.Path())) {
    state.SkipWithError("the bench disc could not be written");
    return;
  }
  demo_program::Quiet quiet;
  demo_program::Start(disc.Path(), true);
  if (demo_program::FramesUntilGameShown(300) < 0) state.SkipWithError("the demo game was never shown");
  double afterFirst = 0, afterLast = 0;
  long cycles = 0;
  bool ok = true;
  for (auto _ : state) {
    ok = ok && Cycle();
    ++cycles;
    if (cycles == 1) afterFirst = static_cast<double>(MemManager.GetMemUsed());
    afterLast = static_cast<double>(MemManager.GetMemUsed());
  }
  if (!ok) state.SkipWithError("a cycle did not load or release the sub-level");
  state.counters["heap_after_first"] = afterFirst;
  state.counters["heap_after_last"] = afterLast;
  state.counters["heap_growth"] = afterLast - afterFirst;
  state.counters["cycles"] = static_cast<double>(cycles);
  demo_program::Stop();
}
BENCHMARK(BM_SubLevelLoadAndRemove2000Nodes)->Iterations(kCycles)->Unit(benchmark::kMillisecond);
