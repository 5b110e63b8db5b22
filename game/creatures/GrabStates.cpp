/*
 * Hangs a creature on a ledge, then pulls it up. The grab holds it still and facing the ledge for
 * one animation length, then goes on to CLIMB or gives up to WAIT; the climb plays its own
 * animation and ends in WAIT. In both, the caught event leads to IMPACT, but an animation that has
 * run out is tested first.
 */
#include "game/creatures/GrabStates.h"

#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kGrabWanted;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;

constexpr long kAnimHang = 51, kAnimPullUp = 52;
constexpr long kSoundGrab = 39, kSoundPullUp = 40;
// The engine's cling-allowed flag, which the jumps set.
constexpr uint64_t kClinging = MoverLow(0x200000);
// Caught at the end of a chase.
constexpr uint64_t kCaughtEvent = 0x800000;

// Still, facing the point it hangs from.
void FaceTheLedge(CreaturesMove_G* m) {
  const SupportLink_K& link = m->GetSupportLink();
  if (Node_K* edge = link.node.GetPtr()) {
    // The hit point is kept in the node's space, so transforming it anew each frame follows a
    // ledge that moves.
    Vec3f to = edge->GetWorldMatrix().TransformPoint(link.localHit) - m->GetPos(0);
    to.y = 0.0f;
    // Straight under the point there is hardly any direction left, and normalizing would divide by
    // almost zero.
    if (to.GetNorm2() > kTiny) to.Normalize();
    m->SetWatchTotalSpeed(to);
  }
  m->SetTotalSpeed(VEC3F_NULL);
}

}  // namespace

int32_t PST_Func_Grab(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->DisableFlag(kGrabWanted);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kClinging);
    PST_TOOLS_SetAnim(m, kAnimHang);
    Sound(m, kSoundGrab);
    m->animDuration = PST_GETCURANIMDURATION(m);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  if (m->timeInState > m->animDuration) {
    // The call with false decides whether the climb follows; only when it fails is the second
    // made, with true, before WAIT.
    if (m->EndCollisionNode(false, 0)) return StateGoTo(m, CLIMB);
    m->EndCollisionNode(true, 0);
    return StateGoTo(m, WAIT);
  }
  if (m->eventFlags & kCaughtEvent) return StateGoTo(m, IMPACT);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  FaceTheLedge(m);
  return 0;
}

int32_t PST_Func_Climb(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimPullUp);
    PST_TOOLS_InitNormalState(m);
    m->animDuration = PST_GETCURANIMDURATION(m);
    Sound(m, kSoundPullUp);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  if (m->eventFlags & kCaughtEvent) return StateGoTo(m, IMPACT);
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}
