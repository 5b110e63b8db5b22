#pragma once
// State functions of the creature state machine: grabbing, swinging round,
// turning on and jumping off poles.
#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

int32_t PST_Func_PoleGrab(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleLoop(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PoleTurn(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether a pole can be caught now: CONTEXT_USE pressed less than `window`
// seconds ago but after the current state had run 0.05 s, a pole within 0.2
// of the hands, and one behind the creature only while it is nearly still.
// A pole caught is bound as the current rope.
bool PST_TOOLS_CanGrabPole(CreaturesMove_G* mover, PCommand_K& command, float window);
// The same with the frame's command as the mover keeps it.
bool PST_TOOLS_CanGrabPole(CreaturesMove_G* mover, float window);
// Where the hands hold a bar: between the two hand bones, or, for a body
// without them, the creature's height above its feet.
Vec3f PST_TOOLS_PoleGripPoint(CreaturesMove_G* mover);
