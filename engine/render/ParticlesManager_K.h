#pragma once
// The engine-wide pool of particle records. Every emitter of every particle
// instance owns one entry: a block of as many records as its pool size, split
// into its live particles (the used list) and its free records. An entry that
// has not been touched for more than 2 seconds gives its records to one that
// needs them and reserves again at its next access; the frame loop advances
// the clock once a frame.
#include <cstdint>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/render/DataManager_K.h"

// One particle: how it moves and ages, and what the drawing reads.
struct _ParticleElement_K {
  Vec4f position{0, 0, 0, 1};  // local or world space, by the emitter's flag 0x200
  Vec4f velocity{0, 0, 0, 0};
  Vec4f wobbleAxis{0, 0, 0, 0};
  Vec4f baseColor{0, 0, 0, 1};  // emission colour / (255 x 255)
  Vec4f color{0, 0, 0, 0};      // base x life colour; w is the alpha
  float gravity = 0.0f;
  float fallSpeed = 0.0f;  // gravity accumulated so far
  float angle = 0.0f;
  float rotSpeed = 0.0f;
  float age = 0.0f;
  float life = 0.0f;
  float invLife = 0.0f;
  float baseWidth = 0.0f;
  float baseHeight = 0.0f;
  float wobbleAmp = 0.0f;
  float wobbleFreq = 0.0f;  // radians per second
  Vec3f displayPos{0, 0, 0};  // world space, wobble included
  float width = 0.0f;
  float height = 0.0f;
};

class ParticlesManager_K : public DataManager_K<_ParticleElement_K> {
 public:
  using Entry = DataManager_K<_ParticleElement_K>::Entry;

  // Empty, with two records chained into the free list.
  // It also fills the handle check's particle step.
  ParticlesManager_K() : DataManager_K<_ParticleElement_K>("ParticlesManager", 2.0f, 2) {
    HandleManager_K::SetStage(HandleManager_K::kShrinkParticles, [] {
      if (gCore->ParticlesMgr) gCore->ParticlesMgr->Minimize();
    });
  }
  ~ParticlesManager_K() override = default;

  // A new entry waiting for n records; its index is the emitter's data handle.
  Hdl RequestEntry(short n) { return NewEntry(n); }
  // Gives the entry's records back; the entry becomes a free slot.
  void ReleaseEntry(Hdl h) { FreeEntry(h); }
};
