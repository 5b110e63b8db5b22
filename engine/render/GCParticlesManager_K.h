#pragma once
// The platform's cache of particle display lists: per particle object, the
// list last built for it with the frame it was drawn in. Lists not drawn in
// the current or the two previous frames are freed when the data is
// minimised.
#include <cstdint>

#include "engine/render/DataManager_K.h"
#include "engine/render/DisplayList_K.h"

struct ParticlesGDL_K {
  uint32_t frame = 0;  // the global frame count when last drawn
  long count = 0;      // particles in the list
  DisplayList_K* list = nullptr;  // owned, built on demand
};

class GCParticlesManager_K : public DataManager_K<ParticlesGDL_K> {
 public:
  // Two items chained into the free list; the frame loop leaves its clock at 0.
  GCParticlesManager_K() : DataManager_K<ParticlesGDL_K>("GCParticlesManager_K", 2.0f, 2) {}
  ~GCParticlesManager_K() override;

 protected:
  void MinimizeItems() override;
  void DropItem(ParticlesGDL_K& item) override;
};
