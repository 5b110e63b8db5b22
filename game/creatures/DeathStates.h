#pragma once
// State functions of the creature state machine: drowning, dying with the
// death cut-scene and returning to the last checkpoint.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Drown(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CheckPoint(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DeathBlur(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DeathEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
