#pragma once
// A volume where humans see the hero. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "game/objects/DetectVolumeAgent_G.h"

class HumanSeenVolumeAgent_G : public DetectVolumeAgent_G {
  ABC_AGENT_CLASS(DetectVolumeAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
