#pragma once
// The tests the state functions share about the ground, the water, the pad
// and the creatures around, the magnet pull of jumps, the platform message,
// a world ray that leaves the creature out, and questions about player 0.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"

class Camera_K;
class World_K;
class CreaturesMove_G;
struct PCommand_K;
struct ColLineResult_K;
struct Segment_K;

// Ground within the tunable reach and the engine's contact.
bool PST_TOOLS_IsGroundUnderFeetNow(const CreaturesMove_G* mover);
// Stays true for half a second after the ground is lost.
bool PST_TOOLS_IsGroundUnderFeet(const CreaturesMove_G* mover);
// With the speed check, only while coming down at the fall speed (a block
// without one is reported once). Never for a creature without gravity.
bool PST_TOOLS_IsFalling(CreaturesMove_G* mover, bool speedCheck);
// Whether the creature is among the n nearest to the players.
bool PST_TOOLS_IsCloseEnemyNb(const CreaturesMove_G* mover, long n);
// The depth of the water the creature stands in, and how far that is beyond
// the depth from which it counts.
float PST_TOOLS_GetRealWaterDepth(const CreaturesMove_G* mover);
float PST_TOOLS_GetWaterDepth(const CreaturesMove_G* mover);

bool PST_DoesJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
// The last argument has no effect.
bool PST_DoesDash(CreaturesMove_G* mover, float dt, PCommand_K& command, bool flag);
bool PST_TOOLS_DoesGrab(const CreaturesMove_G* mover);
bool PST_TOOLS_CanGrab(CreaturesMove_G* mover);
// A player pushed off another creature or a carried object it stands on.
bool PST_TOOLS_IsRepulsed(CreaturesMove_G* mover);
// Pulls a jumping creature toward the nearest magnet point in reach.
void PST_TOOLS_CheckMagnet(CreaturesMove_G* mover, float dt);
// Tells the timed platform a player stands on; true when there is one.
bool PST_TOOLS_ManagePlatForm(CreaturesMove_G* mover);
// The world ray with the creature's own collision off: true on a hit whose
// surface flags, masked, equal the wanted flags (all ones: any surface).
bool PST_TOOLS_GetCreatureCollisionRay(CreaturesMove_G* mover, const Segment_K& segment, ColLineResult_K& result,
                                       uint64_t wanted, uint64_t mask);

// Player 0: false, or 10000 for the distance, without one.
bool GetPlayerPos(Vec3f& out);
bool GetPlayerFront(Vec3f& out);
float GetPlayerDist(const Vec3f& pos);
// The camera on the camera node of player 0's viewport; null without player
// 0, its viewport or a camera there.
Camera_K* GetPlayerCamera();

// The streamed zones of the current (first) game's world. A zone counts once
// its piece is asked for (loading, loaded or going); it is active once its
// piece is loaded, and streaming runs while one is still loading.
// True when the first counted zone holding (x, z) is active, and when none
// holds it or there is no world.
bool IsInActiveStreamZone(const Vec3f& pos);
// True while some zone's piece is loading; false without a world.
bool IsStreamActive();
// Keeps the list equal to the active zones holding (x, z) (zones not counted
// are left as they are); true when it changed.
bool HasStreamZoneStateChanged(const Vec3f& pos, DynArray_K<unsigned short, 32, 0, 0, 4>& zones);
// The same questions about the zones of a given world (null: no world).
bool IsInActiveStreamZone(World_K* world, const Vec3f& pos);
bool IsStreamActive(World_K* world);
bool HasStreamZoneStateChanged(World_K* world, const Vec3f& pos, DynArray_K<unsigned short, 32, 0, 0, 4>& zones);
