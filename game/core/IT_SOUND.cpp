/*
 * Plays sounds on behalf of a moving agent and runs their fades, stops and Doppler pitch.
 * PlaySoundWithAgent adds or refreshes a sound and places the emitter; UpdateAgent only places it.
 * UpdateDT then runs once per frame: it sends volume and pitch through Apply, ages the sounds,
 * works out the speed from the last two positions and moves the node. The flag placed_ links the
 * two halves: the calls that give a position set it, and UpdateDT clears it at its end.
 */
#include "game/core/IT_SOUND.h"

#include <cmath>

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Node_K.h"

ABC_CategoryList IT_SOUND::categories;

BaseObject_K* IT_SOUND::NewObject() { return NewObjectOf<IT_SOUND>(); }

void IT_SOUND::InitClass() { Agent_K::InitClass(); }

void IT_SOUND::ResetFields() {
  followed_ = Agent_KHdl();
  following_ = false;
  velocity_ = Vec3f(0, 0, 0);
  doppler_ = 1.0f;
  // With a Random() of 0.5 the pitch factor is 1.0 and the volume factor 0.9. Both stay fixed
  // until the next reset, so one emitter sounds alike throughout.
  pitchFactor_ = 0.9f + 0.2f * Random();
  volumeFactor_ = 0.8f + 0.2f * Random();
  age_ = 0.0f;
  placed_ = false;
  hasPrevious_ = false;
}

void IT_SOUND::Init() {
  Agent_K::Init();
  ResetFields();
  classFlags |= kSoundClassFromNode;
}

void IT_SOUND::Reset() {
  Agent_K::Reset();
  ResetFields();
}

void IT_SOUND::UseNode(Node_KHdl& node) {
  Agent_K::UseNode(node);
  // The node comes after the agent is made, so its object is marked here.
  if (Node_K* n = node.GetPtr())
    if (Object_K* o = n->GetObject()) o->EnableFlags(0xC);
}

// The null test matters: without it a null agent would match a followed handle that no longer
// resolves.
bool IT_SOUND::IsSoundWithAgent(const Agent_K* agent) const {
  return following_ && agent && followed_.GetPtr() == agent;
}

// Only the far distance changes; the node's near distance is read back and passed on as it was.
void IT_SOUND::SetPortee(float range) {
  range_ = range;
  if (Node_K* n = node_.GetPtr()) n->SetSoundDistances(n->GetSoundNear(), range);
}

void IT_SOUND::MoveNodeTo(const Vec3f& at) {
  if (Node_K* n = node_.GetPtr()) {
    n->SetFromWorldTrans(at);
    n->Update();
  }
}

void IT_SOUND::PlaySoundWithAgent(const Agent_KHdl& agent, long soundId, float volume, float pitch, bool fadeIn,
                                  bool restart, float range) {
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  // Another agent may be far away, so the old position must not count as movement: the speed would
  // leap and bend the pitch.
  if (followed_.GetPtr() != a) {
    hasPrevious_ = false;
    velocity_ = Vec3f(0, 0, 0);
    doppler_ = 1.0f;
  }
  followed_ = agent;
  following_ = true;
  if (Node_K* n = a->GetNode().GetPtr()) position_ = n->GetWorldTranslation();
  MoveNodeTo(position_);
  placed_ = true;
  SetPortee(range);

  long i = 0;
  while (i < sounds_.GetSize() && sounds_[i].soundId != soundId) ++i;
  // A sound not yet held is started whatever the caller passed for restart.
  if (i == sounds_.GetSize()) {
    SOUND_REF fresh;
    fresh.soundId = static_cast<int32_t>(soundId);
    i = sounds_.Add(fresh);
    restart = true;
  }
  SOUND_REF& s = sounds_[i];
  if (restart) {
    if (GetSoundIsPlaying(soundId)) StopSound(soundId);
    SetSound(soundId, kPlayFlags);
    s.fadeIn = fadeIn ? 0.0f : 1.0f;
    s.fadeInRate = 1.0f;
  }
  s.volume = volume;
  s.pitch = pitch;
  // Volumes are normally not negative, so -1 makes Apply send both values again even if they did
  // not change.
  s.lastVolume = -1.0f;
  s.lastPitch = -1.0f;
  s.timer = 0.0f;
  Apply(s);
}

void IT_SOUND::UpdateAgent(Agent_K* agent) {
  if (!agent) return;
  followed_ = Agent_KHdl(agent->GetHandle());
  // The first position of a frame stands; one already set by PlaySoundWithAgent is not read again.
  if (placed_) return;
  if (Node_K* n = agent->GetNode().GetPtr()) position_ = n->GetWorldTranslation();
  placed_ = true;
}

void IT_SOUND::Apply(SOUND_REF& s) {
  float fade = 1.0f;
  // One second of linear fade after the hold: at a timer of 0.9 the factor is 1 - 0.4 = 0.6, and
  // from 1.5 on it is 0.
  if (s.timer > kHoldTime) fade = std::fmax(0.0f, 1.0f - (s.timer - kHoldTime));
  const float volume = volumeFactor_ * fade * s.fadeIn * s.volume;
  if (volume != s.lastVolume) {
    SetSoundVolumeFactor(s.soundId, volume);
    s.lastVolume = volume;
  }
  const float pitch = pitchFactor_ * doppler_ * s.pitch;
  if (pitch != s.lastPitch) {
    SetSoundPitchRatio(s.soundId, pitch);
    s.lastPitch = pitch;
  }
}

float IT_SOUND::DopplerTarget() const {
  const Game_K* game = Game_KHdl(game_).GetPtr();
  LodMove_K* listener = game ? game->GetMover(0).GetPtr() : nullptr;
  if (!listener) return 1.0f;
  Vec3f d = listener->GetPos(0) - position_;
  const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  if (d2 > 0.000001f) d = d * (1.0f / std::sqrt(d2));
  const Vec3f rel = velocity_ - listener->GetSpeed();
  const float v = d.x * rel.x + d.y * rel.y + d.z * rel.z;
  // v is the closing speed, positive when emitter and listener approach. At 30 the factor is 300 /
  // 270 = 1.11, at -30 it is 300 / 330 = 0.91. The test keeps the divisor above 0.
  return std::fabs(v) < kSoundSpeed ? kSoundSpeed / (kSoundSpeed - v) : 1.0f;
}

bool IT_SOUND::UpdateDT(float dt) {
  if (sounds_.GetSize() == 0) return true;
  for (long i = 0; i < sounds_.GetSize();) {
    SOUND_REF& s = sounds_[i];
    if (s.timer > kStopTime) {
      StopSound(s.soundId);
      sounds_.Remove(i);
      // The index stays, because another entry may now stand at i.
      continue;
    }
    Apply(s);
    s.timer += dt;
    s.fadeIn = std::fmin(1.0f, s.fadeIn + dt * s.fadeInRate);
    ++i;
  }
  // The last sound has just stopped, so the agent and the motion are forgotten before the emitter
  // serves another one.
  if (sounds_.GetSize() == 0) {
    followed_ = Agent_KHdl();
    following_ = false;
    hasPrevious_ = false;
    velocity_ = Vec3f(0, 0, 0);
    age_ = 0.0f;
    return false;
  }
  age_ += dt;
  if (placed_ && hasPrevious_) {
    // With no time elapsed (a frozen frame) speed and factor keep their values.
    if (age_ > 0.0f) {
      velocity_ = (position_ - previous_) * (1.0f / age_);
      const float speed = std::sqrt(velocity_.x * velocity_.x + velocity_.y * velocity_.y + velocity_.z * velocity_.z);
      if (speed > kMaxDopplerSpeed)
        doppler_ = 1.0f;
      else
        FastSmooth(doppler_, DopplerTarget(), 1.5f, dt, doppler_);
    }
  } else {
    // Without a fresh position the emitter glides on at its last speed, so the sound does not halt
    // abruptly when its agent is gone.
    position_ = position_ + velocity_ * dt;
    doppler_ = 1.0f;
  }
  const Vec3f delta = position_ - previous_;
  if (!hasPrevious_ || std::fabs(delta.x) >= 0.000001f || std::fabs(delta.y) >= 0.000001f ||
      std::fabs(delta.z) >= 0.000001f) {
    previous_ = position_;
    MoveNodeTo(position_);
  }
  if (placed_) age_ = 0.0f;
  placed_ = false;
  hasPrevious_ = true;
  return true;
}
