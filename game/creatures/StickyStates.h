#pragma once
// State functions of the creature state machine: wading through sticky ground.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_StickyWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_StickyRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_StickyJumpTry(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether sticky ground is under the creature; false until the states are built.
bool PST_Tools_IsSkickyUnder(CreaturesMove_G* mover);
