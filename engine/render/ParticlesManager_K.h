#pragma once
// The pool of particle elements; keeps its clock small by folding it every 10 s.
#include "engine/core/Memory_K.h"

class ParticlesManager_K : public MemObject_K {
 public:
  virtual ~ParticlesManager_K() = default;
  virtual void Update(float) {}
  virtual void Minimize() {}
};
