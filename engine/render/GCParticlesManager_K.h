#pragma once
// The platform's pool of particle display data.
#include "engine/core/Memory_K.h"

class GCParticlesManager_K : public MemObject_K {
 public:
  virtual ~GCParticlesManager_K() = default;
  virtual void Minimize() {}
};
