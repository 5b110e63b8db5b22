#pragma once
// State functions of the creature state machine: picking up, carrying,
// swinging a stick, hiding under, throwing and dropping objects.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_CarryStart(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryPickUp(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryEndBack(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryEndDrop(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryWalk(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryUseStick(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryHide(CreaturesMove_G* mover, float dt, PCommand_K& command);

// 0 when an object in reach was caught; 1 (none) until the states are built.
long PST_TOOLS_CheckCarryObject(CreaturesMove_G* mover, PCommand_K& command);
