/*
 * Prepares the display lists a flare draws with and the vertex layouts used to replay them.
 * UpdatePointers sizes the lists to the flare's elements and records the screen list at once,
 * while the element lists are only allocated and left for the flare's Draw to fill. The layout of
 * FlareStreamList has to match the position, colour and texture coordinate sent for each vertex in
 * both places.
 */
#include "engine/render/gc/FlareDataGC_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Flare_K.h"
#include "host/gfx/Gfx.h"

FlareStreamList_K FlareDataGC_K::FlareStreamList;
VizQueryStreamList_K FlareDataGC_K::VizQueryStreamList;

void FlareStreamList_K::SetVtxDesc() {
  host::gfx::Device* d = host::gfx::Current();
  if (!d) return;
  d->ClearVtxDesc();
  d->SetVtxDesc(host::gfx::kPos, host::gfx::kDirect);
  d->SetVtxDesc(host::gfx::kClr0, host::gfx::kDirect);
  d->SetVtxDesc(host::gfx::kTex0, host::gfx::kDirect);
}

void VizQueryStreamList_K::SetVtxDesc() {
  host::gfx::Device* d = host::gfx::Current();
  if (!d) return;
  d->ClearVtxDesc();
  d->SetVtxDesc(host::gfx::kPos, host::gfx::kDirect);
}

BaseObject_K* FlareDataGC_K::NewObject() { return NewObjectOf<FlareDataGC_K>(); }

FlareDataGC_K::~FlareDataGC_K() { lists_.Flush(); }

void FlareDataGC_K::UpdatePointers(Object_K* object, long) {
  const auto* flare = dynamic_cast<const Flare_K*>(object);
  // An object that is not a flare counts as having no elements.
  const long n = flare ? flare->GetElements().GetSize() : 0;
  lists_.SetSize(n, false);
  for (long i = 0; i < n; ++i) lists_[i].Alloc(kListSize, "FlareDataGC_K");
  if (!(flags_ & DF_SCREEN_PASS)) return;
  screen_.Alloc(kListSize, "FlareDataGC_K");
  screen_.Begin();
  if (host::gfx::Device* d = host::gfx::Current()) {
    // In strip order, the +y pair and then the -y pair, so two triangles cover the square from -1
    // to 1.
    static const float kCorners[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    d->Begin(host::gfx::kTriangleStrip, 6, 4);
    for (const auto& c : kCorners) {
      d->Position3f(c[0], c[1], -1.0f);
      d->Color4u8(255, 255, 255, 0);
      d->TexCoord2f(0.0f, 0.0f);
    }
    d->End();
  }
  screen_.End();
}

void FlareDataGC_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  static const Name_K kClass("FlareData_K");
  if (gCore->ClassMgr) target = gCore->ClassMgr->NewObject(kClass, Name);
  ObjectDatas_K::Clone(target, object);
  // Gives the copy lists of its own, sized from the object passed in.
  if (ObjectDatas_K* copy = target.GetPtr()) copy->UpdatePointers(object.GetPtr(), 0);
}
