#pragma once
// State functions of the creature state machine: a hero seen and caught by a
// human, or released by the dog.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_SeenByHuman(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CaughtByHuman(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ReleasedByDog(CreaturesMove_G* mover, float dt, PCommand_K& command);
