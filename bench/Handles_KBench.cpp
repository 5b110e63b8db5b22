// Handle resolution, creation by class name and full collections.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

namespace {

// Measures handle lookup for live and deleted objects, creation by class name, and a collection
// that must tell reachable objects from unreachable ones. Each benchmark builds its own console
// and class manager through a Scope, whose destructor empties and removes them. During a
// collection the root marker marks the handles in gRoots, and each object passes the mark on to
// the one it links to, so a chain lives only through its root.
class Bench_K : public ResourceObject_K {
 public:
  bool MarkHandles() override {
    if (!ResourceObject_K::MarkHandles()) return false;
    if (!next.IsNull()) gData.ClassMgr->MarkHandles(next);
    return true;
  }
  BaseObject_KHdl next;
};

std::vector<BaseObject_KHdl> gRoots;
void MarkRoots(long stage) {
  // Roots are marked in stage 0 only; calls for other stages do nothing.
  if (stage != 0) return;
  for (const BaseObject_KHdl& h : gRoots) gData.ClassMgr->MarkHandles(h);
}

// The class manager of one benchmark run.
struct Scope {
  Scope() {
    gData.Cons = new Console_K();
    gData.ClassMgr = new ClassManager_K();
    gData.ClassMgr->RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
    // The parent class is registered first, with no factory, since only Bench_K objects are
    // created here.
    gData.ClassMgr->RegisterClass("Bench_K", "ResourceObject_K", NewObjectOf<Bench_K>);
    HandleManager_K::SetRootMarkerForTests(MarkRoots);
  }
  ~Scope() {
    // With no roots left, the collection can clear out the remaining objects while the manager and
    // the marker are still in place. The globals are then set to null so that code testing them,
    // as the grid benchmark does, makes new ones.
    gRoots.clear();
    gData.ClassMgr->CheckHandles();
    HandleManager_K::SetRootMarkerForTests(nullptr);
    delete gData.ClassMgr;
    gData.ClassMgr = nullptr;
    delete gData.Cons;
    gData.Cons = nullptr;
  }
};

void BM_GetPtrLive(benchmark::State& state) {
  Scope s;
  std::vector<BaseObject_KHdl> hdls;
  for (int i = 0; i < 1024; ++i) hdls.push_back(gData.ClassMgr->NewObject("Bench_K"));
  size_t i = 0;
  for (auto _ : state) {
    // The mask works because 1,024 is a power of two: index 1024 wraps to 0.
    benchmark::DoNotOptimize(gData.ClassMgr->GetPtr(hdls[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPtrLive);

void BM_GetPtrStale(benchmark::State& state) {
  Scope s;
  std::vector<BaseObject_KHdl> hdls;
  for (int i = 0; i < 1024; ++i) hdls.push_back(gData.ClassMgr->NewObject("Bench_K"));
  // Objects are deleted before timing starts, but their handles stay in the vector, so each timed
  // lookup is given a handle to a deleted object.
  for (const BaseObject_KHdl& h : hdls) gData.ClassMgr->DeleteHandle(h);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gData.ClassMgr->GetPtr(hdls[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPtrStale);

void BM_NewObjectByClassName(benchmark::State& state) {
  Scope s;
  std::vector<BaseObject_KHdl> batch;
  batch.reserve(1000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(batch.emplace_back(gData.ClassMgr->NewObject("Bench_K")));
    // Deleting every 1,000 objects with the clock stopped bounds the live count. The vector keeps
    // its reserved capacity after clear(), so no timed append reallocates.
    if (batch.size() == 1000) {
      state.PauseTiming();
      for (const BaseObject_KHdl& h : batch) gData.ClassMgr->DeleteHandle(h);
      batch.clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewObjectByClassName);

// A full collection over 100,000 objects, of which the given share is
// deleted; the rest is kept alive through chains of links from the roots.
void BM_FullCollection(benchmark::State& state) {
  constexpr long kObjects = 100000;
  const long deletedShare = state.range(0);
  // A share of 50 keeps 50,000 objects; 0 keeps them all and 100 none.
  const long kept = kObjects - kObjects * deletedShare / 100;
  Scope s;
  long deleted = 0;
  bool right = true;
  for (auto _ : state) {
    state.PauseTiming();
    gRoots.clear();
    std::vector<BaseObject_KHdl> live;
    for (long i = 0; i < kObjects; ++i) {
      const BaseObject_KHdl h = gData.ClassMgr->NewObject("Bench_K");
      if (i < kept) live.push_back(h);
    }
    // Chains of 100 objects from each root.
    for (size_t i = 0; i < live.size(); ++i) {
      // Indices 0, 100, 200 and so on become roots; each other object hangs on the one before it.
      // Object 99 is therefore reached through 99 links from object 0, and 50,000 kept objects
      // need 500 roots.
      if (i % 100 == 0)
        gRoots.push_back(live[i]);
      else
        static_cast<Bench_K*>(gData.ClassMgr->GetPtr(live[i - 1]))->next = live[i];
    }
    state.ResumeTiming();
    const long n = gData.ClassMgr->CheckHandles();
    state.PauseTiming();
    deleted += n;
    right = right && n == kObjects - kept;
    // Dropping the roots and collecting again, untimed, removes the kept objects so that they do
    // not add to the next iteration's count.
    gRoots.clear();
    gData.ClassMgr->CheckHandles();
    state.ResumeTiming();
  }
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(kObjects) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["deleted/check"] = static_cast<double>(deleted) / static_cast<double>(state.iterations());
  if (!right) state.SkipWithError("a collection did not delete the unreachable objects, or only them");
}
BENCHMARK(BM_FullCollection)->ArgName("deleted_pct")->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
