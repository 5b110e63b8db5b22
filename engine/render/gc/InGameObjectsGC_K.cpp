/*
 * Draws the in-game object set in its own window with its own depth. The early returns all come
 * before DrawDone, so a refused draw changes no device state here. The inherited draw runs between
 * the state set here and RestoreViewport.
 */
#include "engine/render/gc/InGameObjectsGC_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"

BaseObject_K* InGameObjectsGC_K::NewObject() { return NewObjectOf<InGameObjectsGC_K>(); }

void InGameObjectsGC_K::Draw(const Viewport_K* vp) {
  if (!IsActive() || !vp) return;
  long x, y, w, h;
  float a, b, c, dd;
  if (!GetInGameVpDrawParams(vp, x, y, w, h, a, b, c, dd)) return;
  auto* r = dynamic_cast<GCRenderer_K*>(gCore->MainRdr);
  host::gfx::Device* d = r ? r->GetDevice() : nullptr;
  Camera_K* cam = camera_.GetPtr();
  if (!d || !cam || !(a > 0.0f) || !(b > 0.0f)) return;
  d->DrawDone();
  r->ClearZBuffer(x, y, w, h);
  cam->UpdateObject(cameraNode_.GetPtr(), nullptr);
  r->SetWorldToCam(cam->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0));
  const float n = cam->GetNearClip(), f = cam->GetFarClip();
  float m[4][4];
  std::memset(m, 0, sizeof m);
  m[0][0] = 1.0f / a;
  m[1][1] = 1.0f / b;
  // Depth runs from -1 at the near plane to 0 at the far: with n = 1 and f = 101, z = -1 gives
  // (0.01 - 1.01) / 1 = -1 and z = -101 gives 0.
  if (f > n) {
    m[2][2] = -n / (f - n);
    m[2][3] = -f * n / (f - n);
  }
  m[3][2] = -1.0f;
  d->SetProjection(m, false);
  d->SetViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0, 1);
  d->SetScissor(x, y, w, h);
  r->DrawState(143);
  InGameObjects_K::Draw(vp);
  r->RestoreViewport();
}
