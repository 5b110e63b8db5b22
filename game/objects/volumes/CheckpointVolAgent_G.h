#pragma once
// A checkpoint. For now its least form: made by name, it declares no behaviour
// of its own yet.
#include "game/objects/volumes/VolumeDelayedStart_G.h"

class CheckpointVolAgent_G : public VolumeDelayedStart_G {
  ABC_AGENT_CLASS(VolumeDelayedStart_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
