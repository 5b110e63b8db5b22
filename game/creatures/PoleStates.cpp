#include "game/creatures/PoleStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_PoleGrab(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PoleLoop(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PoleJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PoleTurn(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_TOOLS_CanGrabPole(CreaturesMove_G*, float) { return false; }
