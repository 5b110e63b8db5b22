#pragma once
// State functions of the creature state machine: landing on and walking a
// rolling ball.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_LandBall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandBallEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BallWalking(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether the creature lands on a ball; false until the states are built.
bool PST_DoesLandBall(CreaturesMove_G* mover);
