// The creature's program of AI commands. Until the executors are built no
// command runs: the program answers as if exhausted.
#include "game/creatures/CreaturesMove_G.h"

int CreaturesMove_G::GetMachineCommand(float, PCommand_K&) { return 0; }

void CreaturesMove_G::ReStartCommandStack() {
  commandIndex = 0;
  lastRunCommand = -1;
}

void CreaturesMove_G::ResetCommandStack() {
  // Emptied, its storage kept for the next program.
  commandStack.Empty();
  ReStartCommandStack();
}
