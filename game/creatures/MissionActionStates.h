#pragma once
// State functions of the creature state machine: the semaphore, the push-lift,
// the static mission poses and the start of the shoot-target game.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Semaphore_Init(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Semaphore_Core(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PushLiftStart(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PushLiftEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PushLiftCurrent(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ShootTarget_Init(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_StaticWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_StaticAction(CreaturesMove_G* mover, float dt, PCommand_K& command);
