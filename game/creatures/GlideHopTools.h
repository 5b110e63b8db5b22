#pragma once
// The tools that carry a creature along a set path instead of by physics
// while it settles onto a rope, a beam, a bumper, a jump point or a ball: the
// glide, a straight move from where the state began to a target, timed by a
// duration or by the speed the creature arrived with; and the link hop, a
// parabola over an apex a little above the higher end, timed by the run
// speed. Both are clocked by the time in the current state: a state begins
// one on its first frame and steps it every frame, the first included, and
// decides itself when it is over.
#include "engine/core/Math3D_K.h"

class CreaturesMove_G;

// Begins a glide to the target; with takeSpeed the creature's speed is taken
// (and zeroed), else the last glide's is kept.
void PST_ToolsInitSmoothPos(CreaturesMove_G* mover, const Vec3f& target, bool takeSpeed);
// Places the creature on the glide: it lasts `duration`, or less when the
// taken speed covers the distance sooner.
void PST_Tools_SmoothPos(CreaturesMove_G* mover, float duration);
// From the creature to the glide's target.
float PST_Tools_DistToSmoothPos(CreaturesMove_G* mover);
// Begins a hop to the target and times it.
void PST_TOOLS_CalcTimeForLink(CreaturesMove_G* mover, const Vec3f& target);
// Places the creature on the hop; the target may have moved since it began.
void PST_TOOLS_UpdateTimeForLink(CreaturesMove_G* mover, const Vec3f& target);
