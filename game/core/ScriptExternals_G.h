#pragma once
// Free functions of the game layer that agents, missions, creature states and
// head-up display pages share: playing a level's cut-scene at once through
// console lines, a display model's three anchors, a spline's tangent, whether
// a node's agent is of a cloned class, an animation's action time, and a text
// cut into pieces at "*" marks. None of them keeps state.
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/Node_K.h"

class AnimatedAgent_K;
class Lod_K;
class Spline_K;

// Plays the cut-scene of the level named `world` (a level or a world name:
// the level found, its world names the world and the console lines): loads
// it into the next free cut-scene slot of the world's game unless it is
// already there, attaches it to `father` ("SetRtcFatherDummy", none when
// null) and plays it, all through lines pushed behind those waiting. The
// text and the flag are accepted and not used.
void EXT_NoStackLoadAndPlayRtc(const char* rtc, const char* world, const char* text, bool flag, const char* father);
// The centres of the model's spheres "HUD_TL", "HUD_TR" and "HUD_BL"; false
// at the first one missing (the anchors found before it are written).
bool GetHUDSpheresFromLod(Lod_K* lod, Vec3f& topLeft, Vec3f& topRight, Vec3f& bottomLeft);
// The unit tangent at a ratio of the spline's length, from the chord 0.01
// either side (held inside 0..1); a chord too short to turn is left as it is.
// With a node, in world space; without, in the spline's space.
void EXT_GetTangentFromSpline(Spline_K* spline, Node_KHdl node, float ratio, Vec3f& tangent);
void EXT_GetTangentFromSpline(Spline_K* spline, float ratio, Vec3f& tangent);
// The node's agent is of a class cloned from the class named so.
bool IsCloned(Node_K* node, const Name_K& source);
// Seconds into the agent's animation of that number at which the action
// message (11) is raised on the node track (any track when negative), at the
// speed of its player's first slot; -1 when unknown.
float GetAnimationActionTime(AnimatedAgent_K* agent, long animation, long track);
// How far the agent's first animation slot has played past the action time
// of its animation number `animation`, as a fraction of what is left after
// it; -1 before the action or when unknown.
float GetPercentAfterAction(AnimatedAgent_K* agent, long animation, long track);
// Cuts the text at its "*" marks into at most 8 pieces (the eighth runs to
// the end): their starts and lengths into the arrays of 8.
void PrecalcDecoupage(const char* text, long& count, const char** starts, long* lengths);
