/*
 * Reads, copies and resolves the light values kept on a node. Load fills them from a fixed record,
 * Clone copies them into a new object of the same class, and the handle's GetPtr gives null for
 * data of another class.
 */
#include "engine/scene/LightData_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/RecordCursor_K.h"

LightData_K* LightData_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<LightData_K*>(gCore->ClassMgr->GetPtr(*this));
}

void LightData_K::Load(void** cursor) {
  ObjectDatas_K::Load(cursor);
  RecordCursor_K in(cursor);
  if (!in.Has(kLightRecordSize)) {
    ConsoleSink_K::PrintErrorString(0, "LightData_K %s: the light record is shorter than %lu bytes", GetDebugName(),
                                kLightRecordSize);
    return;
  }
  values.direction = in.V3();
  const Vec3f c = in.V3();
  // The record stores three components per colour, so alpha is set to 1; five fields of 12, 12,
  // 12, 4 and 12 bytes make the 52 checked above.
  values.color = Color{c.x, c.y, c.z, 1.0f};
  position = in.V3();
  lightFlags = in.U32();
  const Vec3f a = in.V3();
  values.ambient = Color{a.x, a.y, a.z, 1.0f};
}

void LightData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  target = cm->NewObject(Name_K("LightData_K"), GetName());
  ObjectDatas_K::Clone(target, object);
  auto* t = dynamic_cast<LightData_K*>(target.GetPtr());
  if (!t) return;
  t->lightFlags = lightFlags;
  t->values = values;
  t->position = position;
}
