#pragma once
// The cut-scene player of the game's cut-scene agent: the engine's player,
// plus, every frame after the timeline's step, the walkers of the script's
// walk commands reported to the agent when they have arrived (message 117 with
// their index), the skip button turned into a skip request while a skip
// marker lies ahead, the jaws of speaking characters moved from their voice
// stream, the cut-scene camera's field of view kept, and a cut-scene that has
// stalled past its end ended.
#include <cstdint>

#include "engine/animation/RtcPlayer_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"

class RtcScriptAgent_G;

// The lip sync of one animated character of the cut-scene.
struct LipSynchData {
  // The smoothed opening applied to the jaw bone (radians).
  float jawAngle = 0.0f;
  // 0 keeps the animated jaw, 1 applies the lip pose, between them a blend.
  float blend = 1.0f;
  float offset = 0.0f;
  // Radians per unit of voice level.
  float gain = 0.2f;
  float clock = 0.0f;
  // Node id of the jaw bone in the skeleton, -1 for none.
  int32_t jawBone = 27;
};

class RtcScripted_G : public RtcPlayer_K {
 public:
  // The field of view the cut-scene's camera is kept at (78 degrees).
  static constexpr float kRtcFov = 1.3613568f;
  // Skipping is refused during the cut-scene's first second.
  static constexpr float kSkipAfter = 1.0f;
  // The jaw's gap to its target halves in this many seconds.
  static constexpr float kJawHalfLife = 0.033f;
  static constexpr float kLipGain = 0.5f;
  // The input definitions' row of the skip action ("MENU_START").
  static constexpr long kSkipActionRow = 49;
  // The global flag word's bit that lets an opening dialog skip the cut-scene.
  static constexpr uint32_t kAutoSkipFlag = 0x40;

  static BaseObject_K* NewObject();
  ~RtcScripted_G() override;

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

  // One frame of lip sync for one character, and its jaw bone and gains.
  void DoLip(PlayAnim_K* player, LipSynchData& data, float dt);
  static void GetLipParam(const Node_KHdl& node, LipSynchData& data);
  long GetNbLipSynch() const { return lips_.GetSize(); }
  LipSynchData* GetLipSynch(long i) { return i >= 0 && i < lips_.GetSize() ? &lips_[i] : nullptr; }
  // The jaw's pose for the angles, and the blend from the bone's rotation to
  // it along the shorter arc.
  static Quat LipPose(float jawAngle, float wobble, const Quat& reference);
  static Quat LipBlend(const Quat& from, const Quat& to, float blend);

  long GetInputContext() const { return context_; }
  bool WasSkipSent() const { return skipSent_; }

 private:
  // The skip button (or an opening dialog) asks the agent for a skip.
  void CheckSkip(RtcScriptAgent_G* agent);
  void ReleaseContext();

  BaseObject_KHdl agent_;
  DynArray_K<BaseObject_KHdl, 4> walkers_;
  bool skipSent_ = false;
  DynArray_K<LipSynchData, 32> lips_;
  long context_ = -1;
  float played_ = 0.0f;
};
