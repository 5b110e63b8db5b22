#pragma once
// The particle player: each frame it emits new particles for every emitter of
// its node's effect, moves, ages, recolours and resizes the live ones, bounces
// them on the world planes, releases the dead, and groups the survivors into
// eight cluster spheres for culling, collision and drawing. The particles are
// records of the engine-wide pool; nothing is allocated per frame.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Particles_K.h"
#include "engine/render/PlayParticles_K.h"

// The running state of one emitter of the effect.
class ParticlesEleState_K {
 public:
  ParticlesEleState_K() = default;
  ParticlesEleState_K(const ParticlesEle_K* e, ParticlesDataEle_K* d) : ele(e), dataEle(d), EmitRange(e->EmitRange) {}

  // A new cycle: a burst emitter owes its first frame's particles at once.
  void AtT0();
  void Pause() { Paused = 1; }
  // Emits, moves and clusters the emitter's particles; 1 when live particles
  // were processed.
  long Update(float dt, const Mat4x4& M, float k, const ParticlesPlanes_K& planes);
  void DoEmit(float dt, const Mat4x4& M, float k, uint32_t flags);

  const ParticlesEle_K* ele = nullptr;
  ParticlesDataEle_K* dataEle = nullptr;
  float EmitAcc = 0.0f;
  float EmitTime = 0.0f;
  float EmitRange = 0.0f;
  uint8_t Paused = 0;
  long NbAlive = 0;
  uint8_t ColorSet = 0;
  Vec3f Color{0, 0, 0};

 private:
  // The display position after the planes (by value: the walk keeps it in registers).
  Vec3f Bounce(_ParticleElement_K& p, Vec3f p0, Vec3f D, const ParticlesPlanes_K& planes) const;
};

class SuperSpray_K : public PlayParticles_K {
 public:
  static BaseObject_K* NewObject();
  ~SuperSpray_K() override;

  void SetNode(const Node_KHdl& node) override;
  void Reset() override;
  void Pause() override;
  void Resume() override;
  void Replay() override;
  float GetEmitRange(long i) override { return i >= 0 && i < states_.GetSize() ? states_[i].EmitRange : 0.0f; }
  float GetEmitTime(long i) override { return i >= 0 && i < states_.GetSize() ? states_[i].EmitTime : 0.0f; }
  void SetEmitColor(const Vec3f& color, long i) override;
  void Update(float dt) override;

  long GetNbStates() const { return states_.GetSize(); }
  ParticlesEleState_K& GetState(long i) { return states_[i]; }

 private:
  // One fresh state per emitter paired with its data element.
  void Rebuild(Node_K* node, ParticlesData_K* data);

  ParticlesData_K* data_ = nullptr;
  DynArray_K<ParticlesEleState_K, 4, 1, 1, 4> states_;
};
