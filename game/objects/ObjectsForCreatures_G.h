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
  // The node's agent is a bumper pad of kind 0 or 1.
  bool IsHarmlessBumper(const Node_KHdl& node) const override;
  // The carriable objects (IT_Carrying), the updrafts and the breakables.
  unsigned long GetCarriedKindFlags(ObjectThrow_K& carried) const override;
  long GrabCarryObject(const Vec3f& reach, CreaturesMove_G& mover) const override;
  void CarryObject(BaseObject_K& object, CreaturesMove_G& mover) const override;
  bool IsObjectCarried(BaseObject_K& object) const override;
  unsigned long GetObjectKindFlags(BaseObject_K& object) const override;
  float GetCarriedStickLength(ObjectThrow_K& carried) const override;
  float GetCarriedFlyGravity(ObjectThrow_K& carried) const override;
  float GetCarriedRadius(ObjectThrow_K& carried) const override;
  float GetFlyUpForce(const Vec3f& pos) const override;
  void StickHitBreakables(const Segment_K& segment, CreaturesMove_G& mover) const override;
  // The script manager's jump-point service and the jump points it holds.
  ObjPointJump_G* GetNearestPointJumpFromArrayPos(long count, const Vec3f& pos, Vec3f* points, float distance,
                                                  Vec3f* nodePos) const override;
  bool GetPointJumpPos(ObjPointJump_G& point, Vec3f& pos) const override;
  void PointJumpPlayerJustLanded(ObjPointJump_G& point, Agent_K& player) const override;
  void PointJumpPlayerJustJump(ObjPointJump_G& point, Agent_K& player) const override;
  // No action helper draws icons yet: the jump point only keeps whether they
  // are hidden.
  void HidePointJumpHelpers(ObjPointJump_G& point, bool hide) const override;
  void CheckPlayerPointJump(Agent_K& player) const override;
  // The node's agent when it is a bumper pad.
  CreatureBumper_G* GetBumperOfNode(const Node_KHdl& node) const override;
  // The walking balls' list and movers.
  BaseObject_KHdl FindLandingBall(const Vec3f& pos, const Node_KHdl& node) const override;
  CreatureBall_G* GetBall(const BaseObject_KHdl& mover) const override;
  // The mission volumes in their list's order.
  void StartVolumeMissions(const Name_K& name) const override;
  // The script manager's wandering network.
  const WanderingSplines_G* GetWanderingSplines() const override;
  // The detection volume under a spawn point.
  int GetSpawnVolume(const Node_K& spawn) const override;
  bool SpawnVolumeHoldsObject(const Node_K& spawn) const override;
  // The breakable objects and the walking balls.
  void BreakablesCollisionWithPlayer(unsigned long flags, const Vec3f& vector) const override;
  void BreakablesTestBreak(unsigned long flags, const Segment_K* segments, long count,
                           CreaturesMove_G& mover) const override;
  long GetBallWalkCount() const override;
  // The collectables flying to the player (when the agent is one), and the
  // level's condition service with an event of kind 13.
  void StopCollectablesFlyingTo(Agent_K& player) const override;
  void TellConditionsPlayerDied() const override;
  Agent_K* GetBallWalk(long i) const override;
  // The enemies' attacks: the detect volume under the spawn point, the
  // carriables the thief and the hidden enemy take, the breakables a charge
  // and a vanishing enemy break.
  ObjectThrow_K* GetZoneLastCarried(const Node_K& spawn) const override;
  bool GetZoneLastCarriedPos(const Node_K& spawn, Vec3f& at) const override;
  bool IsCarriedObjectTakeable(ObjectThrow_K& carried) const override;
  void CarryObject(ObjectThrow_K& carried, CreaturesMove_G& mover) const override;
  void SetObjectSwallowed(ObjectThrow_K& carried, bool swallowed) const override;
  bool BreakAlong(unsigned long action, const Segment_K& segment, CreaturesMove_G& mover) const override;
  // reach2 is a squared distance, to the breakable's node.
  void BreakBombsNear(const Vec3f& pos, float reach2) const override;
  // The volume node's first son is a waypoint (a node with no object) or
  // the escape box (a collision volume); without one the volume's own box
  // is. While the hero is outside the volume the thief keeps to it.
  bool GetThiefEscape(const Node_K& spawn, const Vec3f& from, const Vec3f& away, Vec3f& to, float& radius,
                      float& speed) const override;

  static void Install();
  static void Uninstall();
};
