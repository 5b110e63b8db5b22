#pragma once
// State functions of the creature state machine: landing on, standing and
// walking on, turning on and jumping off beams.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_LandBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandBeamRunJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandBeamRunJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WalkBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_JumpBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UTurnBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command);
