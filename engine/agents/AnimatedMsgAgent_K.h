#pragma once
// An agent that reads the animation messages sent to it: an animation
// player sends each raised message with its index in the animation
// manager's array as parameter, and a behaviour that matched the message
// reads the whole record here (in the next frame, from the previous array).
#include "engine/agents/Agent_K.h"
#include "engine/animation/KeyframerMessage_K.h"

class AnimatedMsgAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  ~AnimatedMsgAgent_K() override;

  // The registered message named by the parameter of the last message
  // matched, truncated to an integer and masked into the array.
  const RegMessage_K& GetMessage() const;
};
