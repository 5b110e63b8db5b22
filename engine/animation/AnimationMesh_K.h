#pragma once
// The mesh tracks of a skeletal animation: they show and hide the mesh
// pieces hung on a skeleton by name. One data record holds the keys of every
// mesh track; each track names its piece and gives its range of keys. A
// value of exactly 0 hides the piece, any other shows it.
#include <cstdint>

#include "engine/animation/KeyframerFloatComp_K.h"
#include "engine/core/Name_K.h"

class Skel_K;

// The keys of every mesh track of one animation.
struct AnimationMeshData_K {
  KeyframerFloatComp_K keys;
};

// One mesh or morph track, 12 bytes in the animation's stream.
struct AnimationConcat_K {
  Name_K name;
  int16_t meshId = 0;  // the animation manager's mesh id for the name, once bound
  int16_t first = 0;
  int16_t count = 0;
};

// A player's search hint for one mesh track.
struct AnimationMeshKeyId_K {
  int16_t hint = 1;
};

class AnimationMesh_K {
 public:
  // Reads the data's stream form (one keyframer); false when refused.
  static bool Load(AnimationMeshData_K& data, void** cursor, const char* owner = nullptr);
  // At time t from the hint (stored back), the piece named by the track is
  // hidden or shown, unforced. Nothing for an empty keyframer or range.
  static void UpdateCct(float t, const AnimationMeshData_K& data, const AnimationConcat_K& track,
                        AnimationMeshKeyId_K& hint, Skel_K* skel);
  // The same with the value of the range's last key: the state at the end.
  static void EndCct(float t, const AnimationMeshData_K& data, const AnimationConcat_K& track, Skel_K* skel);
};
