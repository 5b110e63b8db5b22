#pragma once
// A volume where humans see the hero: the detect volume under another class
// name, with no behaviour of its own.
#include "game/objects/volumes/DetectVolumeAgent_G.h"

class HumanSeenVolumeAgent_G : public DetectVolumeAgent_G {
  ABC_AGENT_CLASS(DetectVolumeAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
