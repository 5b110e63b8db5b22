#pragma once
// A volume where the hero falls. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/VolumeAgent_K.h"

class FallVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
