#include "engine/render/Viewport_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"

namespace {
const Manipulator_K* ManipOf(const BaseObject_KHdl& h) {
  return gCore->ClassMgr ? dynamic_cast<const Manipulator_K*>(gCore->ClassMgr->GetPtr(h)) : nullptr;
}
}  // namespace

void Viewport_K::RegisterManip(const BaseObject_KHdl& manip) {
  for (long i = 0; i < nbManips_; ++i)
    if (manips_[i] == manip) return;
  const Manipulator_K* m = ManipOf(manip);
  const long group = m ? m->GetGroup() : 0;
  // Entries whose manipulator is gone leave the list first.
  long kept = 0;
  for (long i = 0; i < nbManips_; ++i)
    if (ManipOf(manips_[i])) manips_[kept++] = manips_[i];
  for (long i = kept; i < nbManips_; ++i) manips_[i] = BaseObject_KHdl();
  nbManips_ = kept;
  long at = 0;
  while (at < nbManips_ && group > ManipOf(manips_[at])->GetGroup()) ++at;
  if (at == nbManips_) {
    if (nbManips_ == kMaxManips)
      manips_[kMaxManips - 1] = manip;
    else
      manips_[nbManips_++] = manip;
    return;
  }
  if (nbManips_ == kMaxManips) return;
  for (long i = nbManips_; i > at; --i) manips_[i] = manips_[i - 1];
  manips_[at] = manip;
  ++nbManips_;
}

void Viewport_K::UnregisterManip(const BaseObject_KHdl& manip) {
  for (long i = 0; i < nbManips_; ++i) {
    if (!(manips_[i] == manip)) continue;
    for (long k = i + 1; k < nbManips_; ++k) manips_[k - 1] = manips_[k];
    manips_[--nbManips_] = BaseObject_KHdl();
    return;
  }
}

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
