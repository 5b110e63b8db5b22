#pragma once
// State functions of the creature state machine: landing on, waiting on and
// jumping from jump points.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_LandPointJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandPointJumpJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandPointJumpJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitPointJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_JumpPointJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
