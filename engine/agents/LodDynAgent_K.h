#pragma once
// An animated agent of dynamic objects that plays its animations through a
// plain animation player, without a sequence player.
#include "engine/agents/AnimatedAgent_K.h"

class LodDynAgent_K : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  // Set on every agent of the class.
  static constexpr uint32_t AF_LOD_DYN = 0x20;

  static BaseObject_K* NewObject();
  static void InitClass();

  LodDynAgent_K();
  ~LodDynAgent_K() override;
};
