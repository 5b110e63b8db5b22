// libFuzzer target: a whole script run by the console's interpreter (blocking,
// as the menus' scripts are), with every command the program registers, then
// the frames that run what it queued or left to read. The disc holds the demo
// disc, so a script may load its level. Seeds: the demo disc's scripts.
#include <cstddef>
#include <cstdint>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Globals.h"
#include "fuzz/FuzzProgram.h"

namespace {
bool Idle() {
  const Console_K* cons = gData.Cons;
  const ConsoleInterp_K* interp = cons->GetInterp();
  return (!interp || !interp->IsActive()) && cons->NbPushedCommand() == 0 && !gData.ClassMgr->IsBigFileOpened();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartProgram();
  if (ConsoleInterp_K* interp = GetConsoleInterp()) interp->Start(reinterpret_cast<const char*>(data), static_cast<long>(size));
  fuzz::RunFrames(120, Idle);
  fuzz::Reset();
  return 0;
}
