#pragma once
// State functions of the creature state machine: landing on, waiting on and
// jumping from jump points.
#include "game/creatures/MoveStates.h"

class ObjPointJump_G;

int32_t PST_Func_LandPointJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandPointJumpJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandPointJumpJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitPointJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_JumpPointJump(CreaturesMove_G* mover, float dt, PCommand_K& command);

// The hand-over of the rat movement: the creature hops onto the jump point
// (LANDPOINTJUMPJUMP forced, then the point bound, since forcing a state lets
// go of it).
void PST_TOOLS_HopOntoPointJump(CreaturesMove_G* mover, ObjPointJump_G* point);
