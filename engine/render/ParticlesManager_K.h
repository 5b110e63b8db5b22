#pragma once
// The pool of particle elements; keeps its clock small by folding it every 10 s.
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Memory_K.h"

class ParticlesManager_K : public MemObject_K {
 public:
  ParticlesManager_K() {
    HandleManager_K::SetStage(HandleManager_K::kShrinkParticles, [] {
      if (gCore->ParticlesMgr) gCore->ParticlesMgr->Minimize();
    });
  }
  virtual ~ParticlesManager_K() = default;
  virtual void Update(float) {}
  virtual void Minimize() {}
};
