#include "game/creatures/SkidStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_SkidWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
// Does nothing, by design.
int32_t PST_Func_SkidRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SkidJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SkidDoubleJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_Tools_IsSkidUnder(CreaturesMove_G*) { return false; }
