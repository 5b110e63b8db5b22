#pragma once
// The base of every game agent with a body in the level: characters and the
// game's dynamic objects. It marks itself in the agent flags word, lets its
// subclasses say whether they are creatures and put themselves to sleep and
// wake up, and resets itself and its mover whenever message 111 arrives.
#include "engine/agents/LodAgent_K.h"

class BaseAgent_G : public LodAgent_K {
  ABC_AGENT_CLASS(LodAgent_K)

 public:
  // The bit every game agent with a body carries in the agent flags word.
  static constexpr uint32_t kAgentFlag = 0x1;
  // The message that resets an agent.
  static constexpr int kMsgReset = 111;

  static BaseObject_K* NewObject();
  static void InitClass();

  BaseAgent_G();
  ~BaseAgent_G() override;

  void Init() override;

  virtual bool IsCreature() { return false; }
  virtual void Sleep() {}
  virtual void WakeUp() {}

  long CheckReset(behavior_state_type code, ABC_Behavior* rec);
};
