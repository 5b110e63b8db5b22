/*
 * Passes the agent's life cycle on to a camera manipulator held by a general handle. Each use
 * resolves the handle and casts it, so a missing or different manipulator is skipped while the
 * agent carries on.
 */
#include "engine/agents/CameraAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/CameraEngine_K.h"

ABC_CategoryList CameraAgent_K::categories;

namespace {
Manipulator_K* AsManipulator(const BaseObject_KHdl& h) { return dynamic_cast<Manipulator_K*>(ResolveHandle_K(h)); }
}  // namespace

BaseObject_K* CameraAgent_K::NewObject() { return NewObjectOf<CameraAgent_K>(); }

void CameraAgent_K::InitClass() { CameraAgent_K temp; }

CameraAgent_K::CameraAgent_K() { classFlags |= CAF_OWN_MANIPULATOR; }

void CameraAgent_K::Init() {
  Agent_K::Init();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!(classFlags & CAF_OWN_MANIPULATOR) || !cm) return;
  // Until the camera engine can be built the agent runs without a
  // manipulator, quietly: every game's cameras would report it.
  const Name_K engine("CameraEngineZone_K");
  // A negative index means an unregistered class, and a null factory one that can't be built yet.
  const long i = cm->GetClassIndex(engine);
  if (i >= 0 && cm->GetClassDesc(i).factory) cameraManip_ = cm->NewObject(engine);
}

void CameraAgent_K::SetViewport(long viewport) {
  // Kept here first, so GetViewport answers correctly even without a camera engine.
  viewport_ = viewport;
  if (auto* engine = dynamic_cast<CameraEngine_K*>(ResolveHandle_K(cameraManip_))) engine->SetViewport(viewport);
}

void CameraAgent_K::SetLodMove(LodMove_KHdl& mover) {
  lodMove_ = mover;
  if (auto* engine = dynamic_cast<CameraEngine_K*>(ResolveHandle_K(cameraManip_))) engine->SetLodMove(mover);
}

bool CameraAgent_K::MarkHandles() {
  if (!Agent_K::MarkHandles()) return false;
  if (BaseObject_K* m = ResolveHandle_K(cameraManip_)) m->MarkHandles();
  return true;
}

// Agent_K::Reset is not called, so queued messages and active behaviours stay.
void CameraAgent_K::Reset() {
  if (Manipulator_K* m = AsManipulator(cameraManip_)) m->Reset();
}

void CameraAgent_K::Suspend() {
  if (classFlags & CAF_NEVER_SUSPENDED) return;
  if (Manipulator_K* m = AsManipulator(cameraManip_)) m->Deactivate();
  Deactivate();
}

void CameraAgent_K::Restore() {
  // A separate flag from the one in Suspend: an agent with only this one can be suspended, but
  // Restore won't wake it.
  if (classFlags & CAF_NEVER_RESTORED) return;
  if (Manipulator_K* m = AsManipulator(cameraManip_)) m->Activate();
  Activate();
}
