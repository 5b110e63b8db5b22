#pragma once
// State functions of the creature state machine: the hero's punch.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Punch(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether the creature punches; false until the state is built.
bool PST_TOOLS_DoesPunch(CreaturesMove_G* mover, PCommand_K& command);
