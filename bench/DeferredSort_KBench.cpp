// The transparent pass's sort of 4,096 deferred records (radix sort of the
// linked element list) against std::stable_sort of record indices on the
// same keys. Both sides start each sort from the keys in push order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/render/ExtPrimitiveInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"

namespace {

constexpr int kRecords = 4096;
constexpr int kSorts = 32;

// Keys as a pass makes them: a few order levels, depth keys of objects
// spread from the eye to 200 m.
std::vector<uint32_t> PassKeys() {
  std::mt19937 rng(5);
  const uint8_t levels[] = {1, 2, 10, 10, 10, 11, 12, 12, 15};
  std::vector<uint32_t> keys(kRecords);
  for (uint32_t& k : keys) {
    ExtPrimitiveInfo_K r;
    r.orderLevel = levels[rng() % sizeof levels];
    r.depthKey = GCRenderer_K::DepthKey(static_cast<float>(rng() % 20000) / 100.0f);
    k = r.SortKey();
  }
  return keys;
}

void BM_DeferredSortVsStableSort(benchmark::State& state) {
  const std::vector<uint32_t> keys = PassKeys();
  std::vector<uint32_t> order(kRecords);
  std::vector<SortElem_K> elems(kRecords);
  std::vector<uint32_t> stdOrder, ourOrder;
  Compare(state,
          {.run =
               [&] {
                 for (int s = 0; s < kSorts; ++s) {
                   std::iota(order.begin(), order.end(), 0u);
                   std::stable_sort(order.begin(), order.end(),
                                    [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
                   benchmark::DoNotOptimize(order.data());
                 }
                 stdOrder = order;
               },
           .units = kSorts},
          {.run =
               [&] {
                 uint16_t first = 0xFFFF;
                 for (int s = 0; s < kSorts; ++s) {
                   for (int i = 0; i < kRecords; ++i) {
                     elems[i].key = keys[i];
                     elems[i].next = static_cast<uint16_t>(i + 1 < kRecords ? i + 1 : 0xFFFF);
                   }
                   first = GCRenderer_K::SortRendererDatas(elems.data());
                   benchmark::DoNotOptimize(elems.data());
                 }
                 ourOrder.clear();
                 for (uint16_t i = first; i != 0xFFFF; i = elems[i].next) ourOrder.push_back(i);
               },
           .units = kSorts});
  if (ourOrder != stdOrder) state.SkipWithError("the two sorts gave other orders");
}
BENCHMARK(BM_DeferredSortVsStableSort)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace
