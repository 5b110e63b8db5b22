#pragma once
// State functions of the creature state machine: dashing, falling and bumping
// out of a dash, and turning round at speed.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Dash(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DashFall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DashBump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DashUturnStart(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DashUturnEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
