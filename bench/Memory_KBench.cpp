// A game-like allocation trace (a level's long-lived data, then frames of many
// small blocks of mixed sizes freed in random order, then the level's end)
// replayed through the engine's entry points (K_Alloc / K_Free), through the
// block heap alone, and through the C library's malloc, in alternating rounds.
// Besides the speedup it reports the heap's fragmentation (largest free block
// / free memory) before the level's end, and the allocations it refused.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/BlockHeap_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

namespace {

struct Op {
  uint32_t slot;
  uint32_t size;  // 0 frees the slot
};

struct Trace {
  std::vector<Op> ops;
  uint32_t slots = 0;
  std::size_t levelEnd = 0;  // first op of the level's teardown
};

uint32_t PickSize(std::mt19937& rng) {
  const unsigned r = rng() % 1000;
  if (r < 600) return 8 + rng() % 57;        // small records, nodes, strings
  if (r < 850) return 65 + rng() % 192;      // containers, matrices
  if (r < 960) return 257 + rng() % 1792;    // tables, buffers
  if (r < 995) return 2049 + rng() % 14336;  // textures' headers, sounds
  return 16385 + rng() % 114688;             // large resources
}

Trace MakeTrace() {
  std::mt19937 rng(12345);
  Trace t;
  std::vector<uint32_t> live, freeSlots;
  auto alloc = [&](uint32_t size) {
    uint32_t slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = t.slots++;
    }
    t.ops.push_back({slot, size});
    return slot;
  };
  auto freeAt = [&](std::vector<uint32_t>& from, std::size_t i) {
    const uint32_t slot = from[i];
    from[i] = from.back();
    from.pop_back();
    t.ops.push_back({slot, 0});
    freeSlots.push_back(slot);
  };
  // The level: long-lived blocks, a few of them dropped again while loading.
  std::vector<uint32_t> level;
  for (int i = 0; i < 4000; ++i) {
    level.push_back(alloc(PickSize(rng)));
    if (rng() % 10 == 0) freeAt(level, rng() % level.size());
  }
  // Frames: short-lived blocks around a working set of about 8,000.
  for (int i = 0; i < 300000; ++i) {
    const bool grow = live.size() < 8000 ? rng() % 100 < 60 : rng() % 100 < 45;
    if (grow || live.empty())
      live.push_back(alloc(PickSize(rng)));
    else
      freeAt(live, rng() % live.size());
  }
  t.levelEnd = t.ops.size();
  while (!live.empty()) freeAt(live, rng() % live.size());
  while (!level.empty()) freeAt(level, rng() % level.size());
  return t;
}

const Trace& GetTrace() {
  static const Trace trace = MakeTrace();
  return trace;
}

constexpr unsigned long kHeapBytes = 64ul << 20;

unsigned char* HeapBuffer() {
  static unsigned char* buffer = static_cast<unsigned char*>(std::aligned_alloc(32, kHeapBytes));
  return buffer;
}

struct HeapRun {
  double seconds = 0;
  double fragmentation = 0;
  long failures = 0;
};

// Runs the trace through an allocator, every block's first byte written; the
// fragmentation is read (untimed) when the level's long-lived blocks are in
// place. All three allocators go through this same loop.
template <class Alloc, class Free, class Fragmentation>
HeapRun RunTrace(Alloc alloc, Free release, Fragmentation fragmentation) {
  const Trace& t = GetTrace();
  std::vector<void*> slots(t.slots, nullptr);
  HeapRun run;
  const double start = CompareSeconds(CompareClock::ThreadCpu);
  for (std::size_t i = 0; i < t.ops.size(); ++i) {
    const Op& op = t.ops[i];
    if (i == t.levelEnd) {
      const double pause = CompareSeconds(CompareClock::ThreadCpu);
      run.fragmentation = fragmentation();
      run.seconds -= CompareSeconds(CompareClock::ThreadCpu) - pause;
    }
    if (op.size) {
      void* p = alloc(op.size);
      if (p)
        *static_cast<unsigned char*>(p) = 1;
      else
        ++run.failures;
      slots[op.slot] = p;
    } else {
      release(slots[op.slot]);
      slots[op.slot] = nullptr;
    }
  }
  run.seconds += CompareSeconds(CompareClock::ThreadCpu) - start;
  for (void* p : slots)
    if (p) release(p);
  return run;
}

// malloc keeps what it was given, as the engine's arena stays in place: no
// trimming of the heap's top and no separate mappings for large blocks, so
// that neither side meets fresh pages in its rounds.
HeapRun RunMalloc() {
  static const bool kept = mallopt(M_TRIM_THRESHOLD, 1 << 30) && mallopt(M_MMAP_THRESHOLD, 16 << 20);
  benchmark::DoNotOptimize(kept);
  return RunTrace([](unsigned long n) { return std::malloc(n); }, [](void* p) { std::free(p); }, [] { return 0.0; });
}

double Fragmentation(double largest, double freeMem) { return freeMem > 0 ? largest / freeMem : 1.0; }

HeapRun RunBlockHeap(BlockHeap_K& heap) {
  return RunTrace([&](unsigned long n) { return heap.s_malloc(n, 4); }, [&](void* p) { heap.s_free(p); },
                  [&] {
                    return Fragmentation(static_cast<double>(heap.s_GetLargestFree()),
                                         static_cast<double>(heap.s_GetFreeMem()));
                  });
}

// The engine's entry points keep small blocks given back for the next
// requests of their size.
HeapRun RunEngine() {
  return RunTrace([](unsigned long n) { return K_Alloc(n, "Trace", __FILE__, __LINE__, 4); },
                  [](void* p) { K_Free(p); },
                  [] {
                    return Fragmentation(static_cast<double>(MemManager.GetLargestFree()),
                                         static_cast<double>(MemManager.GetFreeMem()));
                  });
}

void UseBenchArena() {
  host::Options o = host::GetOptions();
  o.mainArenaBytes = kHeapBytes + (1u << 20);
  host::SetOptions(o);
  host::os::Shut();
  host::os::Init();
  ExceptionLog_K::SetEcho(false);
}

void Report(benchmark::State& state, const HeapRun& last, long failures) {
  state.counters["fragmentation"] = last.fragmentation;
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["ops"] = static_cast<double>(GetTrace().ops.size());
  if (failures) state.SkipWithError("the engine's heap refused allocations of the trace");
}

// Each engine run starts from a heap laid out anew (untimed).
void BM_TraceEngineVsMalloc(benchmark::State& state) {
  UseBenchArena();
  HeapRun last;
  long failures = 0;
  Compare(state, {.timed = [] { return RunMalloc().seconds; }},
          {.prepare = [] { MemManager.Init(); },
           .timed =
               [&] {
                 last = RunEngine();
                 failures += last.failures;
                 return last.seconds;
               }});
  Report(state, last, failures);
}
BENCHMARK(BM_TraceEngineVsMalloc)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_TraceBlockHeapVsMalloc(benchmark::State& state) {
  BlockHeap_K heap;
  HeapRun last;
  long failures = 0;
  Compare(state, {.timed = [] { return RunMalloc().seconds; }},
          {.prepare = [&] { heap.s_Init(HeapBuffer(), kHeapBytes); },
           .timed =
               [&] {
                 last = RunBlockHeap(heap);
                 failures += last.failures;
                 return last.seconds;
               }});
  Report(state, last, failures);
}
BENCHMARK(BM_TraceBlockHeapVsMalloc)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
