#include "game/creatures/JumpStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Jump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DashJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DegagJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DoubleJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
