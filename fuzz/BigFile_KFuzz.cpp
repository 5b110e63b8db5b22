// libFuzzer target: a big file read by the program as a level's file is,
// through the stream thread and the big-file reader, with every class the
// program registers, so that every record kind (worlds, nodes, grids, levels
// of detail, zones, graphs, volumes, sub-worlds, ...) is loaded, completed
// and collected again. Seeds: the demo disc's big files.
#include <cstddef>
#include <cstdint>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "fuzz/FuzzProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartProgram();
  fuzz::WriteDiscFile("WORLD/FUZZ.DRV", data, size);
  gData.Cons->InterpCommand("OpenBF WORLD\\FUZZ");
  // Every step of a load advances or gives up; the bound only guards the run.
  fuzz::RunFrames(400, [] { return !gData.ClassMgr->IsBigFileOpened(); });
  // A world of the demo's name is played a little, as the level's script does.
  if (!gData.ClassMgr->GetObjectByName(Name_K("DEMO"), Name_K("World_K")).IsNull()) {
    gData.Cons->InterpCommand("SetGame DEMO 1");
    gData.Cons->InterpCommand("AddGamePlayer DEMO 1 PLAYER01");
    gData.Cons->InterpCommand("ActivateGame DEMO");
    fuzz::RunFrames(3);
  }
  fuzz::Reset();
  return 0;
}
