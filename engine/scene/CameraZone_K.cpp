#include "engine/scene/CameraZone_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

BaseObject_K* CameraZone_K::NewObject() { return NewObjectOf<CameraZone_K>(); }

void CameraZone_K::Reset() {}

bool CameraZone_K::GetCameraZoneData(const Vec3f&, CameraZoneData_K&) { return false; }

bool CameraZone_K::GetCameraZoneInterpol(const Vec3f&, const Vec3f&, CameraZoneData_K&, CameraZoneInterpolData_K&) {
  return false;
}

CameraZone_K* CameraZone_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<CameraZone_K*>(gData.ClassMgr->GetPtr(*this));
}
