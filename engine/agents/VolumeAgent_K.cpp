/*
 * Turns visits to a collision volume into animation control: Entering starts the volume's
 * animations, and the VolumeAnimReset behaviour calls ResetAnims when its message arrives. The
 * accessors and both animation methods look the volume up through GetVolume on each call, so no
 * pointer is kept that could outlive it. SubLevelVolumeAgent_K shares this behaviour but starts
 * nothing on entry.
 */
#include "engine/agents/VolumeAgent_K.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList VolumeAgent_K::categories;
ABC_CategoryList SubLevelVolumeAgent_K::categories;

BaseObject_K* VolumeAgent_K::NewObject() { return NewObjectOf<VolumeAgent_K>(); }

void VolumeAgent_K::InitClass() {
  Agent_K::InitClass();
  // Declared once per script manager, however many derived classes ask.
  if (categories.head) return;
  VolumeAgent_K temp;
  temp.DeclareBehavior(Behavior_K(&VolumeAgent_K::VolumeAnimReset));
}

long VolumeAgent_K::VolumeAnimReset(behavior_state_type code, ABC_Behavior* rec) {
  return BehaviorFrame(Behavior_K(&VolumeAgent_K::VolumeAnimReset), code, rec, {}, nullptr, 0, [&](long c) -> long {
    switch (c) {
      case BS_CAN_START: return 2;
      case BS_IS_FINISHED: return 2;
      // The wait step tests for the message, and the reset itself is left to BS_STEP_DO.
      case BS_STEP_WAIT: return Message(MSG_RESET_ANIMS) ? 1 : 0;
      case BS_STEP_DO: ResetAnims(); return kBehaviorUnhandled;
      default: return kBehaviorUnhandled;
    }
  });
}

CollisionVol_K* VolumeAgent_K::GetVolume() const {
  Node_K* n = node_.GetPtr();
  // The cast gives null both for a node without an object and for one that holds another kind of
  // object, so callers need a single test.
  return n ? dynamic_cast<CollisionVol_K*>(n->GetObject()) : nullptr;
}

Node_KHdl VolumeAgent_K::GetNodeParam(long index) const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetNodeParam(index) : Node_KHdl();
}

float VolumeAgent_K::GetFloatParam(long index) const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetFloatParam(index) : 0.0f;
}

long VolumeAgent_K::GetNbNodeAnim() const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetNbNodeAnim() : 0;
}

AnimFrame_KHdl VolumeAgent_K::GetNodeAnim(long index) const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetNodeAnim(index) : AnimFrame_KHdl();
}

void VolumeAgent_K::StartAnims() {
  if (CollisionVol_K* v = GetVolume()) {
    v->StartNodeAnims();
    v->StartMatAnims();
  }
}

void VolumeAgent_K::ResetAnims() {
  if (CollisionVol_K* v = GetVolume()) {
    v->ResetNodeAnims();
    v->ResetMatAnims();
  }
}

void VolumeAgent_K::Entering(const Agent_KHdl&) { StartAnims(); }

BaseObject_K* SubLevelVolumeAgent_K::NewObject() { return NewObjectOf<SubLevelVolumeAgent_K>(); }

// Adds no behaviour of its own; the base call declares the inherited one if that has not been done
// yet.
void SubLevelVolumeAgent_K::InitClass() { VolumeAgent_K::InitClass(); }

void SubLevelVolumeAgent_K::RegisterWithGame(Game_KHdl& game) {
  Agent_K::RegisterWithGame(game);
  subLevelGame_ = game;
}
