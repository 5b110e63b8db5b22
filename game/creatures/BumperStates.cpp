#include "game/creatures/BumperStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_BumpersLink(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_BumpersEject(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_BumpersJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_BumpersCancel(CreaturesMove_G*, float, PCommand_K&) { return 0; }
BaseObject_K* PST_Tools_IsBumperOK(CreaturesMove_G*, PCommand_K&) { return nullptr; }
