#pragma once
// State functions of the creature state machine: standing still while a
// fishing mission runs.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_FishingWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
