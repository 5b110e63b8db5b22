#pragma once
// State functions of the creature state machine: grabbing, swinging round,
// turning on and jumping off poles.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_PoleGrab(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleLoop(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleTurn(CreaturesMove_G* mover, float dt, PCommand_K& command);
// A jumping creature within reach of a pole it can catch.
bool PST_TOOLS_CanGrabPole(CreaturesMove_G* mover, float reach);
