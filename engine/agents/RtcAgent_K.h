#pragma once
// The agent of a cut-scene slot of a game: holds the cut-scene it plays and
// starts and stops it on a viewport. For now the playing is only its flag and
// viewport: the tracks and the cut-scene player come with the animation
// subsystem.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/animation/Rtc_K.h"

class RtcAgent_K;
using RtcAgent_KHdl = AgentHdl_K<RtcAgent_K>;

class RtcAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  bool MarkHandles() override;

  virtual void SetRtc(const Rtc_KHdl& rtc) { rtc_ = rtc; }
  virtual void Start(long viewport);
  virtual void Shut();

  const Rtc_KHdl& GetRtc() const { return rtc_; }
  bool IsPlaying() const { return playing_ != 0; }
  long GetViewport() const { return viewport_; }

 private:
  Rtc_KHdl rtc_;
  long viewport_ = -1;
  uint8_t playing_ = 0;
};
