#include "game/creatures/MissionActionStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Semaphore_Init(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Semaphore_Core(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PushLiftStart(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PushLiftEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PushLiftCurrent(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ShootTarget_Init(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_StaticWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_StaticAction(CreaturesMove_G*, float, PCommand_K&) { return 0; }
