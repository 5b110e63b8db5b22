#pragma once
// A cut-scene's track of one camera: its roll, field of view and clip
// distances. Every evaluation searches from the start, so the cut-scene's
// time may jump either way.
#include <cstdint>

#include "engine/animation/KeyframerFloatComp_K.h"
#include "engine/animation/KeyframerFloat_K.h"
#include "engine/core/Name_K.h"

class Camera_K;

class AnimationCamera_K {
 public:
  Name_K name;
  int16_t nodeIndex = 0;  // the cut-scene's node record whose camera the track drives
  KeyframerFloatComp_K roll;  // radians
  KeyframerFloatComp_K fov;   // radians
  KeyframerFloat_K farClip;
  KeyframerFloatComp_K nearClip;

  // The name id, the node index, then the roll, field of view, far and near
  // clip tracks. A short record or a refused track is reported with the
  // owner and leaves every track empty; false then.
  bool Load(void** cursor, const char* owner = nullptr);
  // Sets, at time t and for each track that has keys: the roll, the field of
  // view, the far clip, and the near clip when it is above 0.
  void UpdateFrame(float t, Camera_K* camera) const;
};
