/*
 * Makes a surface's per-node data; without a class manager Clone creates nothing and hands the
 * target to the base class's copy as it came.
 */
#include "engine/geometry/SurfaceDatas_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SurfaceServices_K.h"

BaseObject_K* SurfaceDatas_K::NewObject() { return NewObjectOf<SurfaceDatas_K>(); }

SurfaceDatas_K::~SurfaceDatas_K() = default;

void SurfaceDatas_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  static const Name_K kClass("SurfaceDatas_K");
  if (ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr()) target = cm->NewObject(kClass, Name);
  ObjectDatas_K::Clone(target, object);
}
