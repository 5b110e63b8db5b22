#pragma once
// State functions of the creature state machine: landing on, hanging from,
// walking, turning on and jumping from balance ropes, and keeping the
// balance there: the creature's lean grows by itself, the stick moves it, and
// past a limit the creature nearly falls and catches itself. The rope tools
// below serve the beam states too.
#include "engine/core/Math3D_K.h"
#include "game/creatures/MoveStates.h"

int32_t PST_Func_LandRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandRopeJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_LandRopeJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AggripRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UpAggripRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WaitRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_UturnRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_WalkRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_JumpRope(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_FallAggripRope(CreaturesMove_G* mover, float dt, PCommand_K& command);

// The rope tools. Each asks the bound rope where the creature stands; a
// creature whose rope no longer answers (none bound, or its abscissa out of
// the rope) lets go and falls, as walking off an open end does, and the tool
// answers 1 (the state changed).
// Puts the creature on its rope point; 1.
int32_t PutPersoOnRope(CreaturesMove_G* mover);
// Turns the creature along the rope (reversed with turn, its lean with it)
// and, with balance, runs the balance update (settle: its settle mode); 1
// when the state changed.
int32_t OrientMoveOnRope(CreaturesMove_G* mover, float dt, bool balance, bool turn, bool settle);
// The balance: the lean and the up direction it gives; 1 on a near-fall.
int32_t UpdateAnglePenche(CreaturesMove_G* mover, float dt, bool turn, bool settle);
// Walks along the rope at the speed while the stick pushes forward; going to
// the state (stop flag) when it pushes elsewhere. 0 when the stick is
// released, else 1.
int32_t MovePlayerOnRope(CreaturesMove_G* mover, float dt, float speed, bool stop, MOVE_STATES state);

// The creature's rope point (the rope's curve raised by its radius) and the
// unit tangent there; false, the creature falling off, when the rope does
// not answer.
bool RopePointOf(CreaturesMove_G* mover, Vec3f& point, Vec3f* tangent);
// The upright normal of a rope of unit tangent t: perpendicular to it, in
// the vertical plane through it (world up for a level rope).
Vec3f RopeUprightNormal(const Vec3f& t);
// Lets go of the rope and falls: down at 0.8, no jump catching a rope for
// 0.3 s.
void FallOffRope(CreaturesMove_G* mover);
// A rope state's way out on a hit (drops the rope); true when it left.
bool RopeImpact(CreaturesMove_G* mover);
// The run force is longer than the length.
bool RunForceOver(const CreaturesMove_G* mover, float length);
// The creature's horizontal facing.
Vec3f FacingOf(CreaturesMove_G* mover);
// The state animation has played to its length.
bool RopeAnimFinished(CreaturesMove_G* mover, long anim);
// Cling-allowed, the move flag that lets the engine catch ledges: the rope
// and beam states clear it while the creature stands on them.
void ClearClinging(CreaturesMove_G* mover);
void SetClinging(CreaturesMove_G* mover);
// Plays one of the creature's sounds (flags 15).
void RopeSound(CreaturesMove_G* mover, long sound);
