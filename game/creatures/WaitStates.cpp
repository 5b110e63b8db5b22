#include "game/creatures/WaitStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Wait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WaitRtc(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SmelloSearch(CreaturesMove_G*, float, PCommand_K&) { return 0; }
