#pragma once
// The level's rope service. For now only what the creatures call of it, with
// none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "game/objects/ObjRopes_G.h"
#include "engine/core/Manipulator_K.h"

class Ropes_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
  virtual ~Ropes_G() = default;
  // The first (nearest: true) enabled rope of the type within the distance
  // of the point, preferring those ahead of `dir` when given; the point
  // found into `found`; null when none.
  virtual ObjRopes_G* GetNearestRopeFromPos(const Vec3f& pos, Vec3f* dir, float distance, ROPE_TYPE type,
                                            Vec3f* found, bool nearest);
  // The same within the distance of any of the count points.
  virtual ObjRopes_G* GetNearestRopeFromArrayPos(long count, Vec3f* points, Vec3f* dir, float distance,
                                                 ROPE_TYPE type, Vec3f* found, bool nearest);
};
