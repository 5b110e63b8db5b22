#pragma once
// State functions of the creature state machine: waiting (with a player's
// idle variations), parked during a cut-scene, and the smell search.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Wait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitRtc(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SmelloSearch(CreaturesMove_G* mover, float dt, PCommand_K& command);

// A player holding the search button for a fifth of a second, where the
// level lets it search.
bool PST_DoesSmelloSearch(CreaturesMove_G* mover, float dt, PCommand_K& command);
