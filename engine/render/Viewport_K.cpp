#include "engine/render/Viewport_K.h"

#include <cmath>

#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"

Camera_K* Viewport_K::GetCameraObject() const {
  Node_K* node = Node_KHdl(camera_).GetPtr();
  return node ? dynamic_cast<Camera_K*>(node->GetObject()) : nullptr;
}

void Viewport_K::UpdateFrustrum(float aspect) {
  Camera_K* cam = GetCameraObject();
  if (!cam) return;
  const float halfH = std::tan(cam->GetFov() * 0.5f);
  const float halfW = halfH * (aspect > 0.0f ? aspect : 4.0f / 3.0f);
  const float far = cam->GetOccluder().IsNull() ? cam->GetFarClip() : cam->GetOccludedFarClip();
  cam->GetFrustrum().BuildFrustrum(cam->GetViewMatrix(), cam->GetEye(), halfW, halfH, cam->GetNearClip(), far);
  cam->GetOccludedFrustrumPlanes().BuildFrustrum(cam->GetViewMatrix(), cam->GetEye(), halfW, halfH,
                                                 cam->GetNearClip(), far);
}
