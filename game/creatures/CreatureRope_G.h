#pragma once
// A rope or beam of the level as the creatures see it: where it runs (a point
// and its unit tangent at a fraction of its length), its nearest point to a
// position, and the settings the rope and beam states read. The level's rope
// service, which stands above the creatures, makes the real ones; a creature
// bound to one keeps a pointer to it for as long as the level holds it.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/Node_K.h"

// The kinds of ropes; balance ropes and beams are both EQUILIBRE (a beam is
// one that cannot be fallen from); POLE the bars a creature swings about.
enum ROPE_TYPE : int32_t { ROPE_TYPE_NONE = -1, EQUILIBRE = 0, POLE = 2 };

// Where a rope query found the rope: the world point, the unit tangent there
// (world space), the vertex interval, the abscissa and the point in the
// rope node's space.
struct ColRopeInfo_G {
  Vec3f point{0, 0, 0};
  Vec3f tangent{0, 0, 0};
  long segment = 0;
  float abscissa = 0.0f;
  Vec3f localPoint{0, 0, 0};
};

class CreatureRope_G : public MemObject_K {
 public:
  virtual ~CreatureRope_G() = default;
  // The nearest point of the rope to the position (squared distances under
  // maxSq when it is positive), tested against the world from `from` when
  // testWorld is set and the rope asks for it; false when none.
  virtual bool GetNearestRopeInfos(const Vec3f& pos, ColRopeInfo_G& info, bool testWorld, Vec3f* from,
                                   float maxSq) = 0;
  // The point and tangent at an abscissa from 0 to 1; false outside. Unless
  // the rope is closed or uses no margins, a positive margin keeps the point
  // half of it away from either end.
  virtual bool GetRopePos(float abscissa, ColRopeInfo_G& info, float margin) = 0;

  Node_KHdl node;
  float length = 0.0f;
  // Height of the walking line above the rope's curve.
  float radius = 0.025f;
  // The two ends meet.
  uint8_t closed = 0;
  uint8_t blockAtStart = 0;
  uint8_t blockAtEnd = 0;
  // Walking along it never tests the world.
  uint8_t noCollide = 0;
  // Set: a balance rope; clear: a beam.
  uint8_t canFall = 1;
  ROPE_TYPE type = ROPE_TYPE_NONE;
  // The sound of a step on it, in the walker's sound class.
  int32_t stepSound = 0;
};
