/*
 * Runs a creature that stands at a control panel: it waits, steps sideways between the panel's
 * standing positions and pulls switches. Left and right states share one strafe and one action
 * routine, told apart by a step or side number and an animation, and both return to
 * CONTROLPANEL_WAIT when that animation ends. These routines ask the mission services for the
 * active panel on each call and do nothing more without one. The panel's current position moves on
 * only when a strafe state is left, so during the step it still names the old place.
 */
#include "game/creatures/ControlPanelStates.h"

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/StateHelpers.h"

namespace {

constexpr long kPanelAnimWait = 315, kAnimStrafLeft = 316, kAnimStrafRight = 317, kAnimActionLeft = 321,
               kAnimActionRight = 319;
constexpr uint64_t kEdgeClinging = MoverLow(0x800);
constexpr uint64_t kAnimEvent = 0x100;

CreatureControlPanel_G* Panel() { return CreatureMissionServices_G::Get().GetActiveControlPanel(); }

// Gives 0 without an agent or a running animation, so a state waiting for a positive length stays
// where it is.
float AnimTime(CreaturesMove_G* m) {
  PlayAnim_K* p = m->agentPtr ? m->agentPtr->GetPlayAnim().GetPtr() : nullptr;
  return p ? p->GetCurTime(0) : 0.0f;
}

int32_t BackToWaiting(CreaturesMove_G* m) { return StateGoTo(m, CONTROLPANEL_WAIT); }

// The position a strafe goes to, -1 (reported) outside the panel's list:
// the index is a byte, so a step left of the first would wrap to 255.
long StrafTarget(const CreatureControlPanel_G& panel, long step, bool report) {
  const long target = static_cast<long>(panel.GetCurrentPosition()) + step;
  // An answer of 0 or more also promises a position node, which callers use without testing it
  // again.
  if (target >= 0 && target < panel.GetPositionCount() && panel.GetPositionNode(target)) return target;
  if (report)
    ConsoleSink_K::PrintErrorString(0, "Control panel: no standing position %ld (%ld on the panel); the strafe ends here",
                                    target, panel.GetPositionCount());
  return -1;
}

int32_t Straf(CreaturesMove_G* m, float dt, long step, long anim) {
  if (m->isFirstFrame && !m->isLeaving) PST_TOOLS_SetAnim(m, anim);
  CreatureControlPanel_G* panel = Panel();
  if (!panel) return 0;
  // The panel still holds the old position, so the same step finds the same target. It is recorded
  // now, and the node of player 0 is put exactly on it to take up what the movement left over.
  if (m->isLeaving) {
    const long target = StrafTarget(*panel, step, false);
    if (target < 0) return 0;
    panel->SetCurrentPosition(static_cast<unsigned char>(target));
    Agent_K* main = CreatureGameServices_G::Get().GetPlayerAgent(0);
    Node_K* node = main ? main->GetNode().GetPtr() : nullptr;
    if (node) node->SetFromWorldTrans(panel->GetPositionNode(target)->GetWorldTranslation());
    return 0;
  }
  // An impossible strafe is reported on the first frame only, then stops the creature and returns
  // to waiting.
  const long target = StrafTarget(*panel, step, m->isFirstFrame != 0);
  if (target < 0) {
    m->SetTotalSpeed(VEC3F_NULL);
    return BackToWaiting(m);
  }
  const float length = PST_TOOLS_GetAnimLength(m, anim, 0.0f);
  Vec3f strafSpeed = VEC3F_NULL;
  panel->GetStrafSpeed(static_cast<unsigned char>(target), length, &strafSpeed);
  const Vec3f toTarget = panel->GetPositionNode(target)->GetWorldTranslation() - m->GetPos(0);
  const Vec3f inOneFrame = dt > 0.0f ? toTarget * (1.0f / dt) : VEC3F_NULL;
  // Uses the slower of the strafe speed and the speed that arrives within this frame, so the step
  // cannot overshoot. With 0.02 left and a dt of 0.1 that is 0.2 rather than a strafe speed of
  // 1.5. A dt of 0 gives no movement.
  m->SetTotalSpeed(inOneFrame.GetNorm2() < strafSpeed.GetNorm2() ? inOneFrame : strafSpeed);
  if (AnimTime(m) >= length) return BackToWaiting(m);
  return 0;
}

int32_t Action(CreaturesMove_G* m, long side, long anim) {
  CreatureControlPanel_G* panel = Panel();
  if (!panel || m->isLeaving) return 0;
  if (m->isFirstFrame) PST_TOOLS_SetAnim(m, anim);
  // Each position owns two switches: position 2 has switch 4 on the left and 5 on the right. The
  // pull waits for the animation's event instead of happening on entry.
  if (m->eventFlags & kAnimEvent) panel->PullSwitch(2 * static_cast<long>(panel->GetCurrentPosition()) + side);
  m->SetTotalSpeed(VEC3F_NULL);
  if (AnimTime(m) >= PST_TOOLS_GetAnimLength(m, anim, 0.0f)) return BackToWaiting(m);
  return 0;
}

}  // namespace

int32_t PST_Func_ControlPanelWait(CreaturesMove_G* mover, float, PCommand_K&) {
  if (mover->isLeaving) return 0;
  if (mover->isFirstFrame) {
    PST_TOOLS_SetAnim(mover, kPanelAnimWait);
    mover->DisableFlag(kEdgeClinging);
  }
  mover->SetTotalSpeed(VEC3F_NULL);
  return 0;
}

int32_t PST_Func_ControlPanelStrafLeft(CreaturesMove_G* mover, float dt, PCommand_K&) {
  return Straf(mover, dt, -1, kAnimStrafLeft);
}

int32_t PST_Func_ControlPanelStrafRight(CreaturesMove_G* mover, float dt, PCommand_K&) {
  return Straf(mover, dt, 1, kAnimStrafRight);
}

int32_t PST_Func_ControlPanelActionLeft(CreaturesMove_G* mover, float, PCommand_K&) {
  return Action(mover, 0, kAnimActionLeft);
}

int32_t PST_Func_ControlPanelActionRight(CreaturesMove_G* mover, float, PCommand_K&) {
  return Action(mover, 1, kAnimActionRight);
}
