#pragma once
// What the creatures ask of the level's interactive objects, which stand
// above them. The objects install their answers at start-up; until then
// there is no object to act on and nothing happens.
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "game/creatures/CreatureRope_G.h"
#include "game/creatures/CreatureSupports_G.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/WanderingSpline_G.h"

class Agent_K;
class BaseObject_K;
class CreaturesMove_G;
class ObjPointJump_G;
class CreaturesMove_G;
class ObjectThrow_K;
struct Segment_K;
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
  // Whether the node is a bumper pad that throws at once (its kinds 0 and
  // 1): landing on one never hurts.
  virtual bool IsHarmlessBumper(const Node_KHdl&) const { return false; }
  // The breakable objects and the punch: those that take the action flags
  // are told of the player's swing along the vector; those that take the
  // flags are tested along each segment in turn until one breaks them.
  virtual void BreakablesCollisionWithPlayer(unsigned long, const Vec3f&) const {}
  virtual void BreakablesTestBreak(unsigned long, const Segment_K*, long, CreaturesMove_G&) const {}

  // The walkways of the level's wandering-path service, null without.
  virtual const WanderingSplines_G* GetWanderingSplines() const { return nullptr; }
  // The detection volume a spawn point's node has as its first child: -1
  // without one, else whether it is occupied; whether the object it holds
  // is there and shown.
  virtual int GetSpawnVolume(const Node_K&) const { return -1; }
  virtual bool SpawnVolumeHoldsObject(const Node_K&) const { return false; }
  // The carriable objects, for the carry and fly states. `object` is a
  // carriable object's agent (a caught one, as pendingCarryObject names it),
  // `carried` the carried object's mover. The grab test: 0 when an object in
  // reach was caught (it becomes the mover's pendingCarryObject), 2 when none.
  virtual long GrabCarryObject(const Vec3f&, CreaturesMove_G&) const { return 2; }
  // Links the caught object to the creature as its carried object.
  virtual void CarryObject(BaseObject_K&, CreaturesMove_G&) const {}
  // Whether some mover carries the object already.
  virtual bool IsObjectCarried(BaseObject_K&) const { return false; }
  // The kind flags of a caught object (0 when unknown).
  virtual unsigned long GetObjectKindFlags(BaseObject_K&) const { return 0; }
  // A carried stick's length (0: no reach), the glide's gravity factor, the
  // radius of the object's bounding sphere.
  virtual float GetCarriedStickLength(ObjectThrow_K&) const { return 0.0f; }
  virtual float GetCarriedFlyGravity(ObjectThrow_K&) const { return 1.0f; }
  virtual float GetCarriedRadius(ObjectThrow_K&) const { return 0.0f; }
  // The upward force of the updraft holding the point, 0 outside.
  virtual float GetFlyUpForce(const Vec3f&) const { return 0.0f; }
  // A stick swung along the segment breaks what accepts a stick.
  virtual void StickHitBreakables(const Segment_K&, CreaturesMove_G&) const {}

  // The level's jump points (the point-jump states and the rat movement):
  // the nearest within the distance of any of the count points, its node's
  // position into `nodePos` when given, null when none; a perch's world
  // position (false when it has none); its landing and take-off reactions to
  // the player; the action-prompt icons of its node hidden or shown again;
  // and the mission volumes told that the player used a jump point.
  virtual ObjPointJump_G* GetNearestPointJumpFromArrayPos(long, const Vec3f&, Vec3f*, float, Vec3f*) const {
    return nullptr;
  }
  virtual bool GetPointJumpPos(ObjPointJump_G&, Vec3f&) const { return false; }
  virtual void PointJumpPlayerJustLanded(ObjPointJump_G&, Agent_K&) const {}
  virtual void PointJumpPlayerJustJump(ObjPointJump_G&, Agent_K&) const {}
  virtual void HidePointJumpHelpers(ObjPointJump_G&, bool) const {}
  virtual void CheckPlayerPointJump(Agent_K&) const {}
  // The bumper pad whose agent owns the node, null when it is none.
  virtual CreatureBumper_G* GetBumperOfNode(const Node_KHdl&) const { return nullptr; }
  // The walking balls: the handle of the mover of the first ball, in the
  // balls' list order, that lets a creature at the position land (null
  // handle when none); and the ball a mover's handle designates, null once
  // it no longer resolves.
  virtual BaseObject_KHdl FindLandingBall(const Vec3f&, const Node_KHdl&) const { return BaseObject_KHdl(); }
  virtual CreatureBall_G* GetBall(const BaseObject_KHdl&) const { return nullptr; }
  // Starts, from each mission volume whose node has the name, its mission
  // when it is not running (opened, not won).
  virtual void StartVolumeMissions(const Name_K&) const {}
  // The enemies' attacks (the thief, the charge, the hidden enemy): the
  // object last carried in the detect volume of the spawn point's zone
  // node, and its position (null, false without the volume or the object);
  // whether a carried object may be taken (shown, its respawn not running,
  // collidable when it lies unattached); a creature taking it; an object
  // swallowed (hidden, not collidable, its condition paused) or spat out
  // again; the breakables that the action breaks along the segment (true
  // when one broke); the visible "BOMB" breakables broken within the reach
  // of the point; where a thief flees to with the zone's object (false
  // without a way: it then makes for its home), at what radius and speed.
  virtual ObjectThrow_K* GetZoneLastCarried(const Node_K&) const { return nullptr; }
  virtual bool GetZoneLastCarriedPos(const Node_K&, Vec3f&) const { return false; }
  virtual bool IsCarriedObjectTakeable(ObjectThrow_K&) const { return false; }
  virtual void CarryObject(ObjectThrow_K&, CreaturesMove_G&) const {}
  virtual void SetObjectSwallowed(ObjectThrow_K&, bool) const {}
  virtual bool BreakAlong(unsigned long, const Segment_K&, CreaturesMove_G&) const { return false; }
  virtual void BreakBombsNear(const Vec3f&, float) const {}
  virtual bool GetThiefEscape(const Node_K&, const Vec3f&, const Vec3f&, Vec3f&, float&, float&) const {
    return false;
  }
  // A player's death: every collectable flying to it stops and goes home;
  // the level's condition objects hear that the player died.
  virtual void StopCollectablesFlyingTo(Agent_K&) const {}
  virtual void TellConditionsPlayerDied() const {}
  // The level's walking balls (agents with a mover of their own).
  virtual long GetBallWalkCount() const { return 0; }
  virtual Agent_K* GetBallWalk(long) const { return nullptr; }

  static const CreatureObjectServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const CreatureObjectServices_G* services);
};
