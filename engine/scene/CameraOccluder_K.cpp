/*
 * Runs the occlusion of one viewport's camera on each update. It refreshes the frustum first, then
 * resolves the world and the camera, and gives up quietly when one of them is absent.
 */
#include "engine/scene/CameraOccluder_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"

BaseObject_K* CameraOccluder_K::NewObject() { return NewObjectOf<CameraOccluder_K>(); }

void CameraOccluder_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(13));
}

void CameraOccluder_K::Update(float) {
  Renderer_K* rdr = gCore->MainRdr;
  if (!rdr || viewport_ < 0 || viewport_ >= rdr->nbViewports) return;
  Viewport_K* vp = rdr->GetViewport(viewport_);
  if (!vp) return;
  vp->UpdateFrustrum();
  World_K* world = World_KHdl(vp->GetWorld()).GetPtr();
  Node_K* node = Node_KHdl(vp->GetCamera()).GetPtr();
  if (!world || !node) return;
  auto* camera = dynamic_cast<Camera_K*>(node->GetObject());
  if (!camera) return;
  // Occluder 0 exists only when the count is above zero, hence the separate call for none.
  if (world->GetNbOccluders() > 0)
    camera->DoOcclusion(world->GetOccluder(0));
  else
    camera->NoOcclusion();
}
