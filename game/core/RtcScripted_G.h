#pragma once
// The cut-scene player of the game's cut-scene agent: the engine's player,
// plus, every frame after the timeline's step, the walkers of the script's
// walk commands reported to the agent when they have arrived (message 117 with
// their index), and a cut-scene that has stalled past its end ended.
#include "engine/animation/RtcPlayer_K.h"
#include "engine/core/DynArray_K.h"

class RtcScriptAgent_G;

class RtcScripted_G : public RtcPlayer_K {
 public:
  static BaseObject_K* NewObject();

  void Init() override;
  void Reset() override;
  void Start(const Game_KHdl& game) override;
  void Update(float dt) override;
  // The engine's grounding pass is not run for scripted cut-scenes.
  void UpdateLod(float) override {}

  void SetAgent(const BaseObject_KHdl& agent) { agent_ = agent; }
  RtcScriptAgent_G* GetScriptAgent() const;

  // The walkers: movers of characters walking for the script (listed twice
  // when two commands wait for them).
  void AddGotoPlayer(const BaseObject_KHdl& mover) { walkers_.Add(mover); }
  void RemoveGotoPlayer(const BaseObject_KHdl& mover);
  const BaseObject_KHdl* GetGotoPlayer(long i) const {
    return i >= 0 && i < walkers_.GetSize() ? &walkers_[i] : nullptr;
  }
  long GetNbGotoPlayer() const { return walkers_.GetSize(); }
  void EmptyGotoPlayers() { walkers_.Empty(); }
  // Seconds of frames since the start.
  float GetPlayedTime() const { return played_; }

 private:
  BaseObject_KHdl agent_;
  DynArray_K<BaseObject_KHdl, 4> walkers_;
  float played_ = 0.0f;
};
