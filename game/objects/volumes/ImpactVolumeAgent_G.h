#pragma once
// A trigger volume that hits what enters it. For now a stand-in: a player
// entering it is hit as by a damage volume, or by a fire volume (it burns)
// when the volume's first float parameter is set; the hit throws it away
// from the volume's node and costs one hit point.
#include "engine/agents/VolumeAgent_K.h"

class ImpactVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // The event bits of a damage volume and of a fire volume.
  static constexpr uint64_t kDamageEvent = 0x08000000, kFireEvent = 0x10000000;

  void Entering(const Agent_KHdl& agent) override;
};
