/*
 * Reads a shape record into element, position, texture coordinate and material arrays, then turns
 * the stored material words into handles in stages. Load checks counts and indices, EndLoad
 * resolves each material word through the class manager, and AfterEndLoad replaces each resolved
 * animation with the material it drives. The order matters, because each stage overwrites the
 * slots the one before it filled.
 */
#include "engine/geometry/RotShape_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/SurfaceServices_K.h"

BaseObject_K* RotShape_K::NewObject() { return NewObjectOf<RotShape_K>(); }

RotShape_K::RotShape_K() { type_ = OBJ_TYPE_ROTSHAPE; }

RotShape_K::~RotShape_K() { Empty(); }

void RotShape_K::Empty() {
  elements_.Flush();
  positions_.Flush();
  uvs_.Flush();
  materials_.Flush();
}

void RotShape_K::Clean() {
  Points_K::Clean();
  Empty();
}

// The reason is set ahead of each group of reads, so on a false return it names the step that
// failed. Arrays read before that step stay filled; Load empties them.
bool RotShape_K::LoadShape(BoundedCursor_K& in, const char*& why) {
  if (!LoadPoints(in, why)) return false;
  why = "element count beyond the record";
  const uint32_t n = in.Count(4, kMaxElements);
  if (!in.ok || !elements_.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) elements_[i] = in.U32();
  // A skinned piece names its elements' materials in a second pass.
  if (flags_ & OF_SKIN_PIECE)
    for (uint32_t i = 0; i < n; ++i) elements_[i] = in.U32();
  if (!in.ok) return false;
  why = "position count beyond the record";
  const uint32_t p = in.Count(12, kMaxElements);
  if (!in.ok || !positions_.SetSize(static_cast<long>(p), false)) return false;
  for (uint32_t i = 0; i < p; ++i) positions_[i] = in.V3();
  why = "texture coordinate count beyond the record";
  const uint32_t t = in.Count(8, kMaxElements);
  if (!in.ok || !uvs_.SetSize(static_cast<long>(t), false)) return false;
  for (uint32_t i = 0; i < t; ++i) {
    uvs_[i].x = in.F32();
    uvs_[i].y = in.F32();
  }
  why = "material count beyond the record";
  const uint32_t m = in.Count(4, kMaxElements);
  if (!in.ok || !materials_.SetSize(static_cast<long>(m), false)) return false;
  for (uint32_t i = 0; i < m; ++i) materials_[i].SetWord(in.U32());
  why = "near distance beyond the record";
  nearDist_ = in.F32();
  mode_ = in.U16();
  if (!in.ok) return false;
  // A skinned piece's words are still name ids here, not indices, so they are exempt from the
  // range check. Otherwise, with 3 materials, words 0 to 2 pass and 3 refuses the shape.
  if (!(flags_ & OF_SKIN_PIECE)) {
    why = "an element names a material beyond the materials";
    for (uint32_t i = 0; i < n; ++i)
      if (elements_[i] >= m) return false;
  }
  return true;
}

void RotShape_K::Load(void** cursor) {
  Object_K::Load(cursor);
  Empty();
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "";
  if (LoadShape(in, why)) return;
  MeshServices_K::ReportRefused("RotShape_K", *this, why);
  Empty();
  // The points may already be loaded when a later array is refused, so the inherited arrays go
  // too.
  vertices_.Flush();
  tbvtx_.Flush();
  morpher_.Flush();
  in.SkipRest();
}

void RotShape_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  for (long i = 0; i < materials_.GetSize(); ++i) {
    if (cm)
      cm->UpdateLink(materials_[i]);
    else
      materials_[i].SetNull();
  }
}

void RotShape_K::AfterEndLoad() {
  const MeshServices_K& services = MeshServices_K::Get();
  long missing = 0;
  for (long i = 0; i < materials_.GetSize(); ++i) {
    materials_[i] = services.GetAnimTarget(materials_[i]);
    if (materials_[i].IsNull()) ++missing;
  }
  if (missing)
    SurfaceServices_K::Report("RotShape_K %s: %ld of its %ld materials name no material animation that drives one",
                              GetDebugName(), missing, materials_.GetSize());
  if (!(flags_ & OF_SKIN_PIECE)) return;
  // The ids are overwritten in place, so a second run would take material ids for name ids.
  for (long i = 0; i < elements_.GetSize(); ++i)
    elements_[i] = static_cast<uint32_t>(services.GetMaterialId(Name_K::FromID(elements_[i])));
}

bool RotShape_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (!cm) return true;
  const MeshServices_K& services = MeshServices_K::Get();
  for (long i = 0; i < materials_.GetSize(); ++i) {
    if (materials_[i].IsNull()) continue;
    cm->MarkHandles(materials_[i]);
    // After AfterEndLoad the slot holds the material and no longer the animation, so the animation
    // has to be looked up again to be marked.
    const BaseObject_KHdl anim = services.GetAnimOfMaterial(materials_[i]);
    if (!anim.IsNull()) cm->MarkHandles(anim);
  }
  return true;
}

void RotShape_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  Mesh_K::DrawFade(info, datas, nearDist_, 0.0f, fadeDist_);
}
