#pragma once
// An updraft volume. For now only what the creatures call of it, with none in
// the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/agents/VolumeAgent_K.h"

class FlyUpVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~FlyUpVolumeAgent_G() = default;
  // The upward force at the point from the first updraft that holds it; 0
  // outside every updraft.
  static float GetForceVolumes(const Vec3f& pos);
};
