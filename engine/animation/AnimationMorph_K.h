#pragma once
// The morph tracks of a skeletal animation: each sets the weight of one
// morph target of a skeleton. One data record holds the keys of every morph
// track; each track (a mesh track's record) gives its range of keys.
#include <cstdint>

#include "engine/animation/AnimationMesh_K.h"
#include "engine/animation/KeyframerFloatComp_K.h"

struct MorphTarget_K;

// The keys of every morph track of one animation.
struct AnimationMorphData_K {
  KeyframerFloatComp_K keys;
};

// A player's search hint for one morph track.
struct AnimationMorphKeyId_K {
  int16_t hint = 1;
};

class AnimationMorph_K {
 public:
  // Reads the data's stream form (one keyframer); false when refused.
  static bool Load(AnimationMorphData_K& data, void** cursor, const char* owner = nullptr);
  // At time t from the hint (stored back), the target's weight. Nothing for
  // an empty keyframer or range.
  static void UpdateCct(float t, const AnimationMorphData_K& data, const AnimationConcat_K& track,
                        AnimationMorphKeyId_K& hint, MorphTarget_K& target);
};
