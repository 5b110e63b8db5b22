#pragma once
// State functions of the creature state machine: the hero's punch.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Punch(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether a player punches: one punch for each swing of the controller
// (the shake value below -0.6, then back to 0 or above before the next).
bool PST_TOOLS_DoesPunch(CreaturesMove_G* mover, PCommand_K& command);
