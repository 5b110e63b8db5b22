#include "engine/render/Viewport_K.h"

#include <cmath>

#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"

void Viewport_K::UpdateFrustrum() {
  Node_K* node = Node_KHdl(camera_).GetPtr();
  auto* camera = node ? dynamic_cast<Camera_K*>(node->GetObject()) : nullptr;
  if (!camera) return;
  const float halfHeight = std::tan(camera->GetFov() * 0.5f);
  const float halfWidth = halfHeight * Renderer_K::ScreenRatio;
  const Vec3f eye = node->GetWorldTranslation();
  camera->GetFrustrum().BuildFrustrum(camera->GetViewMatrix(), eye, halfWidth, halfHeight, camera->GetNearClip(),
                                      camera->GetFarClip());
  camera->GetOccludedFrustrumPlanes().BuildFrustrum(camera->GetViewMatrix(), eye, halfWidth, halfHeight,
                                                    camera->GetNearClip(), camera->GetOccludedFarClip());
}
