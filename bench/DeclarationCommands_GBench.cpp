// The declaration script of 300 missions: each "AddMISSION" line is split by
// the console, its mission name decoded against the 888 names of the kinds
// and numbers, and the record appended to its level. The reference splits the
// same lines with the standard library and looks each name up in an
// unordered_map of the same 888 names, appending to a std::vector.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/program/Console_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

constexpr int kMissions = 300;
// The order and number of the kinds matter to Lines, which picks one with i % 13.
const char* const kKinds[] = {"COLLECT", "GOTO", "CHASE", "TIMECOUNT", "SWITCH", "HEIST", "DREAM",
                              "RAFT", "GLISSADE", "SEMAPHORE", "PUSHLIFT", "SHOOTTARGET", "COOKINGPLATE"};

std::vector<std::string> Lines(const std::string& level) {
  std::vector<std::string> lines;
  char line[128];
  for (int i = 0; i < kMissions; ++i) {
    std::snprintf(line, sizeof line, "AddMISSION %s MISSION_%s%d ALL %d", level.c_str(), kKinds[i % 13], i / 13 + 1, i);
    lines.emplace_back(line);
  }
  return lines;
}

struct PlainMission {
  int kind, number, value;
};

void BM_DeclarationScriptVsPlainMap(benchmark::State& state) {
  demo_program::Start(KALVU_DEMO_DISC, false);
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  if (!sm) {
    state.SkipWithError("no game script manager");
    demo_program::Stop();
    return;
  }
  // Built once outside the timed part, so the reference pays only for lookups. Numbers are stored
  // from zero: a name ending in 1 maps to 0.
  std::unordered_map<std::string, std::pair<int, int>> names;
  char text[64];
  for (int k = 0; k < MISSION_TYPE_COUNT; ++k)
    for (int n = 1; n <= 24; ++n) {
      std::snprintf(text, sizeof text, "MISSION_%s%d", MissionNames[k], n);
      names[text] = {k, n - 1};
    }
  int round = 0;
  std::vector<std::string> lines;
  std::vector<PlainMission> plain;
  LevelData_G* level = nullptr;
  long engineMissions = 0;
  long referenceMissions = 0;
  Compare(
      state,
      {.run =
           [&] {
             for (const std::string& line : lines) {
               std::istringstream words(line);
               std::string command, levelName, mission, platforms, value;
               words >> command >> levelName >> mission >> platforms >> value;
               const auto it = names.find(mission);
               // An unknown name is dropped without a message, but it leaves the count short and
               // the check at the end fails.
               if (it != names.end()) plain.push_back({it->second.first, it->second.second, std::stoi(value)});
             }
             referenceMissions = static_cast<long>(plain.size());
           },
       .prepare = [&] { plain.clear(); }},
      {.run =
           [&] {
             for (const std::string& line : lines) gData.Cons->InterpCommand(line.c_str());
             // The level's count includes 24 missions besides the declared ones, so a full run of
             // 300 reads 324. A level that was not found gives 0 and fails the final check.
             engineMissions = level ? level->GetAdvancement()->GetNbMissions() - 24 : 0;
           },
       .prepare =
           [&] {
             char name[16], add[64];
             // Each run declares into a new level, B0, B1 and so on. Reusing one would add 300
             // more missions to it each time and spoil the count.
             std::snprintf(name, sizeof name, "B%d", round++);
             std::snprintf(add, sizeof add, "AddLevel %s %s 1 0", name, name);
             gData.Cons->InterpCommand(add);
             // The level can be looked up only after AddLevel has run, and the lines are rebuilt
             // because they carry its name.
             level = sm->GetLevelData(name);
             lines = Lines(name);
           }});
  demo_program::Stop();
  // Only the two plain counts are read here, as the level belongs to the program that has just
  // been stopped.
  if (engineMissions != kMissions || referenceMissions != kMissions) state.SkipWithError("the sides differ");
}
BENCHMARK(BM_DeclarationScriptVsPlainMap)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
