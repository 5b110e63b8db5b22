/*
 * Keeps the pool that immediate strips are recorded into and declares their vertex layout to the
 * graphics device. TakeList hands out a list, End drops the current one, and EndRender empties
 * both bank chains for reuse.
 */
#include "engine/render/Draw3D_K.h"

#include <atomic>

#include "host/gfx/Gfx.h"

Draw3D_K::Draw3DStreamList_K gDraw3DStreamList;

namespace {

Mat4x4 Identity() {
  Mat4x4 m;
  m.SetIdentity();
  return m;
}

}  // namespace

// Filled by a call at start-up, so static initialisers in other source files must not rely on it.
const Mat4x4 gDraw3DIdentityMat = Identity();

void Draw3D_K::Draw3DStreamList_K::SetVtxDesc() {
  using namespace host::gfx;
  Device* d = Current();
  if (!d) return;
  d->ClearVtxDesc();
  d->SetVtxDesc(kPos, kDirect);
  d->SetVtxDesc(kClr0, kDirect);
  d->SetVtxDesc(kTex0, kDirect);
}

Draw3D_K::GCDisplayListVertex3D* Draw3D_K::TakeList() {
  Bank& chain = banks_[bank_];
  Bank::Bank* node = chain.GetFirstBank();
  for (; node; node = node->next)
    if (node->array.GetSize() < 16) break;
  if (!node) node = chain.AddBank();
  if (!node) return nullptr;
  const long i = node->array.Add(GCDisplayListVertex3D());
  if (i < 0) return nullptr;
  // The address is handed out, so the element must stay in place until EndRender.
  current_ = &node->array[i];
  current_->curSize = 0;
  return current_;
}

void Draw3D_K::End() {
  current_ = nullptr;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Draw3D_K::EndRender() {
  End();
  for (Bank& chain : banks_)
    for (Bank::Bank* node = chain.GetFirstBank(); node; node = node->next) node->array.Empty();
}

long Draw3D_K::GetNbLists() const {
  long n = 0;
  for (const Bank& chain : banks_)
    for (const Bank::Bank* node = chain.GetFirstBank(); node; node = node->next) n += node->array.GetSize();
  return n;
}
