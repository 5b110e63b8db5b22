/*
 * Keeps a rotating shape's per-node element data in two arrays that share one index: flag word i
 * and state record i describe the same element. Load sizes both from one count and empties both on
 * failure, and Clone copies both, so their sizes stay equal.
 */
#include "engine/geometry/RotShapeData_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/SurfaceServices_K.h"

BaseObject_K* RotShapeData_K::NewObject() { return NewObjectOf<RotShapeData_K>(); }

RotShapeData_K::~RotShapeData_K() {
  elementFlags_.Flush();
  states_.Flush();
}

void RotShapeData_K::Load(void** cursor) {
  ObjectDatas_K::Load(cursor);
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  // An element takes 2 flag bytes and 28 state bytes, so 10 elements take 300. All flags come
  // before the first state.
  const uint32_t n = in.Count(2 + kStateSize, Points_K::kMaxElements);
  if (in.ok && elementFlags_.SetSize(static_cast<long>(n), false) && states_.SetSize(static_cast<long>(n), false)) {
    for (uint32_t i = 0; i < n; ++i) elementFlags_[i] = in.U16();
    for (uint32_t i = 0; i < n; ++i) in.Bytes(states_[i].bytes, kStateSize);
    if (in.ok) return;
  }
  MeshServices_K::ReportRefused("RotShapeData_K", *this, "element count beyond the record");
  elementFlags_.Flush();
  states_.Flush();
  in.SkipRest();
}

void RotShapeData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  static const Name_K kClass("RotShapeData_K");
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (cm) target = cm->NewObject(kClass, Name);
  // Runs before the flags are copied below, so that this data's flags replace those the base copy
  // leaves.
  ObjectDatas_K::Clone(target, object);
  auto* copy = cm ? dynamic_cast<RotShapeData_K*>(cm->GetPtr(target)) : nullptr;
  if (!copy) return;
  copy->flags_ = flags_;
  copy->states_ = states_;
  copy->elementFlags_ = elementFlags_;
}

void RotShapeData_K::SetHidden(long element, bool hidden) {
  const long n = elementFlags_.GetSize();
  const long first = element < 0 ? 0 : element;
  // With 5 elements, -1 gives the range 0 to 5, 2 gives 2 to 3, and 7 gives the empty range 7 to
  // 7.
  const long end = element < 0 ? n : (element < n ? element + 1 : element);
  for (long i = first; i < end; ++i) {
    if (hidden)
      elementFlags_[i] |= EF_HIDDEN;
    else
      elementFlags_[i] &= static_cast<uint16_t>(~EF_HIDDEN);
  }
}

void RotShapeData_K::HideObject(long element) { SetHidden(element, true); }
void RotShapeData_K::UnHideObject(long element) { SetHidden(element, false); }
