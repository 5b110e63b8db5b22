/*
 * Sizes the per-node arrays that a rotating shape's draw fills and binds the stream list to them.
 * UpdatePointers must run before the first draw and again on a clone, whose stream list has to
 * address its own arrays.
 */
#include "engine/render/gc/RotShapeGCData_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/render/gc/RotShapeGC_K.h"

BaseObject_K* RotShapeGCData_K::NewObject() { return NewObjectOf<RotShapeGCData_K>(); }

RotShapeGCData_K::~RotShapeGCData_K() {
  positions_.Flush();
  colors_.Flush();
  uvs_.Flush();
}

void RotShapeGCData_K::UpdatePointers(Object_K* object, long) {
  auto* shape = dynamic_cast<RotShapeGC_K*>(object);
  long n = GetElementFlags().GetSize();
  if (shape) {
    if (shape->GetDisplayLists().GetSize() == 0) shape->BuildDisplayLists();
    // Only the points the lists index are drawn.
    if (n > shape->GetNbDrawnPoints()) n = shape->GetNbDrawnPoints();
  } else if (n > RotShapeGC_K::kMaxPoints) {
    n = RotShapeGC_K::kMaxPoints;
  }
  positions_.SetSize(4 * n, false);
  colors_.SetSize(n, false);
  uvs_.SetSize(8 * n, false);
  // Sizes are in bytes: 10 points give 40 positions of 6 bytes, 240 in all. The addresses are
  // taken after SetSize, which may move the arrays.
  stream_.positions.Set(positions_.GetArrayPtr(), static_cast<std::size_t>(positions_.GetSize()) * 6);
  stream_.colors.Set(colors_.GetArrayPtr(), static_cast<std::size_t>(colors_.GetSize()) * 4);
  stream_.tex0.Set(uvs_.GetArrayPtr(), static_cast<std::size_t>(uvs_.GetSize()) * 2);
}

void RotShapeGCData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  RotShapeData_K::Clone(target, object);
  if (ObjectDatas_K* copy = target.GetPtr()) copy->UpdatePointers(object.GetPtr(), -1);
}
