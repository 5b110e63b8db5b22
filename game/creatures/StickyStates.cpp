#include "game/creatures/StickyStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_StickyWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_StickyRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_StickyJumpTry(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_Tools_IsSkickyUnder(CreaturesMove_G*) { return false; }
