#pragma once
// State functions of the creature state machine: sliding down slide ground and
// objects, and jumping while sliding.
#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

struct ColLineResult_K;

int32_t PST_Func_GlisMove(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisMoveImpact(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisMoveOnObject(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_GlisJump(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether slide ground is under the creature; false until the states are built.
bool PST_Tools_IsGlissadeUnder(CreaturesMove_G* mover, ColLineResult_K& hit, bool a, float reach);
bool PST_Tools_IsGlissadeObjectUnder(CreaturesMove_G* mover);
