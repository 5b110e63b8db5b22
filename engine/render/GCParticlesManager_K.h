#pragma once
// The platform's cache of particle display lists. Each emitter of each
// particle instance holds one entry of one item; the item keeps the list
// built for that emitter with the frame it was last drawn in. Lists are
// rebuilt every frame, the cache only keeps their buffers: nothing advances
// its clock, so entries are never old enough to be reclaimed by age, and the
// lists not drawn in the current or the two previous frames are freed when
// the platform's data is minimised.
#include <cstdint>

#include "engine/render/DataManager_K.h"
#include "engine/render/DisplayList_K.h"

struct ParticlesGDL_K {
  uint32_t frame = 0;    // the global frame count when last drawn
  int32_t capacity = 0;  // the particles the list has room for
  uint32_t spare = 0;
  DisplayList_K* list = nullptr;  // owned, built on demand
};

class GCParticlesManager_K : public DataManager_K<ParticlesGDL_K> {
 public:
  // Two items chained into the free list; the frame loop leaves its clock at 0.
  GCParticlesManager_K() : DataManager_K<ParticlesGDL_K>("GCParticlesManager_K", 2.0f, 2) {}
  ~GCParticlesManager_K() override;

  // A new entry waiting for its one item; its index is the emitter's handle.
  Hdl RequestEntry(short n) { return NewEntry(n); }
  void ReleaseEntry(Hdl h) { FreeEntry(h); }

 protected:
  void MinimizeItems() override;
  void DropItem(ParticlesGDL_K& item) override;
};
