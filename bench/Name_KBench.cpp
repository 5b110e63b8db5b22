// Name ids and the name hash table: hashing speed of typical names, and
// lookups that hit and miss against std::unordered_map holding the same keys.
// Each table benchmark runs right after its std::unordered_map reference and
// prints the ratio "vs_std" (above 1: the engine table is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/HashTableBase_K.h"
#include "engine/core/Name_K.h"

namespace {

// Names in the forms the engine hashes: class names, resource paths, node
// names and console commands.
std::vector<std::string> MakeNames(int count, const char* salt) {
  static const char* const kForms[] = {"%s_K%d", "DB:>LEVELS>L%s%02d>OBJ%d.TGAMEOBJ", "Node_%s%d", "Print%sStatus%d",
                                       "BONE_%s_%d"};
  std::vector<std::string> names;
  names.reserve(count);
  char text[128];
  for (int i = 0; i < count; ++i) {
    const char* form = kForms[i % 5];
    if (i % 5 == 1)
      std::snprintf(text, sizeof text, form, salt, i % 37, i);
    else
      std::snprintf(text, sizeof text, form, salt, i);
    names.emplace_back(text);
  }
  return names;
}

constexpr int kKeys = 4096;

struct Keys {
  std::vector<uint32_t> present;
  std::vector<uint32_t> absent;
  Keys() {
    for (const auto& n : MakeNames(kKeys, "Mesh")) present.push_back(Name_K::GetID(n.c_str()));
    for (const auto& n : MakeNames(kKeys, "Skin")) absent.push_back(Name_K::GetID(n.c_str()));
  }
};

const Keys& GetKeys() {
  static const Keys keys;
  return keys;
}

void BM_NameIdOfTypicalNames(benchmark::State& state) {
  const auto names = MakeNames(1024, "Mesh");
  size_t bytes = 0;
  for (const auto& n : names) bytes += n.size();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const auto& n : names) sum += Name_K::GetID(n.c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["avg_name_bytes"] = static_cast<double>(bytes) / names.size();
}
BENCHMARK(BM_NameIdOfTypicalNames);

void BM_BufferChecksum(benchmark::State& state) {
  std::vector<unsigned char> slot(16384);
  for (size_t i = 0; i < slot.size(); ++i) slot[i] = static_cast<unsigned char>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(Name_K::GetID(slot.data(), static_cast<uint32_t>(slot.size()), 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * slot.size()));
}
BENCHMARK(BM_BufferChecksum);

// Nanoseconds per lookup of the last reference run, by lookup kind.
double gStdNanos[2] = {0, 0};

template <class Lookup>
double TimeLookups(benchmark::State& state, const std::vector<uint32_t>& keys, Lookup lookup) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    int32_t sum = 0;
    for (uint32_t k : keys) sum += lookup(k);
    benchmark::DoNotOptimize(sum);
  }
  const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
  return nanos / (static_cast<double>(state.iterations()) * keys.size());
}

void BM_StdUnorderedMapLookup(benchmark::State& state) {
  const bool hit = state.range(0) != 0;
  const Keys& keys = GetKeys();
  std::unordered_map<uint32_t, int32_t> map;
  for (int i = 0; i < kKeys; ++i) map.emplace(keys.present[i], i);
  gStdNanos[hit] = TimeLookups(state, hit ? keys.present : keys.absent, [&](uint32_t k) {
    const auto it = map.find(k);
    return it == map.end() ? -1 : it->second;
  });
  state.SetLabel(hit ? "hit" : "miss");
}

void BM_HashTableLookup(benchmark::State& state) {
  const bool hit = state.range(0) != 0;
  const Keys& keys = GetKeys();
  HashTableBase_K<Name_KHash_K> table;
  for (int i = 0; i < kKeys; ++i) table.Insert(Name_KHash_K{Name_K::FromID(keys.present[i]), i});
  const double nanos = TimeLookups(state, hit ? keys.present : keys.absent, [&](uint32_t k) {
    const Name_KHash_K* e = table.Find(Name_K::FromID(k));
    return e ? e->value : -1;
  });
  state.SetLabel(hit ? "hit" : "miss");
  if (gStdNanos[hit] > 0) state.counters["vs_std"] = gStdNanos[hit] / nanos;
}

BENCHMARK(BM_StdUnorderedMapLookup)->Arg(1);
BENCHMARK(BM_HashTableLookup)->Arg(1);
BENCHMARK(BM_StdUnorderedMapLookup)->Arg(0);
BENCHMARK(BM_HashTableLookup)->Arg(0);

}  // namespace
