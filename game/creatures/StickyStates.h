#pragma once
// State functions of the creature state machine: wading through sticky
// ground (kind 6). A creature with the sticky ability trudges there at a
// fixed slow pace that follows the stick at once, and cannot jump off: a
// jump press only plays a failed jump.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_StickyWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_StickyRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_StickyJumpTry(CreaturesMove_G* mover, float dt, PCommand_K& command);

// A creature with the sticky ability standing on sticky ground. A creature
// whose block has no sticky walking speed is on ordinary ground.
bool PST_Tools_IsSkickyUnder(CreaturesMove_G* mover);
