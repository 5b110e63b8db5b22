#pragma once
// The agent that plays one cut-scene resource in a game with a cut-scene
// player of its own. It sets the player up once for the cut-scene, starts it
// in a viewport, takes the viewport's camera (or the whole game) away from
// play meanwhile, draws the players' characters at full detail, and at the
// end gives everything back and tells the game's agents that the cut-scene
// of that viewport has ended. The game's scripted cut-scene agent derives
// from it.
#include <cstdint>

#include "engine/agents/AnimatedMsgAgent_K.h"
#include "engine/animation/Rtc_K.h"
#include "engine/animation/RtcPlayer_K.h"

class RtcAgent_K;
using RtcAgent_KHdl = AgentHdl_K<RtcAgent_K>;

class RtcAgent_K : public AnimatedMsgAgent_K {
  ABC_AGENT_CLASS(AnimatedMsgAgent_K)

 public:
  // Class flags of this agent.
  enum : uint32_t {
    RAF_OWN_PLAYER = 0x2000,      // the agent makes its own player at Init
    RAF_SET_UP = 0x400000,        // the player is bound to the current cut-scene
    RAF_SUSPEND_GAME = 0x800000,  // the cut-scene suspends the whole game
    RAF_NO_CAMERA = 0x1000000,    // the cut-scene has no camera: the viewport's keeps running
  };
  // The category of the playing cut-scene ("cat_running_rtc").
  static constexpr long kRunningCategory = 3;
  enum : int { MSG_RTC_ENDED = 44 };
  // The recipient groups told of the end: players, cameras, other agents.
  static constexpr unsigned long kEndRecipients = 11;
  // Per-instance data flag: a level of detail drawn at full detail.
  static constexpr uint32_t kFullDetail = 0x10000;

  static BaseObject_K* NewObject();
  static void InitClass();

  RtcAgent_K();
  void Init() override;
  bool MarkHandles() override;
  void Reset() override;
  void Suspend() override;
  void Restore() override;
  void RegisterWithGame(Game_KHdl& game) override { game_ = game; }
  void UnRegisterFromGame(Game_KHdl& game) override;

  virtual long RtcEnd(behavior_state_type code, ABC_Behavior* rec);
  // Plays the cut-scene in the viewport, binding the player on the first start.
  virtual void Start(long viewport);
  // The end of the cut-scene, played to its end or skipped.
  virtual void End();
  // Releases what the player's set-up made; the next start binds again.
  virtual void Shut();
  // The cut-scene's messages that the player leaves to the agent.
  virtual void GlobalTrackMessage(RegMessage_K&, bool) {}
  virtual void NodeMessage(RegMessage_K&, bool) {}

  virtual void SetRtc(const Rtc_KHdl& rtc) { rtc_ = rtc; }
  const Rtc_KHdl& GetRtc() const { return rtc_; }
  // The cut-scene resource, whose name identifies the cut-scene.
  Rtc_K* GetRtcName() const { return rtc_.GetPtr(); }
  RtcPlayer_K* GetPlayer() const { return player_.GetPtr(); }
  float GetCurTime() const;
  void SetSpeed(float speed);
  long GetNbNode() const;
  Node_KHdl GetNode(long i) const;
  Animation_KHdl GetAnimation(long i) const;
  Sound_KHdl GetSound(long i) const;
  // Whether the player runs.
  bool IsPlaying() const;
  long GetViewport() const { return viewport_; }

 protected:
  // A derived agent that makes a player of its own class, and starts without
  // the engine's Start.
  void SetPlayer(const RtcPlayer_KHdl& player) { player_ = player; }
  void SetViewport(long viewport) { viewport_ = viewport; }

 private:
  void SetPlayersFullDetail(bool on);

  long viewport_ = -1;
  Rtc_KHdl rtc_;
  RtcPlayer_KHdl player_;
  // Suspend stopped a running player: Restore starts it again.
  bool suspendedPlaying_ = false;
};
