#pragma once
// The mover of objects that can be carried, thrown, bounce and come to rest.
// On top of the mover base it links a carried object to its carrier, lets it
// go with throw parameters, sweeps its sphere through the world with up to
// six bounce or slide responses per step, counts down a live time, and turns
// the object upright after a throw and onto the ground's slope once it rests.
// Every hit is reported to the agents concerned: the object's, the hit
// node's, the thrower's and the target's.
#include <cstdint>

#include "engine/agents/ObjectMove_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/geometry/Object_K.h"

class ObjectThrow_K;
using ObjectThrow_KHdl = AgentHdl_K<ObjectThrow_K>;

// The parameters of a throw, filled by the thrown object's agent or by the
// carrier. The mover reads gravity, the friction, live time, bounce and rest
// values, the speed, the thrower and the target; the throw speeds and angles
// are turned into the speed by the carrier.
struct ObjectMoveData_K {
  float gravity = -9.8f;           // the y of the acceleration in flight
  float frictionFactor = 0.8f;     // scales speed and sweep on a ground contact
  float liveTime = -1.0f;          // seconds in flight before it ends; -1 never
  float spareD = 0.0f;
  float throwSpeed[2] = {5.0f, 5.0f};
  float throwAngle[2] = {-1.396263f, -1.396263f};  // radians, upward
  float spareA = -1.0f;
  float spareB = 0.0f;
  // Scales speed and sweep on a bounce. The 11th field, as the defaults of
  // a fall from a carrier show (bounce 1.1 with rest speed 2.0 after it).
  float bounceFactor = 1.1f;
  float restSpeed = 2.0f;          // below it a ground contact ends the flight
  Vec3f spareVecA{0, 0, 0};
  Vec3f spareVecB{0, 0, 0};
  int32_t spareIndex = -1;
  Vec3f spareVecC{0, 0, 0};
  float spareScale = 1.0f;
  Vec3f speed{0, 0, 0};
  ObjectMove_KHdl thrower;
  ObjectMove_KHdl target;
  int32_t spareWordA = 0;
  int32_t spareWordB = 0;

  // The defaults; thrower and target are left as they are.
  void Reset();
};

// The state of one swept-sphere move, handed to the collision response.
struct ObjectMoveSphereColl_K {
  Vec3f offset{0, 0, 0};  // of the sphere's centre from the position
  float radius = 0.0f;
  Vec3f direction{0, 0, 1};  // unit
  float remaining = 0.0f;
  Vec3f start{0, 0, 0};
  Vec3f end{0, 0, 0};
};

class ObjectThrow_K : public ObjectMove_K {
 public:
  // Messages of a carried or thrown object.
  enum : int {
    MSG_RELEASED = 62,
    MSG_HIT_TARGET = 67,
    MSG_HIT_TARGET_MOVER = 68,
    MSG_HIT_BY_THROWN = 72,
    MSG_HIT_SOLID = 74,
  };
  // A blend that has run this long is done.
  static constexpr float kBlendTime = 0.2f;

  static BaseObject_K* NewObject();
  ObjectThrow_K() = default;
  ~ObjectThrow_K() override;

  void Init() override;
  void Reset() override;
  void Update(float dt) override;
  using ObjectMove_K::Update;
  void Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) override;
  void DisableCollision(World_K* world, float dt, long piece) override;
  void UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir, float dt,
                       long piece) override;
  void EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f& pos2, const Vec3f& newPos, float dt,
                          long piece) override;
  void RestoreCollision(SeadZone_K& zone, long piece) override;
  long UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece) override;
  void UpdateCollisionMsg(Node_K* hit, const Vec3f& point, unsigned long long surfaceFlags, long piece) override;
  void SetNodeObject(const Node_KHdl& node, long piece) override;
  void FatherUnLinked(long piece) override;
  void Abort() override;

  // Cosines of the slope limits.
  virtual float GetSLidingSlopeAngle() { return 0.707f; }
  virtual float GetSLidingMaxSlopeAngle() { return 0.173f; }
  virtual float GetReflexLimitAngle() { return 0.707f; }
  virtual float GetHCollMinAngle() { return 1.0f; }
  virtual void UnLinkThrow(ObjectMoveData_K* data);
  virtual void EndLiveTimeObject() {}
  virtual long Bounce(const ColLineResult_K&) { return 1; }
  // The response to one hit of the sweep; true ends the sweep.
  virtual bool UpdateCollision(const ColLineResult_K& result, ObjectMoveSphereColl_K& sweep, float dt, long piece);
  virtual void UpdateCollisionCarrying(SeadZone_K&, const Vec3f&, const Vec3f&) {}
  virtual void SetNodeDepl(const Vec3f&, float) {}

  void SetCarrying(ObjectThrow_KHdl carried);
  void UnHideMesh(const Name_K& name);
  const Object_KHdl& GetLodObject() const { return lodObject_; }
  const Skel_KHdl& GetSkelObject() const { return skelObject_; }
  // The skeleton an animated node's object data holds (a skin's, or that of
  // a level of detail's first level when it is a skin); null without one.
  static Skel_K* SkeletonOfNode(Node_K* node);
  const ObjectThrow_KHdl& GetCarrying() const { return carried_; }
  const ObjectThrow_KHdl& GetCarrier() const { return carrier_; }
  void SetCurRot(const Quat& q) { curRot_ = q; }
  void SetLastRot(const Quat& q) {
    lastRot_ = q;
    blendTime_ = kBlendTime;
  }

  float GetFrictionFactor() const { return friction_; }
  float GetBounceFactor() const { return bounce_; }
  float GetRestSpeed() const { return restSpeed_; }
  float GetLiveTime() const { return liveTime_; }
  unsigned long GetGroundContacts() const { return groundContacts_; }
  float GetBlendTime() const { return blendTime_; }
  float GetCarryTimer() const { return carryTimer_; }
  const ObjectMove_KHdl& GetThrower() const { return thrower_; }
  const ObjectMove_KHdl& GetTarget() const { return target_; }
  const Vec3f& GetLastHitNormal() const { return lastHitNormal_; }
  const Vec3f& GetGroundNormal() const { return groundNormal_; }

 protected:
  // The rotation that turns the node's world up onto `up`, as a local
  // rotation under the node's parent.
  Quat UprightRotation(const Vec3f& up) const;
  // The agent of a mover, when both resolve.
  static Agent_K* AgentOfMover(const ObjectMove_KHdl& mover);

  Object_KHdl lodObject_;
  Skel_KHdl skelObject_;
  float friction_ = 0.0f;
  float liveTime_ = -1.0f;
  float bounce_ = 0.0f;
  float restSpeed_ = 0.0f;
  unsigned long groundContacts_ = 0;
  ObjectMove_KHdl target_;
  ObjectMove_KHdl thrower_;
  Quat curRot_{0, 0, 0, 1};
  Quat lastRot_{0, 0, 0, 1};
  float blendTime_ = kBlendTime;
  ObjectThrow_KHdl carried_;
  ObjectThrow_KHdl carrier_;
  float carryTimer_ = 0.0f;
  Vec3f lastHitNormal_{0, 1, 0};
  Vec3f groundNormal_{0, 1, 0};
};

// The spherical interpolation from a to b at t along the shorter arc, as the
// rotation blend of the thrown objects computes it.
Quat SlerpShorter(const Quat& a, const Quat& b, float t);
