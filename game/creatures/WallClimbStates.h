#pragma once
// State functions of the creature state machine: climbing walls whose
// surfaces are marked climbable (ground kind 4). The climb is no physics:
// each frame short rays find the wall's surface and the creature is placed
// against it, facing it; it moves onto the wall in a straight line, clings,
// moves over it in eight directions with the stick, gets up at the top and
// down at the bottom, or jumps off.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

struct ColLineResult_K;

int32_t PST_Func_WallClimbWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbMove(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbGetUp(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbGetDown(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WallClimbLand(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Whether a climbable wall is in front: two rays along the node's forward
// axis, from `offset` and 0.15 above it, 0.2 + extraReach long, must both
// meet climbable surfaces; with needsUse the pad's CONTEXT_USE must be held.
// The refinement casts the rays again straight into the wall found, keeping
// the first hit when they miss (at a corner). The hit record gets the hit.
bool PST_TOOLS_CanClimbWall(CreaturesMove_G* mover, PCommand_K& command, ColLineResult_K& hit, bool needsUse,
                            bool refine, const Vec3f& offset, float extraReach);
// Whether the creature can climb over the top, or step down onto the ground
// below, here; when it can it is already placed there, its collision off
// until the mover's next update.
bool PST_TOOLS_CanClimbWallGetUp(CreaturesMove_G* mover);
bool PST_TOOLS_CanClimbWallGetDown(CreaturesMove_G* mover);

// The straight link from where the creature stands to a target: begun once
// (its duration: the horizontal distance at the run speed, or the distance
// itself in seconds without one), then placed every frame by the time in
// state, the last frame's target taken. No hop.
void PST_TOOLS_CalcTimeForLinkNoUp(CreaturesMove_G* mover, const Vec3f& target);
void PST_TOOLS_UpdateTimeForLinkNoUp(CreaturesMove_G* mover, const Vec3f& target);

// The moving animation by the stick's direction, from straight down (0)
// round through straight up (4) to straight down again (8).
extern const long WalClimbAnimTab[9];
// The entry of WalClimbAnimTab for a stick (x, z).
long PST_TOOLS_WallClimbAnim(float stickX, float stickZ);
