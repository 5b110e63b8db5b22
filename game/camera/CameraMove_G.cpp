#include "game/camera/CameraMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CameraMove_G::NewObject() { return NewObjectOf<CameraMove_G>(); }

long CameraMove_G::SendCAMCommand(long id, CAM_COMMUNICATION* record) {
  // The oldest goes when the list is full: the latest commands are the ones
  // that tell what the camera was last asked.
  if (nbCommands_ == kKeptCommands) {
    for (long i = 1; i < kKeptCommands; ++i) commands_[i - 1] = commands_[i];
    --nbCommands_;
  }
  commands_[nbCommands_++] = static_cast<int32_t>(id);
  lastRecord_ = record ? *record : CAM_COMMUNICATION();
  const bool atOnce = (id >= 5 && id <= 8) || (id >= 13 && id <= 20);
  if (!atOnce) {
    pendingMode_ = id;
    pendingRecord_ = lastRecord_;
  }
  return 1;
}

void CameraMove_G::CAM_RTC_Reset() { ++rtcResets_; }
