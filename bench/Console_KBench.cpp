// Console line speed: command lookup among a program-sized registry (about
// 320 commands) and the reading of a 10,000-line data script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

namespace {

long gSeen = 0;
bool Handler() {
  gSeen += gData.Cons->GetNbParam();
  return true;
}

std::vector<std::string> CommandNames() {
  static const char* const kVerbs[] = {"Set", "Get", "Load", "Remove", "Add", "Play", "Start", "Stop", "Enable",
                                       "Disable"};
  static const char* const kNouns[] = {"Game", "Level", "Mission", "MENU", "Camera", "Sound", "MUsic", "Text",
                                       "Player", "FOnt", "Rtc", "Dialog", "Button", "Frame", "Style", "Param"};
  std::vector<std::string> names;
  for (const char* v : kVerbs)
    for (const char* n : kNouns) {
      names.push_back(std::string(v) + n);
      names.push_back(std::string(v) + n + "Ex");
    }
  return names;  // 320
}

struct Fixture {
  Fixture() {
    saved = gData.Cons;
    console.Init();
    gData.Cons = &console;
    names = CommandNames();
    for (const auto& n : names) console.AddCommand(n.c_str(), Handler, "No Comment");
  }
  ~Fixture() { gData.Cons = saved; }
  Console_K console;
  Console_K* saved;
  std::vector<std::string> names;
};

// Every line names another command than the one before: a walk of the list.
void BM_LookupAcross320(benchmark::State& state) {
  Fixture f;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.console.InterpCommand(f.names[i].c_str(), 0));
    i = (i + 37) % f.names.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["commands"] = static_cast<double>(f.names.size());
}
BENCHMARK(BM_LookupAcross320);

// One command over and over, as a script of one menu command: the last match.
void BM_LookupRepeated(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.console.InterpCommand("SetMENU", 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupRepeated);

// A name that matches nothing walks the whole list.
void BM_LookupMiss(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.console.InterpCommand("NoSuchCommand", 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupMiss);

std::string MakeScript(const std::vector<std::string>& names, int lines) {
  std::string text;
  char line[256];
  for (int i = 0; i < lines; ++i) {
    const std::string& n = names[static_cast<std::size_t>(i * 7) % names.size()];
    switch (i % 10) {
      case 0: std::snprintf(line, sizeof line, "// section %d\n", i); break;
      case 1: std::snprintf(line, sizeof line, "#IFDEF _MASTER\n"); break;
      case 2: std::snprintf(line, sizeof line, "%s \"LEVEL %d\" %d.5 TRUE\n", n.c_str(), i, i); break;
      case 3: std::snprintf(line, sizeof line, "#ENDIF\n"); break;
      case 4: std::snprintf(line, sizeof line, "\n"); break;
      case 5: std::snprintf(line, sizeof line, "%s %d %d;%s off\n", n.c_str(), i, i + 1, names[0].c_str()); break;
      case 6: std::snprintf(line, sizeof line, "%s DB:>WORLD>L%d>NODE /* why */ -1.25f\n", n.c_str(), i); break;
      default: std::snprintf(line, sizeof line, "\t%s %d 0.%d \"a b c\" x y z\n", n.c_str(), i, i % 10); break;
    }
    text += line;
  }
  return text;
}

// The per-line work of a script: cut out the line, drop its comments, split
// it at its ";" and into words, match and run.
void BM_Script10000Lines(benchmark::State& state) {
  Fixture f;
  const int kLines = 10000;
  const std::string script = MakeScript(f.names, kLines);
  char line[Console_K::kPieceSize];
  for (auto _ : state) {
    int depth = 0;
    const char* p = script.c_str();
    while (*p) {
      const char* eol = std::strchr(p, '\n');
      std::size_t n = eol ? static_cast<std::size_t>(eol - p) : std::strlen(p);
      if (n >= sizeof line) n = sizeof line - 1;
      std::memcpy(line, p, n);
      line[n] = 0;
      if (Console_K::StripComments(line, depth)) f.console.InterpCommandLine(line, ORIGIN_SCRIPT);
      p = eol ? eol + 1 : p + n;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel("items/s = script lines per second");
}
BENCHMARK(BM_Script10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
