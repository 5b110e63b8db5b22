#pragma once
// The mover of characters and objects drawn through a level of detail: a
// thrown-object mover that turns its node toward the horizontal direction of
// its motion, places itself on the ground below a point, keeps the shadow of
// the object it carries, tells its agent of line hits on surfaces that ask
// for it (message 77) and starts their node animations, and holds what the
// zone camera reads and writes of it: its camera flags, offsets and the
// camera's feedback. Its own collision step sweeps a few spheres along the
// motion in sub-steps, following the ground and sliding along walls; it
// catches ledges with both hands, hangs from them and climbs up; and it
// picks up what its collect sphere touches, lifts it to a bone, carries and
// throws it.
#include "engine/agents/ABC_Agent.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/StaticArray_K.h"
#include "engine/scene/Node_K.h"

class LodMove_K;
class World_KHdl;
using LodMove_KHdl = AgentHdl_K<LodMove_K>;

// The spheres of one collision step, as offsets from the mover's position.
using LodSphereSet_K = StaticArray_K<Sphere_K, 10, 0, 1>;

// What a carrier keeps of the object it lifts: its start transform relative
// to the carrier, and the curve P(t) = ((A t + B) t + C) t + D that takes it
// from there to the carry bone with zero speed at both ends.
struct LodCarryLink_K {
  Quat carryStartRot{0, 0, 0, 1};
  Quat carryStartYaw{0, 0, 0, 1};
  Vec3f carryBoneStart{0, 0, 0};
  Vec3f carryStartPos{0, 0, 0};
  Vec3f carryCurveA{0, 0, 0};
  Vec3f carryCurveB{0, 0, 0};
  Vec3f carryCurveC{0, 0, 0};
  Vec3f carryCurveD{0, 0, 0};
};

class LodMove_K : public ObjectThrow_K {
 public:
  // Told to the mover's agent by the agent of a node hit on a surface with
  // the low surface bit 0x8.
  static constexpr int MSG_LINE_HIT = 77;
  // Carrying: the carrier hears 61 when an object is linked, the object 63;
  // the object hears 64 when the lift ends and 65 when it is thrown.
  enum : int { MSG_CARRY_LINKED = 61, MSG_CARRY_TAKEN = 63, MSG_CARRY_HELD = 64, MSG_CARRY_THROWN = 65 };
  // The carrier's bone the carried object is held at.
  static constexpr long kCarryBone = 17;
  // A lift to the bone takes this long.
  static constexpr float kLiftTime = 0.2f;

  static BaseObject_K* NewObject();
  ~LodMove_K() override;
  void Init() override;
  void Reset() override;
  void Update(float dt) override;
  using ObjectThrow_K::Update;
  void Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) override;
  // The walking collision step: sub-steps of the sphere set along the
  // motion, with ground following, push-out and a final ground snap.
  void UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir, float dt,
                       long piece) override;
  void UpdateShadow(SeadZone_K& zone, float dt, long piece) override;
  long UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece) override;
  void SetPos(const Vec3f& pos, long piece) override;
  void SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece) override;
  // With true: drops the support link. With false while hanging from a
  // ledge: climbs onto its top; true when the mover now stands there.
  long EndCollisionNode(bool reset, long piece) override;
  // The pick-up test of the collect sphere.
  void UpdateCollisionCarrying(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos) override;
  bool MarkHandles() override;

  // One sub-step of the collision step from cur by step; writes newPos.
  virtual void UpdateCollisionMovingSphere(SeadZone_K& zone, const Vec3f& cur, const Vec3f& step, float maxRadius,
                                           LodSphereSet_K& spheres, const Sphere_K& mainSphere, Vec3f& newPos);
  // Catching a ledge, or hanging from the one caught: true when the mover
  // hangs this frame, move then being the frame's whole motion.
  virtual bool UpdateCollisionCling(SeadZone_K& zone, const Vec3f& pos, Vec3f& move, Vec3f& dir, Vec3f& target,
                                    float dt);

  // Places the carried object for a carrier at pos with rotation rot.
  void LinkCarrying(const Vec3f& pos, const Quat& rot);
  // Throws the carried object with the first throw speed and angle of the
  // data, which receives the speed and the thrower; the index is -1.
  void ThrowCarrying(ObjectMoveData_K* data, long index);
  const LodCarryLink_K& GetCarryLink() const { return carry_; }
  const ColLineResult_K& GetCarryCandidate() const { return carryCandidate_; }
  const Vec3f& GetWallMoveDir() const { return wallMoveDir_; }

  // Puts the mover on the ground found from `up` above the point down to
  // `down` below that start, with the rotation; the 64-bit flags of the
  // ground found, 0 when none (the mover then stands at the point) or when
  // the world handle is null (the mover does not move).
  uint64_t SetAtGroundAndRot(const World_KHdl& world, const Vec3f& pos, const Quat& rot, float up, float down);
  uint64_t SetAtGroundAndRot(SeadZone_K& zone, const Vec3f& pos, const Quat& rot, float up, float down);

  // What the zone camera asks of the mover. The camera id chooses the
  // world's camera zone (-1: every zone).
  virtual long GetCameraId() { return -1; }
  virtual void SetCameraAgent(const Agent_KHdl&) {}
  // The camera's view direction and its position, told back each frame.
  virtual void SetCameraDirFromZone(Vec3f& dir) { cameraDir_ = dir; }
  virtual void SetCameraPos(Vec3f& pos) { cameraPos_ = pos; }
  virtual Vec3f GetCameraDirFromZone() { return cameraDir_; }
  virtual Vec3f GetCameraPos() { return cameraPos_; }
  // The node whose position picks the zone whose fixed and focus set-ups
  // are switched off: the one stored, else the mover's own.
  virtual Node_KHdl GetCameraNodeDisable() { return cameraNodeDisable_.IsNull() ? node_ : cameraNodeDisable_; }
  virtual void SetCameraNodeDisable(Node_KHdl& node) { cameraNodeDisable_ = node; }
  // Edge clinging's distances.
  virtual float ClingEdgeBack() { return 0.2f; }
  virtual float ClingEdgeAddY() { return -0.05f; }
  virtual float ClingEdgeRayAdd() { return 0.25f; }
  virtual float ClingEdgeLenMin() { return 0.2f; }
  virtual float ClingEdgeLandDist() { return 0.2f; }

  Vec3f& GetDownVec() { return downVec_; }
  float GetObject_Ray_Add_Down() const { return rayAddDown_; }
  long GetSpareBoneId() const { return spareBoneId; }
  long GetClingBoneA() const { return clingBoneA; }
  long GetClingBoneB() const { return clingBoneB; }

  void SetFixCameraEnable(bool on) { fixCameraEnable = on ? 1 : 0; }
  bool IsFixCameraEnable() const { return fixCameraEnable != 0; }
  void SetFocusCameraEnable(bool on) { focusCameraEnable = on ? 1 : 0; }
  bool IsFocusCameraEnable() const { return focusCameraEnable != 0; }
  Vec3f& GetVehiculeDelta() { return vehiculeDelta; }
  Vec3f& GetCameraDelta() { return cameraDelta; }
  void SetCameraDelta(const Vec3f& d) { cameraDelta = d; }
  Vec3f& GetCameraFocus() { return cameraFocus; }
  Vec3f& GetCameraDistance() { return cameraDistance; }

  // The look-at point's offset from the followed point, in the node's
  // heading; the zone camera reads it.
  Vec3f cameraFocus{0, 1, 1};
  Vec3f vehiculeDelta{0, 0, 0};
  Vec3f cameraDistance{0, 0, 0};
  Vec3f cameraDelta{0, 0, 0};
  uint8_t focusCameraEnable = 1;
  uint8_t fixCameraEnable = 1;
  // Bone ids: a spare one, and the two hands that cling to edges. Derived
  // movers set their own; a reset keeps them.
  int32_t spareBoneId = 17;
  int32_t clingBoneA = 5;
  int32_t clingBoneB = 6;
  // A push whose x and z the game's movers add to their speed while the
  // move flag 0x2000000 is set.
  Vec3f pushVector{0, 0, 0};

 protected:
  void CameraDefaults();

  Vec3f downVec_{0, -1, 0};
  Node_KHdl cameraNodeDisable_;
  float rayAddDown_ = 0.1f;
  LodCarryLink_K carry_;
  ColLineResult_K carryCandidate_;
  Vec3f wallMoveDir_{0, 0, 0};
  // The world position of a bone of the mover's skeleton; false without it.
  bool BoneWorldPos(long bone, Vec3f& out) const;

 private:
  Vec3f cameraDir_{0, 0, 1};
  Vec3f cameraPos_{0, 0, 0};
};
