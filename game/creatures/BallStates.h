#pragma once
// State functions of the creature state machine: landing on and walking a
// rolling ball.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_LandBall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandBallEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BallWalking(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether a player lands on a walking ball now (not within a second of
// leaving one); the ball is recorded in ballMover.
bool PST_DoesLandBall(CreaturesMove_G* mover);
// The sector (0 to 8, 0 along the creature's facing, 4 against it) of the
// ball's motion, -1 while it moves slower than 0.1 or no ball resolves.
long PST_TOOLS_GetBallAnimation(CreaturesMove_G* mover);
// The walking animation of each sector.
extern const long BallWalkAnimTab[9];
