#pragma once
// Runs the program inside a benchmark as kalvu runs it: the entry's start-up
// with the game layer, the program's start (managers, "User.tsc"), frames of
// the frame loop with their end-of-frame check, and the close. Headless with
// fixed frames, so that the stream manager serves reads at once and runs
// repeat. The host's arenas and the heap are laid out anew for the program
// and again after it, for the benchmarks that follow in the same process.
#include <cstdio>
#include <string>

#include "bench/Heap.h"
#include "engine/core/Memory_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "game/menus/GameLayer_G.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

namespace demo_program {

// Console and memory-status lines go to /dev/null while the program runs.
struct Quiet {
  Quiet() : saved(stdout) { stdout = std::fopen("/dev/null", "w"); }
  ~Quiet() {
    std::fclose(stdout);
    stdout = saved;
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
  std::FILE* saved;
};

// The entry's start-up on the disc folder; with startScript, ProgramMain's
// start as well ("User.tsc"), else only the managers.
inline void Start(const std::string& disc, bool startScript) {
  host::Options o;
  o.headless = true;
  o.fixedFrame = true;
  o.disc = disc;
  // What earlier benchmarks left lived in the heap about to be laid out anew.
  FreshGlobals();
  host::os::Shut();
  KalvuStartUp(o, GameLayer_G());
  if (startScript)
    ProgramStart();
  else
    ProgramInit();
}

// One frame as ProgramMain runs it; false when the frame ended the program's loop.
inline bool Frame() {
  _CoreMainLoop();
  return EndFrame() == 0;
}

// Frames until the level's game is shown with its player (the front end's
// game shows first, without one): how many it took, or -1 when it was not
// within maxFrames.
inline int FramesUntilGameShown(int maxFrames) {
  for (int f = 1; f <= maxFrames; ++f) {
    if (!Frame()) return -1;
    const Game_K* g = gData.GameMgr && gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    if (g && g->IsActive() && g->GetPlayer(0).GetPtr()) return f;
  }
  return -1;
}

inline void Stop() {
  CloseProgram();
  KalvuShutDown();
  FreshGlobals();
  host::os::Init();
  MemManager.Init();
}

}  // namespace demo_program
