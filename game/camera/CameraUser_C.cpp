/*
 * Refreshes the frustum of the camera's viewport on activation, and does nothing without a main
 * renderer or a viewport.
 */
#include "game/camera/CameraUser_C.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"

BaseObject_K* CameraUser_C::NewObject() { return NewObjectOf<CameraUser_C>(); }

void CameraUser_C::ActionOnActivate() {
  if (Viewport_K* vp = gData.MainRdr ? gData.MainRdr->GetViewport(GetViewport()) : nullptr) vp->UpdateFrustrum();
}
