#pragma once
// The integrators the locomotion states call once a frame to turn the run
// force into the creature's total speed (walking, dashing, falling), and the
// helpers that stop or force the horizontal speed. The collision pass then
// moves the creature by that speed.
#include "engine/core/Math3D_K.h"

class CreaturesMove_G;

// Every caller passes a factor of 1.
void PST_TOOLS_UpdateWalkSpeed(CreaturesMove_G* mover, float dt, float factor);
void PST_TOOLS_UpdateDashSpeed(CreaturesMove_G* mover, float dt);
// A zero h takes the run force at the run speed.
void PST_TOOLS_UpdateJumpSpeed(CreaturesMove_G* mover, float dt, const Vec3f& h);
void PST_TOOLS_ResetHSpeed(CreaturesMove_G* mover, float dt);
void PST_TOOLS_ResetSpeed(CreaturesMove_G* mover);
// With reverse set the creature faces against its motion.
void PST_TOOLS_ForceHSpeed(CreaturesMove_G* mover, float dt, const Vec3f& h, bool reverse);
