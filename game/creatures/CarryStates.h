#pragma once
// State functions of the creature state machine: picking up, carrying,
// swinging a stick, hiding under, throwing and dropping objects; and the tests
// the other states ask about a carried object.
#include <cstdint>

#include "game/creatures/MoveStates.h"

class ObjectThrow_K;

int32_t PST_Func_CarryStart(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryPickUp(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryEndBack(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryEndDrop(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryWalk(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryUseStick(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_CarryHide(CreaturesMove_G* mover, float dt, PCommand_K& command);

// What the pad asks about carrying. Carrying: 1 throw, 2 keep. Not carrying:
// 0 when the grab caught an object in reach (pendingCarryObject), 2 when none
// was in reach, 1 when the pad asked for no grab.
long PST_TOOLS_CheckCarryObject(CreaturesMove_G* mover, PCommand_K& command);
// A player carrying a stick swings it; a player carrying a cover hides.
bool PST_DoesUseStick(CreaturesMove_G* mover, PCommand_K& command);
bool PST_DoesUseHide(CreaturesMove_G* mover, PCommand_K& command);

// The kind flags of the carried object (0 when nothing is carried).
unsigned long PST_TOOLS_CarriedKindFlags(CreaturesMove_G* mover);
// The carry states' answer to a player hit reported this frame: a cover
// takes it (and without "SHIELD" breaks), a "SHIELD" cover blocks all but the
// strong hits (walking: a wider set), anything else is dropped for IMPACT.
// True when the state changed; false when the cover blocked the hit. With
// coverOnly an uncovered hit is left alone.
bool PST_TOOLS_CarryHit(CreaturesMove_G* mover, bool walking, bool coverOnly);
// The first frame of a throw: whether the object's way out in front is
// blocked by the world.
bool PST_TOOLS_IsThrowBlocked(CreaturesMove_G* mover, ObjectThrow_K& carried);
