#pragma once
// The interactive objects' answers to what the creatures below ask of them,
// put in place at start-up.
#include "game/creatures/CreatureObjectServices_G.h"

class ObjectsForCreatures_G : public CreatureObjectServices_G {
 public:
  // The carried object is the agent of the carried mover.
  void StopCarryObject(ObjectThrow_K& carried, bool strongThrow, bool hide, float force) const override;
  Agent_K* GetSmallestLightVolume(SeadZone_K& zone, const Sphere_K& sphere) const override;
  void PlayerLanded() const override;
  // The script manager's rope service.
  CreatureRope_G* GetNearestRopeFromPos(const Vec3f& pos, Vec3f* dir, float distance, ROPE_TYPE type, Vec3f* found,
                                        bool nearest) const override;
  CreatureRope_G* GetNearestRopeFromArrayPos(long count, Vec3f* points, Vec3f* dir, float distance, ROPE_TYPE type,
                                             Vec3f* found, bool nearest) const override;
  Node_KHdl GetSlideMissionTrack() const override;
  // The breakable objects and the level's jump points.
  void BreakablesCollisionWithPlayer(unsigned long flags, const Vec3f& vector) const override;
  void BreakablesTestBreak(unsigned long flags, const Segment_K* segments, long count,
                           CreaturesMove_G& mover) const override;
  ObjPointJump_G* GetNearestPointJumpFromArrayPos(long count, const Vec3f* points, float distance) const override;
  long GetBallWalkCount() const override;
  Agent_K* GetBallWalk(long i) const override;

  static void Install();
  static void Uninstall();
};
