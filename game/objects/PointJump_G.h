#pragma once
// The level's jump points. For now only what the creatures call of it, with
// none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/core/Manipulator_K.h"

class ObjPointJump_G;

class PointJump_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  // The nearest jump point within the distance of any of the count points,
  // its node's position into `nodePos` when given; null when none.
  static ObjPointJump_G* GetNearestPointJumpFromArrayPos(long count, const Vec3f& pos, Vec3f* points, float distance,
                                                         Vec3f* nodePos);
};
