#pragma once
// An animated agent that rests on animation 0 of its class and plays
// animation 5 once whenever it receives message 75; message 76, which it
// sends itself when animation 5 has played through, brings it back to rest.
// It plays through a plain animation player, without a sequence player.
#include "engine/agents/AnimatedAgent_K.h"

class SkinAgent_K : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  enum : int { MSG_PLAY_ONCE = 75, MSG_PLAYED = 76 };
  // Set on every agent of the class.
  static constexpr uint32_t AF_SKIN = 0x20000000;
  static constexpr long kRestAnim = 0;
  static constexpr long kOnceAnim = 5;

  static BaseObject_K* NewObject();
  static void InitClass();

  SkinAgent_K();
  ~SkinAgent_K() override;

  long Act(behavior_state_type code, ABC_Behavior* rec);

 private:
  void PlayNow(const Animation_KHdl& anim);
  // The missing animation 5 is reported once per agent.
  bool reportedNoOnce_ = false;
};
