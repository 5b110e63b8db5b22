#pragma once
// State functions of the creature state machine: gliding with a flying object
// and landing from it.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_FlyLand(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Fly(CreaturesMove_G* mover, float dt, PCommand_K& command);
