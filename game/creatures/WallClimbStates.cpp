#include "game/creatures/WallClimbStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_WallClimbWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WallClimbMove(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WallClimbGetUp(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WallClimbGetDown(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_WallClimbLand(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_TOOLS_CanClimbWall(CreaturesMove_G*, PCommand_K&, ColLineResult_K&, bool, bool, const Vec3f&, float) { return false; }
