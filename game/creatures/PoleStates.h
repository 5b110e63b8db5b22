#pragma once
// State functions of the creature state machine: grabbing, swinging round,
// turning on and jumping off poles.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_PoleGrab(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleLoop(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleTurn(CreaturesMove_G* mover, float dt, PCommand_K& command);
