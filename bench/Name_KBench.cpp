// Name ids and the name hash table: hashing speed of typical names, and
// lookups that hit and miss against std::unordered_map holding the same keys,
// in alternating rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/Compare.h"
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
    // The form and the number both come from i, so no two names of a set are alike. With salt
    // "Mesh", i = 41 picks form 1 (41 % 5) and gives DB:>LEVELS>LMesh04>OBJ41.TGAMEOBJ, 04 being
    // 41 % 37.
    const char* form = kForms[i % 5];
    // Form 1 alone takes two numbers; the argument list must follow its conversions.
    if (i % 5 == 1)
      std::snprintf(text, sizeof text, form, salt, i % 37, i);
    else
      std::snprintf(text, sizeof text, form, salt, i);
    names.emplace_back(text);
  }
  return names;
}

constexpr int kKeys = 4096;

// Ids are hashed here once, so the lookup loops start from ready 32-bit keys. The two sets differ
// only in the salt within the names.
struct Keys {
  std::vector<uint32_t> present;
  std::vector<uint32_t> absent;
  Keys() {
    for (const auto& n : MakeNames(kKeys, "Mesh")) present.push_back(Name_K::GetID(n.c_str()));
    for (const auto& n : MakeNames(kKeys, "Skin")) absent.push_back(Name_K::GetID(n.c_str()));
  }
};

const Keys& GetKeys() {
  // Built on the first call and then shared by the hit and the miss run.
  static const Keys keys;
  return keys;
}

void BM_NameIdOfTypicalNames(benchmark::State& state) {
  const auto names = MakeNames(1024, "Mesh");
  size_t bytes = 0;
  for (const auto& n : names) bytes += n.size();
  for (auto _ : state) {
    // The sum may wrap, which is well defined for unsigned values; it only keeps each hash from
    // being optimised away.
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
  // The cast keeps the low byte: i = 9 gives 279, stored as 23. The pattern repeats every 256
  // bytes.
  for (size_t i = 0; i < slot.size(); ++i) slot[i] = static_cast<unsigned char>(i * 31);
  // The buffer holds zero bytes, the first at index 0, so its length is passed along.
  for (auto _ : state) benchmark::DoNotOptimize(Name_K::GetID(slot.data(), static_cast<uint32_t>(slot.size()), 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * slot.size()));
}
BENCHMARK(BM_BufferChecksum);

// Every key looked up 128 times over per run; both sides sum the values found
// (-1 for a miss), which must agree.
void BM_HashTableVsUnorderedMap(benchmark::State& state) {
  const bool hit = state.range(0) != 0;
  const Keys& keys = GetKeys();
  const std::vector<uint32_t>& asked = hit ? keys.present : keys.absent;
  std::unordered_map<uint32_t, int32_t> map;
  HashTableBase_K<Name_KHash_K> table;
  // Both tables map the id of name i to i, so a hit adds its index to the sum.
  for (int i = 0; i < kKeys; ++i) {
    map.emplace(keys.present[i], i);
    table.Insert(Name_KHash_K{Name_K::FromID(keys.present[i]), i});
  }
  int64_t stdSum = 0, ourSum = 0;
  Compare(state,
          {.run =
               [&] {
                 int64_t sum = 0;
                 for (int r = 0; r < 128; ++r)
                   for (uint32_t k : asked) {
                     const auto it = map.find(k);
                     sum += it == map.end() ? -1 : it->second;
                   }
                 // Each run overwrites the sum instead of adding to it, so the check below
                 // compares one run of each side. With no key found, that is -128 * 4096 =
                 // -524288.
                 stdSum = sum;
                 benchmark::DoNotOptimize(sum);
               }},
          {.run = [&] {
            int64_t sum = 0;
            for (int r = 0; r < 128; ++r)
              for (uint32_t k : asked) {
                const Name_KHash_K* e = table.Find(Name_K::FromID(k));
                sum += e ? e->value : -1;
              }
            ourSum = sum;
            benchmark::DoNotOptimize(sum);
          }});
  state.SetLabel(hit ? "hit" : "miss");
  if (ourSum != stdSum) state.SkipWithError("the two tables found other values");
}
BENCHMARK(BM_HashTableVsUnorderedMap)->ArgName("hit")->Arg(1)->Arg(0)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace
