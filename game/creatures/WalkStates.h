#pragma once
// State functions of the creature state machine: walking, running, stopping,
// turning round and falling, with the start-up, parking and empty states.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Init(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Invalid(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_INACTIVE(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UturnByCommand(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Walk(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Run(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RunEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Fall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_NearFall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RunUturnStart(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RunUturnEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Repulsed(CreaturesMove_G* mover, float dt, PCommand_K& command);
