#include "game/camera/CameraMove_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "game/camera/CameraUser_C.h"

BaseObject_K* CameraMove_G::NewObject() { return NewObjectOf<CameraMove_G>(); }

void RegisterCameraClasses_G() {
  if (!gData.ClassMgr) return;
  gData.ClassMgr->RegisterClass("CameraMove_G", "CameraEngineZone_K", CameraMove_G::NewObject);
  gData.ClassMgr->RegisterClass("CameraUser_C", "CameraUser_K", CameraUser_C::NewObject);
}
