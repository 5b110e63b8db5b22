#include "game/creatures/PunchStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Punch(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_TOOLS_DoesPunch(CreaturesMove_G*, PCommand_K&) { return false; }
