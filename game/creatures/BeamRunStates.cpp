#include "game/creatures/BeamRunStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_LandBeamRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandBeamRunJumpEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandBeamRunJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WaitBeamRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WalkBeamRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
// Does nothing, by design.
int32_t PST_Func_JumpBeamRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_UTurnBeamRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
