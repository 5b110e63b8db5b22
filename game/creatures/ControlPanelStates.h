#pragma once
// State functions of the creature state machine: working a control panel:
// stepping left and right and acting on it.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_ControlPanelWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ControlPanelStrafLeft(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ControlPanelStrafRight(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ControlPanelActionLeft(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ControlPanelActionRight(CreaturesMove_G* mover, float dt, PCommand_K& command);
