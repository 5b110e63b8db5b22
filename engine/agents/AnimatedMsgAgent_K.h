#pragma once
// An agent that can read the animation events sent to it: a sender passes
// the index of a registered animation message (a foot touching the ground,
// say) as a message's value, and the behaviour that matched the message
// reads the record back.
#include "engine/agents/Agent_K.h"
#include "engine/animation/KeyframerMessage_K.h"

class AnimatedMsgAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // The registered message whose index is the value of the message last
  // matched, truncated and wrapped into the manager's array.
  const RegMessage_K& GetMessage() const;
};
