/*
 * Lets a creature hold on to a climbable wall by casting rays and placing it against what they
 * hit, rather than by moving it with speed. The landing state finds the wall and slides the
 * creature to it, then hands over to the waiting state, which alternates with the moving state
 * according to the stick. stateVector, pointing into the wall, and statePoint, on or near its
 * surface, carry the wall from one state to the next. At the top or bottom the test that allows
 * the change has already placed the creature, so the get-up and get-down states only play an
 * animation before WAIT.
 */
#include "game/creatures/WallClimbStates.h"

#include <cmath>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

// Straight down has two entries, 0 and 8, because its angle can come out as minus or plus pi; both
// hold 126, so the sign makes no difference.
const long WalClimbAnimTab[9] = {126, 133, 128, 131, 127, 130, 129, 132, 126};

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kIdleDialogAfter;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;

constexpr long kAnimCling = 125, kAnimGetUp = 134, kAnimGetDown = 135;
constexpr long kSoundGrip = 39, kSoundGetUp = 40;
// Kind 4 set in the four-bit ground kind field that starts at bit 22; kGroundKindMask covers that
// whole field.
constexpr uint64_t kClimbable = static_cast<uint64_t>(4) << 22;
constexpr uint64_t kGroundKindMask = 0xFull << 22;
constexpr uint64_t kAnySurface = ~0ull;
// The wall and ground options of the engine's collision, off while clinging.
constexpr uint64_t kWallAndGroundOptions = MoverLow(0x400 | 0x800);
// What the body's free space is tested against at the top or the bottom.
constexpr uint64_t kFreeSpaceMask = (static_cast<uint64_t>(0x7E2) << 32) | 2;
constexpr float kPi = 3.14159265f;

Vec3f Front(CreaturesMove_G* m) { return m->GetRot(0) * VEC3F_FRONT; }

// A ray of the creature's world with its own collision off, into a fresh
// record (a record that holds a hit keeps it against farther ones).
bool Ray(CreaturesMove_G* m, const Vec3f& from, const Vec3f& dir, float length, uint64_t wanted, ColLineResult_K& out) {
  ColLineResult_K found;
  if (!PST_TOOLS_GetCreatureCollisionRay(m, Segment_K(from, dir, length), found, wanted, kGroundKindMask))
    return false;
  // Written only on a hit, so after a miss the caller's record is unchanged.
  out = found;
  return true;
}

bool Blocked(CreaturesMove_G* m, const Vec3f& from, const Vec3f& dir, float length) {
  ColLineResult_K hit;
  return Ray(m, from, dir, length, kAnySurface, hit);
}

// Puts the creature on Q when its ground sphere "DURL" finds free space
// there; its collision stays off until the mover's next update.
bool PlaceIfFree(CreaturesMove_G* m, const Vec3f& q) {
  m->UpdateFastPtrs();
  Node_K* node = m->nodePtr;
  World_K* world = node && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(node->GetWorldId()) : nullptr;
  auto* lod = node ? dynamic_cast<Lod_K*>(node->GetObject()) : nullptr;
  long cursor = 0;
  const SphereCol_K* durl = lod ? lod->ItSphere(cursor, Name_K("DURL")) : nullptr;
  // A missing node, world or sphere counts as no room, and leaves before the collision has been
  // touched.
  if (!world || !durl) return false;
  // Off before the test so that the creature's own spheres cannot block a spot close to it. A
  // blocked spot turns it on again; success leaves it off for the move.
  m->CollisionOff();
  Sphere_K sphere = durl->sphere;
  // The sphere's centre is used as an offset from the creature's position, without applying its
  // rotation.
  sphere.center = q + sphere.center;
  ColSphereResultArray_K contacts;
  if (world->GetCollisionSphere(sphere, contacts, kFreeSpaceMask, 0) && contacts.GetSize() > 0) {
    m->CollisionOn();
    return false;
  }
  m->SetMyFuturePos(q, false);
  return true;
}

// The wall found: into the wall along its horizontal normal, and the point.
bool ClingToWall(CreaturesMove_G* m, PCommand_K& command, ColLineResult_K& hit) {
  return PST_TOOLS_CanClimbWall(m, command, hit, false, true, VEC3F_NULL, 0.0f);
}

// Needs stateVector to point into the wall already: the point faced is one stateVector away from
// the current position.
void FaceWall(CreaturesMove_G* m) {
  m->SetWatchTotalSpeed(VEC3F_NULL);
  m->SetMyPositionToFaceNow(m->GetPos(0) + m->stateVector, true, true);
}

}  // namespace

long PST_TOOLS_WallClimbAnim(float stickX, float stickZ) {
  const float a = O_Atan2(stickX, stickZ);
  // Each step is 45 degrees and the 0.5 rounds to the nearest. Stick (1, 0) gives pi/2, so (1.5
  // pi) * 4 / pi + 0.5 = 6.5, entry 6, animation 129; stick (0, 1) gives entry 4, animation 127.
  int i = static_cast<int>((a + kPi) * 4.0f / kPi + 0.5f);
  i = i < 0 ? 0 : (i > 8 ? 8 : i);
  return WalClimbAnimTab[i];
}

bool PST_TOOLS_CanClimbWall(CreaturesMove_G* mover, PCommand_K& command, ColLineResult_K& hit, bool needsUse,
                            bool refine, const Vec3f& offset, float extraReach) {
  if (needsUse && !command.buttons[PCommand_K::CONTEXT_USE].held) return false;
  const Vec3f p = mover->GetPos(0);
  const Vec3f forward = Front(mover);
  const float length = 0.2f + extraReach;
  const Vec3f high = p + VEC3F_UP * 0.15f + offset, low = p + offset;
  ColLineResult_K first;
  if (!Ray(mover, high, forward, length, kClimbable, first)) return false;
  // The hit handed back comes from the low ray; the high one only proves that the wall reaches
  // 0.15 further up.
  if (!Ray(mover, low, forward, length, kClimbable, hit)) return false;
  if (!refine) return true;
  // Straight into the wall: at a corner the rays miss and the first hit
  // stands.
  Vec3f into = -hit.normal.Xyz();
  // Flattened so that a leaning wall does not tilt the second pair of rays. A surface with no
  // horizontal normal gives no direction to refine, and the first hit is kept.
  into.y = 0.0f;
  const float across = into.GetNorm();
  if (!(across > kTiny)) return true;
  into = into * (1.0f / across);
  ColLineResult_K again;
  if (!Ray(mover, high, into, length, kClimbable, again)) return true;
  if (!Ray(mover, low, into, length, kClimbable, again)) return true;
  hit = again;
  return true;
}

bool PST_TOOLS_CanClimbWallGetUp(CreaturesMove_G* mover) {
  const Vec3f p = mover->GetPos(0), w = mover->stateVector;
  // The wall goes on above.
  if (Blocked(mover, p + VEC3F_UP * 0.3f, w, 0.2f)) return false;
  ColLineResult_K top;
  // Starts 0.4 up and 0.08 into the wall, which is past the surface for a creature held 0.05 off
  // it, so the ray comes down on the top. It accepts ground from 0.4 above the feet to 0.1 below.
  if (!Ray(mover, p + VEC3F_UP * 0.4f + w * 0.08f, VEC3F_DOWN, 0.5f, kAnySurface, top)) return false;
  return PlaceIfFree(mover, top.point.Xyz());
}

bool PST_TOOLS_CanClimbWallGetDown(CreaturesMove_G* mover) {
  const Vec3f p = mover->GetPos(0), w = mover->stateVector;
  ColLineResult_K below;
  // Starts 0.07 away from the wall, to miss its face, and 0.1 up, so ground is found down to 0.4
  // below the feet.
  if (!Ray(mover, p - w * 0.07f + VEC3F_UP * 0.1f, VEC3F_DOWN, 0.5f, kAnySurface, below)) return false;
  return PlaceIfFree(mover, below.point.Xyz());
}

void PST_TOOLS_CalcTimeForLinkNoUp(CreaturesMove_G* mover, const Vec3f& target) {
  mover->smoothStart = mover->GetPos(0);
  mover->smoothTarget = target;
  // Height is left out of the duration but not of the path: 0.6 across at speed 3 takes 0.2
  // seconds, however far up or down the target is.
  const float distance = HorizontalLength(target - mover->smoothStart);
  const float speed = mover->GetRunSpeed();
  mover->linkDuration = speed > kTiny ? distance / speed : distance;
}

void PST_TOOLS_UpdateTimeForLinkNoUp(CreaturesMove_G* mover, const Vec3f& target) {
  mover->smoothTarget = target;
  float r = 1.0f;
  // A zero duration keeps r at 1 and puts the creature on the target at once, which also avoids
  // dividing by zero. With 0.05 of 0.2 seconds gone, r is 0.25.
  if (mover->linkDuration > 0.0f) r = std::fmin(mover->timeInState / mover->linkDuration, 1.0f);
  mover->SetMyPos(mover->smoothStart + (target - mover->smoothStart) * r, true, true, true);
}

int32_t PST_Func_WallClimbLand(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimCling);
    PST_TOOLS_InitNormalState(m);
    ColLineResult_K hit;
    if (!ClingToWall(m, command, hit)) return StateGoTo(m, WAIT);
    const Vec3f n = hit.normal.Xyz();
    m->stateVector = -n;
    // The slide ends 0.07 off the surface; the waiting state then finds the wall again and settles
    // the creature at 0.05.
    m->statePoint = hit.point.Xyz() + n * 0.07f;
    Sound(m, kSoundGrip);
    PST_TOOLS_CalcTimeForLinkNoUp(m, m->statePoint);
  }
  PST_TOOLS_UpdateTimeForLinkNoUp(m, m->statePoint);
  if (m->timeInState > m->linkDuration) return StateGoTo(m, WALLCLIMBWAIT);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}

int32_t PST_Func_WallClimbWait(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // Undoes the DisableFlag made on the frames spent clinging; without it the creature would
    // leave the wall with these options still off.
    m->EnableFlag(kWallAndGroundOptions);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimCling);
    PST_TOOLS_InitNormalState(m);
    // Back from moving it stays where it got to; otherwise it is put just
    // off the wall.
    if (m->previousState != WALLCLIMBMOVE) {
      ColLineResult_K hit;
      if (!ClingToWall(m, command, hit)) return StateGoTo(m, WAIT);
      m->statePoint = hit.point.Xyz();
      Vec3f n = hit.normal.Xyz();
      // The creature is pushed off and turned horizontally even on a leaning wall; the guard
      // avoids normalizing a null vector.
      n.y = 0.0f;
      if (n.GetNorm2() > kTiny) n.Normalize();
      m->stateVector = -n;
      m->sphereContactVector = n;
      Sound(m, kSoundGrip);
      m->SetMyFuturePos(m->statePoint + n * 0.05f, false);
      FaceWall(m);
    }
  }
  if (StateIsPlayer(m) && m->timeInState > kIdleDialogAfter && m->agentPtr)
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  // Jump and stick are ignored on the first frame, so input already held on arrival cannot end the
  // state before it has run once.
  if (!m->isFirstFrame && PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  // A squared length, so the stick must pass about 0.32. The moving state returns at or below the
  // same limit, so one stick value cannot satisfy both changes.
  if (!m->isFirstFrame && command.stick.GetNorm2() > 0.1f) return StateGoTo(m, WALLCLIMBMOVE);
  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  m->DisableFlag(kWallAndGroundOptions);
  m->SetTotalSpeed(VEC3F_NULL);
  return 0;
}

int32_t PST_Func_WallClimbMove(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->EnableFlag(kWallAndGroundOptions);
    return 0;
  }
  if (m->isFirstFrame) PST_TOOLS_InitNormalState(m);
  if (!m->isFirstFrame && PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
  if (command.stick.GetNorm2() <= 0.1f) return StateGoTo(m, WALLCLIMBWAIT);
  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);

  const Vec3f p = m->GetPos(0), w = m->stateVector;
  const float h = StatePersoHeight(m);
  // Sideways, unless something stands beside the feet or the head.
  const Vec3f side = VEC3F_DOWN ^ w;
  // The stick and dt scale the step here; the speed comes in later, once blocked directions have
  // been set to null.
  Vec3f l = side * (command.stick.x * dt);
  if (l.GetNorm2() > kTiny) {
    const Vec3f along = command.stick.x > 0.0f ? side : -side;
    // Drawn back 0.15 from the wall so that the sideways rays run clear of the surface being
    // climbed.
    const Vec3f feet = p - w * 0.15f;
    if (Blocked(m, feet, along, 0.2f) || Blocked(m, feet + VEC3F_UP * h, along, 0.2f)) l = VEC3F_NULL;
  } else {
    l = VEC3F_NULL;
  }
  // Up, unless the head meets something; down, unless the feet do, where it
  // may step down.
  Vec3f v = VEC3F_UP * (command.stick.z * dt);
  const bool up = command.stick.z > 0.0f;
  if (v.GetNorm2() > kTiny) {
    if (up) {
      if (Blocked(m, p + VEC3F_UP * h, VEC3F_UP, 0.05f)) v = VEC3F_NULL;
    } else if (Blocked(m, p, VEC3F_DOWN, 0.05f)) {
      v = VEC3F_NULL;
      // A successful test has already placed the creature on the ground, so the state must change
      // here, before the placement below could overwrite it.
      if (PST_TOOLS_CanClimbWallGetDown(m)) return StateGoTo(m, WALLCLIMBGETDOWN);
    }
  } else {
    v = VEC3F_NULL;
  }
  // With the stick fully up, dt 0.02 and run speed 5, the step is 0.02 * 0.8 * 5 = 0.08.
  const Vec3f move = (l + v) * (0.8f * m->GetRunSpeed());

  // Stays the target when no wall is found at the new spot, so the creature stops at a side edge
  // instead of moving off it.
  Vec3f to = p;
  ColLineResult_K hit;
  // The rays start at the new spot, drawn back 0.2, and are 0.6 long: they reach 0.4 beyond it and
  // can follow a wall that bulges or recedes.
  if (PST_TOOLS_CanClimbWall(m, command, hit, false, false, move - w * 0.2f, 0.4f)) {
    const Vec3f n = hit.normal.Xyz();
    m->statePoint = hit.point.Xyz();
    // Turned gradually, so the facing, and with it the next frame's rays, follows a curved wall
    // without snapping at each change of normal.
    m->stateVector = StateSmoothToward(m->stateVector, Vec3f(-n.x, 0.0f, -n.z), 1.75f, dt);
    m->sphereContactVector = n;
    to = m->statePoint - m->stateVector * 0.05f;
  } else if (up && v.GetNorm2() > kTiny && PST_TOOLS_CanClimbWallGetUp(m)) {
    // Reached when climbing up and a ray has lost the wall, as near the top. A blocked head has
    // already made v null and rules this out.
    return StateGoTo(m, WALLCLIMBGETUP);
  }
  m->SetMyFuturePos(to, false);
  FaceWall(m);
  // Judged by the real displacement, not the stick, so pushing against an obstacle shows the
  // clinging animation.
  if ((to - p).GetNorm2() > kTiny)
    PST_TOOLS_SwitchAnimSmooth(m, PST_TOOLS_WallClimbAnim(command.stick.x, command.stick.z), 0.15f);
  else
    PST_TOOLS_SwitchAnim(m, kAnimCling);
  m->DisableFlag(kWallAndGroundOptions);
  return 0;
}

int32_t PST_Func_WallClimbGetUp(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimGetUp);
    Sound(m, kSoundGetUp);
    // Read after SetAnim so that it is the length of the get-up animation, which times the change
    // to WAIT.
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}

int32_t PST_Func_WallClimbGetDown(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimGetDown);
    // As in getting up, the duration must be read once the new animation is set.
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}
