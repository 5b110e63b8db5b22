// The text table: looking texts up by number with TT against std::lower_bound
// over a sorted std::vector of the same numbers, and loading a language's
// texts against appending them to a std::vector<std::string>, in alternating
// rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/Heap.h"
#include "engine/platform/Language_K.h"

namespace {

// Texts the size of short interface labels, so that 16,384 fit the pool.
std::vector<std::string> MakeTexts(int count) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  char text[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "Label %05d", i);
    texts.emplace_back(text);
  }
  return texts;
}

void LoadLanguage(const std::vector<std::string>& texts) {
  FreeLanguage();
  for (std::size_t i = 0; i < texts.size(); ++i) AddString(static_cast<int>(i), texts[i].c_str());
}

void UseLanguage() {
  static const bool ready = (UseHeapOfAtLeast(64u << 20), Language_K::Reset(), SetLanguage(1, 0, 0, 1), true);
  benchmark::DoNotOptimize(ready);
}

// Every number asked once per pass, in a shuffled order, 8 passes a run; both
// sides sum the lengths of the texts found, which must agree.
void BM_TextLookupVsLowerBound(benchmark::State& state) {
  UseLanguage();
  constexpr int kTexts = Language_K::kMaxTextId + 1;
  const std::vector<std::string> texts = MakeTexts(kTexts);
  LoadLanguage(texts);
  std::vector<uint32_t> ids(kTexts);
  std::vector<const char*> byId(kTexts);
  for (int i = 0; i < kTexts; ++i) {
    ids[static_cast<std::size_t>(i)] = static_cast<uint32_t>(i);
    byId[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)].c_str();
  }
  std::vector<int> asked(ids.begin(), ids.end());
  std::shuffle(asked.begin(), asked.end(), std::mt19937(7));
  std::size_t stdSum = 0, ourSum = 0;
  Compare(state,
          {.run =
               [&] {
                 std::size_t sum = 0;
                 for (int r = 0; r < 8; ++r)
                   for (int id : asked) {
                     const auto it = std::lower_bound(ids.begin(), ids.end(), static_cast<uint32_t>(id));
                     const char* t = it != ids.end() && *it == static_cast<uint32_t>(id) ? byId[it - ids.begin()] : "";
                     sum += static_cast<unsigned char>(t[6]);
                   }
                 stdSum = sum;
                 benchmark::DoNotOptimize(sum);
               }},
          {.run = [&] {
            std::size_t sum = 0;
            for (int r = 0; r < 8; ++r)
              for (int id : asked) sum += static_cast<unsigned char>(TT(id)[6]);
            ourSum = sum;
            benchmark::DoNotOptimize(sum);
          }});
  FreeLanguage();
  if (ourSum != stdSum) state.SkipWithError("the two tables found other texts");
}
BENCHMARK(BM_TextLookupVsLowerBound)->Iterations(31)->Unit(benchmark::kMicrosecond);

// 5,000 texts in number order, as a language script adds them.
void BM_TextLoadVsVectorOfStrings(benchmark::State& state) {
  UseLanguage();
  const std::vector<std::string> texts = MakeTexts(5000);
  std::vector<std::string> copy;
  Compare(state,
          {.run =
               [&] {
                 copy.clear();
                 copy.shrink_to_fit();
                 for (const std::string& t : texts) copy.emplace_back(t.c_str());
                 benchmark::DoNotOptimize(copy.data());
               }},
          {.run = [&] { LoadLanguage(texts); }});
  const bool same = std::strcmp(TT(4999), copy[4999].c_str()) == 0 && Language_K::LangTextPtrs.GetSize() == 5000;
  FreeLanguage();
  if (!same) state.SkipWithError("the texts loaded differ");
}
BENCHMARK(BM_TextLoadVsVectorOfStrings)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace
