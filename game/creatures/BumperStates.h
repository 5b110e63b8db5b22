#pragma once
// State functions of the creature state machine: linking to bumpers and
// catapults, being thrown by them or cancelling.
#include "game/creatures/MoveStates.h"

class CreatureBumper_G;

int32_t PST_Func_BumpersLink(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BumpersEject(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BumpersJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_BumpersCancel(CreaturesMove_G* mover, float dt, PCommand_K& command);

// The usable bumper pad a player stands on, null when none: immediate pads
// always, compression pads and catapults only with CONTEXT_USE held. The
// rat movement stores it in currentBumper and forces BUMPERSLINK.
CreatureBumper_G* PST_Tools_IsBumperOK(CreaturesMove_G* mover, PCommand_K& command);
