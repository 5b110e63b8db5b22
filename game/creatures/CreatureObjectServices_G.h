#pragma once
// What the creatures ask of the level's interactive objects, which stand
// above them. The objects install their answers at start-up; until then
// there is no object to act on and nothing happens.
#include "engine/core/Math3D_K.h"
#include "game/creatures/CreatureRope_G.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/WanderingSpline_G.h"

class Agent_K;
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
  // The walkways of the level's wandering-path service, null without.
  virtual const WanderingSplines_G* GetWanderingSplines() const { return nullptr; }
  // The detection volume a spawn point's node has as its first child: -1
  // without one, else whether it is occupied; whether the object it holds
  // is there and shown.
  virtual int GetSpawnVolume(const Node_K&) const { return -1; }
  virtual bool SpawnVolumeHoldsObject(const Node_K&) const { return false; }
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
  static const CreatureObjectServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const CreatureObjectServices_G* services);
};
