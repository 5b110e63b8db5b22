#pragma once
// A particle effect hung on a node: a list of emitters, each describing how
// its particles are born, live and are drawn. For now it holds what the
// other subsystems ask of it, the emitters' flag words; the emitters'
// parameters, loading, simulation and drawing come with the particle system.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Object_K.h"

// One emitter.
struct ParticlesEle_K {
  enum : uint32_t { PEF_LOOP = 0x1 };
  uint32_t Flag = PEF_LOOP;
};

class Particles_K : public Object_K {
 public:
  Particles_K();

  // Whether some emitter's flag word has one of the bits.
  bool HasEmittersFlag(unsigned long mask) const;

  DynArray_K<ParticlesEle_K, 4, 1, 1, 4>& GetEmitters() { return emitters_; }

 private:
  DynArray_K<ParticlesEle_K, 4, 1, 1, 4> emitters_;
};
