/*
 * Starts, restarts and retargets the player of one node's particle effect; the per-frame work is
 * left to derived classes.
 */
#include "engine/render/PlayParticles_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/ParticlesData_K.h"

BaseObject_K* PlayParticles_K::NewObject() { return NewObjectOf<PlayParticles_K>(); }

void PlayParticles_K::Init() {
  Manipulator_K::Init();
  SetGroup(kGroup);
}

bool PlayParticles_K::MarkHandles() {
  if (!BaseObject_K::MarkHandles()) return false;
  if (gCore->ClassMgr) {
    if (!node_.IsNull()) gCore->ClassMgr->MarkHandles(node_);
    if (!emiter_.IsNull()) gCore->ClassMgr->MarkHandles(emiter_);
  }
  return true;
}

void PlayParticles_K::Reset() {
  Resume();
  if (Node_K* n = node_.GetPtr())
    if (auto* data = dynamic_cast<ParticlesData_K*>(n->GetObjectDatas())) data->Reset();
}

void PlayParticles_K::Replay() { Resume(); }

void PlayParticles_K::SetNode(const Node_KHdl& node) { node_ = node; }

// A node that does not qualify, a null handle included, leaves the earlier emitter node in place.
void PlayParticles_K::SetNodeEmiter(const Node_KHdl& node) {
  const Node_K* n = node.GetPtr();
  const Object_K* o = n ? n->GetObject() : nullptr;
  if (o && o->GetType() == OBJ_TYPE_SPLINE) emiter_ = node;
}

// The player counts as running even when no node is set; the node, if there is one, is shown
// again.
void PlayParticles_K::Resume() {
  Running = 1;
  if (Node_K* n = node_.GetPtr()) n->UnHide(false);
}
