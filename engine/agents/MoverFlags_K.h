#pragma once
// The flags and limits that several of the object movers read: one meaning
// of a bit of the mover's flag word, of a node flag or of a query mask, kept
// in one place so that the movers cannot drift apart on it.
#include <cstdint>

#include "engine/agents/ObjectMove_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

namespace mover_flags_k {

// Low word of the mover's flags: the step's saved state, what it collides with.
inline constexpr uint64_t kSupportMoved = MoverLow(0x80);
inline constexpr uint64_t kSavedShadow = MoverLow(0x10);
inline constexpr uint64_t kSavedSurfaceKind = MoverLow(0x20);
inline constexpr uint64_t kSavedVolumes = MoverLow(0x40);
inline constexpr uint64_t kShadowOnce = MoverLow(0x100);
inline constexpr uint64_t kCollideLod = MoverLow(0x400);
inline constexpr uint64_t kCollideWorld = MoverLow(0x800);
inline constexpr uint64_t kCollideMore = MoverLow(0x1000);
inline constexpr uint64_t kVolumes = MoverLow(0x2000);
inline constexpr uint64_t kShadow = MoverLow(0x4000);
inline constexpr uint64_t kDynamicPush = MoverLow(0x8000);
inline constexpr uint64_t kSurfaceKind = MoverLow(0x10000);
inline constexpr uint64_t kGroundLight = MoverLow(0x20000);
inline constexpr uint64_t kSnap = MoverLow(0x1000000);

// High word: thrown, and what the last collision step touched.
inline constexpr uint64_t kThrown = MoverHigh(0x40);
inline constexpr uint64_t kCeiling = MoverHigh(0x1000);
inline constexpr uint64_t kWall = MoverHigh(0x2000);
inline constexpr uint64_t kGround = MoverHigh(0x4800);

// Surface masks of the shadow's query, high word first.
inline constexpr uint64_t kShadowWanted = MoverHigh(0x360) | MoverLow(0x2);
inline constexpr uint64_t kShadowExcluded = MoverHigh(0x2) | MoverLow(0x8);

// Node flags the movers read and write.
inline constexpr unsigned long kNodeMovingSupport = 0x200;
inline constexpr unsigned long kNodeSolid = 0x2000;
inline constexpr unsigned long kNodeCollidableKept = 0x8000;
inline constexpr unsigned long kNodeDrawn = 0x2000000;
inline constexpr unsigned long kNodeShadow = 0x8000000;
inline constexpr unsigned long kNodeNotSolid = 0x10000000;
// The nodes a mover's zone holds.
inline constexpr unsigned long kZoneRequired = Node_K::NF_COLLIDABLE;
inline constexpr unsigned long kZoneExcluded = Node_K::NF_HIDDEN;

// Surface bits of a hit: the silent surfaces, and the sphere primitives,
// which are never a plain ground contact.
inline constexpr uint32_t kSurfaceSilent = 0x8;
inline constexpr uint32_t kHitSphereKind = 0x400;

// Metres per second: what a collision leaves of a speed at most.
inline constexpr float kMaxSpeed = 100.0f;
// A bounce or a ground contact is told apart at this cosine, whatever the
// class's sliding slope says.
inline constexpr float kGroundCosine = 0.707f;
inline constexpr float kSurfaceGap = 0.01f;
inline constexpr float kTinyMove = 1e-6f;
inline constexpr int kMaxCasts = 7;

// The shadow's ray: raised above the position, this long, and the first probe.
inline constexpr float kShadowRaise = 0.1f;
inline constexpr float kShadowReach = 10.0f;
inline constexpr float kFirstShadowProbe = 2.0f;
inline const Vec3f kDown(0, -1, 0);

// A speed held to kMaxSpeed.
inline void Limit(Vec3f& v) {
  if (v.GetNorm2() > kMaxSpeed * kMaxSpeed) v *= kMaxSpeed / v.GetNorm();
}

// The node's collidable flag set aside for the step, as the base does for
// the mover's own node, and given back after it.
inline void KeepCollidable(Node_K* n) {
  if (n && (n->GetFlag() & Node_K::NF_COLLIDABLE)) {
    n->EnableFlag(kNodeCollidableKept);
    n->DisableFlag(Node_K::NF_COLLIDABLE);
  }
}

inline void GiveCollidableBack(Node_K* n) {
  if (!n) return;
  if (n->GetFlag() & kNodeCollidableKept) n->EnableFlag(Node_K::NF_COLLIDABLE);
  n->DisableFlag(kNodeCollidableKept);
}

}  // namespace mover_flags_k
