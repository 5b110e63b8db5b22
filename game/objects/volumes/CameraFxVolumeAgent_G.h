#pragma once
// A volume that gives the camera an effect; the class counts its agents. For
// now its least form: made by name, it declares no behaviour of its own yet.
#include "engine/agents/VolumeAgent_K.h"

class CameraFxVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  CameraFxVolumeAgent_G() { ++CounterCameraFxVolumeAgent_G; }
  static long CounterCameraFxVolumeAgent_G;
};
