#pragma once
// State functions of the creature state machine: climbing walls and getting up
// or down at their ends.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_WallClimbWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbMove(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbGetUp(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbGetDown(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbLand(CreaturesMove_G* mover, float dt, PCommand_K& command);
