#pragma once
// State functions of the creature state machine: jumps: the plain, dash and
// double jumps and the jump that frees a stuck creature; and the ballistic
// jump they share with the other jumping states: planned once from a height,
// a length and a horizontal speed, then integrated each frame with a constant
// gravity and a horizontal speed that decays geometrically over the planned
// duration.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

// Plans a jump (height, length, horizontal speed, decay c in (0, 1), landing
// height offset) and sets the vertical speed. A plan that cannot be made (a
// length or speed not above 0, a decay outside (0, 1), a figure that is not
// finite) starts no jump: no start speed, the running gravity, reported once
// a creature.
void PST_TOOLS_DynamicJump(CreaturesMove_G* mover, float height, float length, float speed, float decay,
                           float heightOffset);
// Plans a jump that lands on the point.
void PST_TOOLS_DynamicJumpGoto(CreaturesMove_G* mover, Vec3f& target, float height, float speed, float decay);
// One frame of a planned jump steered by the run force (or its own direction).
void PST_TOOLS_UpdateDynamicJumpSpeed(CreaturesMove_G* mover, float dt, bool useJumpDirection, bool faceBackward,
                                      bool slowFall);
// One frame of a planned jump that keeps its direction, bent by the stick.
void PST_TOOLS_UpdateDynamicConstraintJumpSpeed(CreaturesMove_G* mover, float dt, bool face, bool useJumpDirection,
                                                float brake, float steer);
// The planned positions at firstTime, firstTime + step, ... (the fall-speed
// floor of the total speed is not applied).
void PST_TOOLS_GetNextJumpPositions(CreaturesMove_G* mover, long count, Vec3f* out, float firstTime, float step);
// A player's extra jump voice (sound 90) at a random pitch, while the game's
// switch for it is on; the jumping states play it with their jump sound.
void PST_TOOLS_PlayJumpVoice(CreaturesMove_G* mover);
// A rising player touches a ceiling.
bool PST_TOOLS_CheckCeil(CreaturesMove_G* mover, float dt);

int32_t PST_Func_Jump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DashJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DegagJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
