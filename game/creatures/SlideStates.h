#pragma once
// State functions of the creature state machine: sliding down slide ground and
// objects, and jumping while sliding.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_GlisMove(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisMoveImpact(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisMoveOnObject(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
