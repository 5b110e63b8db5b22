// The unlock rules after a win: the stress script's 300 missions over two
// levels, each opened by a rule that needs the one before won. Half the chain
// is won and the next mission is won now: the evaluation opens the one after
// it and makes a second pass that opens nothing. The reference evaluates the
// same rules from a table made once, with each rule's target and condition
// records and the rules of its target at hand, in the same passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/program/Console_K.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

constexpr int kMissions = 300;
constexpr int kWon = 150;
const char* const kKinds[] = {"COLLECT", "GOTO", "CHASE", "TIMECOUNT", "SWITCH", "HEIST", "DREAM",
                              "RAFT", "GLISSADE", "SEMAPHORE", "PUSHLIFT", "SHOOTTARGET", "WII_FISH"};

struct PlainRule {
  MissionDef_G* target;
  MissionDef_G* condition;  // null: always
  std::vector<int> sameTarget;
};

void PlainCheck(std::vector<PlainRule>& rules) {
  const size_t n = rules.size();
  for (size_t pass = 0, opened = 1; opened && pass <= n; ++pass) {
    opened = 0;
    for (PlainRule& rule : rules) {
      if (rule.target->IsOpened(false)) continue;
      bool all = true;
      for (int j : rule.sameTarget) {
        const MissionDef_G* c = rules[static_cast<size_t>(j)].condition;
        if (c && !c->IsWon(false)) {
          all = false;
          break;
        }
      }
      if (!all) continue;
      rule.target->SetOpened(true);
      opened = 1;
    }
  }
}

void BM_CheckUnlockVsPlainRuleTable(benchmark::State& state) {
  demo_program::Start(KALVU_DEMO_DISC, false);
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  if (!sm) {
    state.SkipWithError("no game script manager");
    demo_program::Stop();
    return;
  }
  std::vector<std::string> lines = {"AddLevel U0 U0 1 0", "AddLevel U1 U1 1 0"};
  std::vector<std::pair<std::string, std::string>> names;
  char text[160];
  for (int i = 0; i < kMissions; ++i) {
    char level[8], name[40];
    std::snprintf(level, sizeof level, "U%d", i % 2);
    std::snprintf(name, sizeof name, "MISSION_%s%d", kKinds[(i / 2) % 13], i / 26 + 1);
    std::snprintf(text, sizeof text, "AddMISSION %s %s", level, name);
    lines.emplace_back(text);
    names.emplace_back(level, name);
  }
  std::snprintf(text, sizeof text, "UnlockNeed MISSION %s %s ALWAYS", names[0].first.c_str(), names[0].second.c_str());
  lines.emplace_back(text);
  for (int i = 1; i < kMissions; ++i) {
    std::snprintf(text, sizeof text, "UnlockNeed MISSION %s %s MISSION %s %s", names[i].first.c_str(),
                  names[i].second.c_str(), names[i - 1].first.c_str(), names[i - 1].second.c_str());
    lines.emplace_back(text);
  }
  // Only the script's rules: the demo disc's own go.
  sm->GetUnlockEvents().Flush();
  for (const std::string& line : lines) gData.Cons->InterpCommand(line.c_str());
  std::vector<MissionDef_G*> missions;
  for (const auto& [level, name] : names) missions.push_back(sm->GetMission(level.c_str(), name.c_str()));
  UnLockEvents_G& events = sm->GetUnlockEvents();
  if (events.GetSize() != kMissions) {
    state.SkipWithError("the rules were not declared");
    demo_program::Stop();
    return;
  }
  std::vector<PlainRule> plain;
  for (int i = 0; i < kMissions; ++i)
    plain.push_back({missions[static_cast<size_t>(i)], i ? missions[static_cast<size_t>(i - 1)] : nullptr, {i}});

  // Half the chain open and won, the next one won now.
  const auto reset = [&] {
    for (int i = 0; i < kMissions; ++i) {
      missions[static_cast<size_t>(i)]->SetOpened(i <= kWon);
      missions[static_cast<size_t>(i)]->SetWon(i <= kWon, false);
    }
  };
  const auto opened = [&] {
    long n = 0;
    for (MissionDef_G* m : missions) n += m->IsOpened(false) ? 1 : 0;
    return n;
  };
  long engineOpened = 0, referenceOpened = 0;
  Compare(state, {.run = [&] { PlainCheck(plain); referenceOpened = opened(); }, .prepare = reset},
          {.run = [&] { sm->CheckUnlock(false); engineOpened = opened(); }, .prepare = reset});
  demo_program::Stop();
  if (engineOpened != kWon + 2 || referenceOpened != kWon + 2) state.SkipWithError("the sides differ");
}
BENCHMARK(BM_CheckUnlockVsPlainRuleTable)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
