/*
 * Loads and copies the shadow volume a node keeps for its mesh. Load reads it after the base data
 * and carries on past a bad one, while Clone has the class manager make a new object and fills it.
 */
#include "engine/geometry/MeshData_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/SurfaceServices_K.h"

BaseObject_K* MeshData_K::NewObject() { return NewObjectOf<MeshData_K>(); }

void MeshData_K::Load(void** cursor) {
  ObjectDatas_K::Load(cursor);
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = nullptr;
  if (volume_.Load(in, why)) return;
  MeshServices_K::ReportRefused("MeshData_K", *this, why);
  in.SkipRest();
}

void MeshData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl&) {
  static const Name_K kClass("MeshData_K");
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (cm) target = cm->NewObject(kClass, Name);
  auto* copy = cm ? dynamic_cast<MeshData_K*>(cm->GetPtr(target)) : nullptr;
  // Without a class manager, or when the new object is not a MeshData_K, nothing is copied, though
  // target may already have been assigned.
  if (!copy) {
    SurfaceServices_K::Report("MeshData_K %s: no copy could be made", GetDebugName());
    return;
  }
  copy->flags_ = flags_;
  copy->volume_.Clone(volume_);
}

bool MeshData_K::IsBSphere(Node_K*, const Frustrum_K&, DrawInfo_K&) { return false; }
