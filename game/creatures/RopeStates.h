#pragma once
// State functions of the creature state machine: landing on, hanging from,
// walking, turning on and jumping from balance ropes.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_LandRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandRopeJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandRopeJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AggripRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UpAggripRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UturnRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WalkRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_JumpRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_FallAggripRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
