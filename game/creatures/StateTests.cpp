/*
 * Answers what the creature states ask before they act: ground, falling and water, jump and dash
 * input, magnets and repulsion, the player's place and the streamed zones. Simple tests read flags
 * and tunables kept on the mover or ask the game services; the collision ray and the zone tests
 * query the world. A missing agent, node or world gives a fixed answer instead of an error. Some
 * calls do more than test: the magnet changes the total speed, the platform check sends a message,
 * and the zone comparison updates the caller's list.
 */
#include "game/creatures/StateTests.h"

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {
using creature_state_tools::kGrabWanted;
using creature_state_tools::kOnGround;
constexpr uint64_t kNoDecorEvent = MoverHigh(0x2);
constexpr uint8_t kFallSpeedReported = 0x8;

constexpr uint32_t kWaterMaterial = 1;
constexpr uint64_t kCreatureRayMask = 0x000002E30000000Aull;
constexpr uint32_t kKindRepulses = 0x80000000u;
constexpr uint32_t kKindCreature = 0x2;
constexpr uint32_t kKindCarriable = 0x1000000;
constexpr uint32_t kKindTimedPlatform = 0x800;
constexpr int kPlatformMessage = 105;

bool OnWater(const CreaturesMove_G* mover) {
  return (static_cast<uint32_t>(mover->groundFlags >> 18) & 0xF) == kWaterMaterial;
}

// True also proves that agentPtr is set; PST_TOOLS_IsRepulsed and PST_TOOLS_ManagePlatForm use the
// pointer on the strength of it.
bool IsPlayer(CreaturesMove_G* mover) {
  return mover->agentPtr && CreatureGameServices_G::Get().IsPlayer(*mover->agentPtr);
}

Agent_K* AgentOfNode(const Node_KHdl& node) {
  Node_K* n = node.GetPtr();
  return n ? n->GetAgent().GetPtr() : nullptr;
}

// Pulls toward the point when it lies within reach and beyond the inner
// limit horizontally; true when it did.
bool Pull(CreaturesMove_G* mover, const Vec3f& point, float reach, float inner, float dt) {
  const Vec3f d = point - mover->GetPos(0);
  const float e = std::sqrt(d.x * d.x + d.z * d.z);
  // The reach is measured in three dimensions but the inner limit only horizontally, so a point
  // straight overhead does not pull. Written as negations, the tests also reject a NaN distance.
  if (!(d.GetNorm2() < reach * reach) || !(e > inner)) return false;
  // No step, no pull: the share of the distance has no time to cover.
  if (!(dt > 0.0f)) return false;
  Vec3f u(d.x, 0.0f, d.z);
  if (u.GetNorm2() > 0.000001f) u.Normalize();
  // The added speed covers the share given by tunable 130 of the horizontal distance in this
  // frame: 2 units away, a share of 0.1 and 0.02 s give 10 units per second, a step of 0.2.
  mover->SetTotalSpeed(mover->totalSpeed + u * (e * mover->Tunable(130) / dt));
  return true;
}
// The sub-world table has one state byte per piece: its loading bit stands
// for the zone's "streaming" flag and its loaded bit for the "active" flag;
// any bit set counts the zone.
constexpr uint8_t kZoneStreaming = SubWorldData_K::STATE_LOADING;
constexpr uint8_t kZoneActive = SubWorldData_K::STATE_LOADED;

World_K* CurrentWorld() {
  if (!gData.GameMgr || gData.GameMgr->GetGameCount() == 0) return nullptr;
  const Game_K* game = gData.GameMgr->GetGame(0);
  return game ? game->GetWorldPtr() : nullptr;
}

bool Counted(const SubWorldData_K& zone) { return zone.state != 0; }

// Zones are areas on the ground plane: x and z are tested and the height is ignored.
bool Holds(const SubWorldData_K& zone, const Vec3f& pos) { return zone.range.Inside(Vec2f(pos.x, pos.z)); }
}  // namespace

bool PST_TOOLS_IsGroundUnderFeetNow(const CreaturesMove_G* mover) {
  // Needs both the contact flag and a height within tunable 111, so a contact reported while the
  // creature is higher up does not count.
  return mover->heightAboveGround <= mover->Tunable(111) && mover->HasFlag(kOnGround);
}

bool PST_TOOLS_IsGroundUnderFeet(const CreaturesMove_G* mover) { return mover->groundedRecently != 0; }

// Without speedCheck, being off the ground is enough. With it the creature must also be descending
// fast enough: for a tunable 104 of 3, the vertical speed has to be -3 or lower.
bool PST_TOOLS_IsFalling(CreaturesMove_G* mover, bool speedCheck) {
  // A creature that moves without the decor has no gravity and no ground
  // test (its air time already counts it as grounded): it never gets the
  // contact a fall lands on, so it is never falling.
  if (mover->eventFlags & kNoDecorEvent) return false;
  if (PST_TOOLS_IsGroundUnderFeetNow(mover)) return false;
  if (!speedCheck) return true;
  const float fallSpeed = mover->Tunable(104);
  // Reported once per creature, through its own bit in the field that the ground tunables use as
  // well.
  if (!(fallSpeed > 0.0f) && !(mover->groundTunablesReported & kFallSpeedReported)) {
    mover->groundTunablesReported |= kFallSpeedReported;
    ConsoleSink_K::PrintErrorString(0, "%s: no fall speed (tunable 104): it falls as soon as it leaves the ground",
                                    mover->nodePtr ? mover->nodePtr->GetDebugName() : "A creature");
  }
  return mover->totalSpeed.y <= -fallSpeed;
}

bool PST_TOOLS_IsCloseEnemyNb(const CreaturesMove_G* mover, long n) { return mover->distanceRank <= n; }

float PST_TOOLS_GetRealWaterDepth(const CreaturesMove_G* mover) {
  return OnWater(mover) ? mover->depthValue : 0.0f;
}

// Depth beyond tunable 121, the same start as the water push of the walk integrator. At a depth of
// 1.5 with the tunable at 1 this gives 0.5, where PST_TOOLS_GetRealWaterDepth gives 1.5.
float PST_TOOLS_GetWaterDepth(const CreaturesMove_G* mover) {
  if (!OnWater(mover)) return 0.0f;
  const float from = mover->Tunable(121);
  return mover->depthValue < from ? 0.0f : mover->depthValue - from;
}

bool PST_DoesJump(CreaturesMove_G* mover, float, PCommand_K& command) {
  return mover->agentPtr && CreatureGameServices_G::Get().HasJump(*mover->agentPtr) &&
         command.buttons[PCommand_K::JUMP].pressed;
}

// A dash needs a player with empty hands and the ability, the button held and the stick pushed
// almost fully. It reads held where the jump test reads pressed, so it stays true for as long as
// the button is down.
bool PST_DoesDash(CreaturesMove_G* mover, float, PCommand_K& command, bool) {
  if (!mover->GetIsPlayerFlag() || mover->GetCarrying().GetPtr() || !mover->agentPtr) return false;
  return CreatureGameServices_G::Get().HasDash(*mover->agentPtr) && command.buttons[PCommand_K::DASH].held &&
         command.stick.GetNorm() >= 0.9f;
}

bool PST_TOOLS_DoesGrab(const CreaturesMove_G* mover) { return mover->HasFlag(kGrabWanted); }

bool PST_TOOLS_CanGrab(CreaturesMove_G* mover) { return mover->GetIsPlayerFlag(); }

// Applies only to a player who is repulsing, and depends on what owns the ground node underfoot.
// Repulsing and creature kinds count at once; a carriable object counts only while something
// carries it.
bool PST_TOOLS_IsRepulsed(CreaturesMove_G* mover) {
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  if (!IsPlayer(mover) || !game.IsRepulsing(*mover->agentPtr)) return false;
  Agent_K* owner = AgentOfNode(mover->groundHitNode);
  if (!owner) return false;
  const uint32_t kind = game.GetClassKindFlags(*owner);
  if (kind & (kKindRepulses | kKindCreature)) return true;
  if (!(kind & kKindCarriable)) return false;
  auto* moving = dynamic_cast<MovingAgent_K*>(owner);
  auto* carried = moving ? dynamic_cast<ObjectThrow_K*>(moving->GetObjectMove().GetPtr()) : nullptr;
  return carried && carried->GetCarrying().GetPtr();
}

void PST_TOOLS_CheckMagnet(CreaturesMove_G* mover, float dt) {
  if (!mover->agentPtr) return;
  const float h = CreatureGameServices_G::Get().GetPersoHeight(*mover->agentPtr);
  // Both limits scale with the creature's height: at a height of 2, a tunable 131 of 3 reaches 6
  // units.
  const float reach = mover->Tunable(131) * h;
  const float inner = mover->Tunable(132) * h;
  const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
  const Vec3f pos = mover->GetPos(0);
  Vec3f point;
  // The bumper comes first, and the carrying magnet is tried only when the bumper did not pull, so
  // at most one pull is added per call.
  if (objects.GetBumperMagnetPoint(pos, point) && Pull(mover, point, reach, inner, dt)) return;
  if (objects.GetCarryingMagnetPoint(pos, point)) Pull(mover, point, reach, inner, dt);
}

// Each call that returns true also sends the platform its message, so this is not a test to repeat
// freely within a frame.
bool PST_TOOLS_ManagePlatForm(CreaturesMove_G* mover) {
  if (!IsPlayer(mover)) return false;
  Agent_K* platform = AgentOfNode(mover->GetSupportLink().node);
  if (!platform || !(CreatureGameServices_G::Get().GetClassKindFlags(*platform) & kKindTimedPlatform)) return false;
  mover->agentPtr->Send(kPlatformMessage, platform, -1612.0f);
  return true;
}

// Collision is switched off around the cast so that the creature does not hit itself, and is
// switched on again before any result is returned.
bool PST_TOOLS_GetCreatureCollisionRay(CreaturesMove_G* mover, const Segment_K& segment, ColLineResult_K& result,
                                       uint64_t wanted, uint64_t mask) {
  mover->CollisionOff();
  const Node_K* node = mover->nodePtr;
  World_K* world = node && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(node->GetWorldId()) : nullptr;
  const bool hit = world && world->GetCollisionLines(segment, result, kCreatureRayMask, 0);
  mover->CollisionOn();
  // The flags are tested after the cast, so result may be filled although this returns false. A
  // wanted value of all ones accepts any surface.
  return hit && (wanted == ~0ull || (result.flags & mask) == wanted);
}

// On false, out is left as it was, so callers must test the result before reading it.
bool GetPlayerPos(Vec3f& out) {
  Agent_K* player = CreatureGameServices_G::Get().GetPlayerAgent(0);
  Node_K* node = player ? player->GetNode().GetPtr() : nullptr;
  if (!node) return false;
  out = node->GetWorldTranslation();
  return true;
}

bool GetPlayerFront(Vec3f& out) {
  Agent_K* player = CreatureGameServices_G::Get().GetPlayerAgent(0);
  Node_K* node = player ? player->GetNode().GetPtr() : nullptr;
  if (!node) return false;
  out = node->GetRotInWorld() * VEC3F_FRONT;
  return true;
}

float GetPlayerDist(const Vec3f& pos) {
  Vec3f p;
  // Without a player the distance is 10000, so a test for nearness fails as if the player were far
  // away.
  return GetPlayerPos(p) ? (p - pos).GetNorm() : 10000.0f;
}

Camera_K* GetPlayerCamera() {
  const CreatureGameServices_G& services = CreatureGameServices_G::Get();
  Agent_K* player = services.GetPlayerAgent(0);
  const Game_K* game = player ? player->GetGame().GetPtr() : nullptr;
  const long vp = services.GetMainPlayerViewport();
  // A negative viewport means there is none to ask for, and it must not reach GetCameraNode.
  if (!game || vp < 0) return nullptr;
  Node_K* node = game->GetCameraNode(vp).GetPtr();
  return node ? dynamic_cast<Camera_K*>(node->GetObject()) : nullptr;
}

bool IsInActiveStreamZone(const Vec3f& pos) { return IsInActiveStreamZone(CurrentWorld(), pos); }

bool IsStreamActive() { return IsStreamActive(CurrentWorld()); }

bool HasStreamZoneStateChanged(const Vec3f& pos, DynArray_K<unsigned short, 32, 0, 0, 4>& list) {
  return HasStreamZoneStateChanged(CurrentWorld(), pos, list);
}

// A position outside every counted zone, or no world at all, counts as active. Where zones
// overlap, the first one in table order decides.
bool IsInActiveStreamZone(World_K* world, const Vec3f& pos) {
  if (!world) return true;
  const auto& zones = world->GetSubWorlds();
  for (long i = 0; i < zones.GetSize(); ++i)
    if (Counted(zones[i]) && Holds(zones[i], pos)) return (zones[i].state & kZoneActive) != 0;
  return true;
}

bool IsStreamActive(World_K* world) {
  if (!world) return false;
  const auto& zones = world->GetSubWorlds();
  for (long i = 0; i < zones.GetSize(); ++i)
    if (Counted(zones[i]) && (zones[i].state & kZoneStreaming)) return true;
  return false;
}

// The list holds the indices of the active zones around pos from the previous call and is brought
// up to date here. When the zone around the creature becomes loaded, its index is added and the
// result is true; the same call repeated gives false; walking out removes it and gives true again.
bool HasStreamZoneStateChanged(World_K* world, const Vec3f& pos,
                               DynArray_K<unsigned short, 32, 0, 0, 4>& list) {
  if (!world) return false;
  const auto& zones = world->GetSubWorlds();
  bool changed = false;
  // The list stores unsigned shorts, so the loop stops at index 0xFFFF, the last one that fits.
  for (long i = 0; i < zones.GetSize() && i <= 0xFFFF; ++i) {
    if (!Counted(zones[i])) continue;
    const bool wanted = (zones[i].state & kZoneActive) && Holds(zones[i], pos);
    long at = -1;
    for (long k = 0; k < list.GetSize(); ++k)
      if (list[k] == i) {
        at = k;
        break;
      }
    if (wanted && at < 0) {
      list.Add(static_cast<unsigned short>(i));
      changed = true;
    } else if (!wanted && at >= 0) {
      list.Remove(at);
      changed = true;
    }
  }
  return changed;
}
