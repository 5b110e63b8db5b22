#pragma once
// The level's wandering splines, which guards patrol along: for now the level
// holds none.
#include <cstdint>

#include "engine/core/Handle_K.h"
#include "engine/scene/Node_K.h"
#include "engine/core/BaseObject_K.h"

struct WanderingNextSpline_G {
  float probability = 0.0f;
  Node_KHdl spline;
};

struct WanderingSpline_G {
  long anims[2] = {0, 0};
  float waits[2] = {0.0f, 0.0f};
  long missionConditions[4] = {0, 0, 0, 0};
  Node_KHdl spline;
};

class WanderingPath_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
  static long GetSplineCount();
  static WanderingSpline_G* GetSpline(unsigned long index);
};
