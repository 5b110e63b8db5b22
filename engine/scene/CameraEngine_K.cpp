/*
 * Resolves the viewport index into the viewport, its world, its camera node and the camera object
 * on it. The lookups are made anew at each call and give null when a link is absent, so callers
 * must test what they get.
 */
#include "engine/scene/CameraEngine_K.h"

#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"

Viewport_K* CameraEngine_K::GetViewportPtr() const {
  return gCore->MainRdr ? gCore->MainRdr->GetViewport(viewport_) : nullptr;
}

World_KHdl CameraEngine_K::GetWorld() const {
  const Viewport_K* vp = GetViewportPtr();
  return vp ? World_KHdl(vp->GetWorld()) : World_KHdl();
}

Node_KHdl CameraEngine_K::GetCameraNode() const {
  const Viewport_K* vp = GetViewportPtr();
  return vp ? Node_KHdl(vp->GetCamera()) : Node_KHdl();
}

Camera_K* CameraEngine_K::GetCamera() const {
  Node_K* node = GetCameraNode().GetPtr();
  return node ? dynamic_cast<Camera_K*>(node->GetObject()) : nullptr;
}

void CameraEngine_K::ActionOnActivate() {
  if (Viewport_K* vp = GetViewportPtr()) vp->UpdateFrustrum();
}

// A false from the base ends the marking before the mover and the game.
bool CameraEngine_K::MarkHandles() {
  if (!Manipulator_K::MarkHandles()) return false;
  if (LodMove_K* m = lodMove_.GetPtr()) m->MarkHandles();
  if (BaseObject_K* g = ResolveHandle_K(game_)) g->MarkHandles();
  return true;
}
