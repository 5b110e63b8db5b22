#include "game/creatures/DeathStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Drown(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CheckPoint(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DeathBlur(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DeathEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
