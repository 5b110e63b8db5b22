/*
 * Gives access to the camera of one viewport and lets the wheel change its far clip distance. The
 * camera is looked up through the renderer at each call.
 */
#include "engine/scene/CameraUser_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"

namespace {
// Inputs a game reads: one per player.
constexpr long kNbInputs = 4;
}  // namespace

BaseObject_K* CameraUser_K::NewObject() { return NewObjectOf<CameraUser_K>(); }

void CameraUser_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(12));
  input_ = 0;
  viewport_ = 0;
  spare_ = 0;
}

Camera_K* CameraUser_K::GetCamera() const {
  Viewport_K* vp = gCore->MainRdr ? gCore->MainRdr->GetViewport(viewport_) : nullptr;
  Node_K* node = vp ? Node_KHdl(vp->GetCamera()).GetPtr() : nullptr;
  return node ? dynamic_cast<Camera_K*>(node->GetObject()) : nullptr;
}

void CameraUser_K::Wheel(float x) {
  if (input_ < 0 || input_ >= kNbInputs) return;
  Camera_K* camera = GetCamera();
  if (!camera) return;
  // A positive x brings the far clip nearer: 500 with x 120 becomes 488. A result not above
  // kLeastFar is dropped, not clamped, so the old distance stays.
  const float far = camera->GetFarClip() - x / 10.0f;
  if (far > kLeastFar) camera->SetFarClip(far);
}
