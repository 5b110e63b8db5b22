#pragma once
// A volume that puts the camera behind the hero. For now its least form: made
// by name, it declares no behaviour of its own yet.
#include "engine/agents/VolumeAgent_K.h"

class BehindCameraAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
