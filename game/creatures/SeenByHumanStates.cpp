#include "game/creatures/SeenByHumanStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_SeenByHuman(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_CaughtByHuman(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ReleasedByDog(CreaturesMove_G*, float, PCommand_K&) { return 0; }
