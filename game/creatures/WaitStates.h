#pragma once
// State functions of the creature state machine: standing still, waiting
// through a cut-scene and searching for a smell.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Wait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitRtc(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SmelloSearch(CreaturesMove_G* mover, float dt, PCommand_K& command);
