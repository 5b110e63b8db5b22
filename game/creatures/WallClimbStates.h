#pragma once
// State functions of the creature state machine: climbing walls and getting up
// or down at their ends.
#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

struct ColLineResult_K;

int32_t PST_Func_WallClimbWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbMove(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbGetUp(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbGetDown(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbLand(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether a climbable wall is ahead; false until the states are built.
bool PST_TOOLS_CanClimbWall(CreaturesMove_G* mover, PCommand_K& command, ColLineResult_K& hit, bool a, bool b, const Vec3f& dir, float add);
