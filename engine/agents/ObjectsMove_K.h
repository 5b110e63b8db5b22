#pragma once
// One mover for many independent pieces: each piece has its own node (lent
// by a bank of the object-bank manager), speed, acceleration, life time,
// flags, trigger-volume memory and support link, and every per-index
// operation of the mover works on the piece of that index. The game's mover
// loop runs the step sequence once per piece in use. The base response to a
// piece's hit reports it and removes the piece; the bouncing and breaking
// movers built on it answer otherwise.
#include <cstdint>

#include "engine/agents/ObjectMove_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/HoleArray_K.h"

class BoneNode_K;
class ObjectsMove_K;
using ObjectsMove_KHdl = AgentHdl_K<ObjectsMove_K>;

// One piece of a multi-piece mover.
struct ObjectMove {
  Vec3f speed{0, 0, 0};
  Vec3f accel{0, 0, 0};
  float liveTime = -1.0f;  // seconds left; negative: unlimited
  float shrinkStart = 0.0f;
  float shrinkTime = 0.0f;
  float groundFactor = 0.0f;  // 0: a ground hit stops the piece
  float shadowDist = -1.0f;   // the shadow ray starts with it
  float wallFactor = 0.0f;
  float slowSpeed = 0.0f;
  uint64_t flags = 0;  // the piece's own copy of the mover flags
  Node_KHdl pieceNode;
  BoneNode_K* boneNode = nullptr;
  ObjectMove_KHdl contactMover;  // its agent hears the collision message
  ObjectMove_KHdl ignoreMover;   // its node is set aside while the piece collides
  ObjectMove_KHdl notifyMover;   // its agent hears 68 on a collision
  ObjectMove_K::VolumeMemory_K volumes;
  SupportLink_K link;

  bool HasFlag(uint64_t mask) const { return (flags & mask) != 0; }

  // What the node's handle last resolved to: a piece resolves it many times
  // a step, and a type check each time would cost more than the step.
  BaseObject_KHdl seenHdl;
  const BaseObject_K* seenObject = nullptr;
  Node_K* seenNode = nullptr;
};

class ObjectsMove_K : public ObjectMove_K {
 public:
  // Piece flags of the breaking mover.
  static constexpr uint64_t kSpin = MoverLow(0x02000000);
  static constexpr uint64_t kShrink = MoverLow(0x04000000);

  static BaseObject_K* NewObject();
  ObjectsMove_K() = default;
  ~ObjectsMove_K() override;

  void Init() override;
  void Reset() override;
  void Update(float dt) override;
  using ObjectMove_K::Update;
  void Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) override;
  void ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt, long piece) override;
  void ResetPosAndRot(const Vec3f& pos, const Quat& rot) override;
  void DisableCollision(World_K* world, float dt, long piece) override;
  using ObjectMove_K::UpdateCollision;
  void UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir, float dt,
                       long piece) override;
  void EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f& pos2, const Vec3f& newPos, float dt,
                          long piece) override;
  void RestoreCollision(SeadZone_K& zone, long piece) override;
  using ObjectMove_K::SetCollideData;
  long SetCollideData(const Node_KHdl& node, const ObjectMoveCollData_K& data) override;
  void UpdateShadow(SeadZone_K& zone, float dt, long piece) override;
  void UpdateCollisionMsg(Node_K* hit, const Vec3f& point, unsigned long long surfaceFlags, long piece) override;
  bool GetSphere(Sphere_K& out, unsigned short kind, long piece) override;
  Node_KHdl& GetNode(long piece) override;
  Vec3f GetPos(long piece) override;
  float GetScale(long piece) override;
  Quat GetRot(long piece) override;
  void SetPos(const Vec3f& pos, long piece) override;
  void SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece) override;
  void SetPosAndScale(const Vec3f& pos, float scale, long piece) override;
  void SetPosRotAndScale(const Vec3f& pos, const Quat& rot, float scale, long piece) override;
  void SetScale(float scale, long piece) override;
  Vec3f GetLastEffectiveSpeed(long piece) override;
  Vec3f GetLastEffectiveAccel(long piece) override;
  void FatherUnLinked(long piece) override;
  void UpdateDynamic(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, long piece) override;
  Vec3f UpdateCollisionNode(SeadZone_K& zone, const Vec3f& pos, const Sphere_K& probe, Vec3f& a, Vec3f& b,
                            long piece, bool keep) override;
  Object_K* InitLinkCollisionNode(ColLineResult_K& result, const Vec3f& v, long piece) override;
  long EndCollisionNode(bool flag, long piece) override;
  Node_K* GetLinkCollisionNode(Vec3f& hit, Vec3f& local, Vec3f& second, Vec3f& front, long piece) override;
  VolumeMemory_K& GetVolumeMemory(long piece) override;

  virtual void Shut();
  virtual bool IsVisible();
  virtual void SetNodeObjectNb(long n);
  virtual BoneNode_K* GetBoneNodeObject(long piece);
  // Whether the piece moves this frame.
  virtual bool CheckObjectMove(long piece, float dt);
  virtual void EndLiveTimeObject(long piece);
  virtual void RemoveObjectMove(long piece);
  // The response to one hit of a piece's sweep; true ends the sweep.
  virtual bool UpdateCollision(const ColLineResult_K& hit, ObjectMoveSphereColl_K& sweep, float dt, long piece);

  // The pieces: whoever fills them (the game's breaking and shattering code)
  // adds records and reads them back by index.
  long AddObjectMove(const ObjectMove& piece) { return pieces_.Add(piece); }
  bool IsPieceInUse(long piece) const { return pieces_.IsUsed(piece); }
  ObjectMove* GetObjectMove(long piece) { return pieces_.IsUsed(piece) ? &pieces_[piece] : nullptr; }
  long GetNbPiecesInUse() const { return pieces_.GetCount(); }
  // The piece's node, or null.
  Node_K* GetPieceNode(long piece) const { return PieceNode(piece); }
  long FirstPieceInUse() const { return pieces_.FindFirst(); }
  long NextPieceInUse(long piece) const { return pieces_.FindNext(piece); }

  uint32_t& GetPiecesName() { return name_; }
  long GetBankIndex() const { return bankIndex_; }
  void SetBankIndex(long bank) { bankIndex_ = bank; }
  int GetCollisionMsg() const { return collisionMsg_; }
  void SetCollisionMsg(int id) { collisionMsg_ = id; }

 protected:
  Node_K* PieceNode(long piece) const;
  // Frees the slot of the piece, its record back to the defaults.
  void FreePiece(long piece);

  uint32_t name_ = 0;
  long bankIndex_ = -1;
  int collisionMsg_ = 0;
  HoleArray_K<ObjectMove, 1> pieces_;
  // Given for an index that holds no piece.
  Node_KHdl noNode_;
  VolumeMemory_K noVolumes_;
};
