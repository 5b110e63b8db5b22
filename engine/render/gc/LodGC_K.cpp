/*
 * Draws one level of a level of detail. The inherited Draw leaves its choice in info.level and its
 * fade in info.fade, which this class turns into the opacity factor.
 */
#include "engine/render/gc/LodGC_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/LodData_K.h"

BaseObject_K* LodGC_K::NewObject() { return NewObjectOf<LodGC_K>(); }

void LodGC_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  auto& levels = GetLevels();
  if (levels.GetSize() == 0) return;
  // The engine's choice writes the fade it computes, when anything fades;
  // the draw's opacity factor takes it.
  info.fade = info.factor;
  Lod_K::Draw(info, datas);
  info.factor = info.fade;
  if (info.factor < 0.01f) return;
  const long level = info.level;
  if (level < 0 || level >= levels.GetSize()) return;
  Object_K* object = levels[level].GetPtr();
  if (!object) return;
  ObjectDatas_K* levelDatas = nullptr;
  // Data that is no LodData_K, or holds fewer entries than there are levels, leaves levelDatas
  // null, and the level still draws.
  if (auto* lod = dynamic_cast<LodData_K*>(datas))
    if (level < lod->GetLevels().GetSize()) levelDatas = lod->GetLevels()[level].GetPtr();
  if (GetFlags() & OF_LOD_DRAWING) object->EnableFlags(OF_LOD_DRAWING);
  object->Draw(info, levelDatas);
  object->DisableFlags(OF_LOD_DRAWING);
}
