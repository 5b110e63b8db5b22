#pragma once
// State functions of the creature state machine: walking, running, stopping,
// turning round and falling, with the start-up, parking and empty states,
// and the tools they share: the ledge test, the sector of the motion
// against the facing and the choice of the run animation.
#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Init(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Invalid(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_INACTIVE(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UturnByCommand(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Walk(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Run(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RunEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Fall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_NearFall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RunUturnStart(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RunUturnEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Repulsed(CreaturesMove_G* mover, float dt, PCommand_K& command);

// The directions of the nine 45 degree sectors, anticlockwise from the front
// (the last is the front again).
extern const Vec3f MoveAnimDirTab[9];
// A player at a ledge: no ground just ahead and nothing in the way.
bool PST_TOOLS_NearFalling(CreaturesMove_G* mover, float dt, PCommand_K& command);
// The sector (0 to 8) from the facing wanted to the motion.
int PST_TOOLS_GetAnimationDir(CreaturesMove_G* mover);
// Picks the run animation (and, for players and chasers, the walk direction).
void PST_TOOLS_ManageRunAnimation(CreaturesMove_G* mover, float dt, PCommand_K& command);
