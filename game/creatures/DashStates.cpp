#include "game/creatures/DashStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Dash(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DashFall(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DashBump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DashUturnStart(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DashUturnEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
