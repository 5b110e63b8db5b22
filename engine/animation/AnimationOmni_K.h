#pragma once
// A cut-scene's track of one omni light: its colour and its start and end
// distances (fixed point, as stored). Every evaluation searches from the
// start, so the cut-scene's time may jump either way.
#include <cstdint>

#include "engine/animation/KeyframerFloatComp_K.h"
#include "engine/animation/KeyframerVec3fComp_K.h"
#include "engine/core/Name_K.h"

class Omni_K;

class AnimationOmni_K {
 public:
  Name_K name;
  int16_t nodeIndex = 0;  // the cut-scene's node record whose omni light the track drives
  KeyframerVec3fComp_K color;
  KeyframerFloatComp_K start;
  KeyframerFloatComp_K end;

  // The name id, the node index, then the colour, start and end distance
  // tracks. A short record or a refused track is reported with the owner and
  // leaves every track empty; false then.
  bool Load(void** cursor, const char* owner = nullptr);
  // Sets, at time t and for each track that has keys: the start distance,
  // the end distance, and the colour, after which the light recomputes its
  // effective colour (only when the colour track has keys).
  void UpdateFrame(float t, Omni_K* omni) const;
};
