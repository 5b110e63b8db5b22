#include "game/creatures/ControlPanelStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_ControlPanelWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ControlPanelStrafLeft(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ControlPanelStrafRight(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ControlPanelActionLeft(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ControlPanelActionRight(CreaturesMove_G*, float, PCommand_K&) { return 0; }
