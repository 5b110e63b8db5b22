#include "game/creatures/RopeStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_LandRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandRopeJumpEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandRopeJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AggripRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_UpAggripRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WaitRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_UturnRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WalkRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
// Does nothing, by design.
int32_t PST_Func_JumpRope(CreaturesMove_G*, float, PCommand_K&) { return 1; }
int32_t PST_Func_FallAggripRope(CreaturesMove_G*, float, PCommand_K&) { return 0; }
