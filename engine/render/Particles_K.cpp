#include "engine/render/Particles_K.h"

Particles_K::Particles_K() {
  type_ = OBJ_TYPE_PARTICLES;
  flags_ = (flags_ | OF_SCENE_OBJECT) & ~(OF_TEST_BOX | OF_DRAW);
}

bool Particles_K::HasEmittersFlag(unsigned long mask) const {
  for (long i = 0; i < emitters_.GetSize(); ++i)
    if (emitters_[i].Flag & mask) return true;
  return false;
}
