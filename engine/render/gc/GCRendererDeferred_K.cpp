// The deferred draw records of GCRenderer_K: pushing, sorting, replaying them
// in the transparent pass with the level actions, and the visibility tests.
#include <cmath>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/BigEndianPut_K.h"
#include "engine/render/gc/GCEffectFlags_K.h"

namespace {

using big_endian_put_k::PutF;
using gc_effect_flags_k::kRadialBlur;
using gc_effect_flags_k::kWarpZone;

// Opens a strip in vertex format 7, the one InitRenderStates describes as a float position and
// nothing else.
constexpr uint8_t kStripFormat7 = 0x9F;

// The query squares: positions only, written in the list.
class VizQueryStreamList_K : public StreamList_K {
 public:
  // There is no array to bind, since the vertices sit in the display list itself.
  void SetStream() override {}
  void SetVtxDesc() override {
    using namespace host::gfx;
    // The description must match what PushVizQuery writes: three floats for each vertex, without
    // colour or texture coordinates.
    if (Device* d = Current()) {
      d->ClearVtxDesc();
      d->SetVtxDesc(kPos, kDirect);
    }
  }
};
VizQueryStreamList_K gVizQueryStreamList;

}  // namespace

// The key falls as the depth grows: depth 0 gives 65535, 1 gives 32767 and 99 gives 655. Depths of
// -1 or less, and NaN, give 65535 by the negated test, which also keeps the division away from
// zero.
uint32_t GCRenderer_K::DepthKey(float depth) {
  if (!(depth > -1.0f)) return 65535;
  const double q = 65535.0 / (1.0 + static_cast<double>(depth));
  // The console's conversion saturates.
  if (q >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(q);
}

// Sets the order level that the next PushADraw copies into its record. The level is clamped
// because it later indexes levelCounts_ and levelEnabled_.
void GCRenderer_K::PushDo(unsigned char level) {
  if (level >= kNbLevels) {
    ConsoleSink_K::PrintErrorString(0, "GCRenderer_K: order level %u is past the last level; drawn at level %d",
                                static_cast<unsigned>(level), kNbLevels - 1);
    level = kNbLevels - 1;
  }
  pushedDo_ = level;
}

// Copies the renderer's current state into a record, so that the draw can be replayed after other
// draws have changed it. Matrix, material, lights, fog, blend, level, state and depth must
// therefore be set before the call. Returns the record's index, or -1 when it could not be stored.
long GCRenderer_K::PushADraw(StreamList_K* streams, BaseDisplayList_K* list, long context) {
  ExtPrimitiveInfo_K r;
  std::memcpy(r.posMtx, posMtx_, sizeof r.posMtx);
  r.matrixSlot = lastMatrixId_ == kIdentitySlot ? kIdentitySlot : 0;
  r.matrixGeneration = matrixLoads_;
  // A context of -1 means the current one. Its low byte is cleared because SetRenderContext mixed
  // the light mask into it, and will add the record's own mask at replay.
  r.renderContext = context == -1 ? (renderContext_ & ~0xFFu) : static_cast<uint32_t>(context);
  r.blendOp = blendOp_;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.nrmMtx[i][j] = nrmMtx_[i][j];
  r.depthKey = DepthKey(pushedOrder_);
  r.orderLevel = pushedDo_;
  r.drawState = pushedDs_;
  r.subOrder = 0;
  r.streamList = streams;
  r.displayList = list;
  r.material = GetActiveMaterial();
  r.light = light0_;
  r.ambient[0] = ambient_.r, r.ambient[1] = ambient_.g, r.ambient[2] = ambient_.b, r.ambient[3] = ambient_.a;
  std::memcpy(r.lightFactors, colorFactors_, sizeof r.lightFactors);
  // The count is held within 0 to 3, the size of the record's light array.
  r.omniCount = static_cast<uint32_t>(omniCount_ < 0 ? 0 : omniCount_ < 3 ? omniCount_ : 3);
  r.omniMask = omniMask_;
  for (int i = 0; i < 3; ++i) r.omnis[i] = omniLights_[i];
  r.fogId = fogId_;
  r.fogEnabled = activeFog_ ? 1 : 0;
  r.fogParams[0] = fogStart_, r.fogParams[1] = fogEnd_, r.fogParams[2] = fogNear_, r.fogParams[3] = fogFar_;
  r.fog = selectedFog_;
  r.fogColor[0] = fogColor_.r, r.fogColor[1] = fogColor_.g, r.fogColor[2] = fogColor_.b, r.fogColor[3] = fogColor_.a;
  // The texture of map 1 (the light map): the material brings map 0 back.
  r.texture = GetActiveTexture(1);
  const long i = records_.Add(r);
  if (i < 0) return -1;
  // Counted only once the record is stored: DrawOrder reads the count of level 9 to decide whether
  // shadows need resolving.
  ++levelCounts_[pushedDo_];
  return i;
}

// Chains the new record behind prev. DrawTransparent skips a record that has a predecessor in its
// sorted walk and reaches it through the chain instead, as long as the draws before it returned
// nonzero. A negative prev starts a new chain.
long GCRenderer_K::PushLinkedDraw(long prev, StreamList_K* streams, BaseDisplayList_K* list) {
  const long i = PushADraw(streams, list, -1);
  if (i < 0) return -1;
  if (prev >= 0 && prev < records_.GetSize()) {
    records_[prev].nextLinked = static_cast<int32_t>(i);
    records_[i].prevLinked = static_cast<int32_t>(prev);
  }
  return i;
}

// Queues a visibility test: a small square facing the camera around p, whose visible samples are
// counted at replay. Records linked behind it are drawn only when some of it shows. Returns -1
// when the queries are used up or the viewport gives no size.
long GCRenderer_K::PushVizQuery(DrawInfo_K& info, const Vec3f& p) {
  if (vizCount_ >= kNbVizQueries) return -1;
  DisplayList_K& slot = vizLists_[vizCount_];
  const float P = info.viewport ? info.viewport->GetHSize() : 0.0f;
  if (!(P > 0.0f) || !slot.GetData()) return -1;
  ++vizCount_;
  // The half side grows with the distance, so that the square keeps its size on screen: z 100 with
  // P 400 gives 2 units, which project to 8 pixels.
  const float h = 8.0f * p.z / P;
  uint8_t* out = slot.GetData();
  uint8_t* q = out;
  *q++ = kStripFormat7;
  *q++ = 0;
  *q++ = 4;
  const float xs[4] = {p.x - h, p.x + h, p.x - h, p.x + h};
  const float ys[4] = {p.y - h, p.y - h, p.y + h, p.y + h};
  for (int i = 0; i < 4; ++i) q = PutF(PutF(PutF(q, xs[i]), ys[i]), -p.z);
  // Three header bytes and four vertices of 12 bytes make 51, padded with zeros to 64.
  const long used = static_cast<long>(q - out);
  const long size = (used + 31) / 32 * 32;
  if (size > slot.GetSize()) {
    ExceptionFonc_K("CurrSize<=Size", "DisplayList_K", __LINE__, "Display List Overflow.");
    return -1;
  }
  std::memset(q, 0, static_cast<std::size_t>(size - used));
  slot.SetCurSize(size);
  // The record keeps the address of this list, and VizSlotOf finds the query's number again from
  // that address.
  return PushADraw(&gVizQueryStreamList, &slot, kVizQueryContext);
}

long GCRenderer_K::VizSlotOf(const BaseDisplayList_K* list) const {
  for (long i = 0; i < kNbVizQueries; ++i)
    if (list == &vizLists_[i]) return i;
  return 0;
}

// Replays one record. The order of the steps matters, because several setters read or change what
// others set. A result of 0 stops the chain of linked records; apart from a null record, only the
// visibility test gives it.
long GCRenderer_K::DrawExtPrimitive(ExtPrimitiveInfo_K* r) {
  if (!r) return 0;
  host::gfx::Device* d = GetDevice();
  // 1. Matrices, only when the record was pushed under another generation.
  if (r->matrixGeneration != matrixLoads_) {
    // Taking over the record's generation lets the following records of the same matrix skip the
    // load.
    matrixLoads_ = r->matrixGeneration;
    lastMatrixId_ = r->matrixSlot;
    if (r->matrixSlot != kIdentitySlot) {
      std::memcpy(posMtx_, r->posMtx, sizeof posMtx_);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) nrmMtx_[i][j] = r->nrmMtx[i][j];
      if (d) {
        d->LoadPosMtx(posMtx_, 0);
        d->LoadTexMtx(&posMtx_[0][0], 33, true);
        d->LoadNrmMtx(nrmMtx_, 0);
      }
    }
    if (d) d->SetCurrentMtx(r->matrixSlot == kIdentitySlot ? kIdentitySlot : 0);
  }
  // 2. Streams.
  if (r->streamList) {
    r->streamList->SetVtxDesc();
    r->streamList->SetStream();
  }
  // 3. Lights.
  std::memcpy(colorFactors_, r->lightFactors, sizeof colorFactors_);
  LoadLight(r->light, 0);
  ambient_ = host::gfx::Rgba8{r->ambient[0], r->ambient[1], r->ambient[2], r->ambient[3]};
  if (d) d->SetChanAmbColor(host::gfx::kColor1A1, ambient_);
  // 4. Material, bound again whatever was bound before.
  Renderer_K::SetActiveMaterial(nullptr);
  // With the cached material cleared, SetMaterial loads texture and texture matrix again. It also
  // multiplies by colorFactors_, which is why the factors are restored before it.
  material_ = nullptr;
  SetMaterial(r->material, host::gfx::kColor1A1);
  // 5. Blend: shadow volumes add straight into the picture.
  if (r->orderLevel == 9 && r->blendOp == 0x1000) {
    if (d) d->SetBlendMode(host::gfx::kBlend, host::gfx::kBlOne, host::gfx::kBlOne, 3);
    // This blend has no key of its own, so the cache is marked unknown and the next
    // SetRenderBlendOp programs the device again.
    blendOp_ = ~0u;
  } else {
    SetRenderBlendOp(r->blendOp);
  }
  // 6. Draw state and texture.
  DrawState(r->drawState);
  // Map 1 and the omni mask are both part of the key in SetRenderContext, so they must be in place
  // before the context is set. The draw state came after the blend because SetRenderBlendOp alters
  // the culling bits.
  SetActiveTextureSlot(1, r->texture);
  SetTexture(r->texture, host::gfx::kClamp, host::gfx::kClamp, 1);
  // 7. Omni lights.
  omniMask_ = r->omniMask;
  omniCount_ = static_cast<long>(r->omniCount);
  for (uint32_t i = 0; i < r->omniCount && i < 3; ++i) LoadLight(r->omnis[i], 1 + static_cast<long>(i));
  // 8. Fog.
  if (r->fogId != fogId_) {
    fogStart_ = r->fogParams[0], fogEnd_ = r->fogParams[1], fogNear_ = r->fogParams[2], fogFar_ = r->fogParams[3];
    fogColor_ = host::gfx::Rgba8{r->fogColor[0], r->fogColor[1], r->fogColor[2], r->fogColor[3]};
    selectedFog_ = r->fog;
    fogId_ = r->fogId;
    // EnableFog does nothing while a fog is active, so the old one is cleared to have the new
    // parameters programmed.
    activeFog_ = nullptr;
    FogOff(0.5f, 1.0f, 2.0f, 3.0f);
  }
  if (r->fogEnabled != (activeFog_ ? 1u : 0u)) {
    if (r->fogEnabled)
      EnableFog();
    else
      DisableFog();
  }
  // 9, 10. Context, then the list.
  SetRenderContext(r->renderContext);
  if (r->renderContext != kVizQueryContext) {
    if (r->displayList) r->displayList->Call();
    return 1;
  }
  // 11. The visibility test: the device counts the samples of the 16 x 16
  // square that pass the depth test, without writing anything.
  Mat4x4 identity;
  identity.SetIdentity();
  SetLocal2Cam(identity, kIdentitySlot);
  // The identity has replaced the record's matrix, so no generation may match until the next
  // record loads its own.
  matrixLoads_ = ~0u;
  NoFog();
  SetRenderBlendOp(0x40);
  DrawState(0x821);
  if (!d || !r->displayList) return 0;
  const uint32_t slot = static_cast<uint32_t>(VizSlotOf(r->displayList));
  d->BeginVisibleCount(slot);
  r->displayList->Call();
  d->EndVisibleCount();
  // The device must have finished the square before its sample count can be read.
  d->DrawDone();
  const uint32_t count = d->ReadVisibleCount(slot);
  // 256 is the full 16 x 16 square: 64 visible samples give 0.25, stored below as alpha 63 in
  // register 1, where a linked draw can use it to fade.
  const float u = Clamp(static_cast<float>(count) / 256.0f, 0.0f, 1.0f);
  if (!(u > 0.0f)) return 0;
  SetTevColor(host::gfx::kTevReg1, host::gfx::Rgba8{255, 0, 0, static_cast<uint8_t>(255.0f * u)});
  return 1;
}

// A radix sort over linked indices, one byte of the key at a time from the lowest, in ascending
// order. Each pass keeps the order within a bucket, so equal keys stay in push order. Keys 0x0201
// and 0x0102 keep their order in the first pass and swap in the second. 0xFFFF ends a list, so it
// can't be an element's index.
uint16_t GCRenderer_K::SortRendererDatas(SortElem_K* e, uint16_t first) {
  if (!e || first == 0xFFFF) return 0xFFFF;
  uint16_t head = first;
  uint16_t heads[256], tails[256];
  for (int shift = 0; shift < 32; shift += 8) {
    // Filling with 0xFF bytes makes each head 0xFFFF, meaning empty; a tail is only read where its
    // head is set.
    std::memset(heads, 0xFF, sizeof heads);
    for (uint16_t i = head; i != 0xFFFF;) {
      // The link is saved first, because the element is cut loose to become the end of its bucket.
      const uint16_t next = e[i].next;
      const unsigned b = (e[i].key >> shift) & 0xFFu;
      e[i].next = 0xFFFF;
      if (heads[b] == 0xFFFF)
        heads[b] = i;
      else
        e[tails[b]].next = i;
      tails[b] = i;
      i = next;
    }
    head = 0xFFFF;
    uint16_t tail = 0xFFFF;
    for (int b = 0; b < 256; ++b) {
      if (heads[b] == 0xFFFF) continue;
      if (tail == 0xFFFF)
        head = heads[b];
      else
        e[tail].next = heads[b];
      tail = tails[b];
    }
  }
  return head;
}

// Ends a viewport's deferred pass: it sorts the records, replays them with the level actions in
// between, flushes the 2D batches and then empties everything for the next viewport.
void GCRenderer_K::DrawTransparent(DrawInfo_K& info) {
  draw3D_.End();
  currentLevel_ = 1;
  matrixLoads_ = ~0u;
  const bool scene = (info.flags & DrawInfo_K::DI_SCENE) != 0;
  const bool shown = scene && !black_;
  for (uint8_t& f : levelEnabled_) f = 1;
  levelEnabled_[9] = levelEnabled_[16] = (info.viewportIndex < kSplitViewports && shown) ? 1 : 0;
  levelEnabled_[13] = levelEnabled_[14] = 0;
  levelEnabled_[19] = shown ? 1 : 0;

  const long count = records_.GetSize();
  // During the first frames nothing is replayed, yet the records are still emptied below. Records
  // past kMaxSorted are not drawn.
  if (count > 0 && frameCounter_ >= 2) {
    const long n = count < kMaxSorted ? count : kMaxSorted;
    SortElem_K elems[kMaxSorted];
    for (long i = 0; i < n; ++i) {
      elems[i].key = records_[i].SortKey();
      elems[i].next = static_cast<uint16_t>(i + 1 < n ? i + 1 : 0xFFFF);
    }
    for (uint16_t i = SortRendererDatas(elems, 0); i != 0xFFFF; i = elems[i].next) {
      ExtPrimitiveInfo_K* r = &records_[i];
      if (r->prevLinked >= 0 || !levelEnabled_[r->orderLevel]) continue;
      DrawOrder(info, r->orderLevel);
      long drawn = DrawExtPrimitive(r);
      // A chain follows its first record directly, whatever its own keys say, and breaks off when
      // a draw returns 0.
      while (drawn && r->nextLinked >= 0 && r->nextLinked < records_.GetSize()) {
        r = &records_[r->nextLinked];
        drawn = DrawExtPrimitive(r);
      }
    }
  }
  // Runs the actions of the levels still ahead, so that they happen even when no record reached
  // those levels.
  DrawOrder(info, kNbLevels);

  DrawState(kDefaultDrawState);
  NoFog();
  NoOmnis();
  // The device finishes here, before the records are emptied and the pool's memory is reset for
  // reuse.
  if (device_) device_->DrawDone();
  draw2D_.End(*this);

  records_.Empty();
  vizCount_ = 0;
  for (uint32_t& c : levelCounts_) c = 0;

  // The high mark restarts with the first viewport of a scene, then grows over the viewports that
  // follow it; the highest mark is never lowered here.
  if (info.viewportIndex == 0 && scene) poolHighKB_ = 0;
  const long used = pool_.GetBytesInUse() / 1024;
  if (used > poolHighKB_) poolHighKB_ = used;
  if (poolHighKB_ > poolHighestKB_) poolHighestKB_ = poolHighKB_;
  poolKB_ = BlockPool::GetPoolSize() / 1024;
  pool_.Reset();
}

// Steps through the levels one by one so that no action is jumped over: from 8 to 12 it enters 9,
// 10, 11 and 12, and the shadows are resolved on entering 10, after the draws of level 9. A target
// below the current level enters that level only.
void GCRenderer_K::DrawOrder(DrawInfo_K& info, uint8_t target) {
  if (target == currentLevel_) return;
  if (target < currentLevel_) currentLevel_ = static_cast<uint8_t>(target - 1);
  while (currentLevel_ < target) {
    ++currentLevel_;
    Renderer_K::SetActiveMaterial(nullptr);
    if (currentLevel_ == 10 && levelCounts_[9] > 0) {
      ResolveShadows(info);
    } else if (currentLevel_ == 18 && levelEnabled_[16] && IsEffectFlag(kWarpZone | kBloom | kRadialBlur)) {
      // The effects copy the picture, so they run once the levels up to 17 are in it.
      PostEffects(info);
    }
  }
}
