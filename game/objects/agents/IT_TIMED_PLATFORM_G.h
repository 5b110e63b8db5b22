#pragma once
// A platform that moves on a timer. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/AnimatedAgent_K.h"

class IT_TIMED_PLATFORM_G : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The kind bit the creatures' platform handling looks for.
  static constexpr uint32_t kKindTimedPlatform = 0x800;

  IT_TIMED_PLATFORM_G() { agentFlags |= kKindTimedPlatform; }
};
