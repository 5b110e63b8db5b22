// kalvu: the game on the engine, with our host layer standing in for the console.
#include "demo/CountedNew.h"
#include "engine/program/Program_K.h"
#include "game/menus/GameLayer_G.h"
#include "host/os/Os.h"

namespace {

// The button signals are held from before the libraries' and the sanitizers'
// start-up, which take a while: a press that comes meanwhile waits for the
// handler (installed before anything loads) instead of ending the process.
void HoldButtonSignalsFromTheStart(int, char**, char**) { host::os::HoldButtonSignals(); }

}  // namespace

// Run by the loader before any initialiser of the program or its libraries.
__attribute__((section(".preinit_array"), used)) void (*const kalvuHoldButtons)(int, char**, char**) =
    HoldButtonSignalsFromTheStart;

int main(int argc, char** argv) {
  if (CountingNew()) host::os::SetOutsideMemoryGauge(CountedNewFigures);
  return KalvuMain(argc, argv, GameLayer_G());
}
