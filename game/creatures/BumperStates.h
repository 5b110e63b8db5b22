#pragma once
// State functions of the creature state machine: linking to bumpers and
// catapults, being thrown by them or cancelling.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_BumpersLink(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BumpersEject(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BumpersJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BumpersCancel(CreaturesMove_G* mover, float dt, PCommand_K& command);

class BaseObject_K;
// The bumper a player enters from where it is; null (none) until the
// states are built.
BaseObject_K* PST_Tools_IsBumperOK(CreaturesMove_G* mover, PCommand_K& command);
