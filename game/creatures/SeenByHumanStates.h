#pragma once
// State functions of the creature state machine: a player seen by a guard
// (two camera shots of the catcher reaching for it), held in the catcher's
// hand until it shakes itself free or dies, or let go by the dog; and the
// test by which the player's mover decides that it has been seen.
#include "game/core/CAM_COMMUNICATION.h"
#include "game/creatures/MoveStates.h"

// A player whose sight gauge is full and whom a creature sees, or whom only
// wandering guards threaten.
bool PST_IsSeenByHuman(CreaturesMove_G* mover);

int32_t PST_Func_SeenByHuman(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CaughtByHuman(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ReleasedByDog(CreaturesMove_G* mover, float dt, PCommand_K& command);

// The record each update of these states starts its camera commands from.
CAM_COMMUNICATION PST_CatchCameraRecord();
