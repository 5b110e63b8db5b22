#pragma once
// The base of every mover: the manipulator that carries one agent's node,
// collides it with the agent's world, follows a moving support, keeps its
// shadow on the ground and tells agents what it touched. Its virtual
// operations, in their fixed order, are what every mover implements and what
// the game's mover loop calls, once per frame and mover: DisableCollision,
// BeforeUpdateCollision, UpdateCollision (ending in EndUpdateCollision), the
// move step, UpdateShadow, RestoreCollision.
//
// Flags live in one 64-bit word; a flag is named by its half and its mask in
// that half, written here MoverLow(0x2000) or MoverHigh(0x40).
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/agents/Agent_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/StaticArray_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/scene/Node_K.h"

class Lod_K;
class ObjectMove_K;
class SeadZone_K;
class World_K;
using ObjectMove_KHdl = AgentHdl_K<ObjectMove_K>;

constexpr uint64_t MoverLow(uint32_t mask) { return mask; }
constexpr uint64_t MoverHigh(uint32_t mask) { return static_cast<uint64_t>(mask) << 32; }

// One piece's collision record, kept for the multi-piece movers.
struct ObjectMoveCollData_K {
  Vec3f first{0, 0, 0};
  uint64_t flags = 0;
  Vec3f second{0, 0, 0};
};

// The support a mover stands on: where it was hit, in world space and in the
// support's own space, so that the mover can follow the support as it moves.
struct SupportLink_K {
  Node_KHdl node;
  Vec3f worldHit{0, 0, 0};
  Vec3f unused{0, 0, 0};
  Vec3f localHit{0, 0, 0};
  Vec3f localSecond{0, 0, 0};
  Vec3f front{0, 0, 1};
  uint32_t patchId = 0;
  float u = 0.0f, v = 0.0f;
  uint64_t surfaceFlags = 0;
  float distance = 0.0f;
  Object_K* object = nullptr;
  ObjectDatas_K* objectDatas = nullptr;
  float spare = 0.0f;
};

// What the goto starter needs: the path (a spline node, or else the cubic
// curve P(t) = ((A t + B) t + C) t + D), the time it takes, the rotations
// turned between, and the node whose agent hears of an abort.
struct ObjectMoveGoto_K {
  float duration = 1.0f;
  Node_KHdl spline;
  Vec3f curve[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  Vec3f offset{0, 0, 0};
  Quat startRot{0, 0, 0, 1};
  Quat endRot{0, 0, 0, 1};
  Node_KHdl target;
  bool faceMotion = false;
  bool subtractOffset = false;
  bool fadeOffset = false;
};

class ObjectMove_K : public Manipulator_K {
 public:
  // The volumes one mover remembers being inside.
  static constexpr long kMaxVolumes = 8;
  using VolumeMemory_K = StaticArray_K<Node_KHdl, kMaxVolumes>;

  // Messages of the movers.
  enum : int {
    MSG_GOTO_STEP = 52,
    MSG_GOTO_SEGMENT = 53,
    MSG_GOTO_ABORTED = 54,
    MSG_VOLUME_IN = 55,
    MSG_VOLUME_OUT = 56,
    MSG_VOLUME_INSIDE = 57,
    MSG_THROW_ENDED = 66,
    MSG_COLLISION = 70,
    MSG_FREE_OF_WORLD = 73,
  };

  // Shared by every mover: filled by the ground queries of a mover's
  // collision step, read by its shadow step, emptied after both.
  static ColLineResult_K ColLineResult;

  static BaseObject_K* NewObject();
  ObjectMove_K() = default;
  ~ObjectMove_K() override;

  void Init() override;
  void Reset() override;
  // The manipulator's own update: the base mover stands still.
  void Update(float dt) override;

  // The operations every mover implements, in their fixed order.
  virtual void Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece);
  virtual void Update(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
                      long piece);
  virtual void ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt, long piece);
  virtual void ResetPosAndRot(const Vec3f& pos, const Quat& rot);
  virtual void DisableCollision(World_K* world, float dt, long piece);
  virtual void BeforeUpdateCollision(SeadZone_K& zone, const Vec3f& pos);
  virtual void UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir, float dt,
                               long piece);
  virtual void EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f& pos2, const Vec3f& newPos,
                                  float dt, long piece);
  virtual void RestoreCollision(SeadZone_K& zone, long piece);
  virtual void UpdateCollisionCollectable(SeadZone_K& zone, const Vec3f& pos);
  virtual void UpdateSphereCollisionCollectable(SeadZone_K& zone, const Sphere_K& sphere);
  virtual long SetCollideData(const Node_KHdl& node, const ObjectMoveCollData_K& data);
  virtual void UpdateShadow(SeadZone_K& zone, float dt, long piece);
  virtual void UpdateCollisionShadow(World_K* world, float dt);
  virtual long UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece);
  virtual long UpdateCollisionSphereFlag(const ColSphereResult_K& result, const Vec3f& pos);
  virtual void UpdateCollisionMsg(Node_K* hit, const Vec3f& point, unsigned long long surfaceFlags, long piece);
  virtual void UpdateDepth(SeadZone_K& zone, const Vec3f& newPos);
  virtual float GetDepthAdd() { return 4.0f; }
  virtual float GetDepthOrigin() { return 0.000001f; }
  virtual void SetDepthValue(float) {}
  virtual void SetDepthOrigin(float) {}
  virtual void SetNoDepthFound() {}
  // A name hook of the movers; BaseObject_K's GetName already holds the name.
  virtual void GetMoverName() {}
  virtual void SetNodeObject(const Node_KHdl& node, long piece);
  virtual bool GetSphere(Sphere_K& out, unsigned short kind, long piece);
  virtual Node_KHdl& GetNode(long piece);
  virtual unsigned long IsNodeFlag(unsigned long mask, long piece);
  virtual void SetNodeFlag(unsigned long flags, long piece);
  virtual void EnableNodeFlag(unsigned long mask, long piece);
  virtual void DisableNodeFlag(unsigned long mask, long piece);
  virtual Vec3f GetPos(long piece);
  virtual float GetScale(long piece);
  virtual Quat GetRot(long piece);
  virtual void SetPos(const Vec3f& pos, long piece);
  virtual void SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece);
  virtual void SetPosAndScale(const Vec3f& pos, float scale, long piece);
  virtual void SetPosRotAndScale(const Vec3f& pos, const Quat& rot, float scale, long piece);
  virtual void SetScale(float scale, long piece);
  virtual bool ParentLink(long piece);
  virtual void RestoreStartingPos(long piece);
  virtual void StoreStartingPos(long piece);
  virtual void ChangeLink(const Node_KHdl& node, Node_K* father, bool updateNow, long piece);
  virtual Vec3f GetLastEffectiveSpeed(long piece);
  virtual Vec3f GetLastEffectiveAccel(long piece);
  virtual void FatherUnLinked(long piece);
  virtual void Abort();
  virtual void UpdateDynamic(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, long piece);
  virtual void UpdateVolume(SeadZone_K& zone, bool inside);
  virtual void UpdateCollisionVolume(World_K* world, bool inside);
  virtual Vec3f UpdateCollisionNode(SeadZone_K& zone, const Vec3f& pos, const Sphere_K& probe, Vec3f& a, Vec3f& b,
                                    long piece, bool keep);
  virtual Vec3f GetCollisionNodeDepl(const Vec3f& pos, Vec3f& a, Vec3f& b);
  virtual Object_K* InitLinkCollisionNode(ColLineResult_K& result, const Vec3f& v, long piece);
  virtual long EndCollisionNode(bool flag, long piece);
  virtual Node_K* GetLinkCollisionNode(Vec3f& hit, Vec3f& local, Vec3f& second, Vec3f& front, long piece);
  virtual Vec3f GetSpeed() const { return speed_; }
  virtual Vec3f GetAcceleration() const { return VEC3F_NULL; }
  virtual VolumeMemory_K& GetVolumeMemory(long piece);

  Agent_KHdl& GetAgent() { return agent_; }
  uint64_t GetFlag(long) const { return flags_; }
  bool HasFlag(unsigned long long mask, long = 0) const { return (flags_ & mask) != 0; }
  void EnableFlag(unsigned long long mask, long = 0) { flags_ |= mask; }
  void DisableFlag(unsigned long long mask, long = 0) { flags_ &= ~mask; }
  uint64_t GetNoCollisionFlag() const { return noCollision_; }
  void SetCollideData(const ObjectMoveCollData_K& data, long piece);
  void ComputeGotoPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt);
  bool UpdateRestoreNodeCollide(Node_KHdl& partnerNode, const Vec3f& pos, const Vec3f& newPos, Vec3f& speed);

  // The goto starter: takes the parameters, then sets the goto flags.
  void StartGoto(const ObjectMoveGoto_K& go);
  bool IsInGoto() const;

  // Fields the game's movers set.
  void SetSpeed(const Vec3f& speed) { speed_ = speed; }
  // The pair of grab parameters a game's mover leaves for the edge it may
  // catch (the jumps set them as they come down); the movers here only keep
  // them.
  void SetGrabParams(int32_t first, int32_t second) {
    grabParams_[0] = first;
    grabParams_[1] = second;
  }
  int32_t GetGrabParam(int index) const { return index == 0 || index == 1 ? grabParams_[index] : 0; }
  void SetCollisionPartner(const ObjectMove_KHdl& partner) { partner_ = partner; }
  const ObjectMove_KHdl& GetCollisionPartner() const { return partner_; }
  void SetInteractionNode(const Node_KHdl& node) { interaction_ = node; }
  const Node_KHdl& GetInteractionNode() const { return interaction_; }
  const SupportLink_K& GetSupportLink() const { return link_; }
  const Quat& GetSupportRotation() const { return supportRot_; }
  float GetShadowHeight() const { return shadowHeight_; }
  long GetNbPieces() const { return startPos_.GetSize(); }
  const Vec3f& GetStartingPos(long piece) const { return startPos_[piece]; }
  const Quat& GetStartingRot(long piece) const { return startRot_[piece]; }
  float GetStartingScale(long piece) const { return startScale_[piece]; }
  const Node_KHdl& GetStartingParent(long piece) const { return startParent_[piece]; }
  const ObjectMoveCollData_K& GetCollideData(long piece) const { return collData_[piece]; }

 protected:
  // The mover's node and agent, when they resolve.
  Node_K* NodePtr() const;
  Agent_K* AgentPtr() const;
  // A message from the mover to its agent.
  void SendToAgent(int id, float param = kNoMsgParam) const;
  // Grows the per-piece arrays to hold the piece.
  bool HoldPiece(long piece);
  // The sphere of the kind that the node carries, as GetSphere gives it for
  // the mover's own node.
  bool SphereOf(Node_K* n, Sphere_K& out, unsigned short kind) const;

  Node_KHdl node_;
  Agent_KHdl agent_;
  ObjectMove_KHdl partner_;
  VolumeMemory_K volumes_;
  uint64_t flags_ = 0;
  Quat supportRot_{0, 0, 0, 1};
  DynArray_K<Vec3f, 4, 0, 0, 4> startPos_;
  DynArray_K<Quat, 4, 0, 0, 4> startRot_;
  DynArray_K<float, 4, 0, 0, 4> startScale_;
  DynArray_K<Node_KHdl, 4, 1, 1, 4> startParent_;
  DynArray_K<ObjectMoveCollData_K, 4, 0, 0, 4> collData_;
  uint64_t noCollision_ = 0;
  Node_KHdl interaction_;
  SupportLink_K link_;
  float shadowHeight_ = -1.0f;
  Vec3f gotoCurve_[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  float gotoSlerpFactor_ = 0.0f;
  float gotoSlerpAngle_ = 0.0f;
  Quat gotoStartRot_{0, 0, 0, 1};
  Quat gotoEndRot_{0, 0, 0, 1};
  Node_KHdl gotoSpline_;
  Vec3f gotoOffset_{0, 0, 0};
  Node_KHdl gotoTarget_;
  float gotoDuration_ = 0.0f;
  float gotoElapsed_ = -1.0f;
  Vec3f speed_{0, 0, 0};
  Vec3f accel_{0, 0, 0};
  int32_t grabParams_[2] = {0, 0};

 private:
  // What the node, the agent and the node's level of detail last resolved
  // to: a mover resolves them many times a step, and a type check each time
  // would cost more than the step's own work. An answer is reused while the
  // handle and the object it reaches are the ones it was found for.
  struct Resolved_K {
    BaseObject_KHdl hdl;
    const void* object = nullptr;
    void* ptr = nullptr;
  };
  mutable Resolved_K nodeSeen_, agentSeen_, lodSeen_;
  Lod_K* LodOf(Object_K* object) const;

  // The volume's agent tells the mover's agent; volume and mover messages.
  void VolumeLeft(Node_K* volume, Agent_K* me);
  void VolumeTouched(Node_K* volume, Agent_K* me, bool inside);
};
