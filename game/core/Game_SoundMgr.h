#pragma once
// The sound emitters of one game: 32 agents of their own that play the
// sounds of moving agents (a physics object's rolling, a creature's steps),
// one emitter per agent and range, taken from the free ones as requests come.
#include "engine/agents/Agent_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/DynArray_K.h"
#include "game/core/IT_SOUND.h"

class Game_SoundMgr : public ObjectGame_K {
 public:
  static constexpr long kEmitters = 32;
  // Ranges computed twice for one agent differ in their last bits: within
  // this they are one range.
  static constexpr float kRangeTolerance = 1e-4f;
  static constexpr float kDefaultRange = 100.0f;

  static BaseObject_K* NewObject();

  void SetGame(const Game_KHdl& game) override;
  void Reset() override;
  void Update(float dt) override;
  void PlaySoundWithAgent(const Agent_KHdl& agent, long soundId, float volume, float pitch, bool fadeIn,
                          bool restart, float range);
  void UpdateAgent(const Agent_KHdl& agent);

  long GetEmitterCount() const { return emitters_.GetSize(); }
  // Null once the game deleted the emitter.
  IT_SOUND* GetEmitter(long i) const { return emitters_[i].GetPtr(); }

 private:
  DynArray_K<AgentHdl_K<IT_SOUND>, 8> emitters_;
};
