#include "game/creatures/BallStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_LandBall(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_LandBallEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_BallWalking(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_DoesLandBall(CreaturesMove_G*) { return false; }
