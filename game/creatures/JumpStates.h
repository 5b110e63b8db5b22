#pragma once
// State functions of the creature state machine: jumps: the plain, dash and
// double jumps and the jump that frees a stuck creature.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Jump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DashJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DegagJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
