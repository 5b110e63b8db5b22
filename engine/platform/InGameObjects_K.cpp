#include "engine/platform/InGameObjects_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"

BaseObject_K* InGameObjects_K::NewObject() { return NewObjectOf<InGameObjects_K>(); }

InGameObjects_K::~InGameObjects_K() { nodes_.Flush(); }

void InGameObjects_K::SetWindow(float left, float top, float width, float height) {
  window_[0] = left, window_[1] = top, window_[2] = width, window_[3] = height;
}

bool InGameObjects_K::GetInGameVpDrawParams(const Viewport_K* vp, long& x, long& y, long& w, long& h, float& ex,
                                            float& ey, float& a, float& b) const {
  if (!vp) return false;
  const float l = window_[0], t = window_[1], fw = window_[2], fh = window_[3];
  if (!(l >= 0.0f && fw >= 0.0f && l + fw <= 1.0f && t >= 0.0f && fh >= 0.0f && t + fh <= 1.0f)) return false;
  long vx, vy, vw, vh;
  vp->GetPosAndSize(vx, vy, vw, vh);
  x = vx + static_cast<long>(l * static_cast<float>(vw));
  y = vy + static_cast<long>(t * static_cast<float>(vh));
  w = static_cast<long>(fw * static_cast<float>(vw));
  h = static_cast<long>(fh * static_cast<float>(vh));
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  const Camera_K* cam = camera_.GetPtr();
  const float tang = O_Tan(0.5f * (cam ? cam->GetFov() : Camera_K::kDefaultFov));
  constexpr float kFourThirds = 4.0f / 3.0f;
  a = (static_cast<float>(w) / static_cast<float>(h)) / kFourThirds;
  b = Renderer_K::GetScreenRatio() / kFourThirds;
  // As a viewport projects: the field of view spans the width of a 4:3 window.
  ex = b * tang * a;
  ey = tang / kFourThirds;
  return true;
}

void InGameObjects_K::Draw(const Viewport_K* vp) {
  Renderer_K* r = gCore->MainRdr;
  Camera_K* cam = camera_.GetPtr();
  if (!r || !vp || !cam) return;
  DrawInfo_K info;
  info.viewport = const_cast<Viewport_K*>(vp);
  info.viewportIndex = r->GetActiveViewport();
  info.camera = cam;
  info.cameraNode = cameraNode_.GetPtr();
  info.viewMatrix = cam->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);
  long x, y, w, h;
  vp->GetPosAndSize(x, y, w, h);
  info.x = static_cast<float>(x), info.y = static_cast<float>(y);
  info.width = static_cast<float>(w), info.height = static_cast<float>(h);
  info.flags = 0;
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    Node_K* n = nodes_[i].GetPtr();
    Object_K* o = n ? n->GetObject() : nullptr;
    if (!o) continue;
    info.node = n;
    info.factor = 1.0f;
    r->DrawObject(info, o, n->GetObjectDatas());
  }
  r->DrawTransparent(info);
}

bool InGameObjects_K::MarkHandles() {
  if (!ManipulatorDraw_K::MarkHandles()) return false;
  if (ClassManager_K* cm = gCore->ClassMgr) {
    if (!cameraNode_.IsNull()) cm->MarkHandles(cameraNode_);
    if (!camera_.IsNull()) cm->MarkHandles(camera_);
    for (long i = 0; i < nodes_.GetSize(); ++i)
      if (!nodes_[i].IsNull()) cm->MarkHandles(nodes_[i]);
  }
  return true;
}
