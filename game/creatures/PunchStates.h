#pragma once
// State functions of the creature state machine: the hero's punch.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Punch(CreaturesMove_G* mover, float dt, PCommand_K& command);
