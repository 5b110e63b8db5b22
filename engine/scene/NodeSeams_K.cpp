#include "engine/scene/NodeSeams_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

LightData_K* LightData_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<LightData_K*>(gData.ClassMgr->GetPtr(*this));
}
