#pragma once
// The game's cut-scene agent. On top of the engine's cut-scene timeline it
// runs the cut-scene's script: a queue of commands filled from the global
// track's messages, run one after another up to each blocking command, which
// sends message 112 when it is done. It takes the players' control and the
// console's script lines away for the cut-scene and gives them back, lets the
// player skip while a skip marker lies ahead, starts the particle effects the
// animation nodes ask for, and shuts the cut-scene with console lines at its
// end.
#include <cstdint>

#include "engine/agents/ParticlesAgent_K.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/core/DynArray_K.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/RtcScriptCmd_K.h"

struct LevelRTC_G;
class RtcScripted_G;


class MusicManager_G;

class RtcScriptAgent_G : public RtcAgent_K {
  ABC_AGENT_CLASS(RtcAgent_K)

 public:
  // Messages of the script.
  enum : int {
    MSG_PARTICLES = 30,
    MSG_NEXT_COMMAND = 112,
    MSG_SKIP = 113,
    MSG_END_TEXT = 114,
    MSG_GOTO_ARRIVED = 117,
    MSG_RTC_FINISHED = 194,
    MSG_PRELOADED = 205,
  };
  // Track markers.
  enum : int32_t { TRACK_SKIP_ALLOWED = 142, TRACK_SCRIPT_END = 146 };
  static constexpr long kNbSlots = 32;
  static constexpr float kQueuedUpTo = 0.001f;
  // A cut-scene running this long past its duration has stalled: it is ended.
  static constexpr float kStallMargin = 10.0f;
  // Console bits held while a cut-scene plays: every line, then script lines.
  static constexpr unsigned long kConsoleHoldAll = 0x20;
  static constexpr unsigned long kConsoleHoldScript = 1;
  // Per-instance data mark of a character held for the cut-scene.
  static constexpr uint32_t kInRtcMark = 0x10000;

  static BaseObject_K* NewObject();
  static void InitClass();

  RtcScriptAgent_G();
  ~RtcScriptAgent_G() override;

  void Init() override;
  bool MarkHandles() override;
  void UnRegisterFromGame(Game_KHdl& game) override;
  void Start(long viewport) override;
  void End() override;
  void Shut() override;
  void GlobalTrackMessage(RegMessage_K& rec, bool skipping) override;
  void NodeMessage(RegMessage_K& rec, bool skipping) override;

  void DelayedStart();
  RtcScriptCmd_K* PushCommand(int32_t kind, const Node_KHdl& first, const Node_KHdl& second, const char* text,
                              float value, int32_t number);
  void InterpNextCommand(bool runToEnd);
  void SkipRtc();
  Node_KHdl RetrieveNodeRtcNode(const Name_K& name, bool worldFirst);
  void PauseProtagonist(bool hold);
  ParticlesAgent_K* GetParticles(RegMessage_K& rec);
  void RemoveAllParticles();
  bool HasSkipMessageFromNow() const;
  // The game world's omni lights that cut-scenes switch: on or off.
  void SwitchBackOmnis(bool on);
  // Whether the global track holds the message between the two times.
  bool TrackHolds(int32_t id, float from, float to) const;

  // Some cut-scene agent is between its Start and its End (and, for the
  // second, past its delayed start): read from the live agents, so that one
  // ending or deleted leaves the others' answer standing.
  static bool IsPlayingRtc();
  static bool IsRtcReallyStarted();
  static bool IsPlayingAMaxRtc();
  static bool IsPlayingANonInteractiveRtc();
  // The cut-scene resource is the one of that name (the bare name or its
  // resource path), ignoring case.
  static bool RtcNameIs(const Rtc_K* rtc, const char* name);
  // The live cut-scene agents, oldest first.
  static long GetAgentCount();
  static RtcScriptAgent_G* GetIndAgent(long i);

  // Behaviours.
  long CheckNextCommand(behavior_state_type code, ABC_Behavior* rec);
  long CheckSkipRtc(behavior_state_type code, ABC_Behavior* rec);
  long CheckSkipText(behavior_state_type code, ABC_Behavior* rec);
  long CheckEndOfGoto(behavior_state_type code, ABC_Behavior* rec);
  long RtcParticlesEfx(behavior_state_type code, ABC_Behavior* rec);
  long RtcWaitPreLoad(behavior_state_type code, ABC_Behavior* rec);
  // A wait-for-walk command listens for the walkers' arrival.
  void ActivateGotoWatch() { _ActivateBehavior(Behavior_K(&RtcScriptAgent_G::CheckEndOfGoto), -1); }
  // Ends a cut-scene stalled past its duration; run by the player's update.
  void CheckStall();

  RtcScripted_G* GetScripted() const;
  Game_K* GetGamePtr() const;
  long GetQueueSize() const { return queue_.GetSize(); }
  const RtcScriptCmd_K& GetQueued(long i) const { return queue_[i]; }
  long GetCurrentCommand() const { return current_; }
  const Node_KHdl& GetSlot(long i) const { return slots_[i]; }
  // Binds a slot; a slot outside 0..31 is reported and nothing is bound.
  bool SetSlot(long i, const Node_KHdl& node);
  bool IsSkipping() const { return skipMode_; }
  bool IsEnded() const { return ended_; }
  bool IsSkippable() const { return skippable_; }
  void SetSkippable(bool on) { skippable_ = on; }
  void SetHold(bool on) { hold_ = on; }
  bool IsScriptPlaying() const { return playing_; }
  bool IsStarted() const { return started_; }
  bool IsNonInteractive() const { return nonInteractive_; }
  long GetLevelKind() const { return levelKind_; }
  float GetAnimBlendTime() const { return animBlend_; }
  void SetAnimBlendTime(float t) { animBlend_ = t; }
  void SetShutAtEnd(bool on) { shutAtEnd_ = on; }
  DynArray_K<ABC_AgentHdl, 4>& GetEndNotifications() { return notify_; }
  // Name of the node the next cut-scene is attached to ("SetRtcFatherDummy").
  static char dummyRtcStart[32];

 private:
  // The script manager's music manager, null without.
  static MusicManager_G* Music();
  // What Start holds until End (or Shut, or the agent's deletion) gives it
  // back.
  void ReleaseHeld();
  // Clears the console bits unless another agent still holds the console.
  void ReleaseConsole(unsigned long bits);
  // The current level's record of this cut-scene, null when it lists none.
  const LevelRTC_G* FindLevelEntry() const;
  void HoldPlayers();

  // The current level lists this cut-scene (its kind is in levelKind_); no
  // pointer into the level's list is kept.
  bool levelListed_ = false;
  DynArray_K<RtcScriptCmd_K, 16> queue_;
  Node_KHdl slots_[kNbSlots];
  int32_t current_ = -1;
  bool skipMode_ = false;
  bool ended_ = false;
  bool hold_ = false;
  bool skippable_ = true;
  bool hadViewport_ = true;
  DynArray_K<ABC_AgentHdl, 4> notify_;
  float animBlend_ = 0.75f;
  bool playing_ = false;
  bool nonInteractive_ = false;
  int32_t levelKind_ = 1;
  bool shutAtEnd_ = true;
  DynArray_K<ParticlesBuffer_K, 8> particles_;
  // Between Start and End; the console bits this agent enabled.
  bool started_ = false;
  bool holdsConsole_ = false;
  RtcScriptAgent_G* nextAgent_ = nullptr;
};
