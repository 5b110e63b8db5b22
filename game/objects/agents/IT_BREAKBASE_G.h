#pragma once
// The base agent of breakables. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/Agent_K.h"

class IT_BREAKBASE_G : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The kind bits of a breakable generator.
  static constexpr uint32_t kKindBreakBase = 0x10 | 0x80000;

  IT_BREAKBASE_G() { agentFlags |= kKindBreakBase; }
};
