#pragma once
// Test support for particle effects: a mesh scope with the particle classes
// registered and a particle pool of its own in gData for the life of the
// scope (what was there is put back), effects loaded from writer-made records
// and hung on nodes with their player.
#include <cstdint>

#include "engine/render/ParticlesData_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Particles_K.h"
#include "engine/render/SuperSpray_K.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/ParticlesRecordWriter.h"

// One effect on one node, with its player (not yet reset).
struct ParticlesEffect {
  Node_K* node = nullptr;
  Particles_K* object = nullptr;
  ParticlesData_K* data = nullptr;
  SuperSpray_K* player = nullptr;
};

// The pool outlives the objects of the scope, which give their entries back
// as they go.
class ParticlesPoolHolder {
 protected:
  ParticlesPoolHolder();
  ~ParticlesPoolHolder();
  ParticlesManager_K* particlesPool_;
  ParticlesManager_K* oldParticlesPool_;
};

class ParticlesScope : private ParticlesPoolHolder, public MeshScope {
 public:
  // The per-node data is made by dataFactory under "ParticlesData_K" (the
  // console's drawing data, say).
  explicit ParticlesScope(ClassFactory_K dataFactory = ParticlesData_K::NewObject);

  ParticlesManager_K& pool() { return *particlesPool_; }
  // The object and its data from the records (the data cloned from a
  // template as a node's instance is, unless loaded is set: then the node
  // carries the data read from the record), a node at the place and, unless
  // told not to, a SuperSpray_K on it, initialised and bound.
  ParticlesEffect NewEffect(const char* name, const ParticlesRecord& object, const ParticlesDataRecord& data,
                            const Vec3f& at = Vec3f(0, 0, 0), bool loaded = false, bool withPlayer = true);
};

// An emitter with the given flags and pool, emitting rate particles a second
// straight up at speed 1 from the node, living life seconds, without gravity.
ParticlesEmitterRecord PlainEmitter(uint32_t flags, int16_t pool, int16_t rate, float life);
// The data record that goes with the object: one pool size per emitter.
ParticlesDataRecord DataFor(const ParticlesRecord& object);
