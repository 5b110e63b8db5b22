#pragma once
// A sound emitter of the game's pool: an agent with its own node that plays
// the sounds of a moving agent at that agent's place, so they outlive a
// change or the end of the agent. Each sound stays at full level for a short
// while after its last request, then fades and stops; the emitter varies
// pitch and volume a little and bends the pitch by its speed toward the
// first player.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"

// One sound of an emitter. The last values sent are -1 until something was sent.
struct SOUND_REF {
  int32_t soundId = 0;
  float volume = 0.0f;
  float pitch = 0.0f;
  float timer = 0.0f;
  float lastVolume = 0.0f;
  float lastPitch = 0.0f;
  float fadeIn = 0.0f;
  float fadeInRate = 0.0f;
};

class IT_SOUND : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  // A sound keeps its level this long after its last request ...
  static constexpr float kHoldTime = 0.5f;
  // ... and is stopped this long after it.
  static constexpr float kStopTime = 1.5f;
  // Above this speed the emitter is taken for jumping, not moving: no Doppler.
  static constexpr float kMaxDopplerSpeed = 100.0f;
  static constexpr float kSoundSpeed = 300.0f;
  // Flags of the sounds an emitter starts.
  static constexpr unsigned long kPlayFlags = 15;

  static BaseObject_K* NewObject();
  static void InitClass();

  void Init() override;
  void Reset() override;
  void UseNode(Node_KHdl& node) override;

  bool IsSoundWithAgent(const Agent_K* agent) const;
  void SetPortee(float range);
  void PlaySoundWithAgent(const Agent_KHdl& agent, long soundId, float volume, float pitch, bool fadeIn,
                          bool restart, float range);
  void UpdateAgent(Agent_K* agent);
  // False once no sound is left.
  bool UpdateDT(float dt);

  float GetRange() const { return range_; }
  bool HasSounds() const { return sounds_.GetSize() > 0; }
  long GetSoundCount() const { return sounds_.GetSize(); }
  const SOUND_REF& GetSound(long i) const { return sounds_[i]; }
  const Agent_KHdl& GetFollowed() const { return followed_; }
  bool IsFollowing() const { return following_; }
  float GetDopplerFactor() const { return doppler_; }
  float GetPitchFactor() const { return pitchFactor_; }
  float GetVolumeFactor() const { return volumeFactor_; }
  const Vec3f& GetVelocity() const { return velocity_; }

 private:
  void ResetFields();
  void Apply(SOUND_REF& s);
  void MoveNodeTo(const Vec3f& at);
  float DopplerTarget() const;

  DynArray_K<SOUND_REF, 8> sounds_;
  Agent_KHdl followed_;
  bool following_ = false;
  float range_ = 0.0f;
  Vec3f position_{0, 0, 0};
  Vec3f previous_{0, 0, 0};
  Vec3f velocity_{0, 0, 0};
  float doppler_ = 1.0f;
  float pitchFactor_ = 1.0f;
  float volumeFactor_ = 1.0f;
  float age_ = 0.0f;
  bool placed_ = false;
  bool hasPrevious_ = false;
};
