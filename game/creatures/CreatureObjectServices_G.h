#pragma once
// What the creatures ask of the level's interactive objects, which stand
// above them. The objects install their answers at start-up; until then
// there is no object to act on and nothing happens.
#include "engine/core/Math3D_K.h"
#include "game/creatures/CreatureRope_G.h"
#include "engine/scene/Node_K.h"

class Agent_K;
class CreaturesMove_G;
class ObjPointJump_G;
struct Segment_K;
class ObjectThrow_K;
class SeadZone_K;
struct Sphere_K;

class CreatureObjectServices_G {
 public:
  virtual ~CreatureObjectServices_G() = default;

  // Makes the carrier of a carried object let go of it: the object is thrown
  // (the stronger throw when strongThrow is set; a force of 0 or more
  // replaces the default, -1 keeps it), hidden to respawn when hide is set,
  // and carrier and object are unlinked. `carried` is the carried object's
  // mover, as the carrier's carrying link designates it.
  virtual void StopCarryObject(ObjectThrow_K& carried, bool strongThrow, bool hide, float force) const;

  // The magnet point of the bumper nearest to the position, when it has a
  // magnet anchor; of the carriable object nearest to it, when it gives one.
  virtual bool GetBumperMagnetPoint(const Vec3f&, Vec3f&) const { return false; }
  virtual bool GetCarryingMagnetPoint(const Vec3f&, Vec3f&) const { return false; }
  // The smallest light volume of the zone around the sphere, null when none.
  virtual Agent_K* GetSmallestLightVolume(SeadZone_K&, const Sphere_K&) const { return nullptr; }
  // The level's smell trails: shown while the search lasts.
  virtual void SmellBegin() const {}
  virtual void SmellEnd() const {}
  // A player came down from a jump: the breakables and the switches under it
  // are told.
  virtual void PlayerLanded() const {}
  // The kind flags of a carried object (0 when unknown).
  virtual unsigned long GetCarriedKindFlags(ObjectThrow_K&) const { return 0; }

  // The level's ropes and beams (the rope, beam and rat movement code): the
  // first (nearest: true) rope of the type within the distance of the point,
  // preferring those ahead of `dir` when given, its point into `found`; null
  // when none. The second looks within the distance of any of the count
  // points.
  virtual CreatureRope_G* GetNearestRopeFromPos(const Vec3f&, Vec3f*, float, ROPE_TYPE, Vec3f*, bool) const {
    return nullptr;
  }
  virtual CreatureRope_G* GetNearestRopeFromArrayPos(long, Vec3f*, Vec3f*, float, ROPE_TYPE, Vec3f*,
                                                     bool) const {
    return nullptr;
  }
  // The spline node of the slide mission volume numbered 0, the track whose
  // way the slide states keep to; null without one.
  virtual Node_KHdl GetSlideMissionTrack() const { return Node_KHdl(); }
  // The breakable objects and the punch: those that take the action flags
  // are told of the player's swing along the vector; those that take the
  // flags are tested along each segment in turn until one breaks them.
  virtual void BreakablesCollisionWithPlayer(unsigned long, const Vec3f&) const {}
  virtual void BreakablesTestBreak(unsigned long, const Segment_K*, long, CreaturesMove_G&) const {}
  // The level's jump points: the nearest one within the distance of any of
  // the count points; null when none.
  virtual ObjPointJump_G* GetNearestPointJumpFromArrayPos(long, const Vec3f*, float) const { return nullptr; }

  // The level's walking balls (agents with a mover of their own).
  virtual long GetBallWalkCount() const { return 0; }
  virtual Agent_K* GetBallWalk(long) const { return nullptr; }

  static const CreatureObjectServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const CreatureObjectServices_G* services);
};
