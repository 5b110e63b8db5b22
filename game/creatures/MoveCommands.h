#pragma once
// The executors of the AI commands that move a character by steering: each
// computes a point or a direction and writes it into the frame's pad command
// as its stick and movement direction, so that the ordinary locomotion states
// walk the character there. GotoAbsPos is also the steering routine the other
// steering executors end with.
#include "game/creatures/PCom_K.h"

class Node_K;
class Spline_K;

// The most enemies, nearest to the player first, that run their patterns.
inline constexpr long kMaxPatternEnemies = 12;

// Steers toward `pos` at `speed` (at least 0.1 while moving); within a
// non-negative `radius` both sticks are zero. 1 still moving, 0 arrived.
int SteerTo(CreaturesMove_G* m, PCommand_K& cmd, const Vec3f& pos, float speed, float radius);
// True when the enemy's patterns must stand this frame: the freeze flag is
// set or the creature is not among the enemies nearest to the player.
bool EnemyGateShut(const CreaturesMove_G* m);

int GotoAbsPos(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int GotoRelDir(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int GotoNode(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int WaitFor(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Say(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Restart(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int AvoidNode(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int FollowSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int FollowSplineConstraint(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int GoRound(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int GoLine(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int GoSquare(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int DontMove(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int DoNothing(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int StayAttack(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Chase(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);

// The shared spline tracking of the spline followers: the first frame's
// set-up (also resolving the spline node), then, while the spline is there,
// the steering point along it. `looping` wraps past the end instead of
// stopping there; `lookAhead` is in length units (0: from the speed).
void SplineTrackingSetUp(CreaturesMove_G* m, PCom_K& com);
// False when the command's spline is missing (or of no length).
bool SplineTracking(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com, bool looping);
// Moves `trackRatio` on to the spline point nearest the creature within the
// ratio window [trackRatio, trackRatio + l] just ahead of its progress (a
// path that passes near itself is not skipped), never back.
void SplineProgressAhead(CreaturesMove_G* m, Node_K* node, const Spline_K* spline, float l);
