#pragma once
// State functions of the creature state machine: gliding with a flying object
// and landing from it; and the test that lets a player glide.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_FlyLand(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Fly(CreaturesMove_G* mover, float dt, PCommand_K& command);

// A player carrying a flying object that falls, or that an updraft stronger
// than the glide's fall holds.
bool PST_DoesFly(CreaturesMove_G* mover, PCommand_K& command);
