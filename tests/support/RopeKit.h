#pragma once
// Test support for the rope and beam states: a rope double running straight
// between world points (its abscissa the fraction of its length, a margin
// mapped as the rope service maps it), and a double of the objects' services
// whose rope queries find the nearest of its ropes.
#include <initializer_list>
#include <vector>

#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureRope_G.h"

class PolylineRope : public CreatureRope_G {
 public:
  // A closed rope passes its first point again at its end.
  PolylineRope(std::initializer_list<Vec3f> points, bool closedLoop = false);
  bool GetNearestRopeInfos(const Vec3f& pos, ColRopeInfo_G& info, bool testWorld, Vec3f* from,
                           float maxSq) override;
  bool GetRopePos(float abscissa, ColRopeInfo_G& info, float margin) override;

  std::vector<Vec3f> points;
  uint8_t useMargin = 1;
};

class RopeServices : public CreatureObjectServices_G {
 public:
  RopeServices() { Install(this); }
  ~RopeServices() override { Install(nullptr); }
  RopeServices(const RopeServices&) = delete;
  RopeServices& operator=(const RopeServices&) = delete;
  CreatureRope_G* GetNearestRopeFromPos(const Vec3f& pos, Vec3f* dir, float distance, ROPE_TYPE type, Vec3f* found,
                                        bool nearest) const override;
  CreatureRope_G* GetNearestRopeFromArrayPos(long count, Vec3f* points, Vec3f* dir, float distance, ROPE_TYPE type,
                                             Vec3f* found, bool nearest) const override;

  std::vector<CreatureRope_G*> ropes;
};
