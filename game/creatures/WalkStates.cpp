#include "game/creatures/WalkStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Init(CreaturesMove_G*, float, PCommand_K&) { return 0; }
// Does nothing, by design.
int32_t PST_Func_Invalid(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_INACTIVE(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_UturnByCommand(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Walk(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Run(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_RunEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Fall(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_NearFall(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_RunUturnStart(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_RunUturnEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Repulsed(CreaturesMove_G*, float, PCommand_K&) { return 0; }
