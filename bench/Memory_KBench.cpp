// A game-like allocation trace (a level's long-lived data, then frames of many
// small blocks of mixed sizes freed in random order, then the level's end)
// replayed through the engine's block heap and through the C library's malloc
// in the same run. Reports the time ratio (heap / malloc) and the heap's
// fragmentation (largest free block / free memory) before the level's end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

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
  if (r < 600) return 8 + rng() % 57;           // small records, nodes, strings
  if (r < 850) return 65 + rng() % 192;         // containers, matrices
  if (r < 960) return 257 + rng() % 1792;       // tables, buffers
  if (r < 995) return 2049 + rng() % 14336;     // textures' headers, sounds
  return 16385 + rng() % 114688;                // large resources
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

// Runs the trace through an allocator; the fragmentation is read (untimed)
// when the level's long-lived blocks are in place.
template <class Alloc, class Free, class Fragmentation>
HeapRun RunTrace(Alloc alloc, Free release, Fragmentation fragmentation) {
  const Trace& t = GetTrace();
  std::vector<void*> slots(t.slots, nullptr);
  HeapRun run;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < t.ops.size(); ++i) {
    const Op& op = t.ops[i];
    if (i == t.levelEnd) {
      const auto pause = std::chrono::steady_clock::now();
      run.fragmentation = fragmentation();
      run.seconds -= std::chrono::duration<double>(std::chrono::steady_clock::now() - pause).count();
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
  run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (void* p : slots) release(p);
  return run;
}

HeapRun RunHeap(BlockHeap_K& heap) {
  heap.s_Init(HeapBuffer(), kHeapBytes);
  return RunTrace([&](unsigned long n) { return heap.s_malloc(n, 4); }, [&](void* p) { heap.s_free(p); },
                  [&] {
                    const double freeMem = static_cast<double>(heap.s_GetFreeMem());
                    return freeMem > 0 ? static_cast<double>(heap.s_GetLargestFree()) / freeMem : 1.0;
                  });
}

double RunMalloc() {
  const Trace& t = GetTrace();
  std::vector<void*> slots(t.slots, nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (const Op& op : t.ops) {
    if (op.size) {
      void* p = std::malloc(op.size);
      *static_cast<unsigned char*>(p) = 1;
      slots[op.slot] = p;
    } else {
      std::free(slots[op.slot]);
      slots[op.slot] = nullptr;
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TraceBlockHeap(benchmark::State& state) {
  BlockHeap_K heap;
  HeapRun run;
  for (auto _ : state) {
    run = RunHeap(heap);
    benchmark::ClobberMemory();
  }
  state.counters["fragmentation"] = run.fragmentation;
  state.counters["failures"] = static_cast<double>(run.failures);
  state.counters["ops"] = static_cast<double>(GetTrace().ops.size());
}
BENCHMARK(BM_TraceBlockHeap)->Unit(benchmark::kMillisecond);

void BM_TraceMalloc(benchmark::State& state) {
  for (auto _ : state) {
    RunMalloc();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TraceMalloc)->Unit(benchmark::kMillisecond);

// Both in turn, each iteration, so the ratio is taken under the same load.
void BM_TraceRatio(benchmark::State& state) {
  BlockHeap_K heap;
  double heapSeconds = 0, mallocSeconds = 0, fragmentation = 0;
  for (auto _ : state) {
    const HeapRun run = RunHeap(heap);
    heapSeconds += run.seconds;
    fragmentation = run.fragmentation;
    mallocSeconds += RunMalloc();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["heap_ms"] = heapSeconds / n * 1e3;
  state.counters["malloc_ms"] = mallocSeconds / n * 1e3;
  state.counters["ratio"] = heapSeconds / mallocSeconds;
  state.counters["fragmentation"] = fragmentation;
}
BENCHMARK(BM_TraceRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

namespace {

// The same trace through the engine's entry points (K_Alloc / K_Free), which
// keep small blocks given back for the next requests of their size.
HeapRun RunEngine() {
  MemManager.Init();
  return RunTrace([](unsigned long n) { return K_Alloc(n, "Trace", __FILE__, __LINE__, 4); },
                  [](void* p) { K_Free(p); },
                  [] {
                    const double freeMem = static_cast<double>(MemManager.GetFreeMem());
                    return freeMem > 0 ? static_cast<double>(MemManager.GetLargestFree()) / freeMem : 1.0;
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

// The engine's side alone, for profiling (the heap's layout is redone, untimed, each run).
void BM_TraceEngine(benchmark::State& state) {
  UseBenchArena();
  double seconds = 0;
  for (auto _ : state) seconds += RunEngine().seconds;
  state.counters["engine_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_TraceEngine)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_TraceEngineRatio(benchmark::State& state) {
  UseBenchArena();
  double engineSeconds = 0, mallocSeconds = 0, fragmentation = 0, failures = 0;
  for (auto _ : state) {
    const HeapRun run = RunEngine();
    engineSeconds += run.seconds;
    fragmentation = run.fragmentation;
    failures = static_cast<double>(run.failures);
    mallocSeconds += RunMalloc();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engineSeconds / n * 1e3;
  state.counters["malloc_ms"] = mallocSeconds / n * 1e3;
  state.counters["ratio"] = mallocSeconds > 0 ? engineSeconds / mallocSeconds : 0;
  state.counters["fragmentation"] = fragmentation;
  state.counters["failures"] = failures;
}
BENCHMARK(BM_TraceEngineRatio)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
