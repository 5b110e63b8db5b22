#pragma once
// State functions of the creature state machine: skidding on slippery ground.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_SkidWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SkidRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SkidJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SkidDoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether skid ground is under the creature; false until the states are built.
bool PST_Tools_IsSkidUnder(CreaturesMove_G* mover);
