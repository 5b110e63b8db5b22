#include "engine/render/StreamList_K.h"

#include "host/gfx/Gfx.h"

void RotShapeStreamList_K::SetVtxDesc() {
  host::gfx::Device* d = host::gfx::Current();
  if (!d) return;
  d->ClearVtxDesc();
  d->SetVtxDesc(host::gfx::kPos, host::gfx::kIndex8);
  d->SetVtxDesc(host::gfx::kClr0, host::gfx::kIndex8);
  d->SetVtxDesc(host::gfx::kTex0, host::gfx::kIndex8);
}

void RotShapeStreamList_K::SetStream() {
  host::gfx::Device* d = host::gfx::Current();
  if (!d) return;
  d->InvalidateVtxCache();
  d->SetArray(host::gfx::kPos, positions_, 6, nbPositions_ * 6);
  d->SetArray(host::gfx::kClr0, colors_, 4, nbColors_ * 4);
  d->SetArray(host::gfx::kTex0, uvs_, 4, nbUvs_ * 4);
}
