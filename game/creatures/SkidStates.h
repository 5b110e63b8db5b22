#pragma once
// State functions of the creature state machine: skidding on slippery ground
// (kind 5). The skid has a velocity of its own, which the stick only pushes,
// gravity pulls down the slope and a linear drag slows; the player stands,
// pushes, jumps and double-jumps keeping that momentum.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_SkidWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
// Does nothing, by design.
int32_t PST_Func_SkidRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SkidJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SkidDoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);

// A player (not the cook) standing on skid ground. A creature whose block has
// no skid tunables is on ordinary ground.
bool PST_Tools_IsSkidUnder(CreaturesMove_G* mover);
