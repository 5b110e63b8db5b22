#pragma once
// State functions of the creature state machine: grabbing a ledge and climbing
// onto it.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Grab(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Climb(CreaturesMove_G* mover, float dt, PCommand_K& command);
