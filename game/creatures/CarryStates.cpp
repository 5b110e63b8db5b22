#include "game/creatures/CarryStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_CarryStart(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryPickUp(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryEndBack(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryEndDrop(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryWalk(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryUseStick(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CarryHide(CreaturesMove_G*, float, PCommand_K&) { return 0; }
long PST_TOOLS_CheckCarryObject(CreaturesMove_G*, PCommand_K&) { return 1; }
