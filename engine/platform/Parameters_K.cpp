#include "engine/platform/Parameters_K.h"

#include <cstdio>

#include "engine/core/ConsoleSink_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Globals.h"

float ParameterValues[kParameterCount] = {};
int32_t ParametersLoaded = -1;

namespace {

bool Ready = false;
// Which read the script that ends belongs to: only the latest fills the table.
long Reading = 0;

void ScriptEnded(bool whole, long tag) {
  if (tag == Reading) Ready = whole;
}

}  // namespace

void ReadParameters(int table) {
  Ready = false;
  ++Reading;  // a read still on its way no longer counts
  if (table < 0) {
    ParametersLoaded = -1;
    return;
  }
  ParametersLoaded = table;
  for (float& v : ParameterValues) v = 0.0f;
  char line[48];
  std::snprintf(line, sizeof line, "BSOURCE PARAM\\PP%03d.TSC", table);
  Console_K* cons = gData.Cons;
  ConsoleInterp_K* interp = cons ? cons->GetInterp() : nullptr;
  const int before = interp ? interp->NbFiles() : 0;
  ConsoleSink_K::Get().InterpCommand(line);
  interp = cons ? cons->GetInterp() : nullptr;
  // The script started (on top of the interpreter's stack) tells us its end.
  if (interp && interp->NbFiles() > before) {
    interp->Top()->onEnd = ScriptEnded;
    interp->Top()->endTag = ++Reading;
  }
}

bool ParametersReady() { return ParametersLoaded >= 0 && Ready; }

bool AddParameters(int index, float value) {
  if (ParametersLoaded < 0 || index < 0 || index >= kParameterCount) return false;
  ParameterValues[index] = value;
  return true;
}
