#pragma once
// A trigger volume that changes the level. For now its least form: every
// volume is listed in creation order with the index of the level it leads
// to; it declares no behaviour of its own yet.
#include <cstdint>

#include "engine/agents/VolumeAgent_K.h"

class ChangeLevelVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  ChangeLevelVolumeAgent_G();
  ~ChangeLevelVolumeAgent_G() override;

  // Every level-change volume, in creation order.
  static long GetAgentCount();
  static ChangeLevelVolumeAgent_G* GetIndAgent(unsigned long index);

  // The level it leads to (-1: none).
  int32_t levelIndex = -1;
};
