#pragma once
// The thief's detection volume: for now only what the creatures read of it,
// with nothing ever seen in it.
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"

class DetectVolumeAgent_G {
 public:
  virtual ~DetectVolumeAgent_G() = default;
  // The last carried object seen inside the volume; false when none.
  virtual bool GetLastCarryingObject(BaseObject_KHdl& out);
  // Its position; false when none, or when a non-player carries it.
  virtual bool GetLastCarryingObjectPos(Vec3f& out);

  uint8_t occupied = 0;
};
