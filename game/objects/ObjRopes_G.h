#pragma once
// One rope or beam of the level's rope service: for now only what the rope and
// beam states read of it.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

// The kinds of ropes: balance ropes and beams are both EQUILIBRE.
enum ROPE_TYPE : int32_t { EQUILIBRE = 0 };

// Where a rope query found the rope.
struct ColRopeInfo_G {
  Vec3f point{0, 0, 0};
  Vec3f tangent{0, 0, 0};
  long segment = 0;
  float abscissa = 0.0f;
  Vec3f localPoint{0, 0, 0};
};

class ObjRopes_G {
 public:
  virtual ~ObjRopes_G() = default;
  // The nearest point of the rope to the position; false when none.
  virtual bool GetNearestRopeInfos(const Vec3f& pos, ColRopeInfo_G& info, bool testWorld, Vec3f* dir, float distance);
  // The point and tangent at an abscissa from 0 to 1, kept a margin from
  // the ends; false outside 0 to 1.
  virtual bool GetRopePos(float abscissa, ColRopeInfo_G& info, float margin);

  Node_KHdl node;
  float length = 0.0f;
  // Height of the walking line above the rope's curve.
  float radius = 0.0f;
  uint8_t closed = 0;
  uint8_t blockAtStart = 0;
  uint8_t blockAtEnd = 0;
  uint8_t noCollide = 0;
  // Set: a balance rope; clear: a beam.
  uint8_t canFall = 1;
  ROPE_TYPE type = EQUILIBRE;
};
