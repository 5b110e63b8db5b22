#include "game/creatures/PointJumpStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_LandPointJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandPointJumpJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandPointJumpJumpEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WaitPointJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
// Does nothing, by design.
int32_t PST_Func_JumpPointJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
