/*
 * Casts a level of detail's shadow when its node data is drawn. The shadow object comes from the
 * node's Lod_K and its data from here; if either is null, nothing is drawn.
 */
#include "engine/render/gc/LodGCData_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"

BaseObject_K* LodGCData_K::NewObject() { return NewObjectOf<LodGCData_K>(); }

void LodGCData_K::Draw(DrawInfo_K& info) {
  auto* lod = info.node ? dynamic_cast<Lod_K*>(info.node->GetObject()) : nullptr;
  if (!lod) return;
  ObjectDatas_K* shadowData = GetFurther().GetPtr();
  Object_K* shadow = lod->GetFurther().GetPtr();
  if (!shadowData || !shadow || (GetFlags() & LDF_NO_SHADOW_CASTER)) return;
  shadow->DrawCastingShadow(info, shadowData);
}
