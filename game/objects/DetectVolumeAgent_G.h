#pragma once
// The thief's detection volume: for now only what the creatures read of it,
// with nothing ever seen in it.
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/agents/VolumeAgent_K.h"

class DetectVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~DetectVolumeAgent_G() = default;
  // The last carried object seen inside the volume; false when none.
  virtual bool GetLastCarryingObject(BaseObject_KHdl& out);
  // Its position; false when none, or when a non-player carries it.
  virtual bool GetLastCarryingObjectPos(Vec3f& out);

  uint8_t occupied = 0;
};
