/*
 * Tells the graphics device, for four kinds of geometry, which vertex attributes are indexed and
 * where their arrays lie. In each class SetVtxDesc and SetStream name the same attributes, so a
 * change to one needs the same change in the other. Without a current device both return having
 * done nothing.
 */
#include "engine/render/StreamList_K.h"

#include <atomic>

#include "host/gfx/Gfx.h"

using namespace host::gfx;

namespace {

// The processor's writes to the arrays complete before the device reads them.
Device* Synced() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  Device* d = Current();
  // Vertices cached from earlier arrays could otherwise be reused for the same indices.
  if (d) d->InvalidateVtxCache();
  return d;
}

void Bind(Device* d, uint8_t attr, const StreamArray_K& a, uint32_t stride) {
  d->SetArray(attr, a.data, stride, a.bytes);
}

// Clearing first keeps attributes of the previous geometry, such as a second texture set, from
// staying declared.
Device* Cleared() {
  Device* d = Current();
  if (d) d->ClearVtxDesc();
  return d;
}

}  // namespace

void MeshStreamList_K::SetVtxDesc() {
  Device* d = Cleared();
  if (!d) return;
  d->SetVtxDesc(kPos, kIndex16);
  d->SetVtxDesc(kNrm, kIndex16);
  d->SetVtxDesc(kTex0, kIndex16);
  d->SetVtxDesc(kTex1, kIndex16);
}

void MeshStreamList_K::SetStream() {
  Device* d = Synced();
  if (!d) return;
  Bind(d, kPos, positions, 6);
  Bind(d, kNrm, normals, 3);
  Bind(d, kTex0, tex0, 4);
  Bind(d, kTex1, tex1, 4);
}

void SkinStreamList_K::SetVtxDesc() {
  Device* d = Cleared();
  if (!d) return;
  d->SetVtxDesc(kPos, kIndex16);
  d->SetVtxDesc(kNrm, kIndex16);
  d->SetVtxDesc(kTex0, kIndex16);
}

void SkinStreamList_K::SetStream() {
  Device* d = Synced();
  if (!d) return;
  Bind(d, kPos, positions, 6);
  Bind(d, kNrm, normals, 3);
  Bind(d, kTex0, tex0, 4);
}

void RotShapeStreamList_K::SetVtxDesc() {
  Device* d = Cleared();
  if (!d) return;
  d->SetVtxDesc(kPos, kIndex8);
  d->SetVtxDesc(kClr0, kIndex8);
  d->SetVtxDesc(kTex0, kIndex8);
}

void RotShapeStreamList_K::SetStream() {
  Device* d = Synced();
  if (!d) return;
  Bind(d, kPos, positions, 6);
  Bind(d, kClr0, colors, 4);
  Bind(d, kTex0, tex0, 4);
}

void StencilStreamList_K::SetVtxDesc() {
  Device* d = Cleared();
  if (!d) return;
  d->SetVtxDesc(kPos, kIndex16);
}

void StencilStreamList_K::SetStream() {
  Device* d = Synced();
  if (!d) return;
  // One position takes 12 bytes, three floats, against 6 in the other lists.
  Bind(d, kPos, positions, 12);
}
