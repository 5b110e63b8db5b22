/*
 * Collects screen-space strips during a frame and draws them in one flush. Request hands out
 * vertex room in the open list, or opens a new list and batch when the material, state, flags or
 * room do not fit. The caller writes its vertices and then calls Join, which stitches them to the
 * strip before. End sets up the renderer, encodes the lists and sends them in batch order, then
 * empties the pool.
 */
#include "engine/render/Draw2D_K.h"

#include <atomic>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "host/gfx/Gfx.h"
#include "engine/render/BigEndianPut_K.h"

namespace {

using big_endian_put_k::Put32;
using big_endian_put_k::PutF;

constexpr uint8_t kStripFormat4 = 0x9C;
constexpr uint32_t kTranslucent = 0x20;
constexpr uint32_t kTwoSided = 0x20000;
constexpr uint32_t kKindMask = 0x1F;
constexpr uint32_t kKindNoDepth = 11;
constexpr long kPerBank = 16;

}  // namespace

// Writes a 3-byte header, then 24 bytes per vertex: 12 of position, 4 of colour and 8 of texture
// coordinates.
uint32_t Draw2D_K::GCListVertex2D::Encode() {
  uint8_t* p = data;
  *p++ = kStripFormat4;
  *p++ = static_cast<uint8_t>(count >> 8);
  *p++ = static_cast<uint8_t>(count);
  const long n = count < kListVertices ? count : kListVertices;
  for (long i = 0; i < n; ++i) {
    const Vertex2D& v = vtx[i];
    p = PutF(PutF(PutF(p, v.x), v.y), v.z);
    *p++ = v.r, *p++ = v.g, *p++ = v.b, *p++ = v.a;
    p = PutF(PutF(p, v.u), v.v);
  }
  const uint32_t used = static_cast<uint32_t>(p - data);
  // Rounds up to whole 32-byte blocks and zeroes the tail: 4 vertices use 3 + 96 = 99 bytes, so
  // 128 are sent, the last 29 zero.
  size = (used + 31) / 32 * 32;
  std::memset(p, 0, size - used);
  std::atomic_thread_fence(std::memory_order_release);
  return size;
}

void Draw2D_K::Init() {
  if (lists_.GetFirstBank())
    ExceptionFonc_K("Vtx2DBufferDA.GetSize()==0", "GCRenderer2D_K", __LINE__, "Draw2D_K initialised twice");
}

void Draw2D_K::Shut() { EmptyLists(); }

void Draw2D_K::EmptyLists() {
  for (Lists::Bank* b = lists_.GetFirstBank(); b; b = b->next) b->array.Empty();
}

void Draw2D_K::Begin() {
  continuation_ = nullptr;
  cursor_ = nullptr;
  room_ = 0;
  material_ = nullptr;
  listIndex_ = -1;
  batches_.Empty();
  for (Lists::Bank* b = lists_.GetFirstBank(); b; b = b->next)
    for (long i = 0; i < b->array.GetSize(); ++i) b->array[i].count = 0;
}

// A running index counts 16 slots per bank node, so index 18 is slot 2 of the second node. A slot
// past the node's current size gives null.
Draw2D_K::GCListVertex2D* Draw2D_K::GetList(uint32_t index) {
  uint32_t base = 0;
  for (Lists::Bank* b = lists_.GetFirstBank(); b; b = b->next, base += kPerBank)
    if (index < base + kPerBank) return index - base < static_cast<uint32_t>(b->array.GetSize()) ? &b->array[index - base] : nullptr;
  return nullptr;
}

Draw2D_K::Vertex2D* Draw2D_K::Request(Material_K* m, bool translucent, long k) {
  if (k < 0 || k > kMaxRequest) {
    ExceptionFonc_K("VtxCount<=30", "GCRenderer2D_K", __LINE__, "a 2D request over 30 vertices is refused",
                    static_cast<unsigned long>(k));
    return nullptr;
  }
  uint32_t flags = m ? m->GetRenderFlags() : 0;
  uint16_t state = 0x83;
  if (translucent || (flags & kTranslucent)) {
    flags |= kTranslucent;
    state = 0x91;
  }
  // A null material takes this branch too: it gives 0x8F when opaque and 0x9D when translucent.
  if (!m || (flags & kKindMask) != kKindNoDepth) state |= 0x0C;
  if (flags & kTwoSided) state &= static_cast<uint16_t>(~0x80u);

  // State and flags are compared after the adjustments above, so a translucent request and a
  // translucent material can share a batch.
  if (room_ >= k + 2 && cursor_ && m == material_ && state == drawState_ && flags == flags_) {
    continuation_ = cursor_;
  } else {
    // The first bank node with room; the running index counts 16 per full node.
    uint32_t index = 0;
    Lists::Bank* bank = lists_.GetFirstBank();
    for (; bank; bank = bank->next, index += kPerBank)
      if (bank->array.GetSize() < kPerBank) break;
    if (!bank) bank = lists_.AddBank();
    if (!bank) return nullptr;
    const long slot = bank->array.Add(GCListVertex2D());
    if (slot < 0) return nullptr;
    GCListVertex2D& list = bank->array[slot];
    list.count = 0;
    Primitive2DList_K batch;
    batch.material = m;
    batch.list = index + static_cast<uint32_t>(slot);
    batch.drawState = state;
    batch.flags = flags;
    if (batches_.Add(batch) < 0) return nullptr;
    cursor_ = list.vtx;
    material_ = m;
    drawState_ = state;
    flags_ = flags;
    listIndex_ = static_cast<long>(batch.list);
    room_ = kListVertices;
    continuation_ = nullptr;
  }
  Vertex2D* at = cursor_;
  // The two extra slots are the gap that Join fills for the next request. Two quads of 4 vertices
  // start at vtx[0] and vtx[6], and room_ falls from 32 to 26 to 20. The largest request, 30,
  // fills a list exactly.
  cursor_ += k + 2;
  room_ -= k + 2;
  if (GCListVertex2D* list = GetList(static_cast<uint32_t>(listIndex_))) list->count = static_cast<uint16_t>(list->count + k);
  return at;
}

// Call it after at[0] is written, since that vertex is copied. The previous request's last vertex
// is at[-3], because its two reserved slots lie in between. Two quads then count 4 + 2 + 4 = 10
// vertices.
void Draw2D_K::Join(Vertex2D* at) {
  if (!continuation_ || at != continuation_) return;
  at[-2] = at[-3];
  at[-1] = at[0];
  if (GCListVertex2D* list = GetList(static_cast<uint32_t>(listIndex_))) list->count = static_cast<uint16_t>(list->count + 2);
}

void Draw2D_K::End(GCRenderer_K& r) {
  // Closes the open batch, so that a later Request cannot continue a list that is about to be
  // emptied.
  cursor_ = nullptr;
  room_ = -1;
  continuation_ = nullptr;
  host::gfx::Device* d = r.GetDevice();
  if (batches_.GetSize() > 0 && d) {
    Mat4x4 identity;
    identity.SetIdentity();
    r.SetLocal2Cam(identity, GCRenderer_K::kIdentitySlot);
    using namespace host::gfx;
    d->ClearVtxDesc();
    d->SetVtxDesc(kPos, kDirect);
    d->SetVtxDesc(kClr0, kDirect);
    d->SetVtxDesc(kTex0, kDirect);
    r.SetOrthographic();
    r.NoOmnis();
    r.DisableFog();
    r.SetRenderContext(0x2000);
    for (long i = 0; i < batches_.GetSize(); ++i) {
      const Primitive2DList_K& b = batches_[i];
      r.SetActiveMaterial(b.material);
      r.DrawState(b.drawState);
      r.SetRenderBlendOp(b.flags);
      GCListVertex2D* list = GetList(b.list);
      // An empty batch draws nothing; the later ones still draw.
      if (!list || list->count == 0) continue;
      const uint32_t size = list->Encode();
      d->CallDisplayList(list->data, size);
    }
    // Must stay ahead of EmptyLists: the bytes given to CallDisplayList live inside the pooled
    // lists.
    d->DrawDone();
    r.RestoreViewport();
  }
  batches_.Empty();
  EmptyLists();
}

void Draw2D_K::Minimize() {
  EmptyLists();
  batches_.Minimize();
}
