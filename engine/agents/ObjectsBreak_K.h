#pragma once
// The mover of an object that breaks: its fragments are bones of the
// object's skeleton (node ids 54 on, one per sub-object "HIDE_01",
// "HIDE_02", ...), hidden while the object is whole. Each piece drives one
// bone, placed in the world through the object's node; pieces fly, spin,
// shrink away and vanish, each end hiding its fragment and putting the bone
// back. Fragments never meet the world. Reset makes the object whole again.
#include "engine/agents/ObjectsBounce_K.h"
#include "engine/core/DynArray_K.h"

class ObjectsBreak_K : public ObjectsBounce_K {
 public:
  // The node id of the first fragment's bone.
  static constexpr long kFirstFragmentBone = 54;
  static constexpr float kSpinRate = 1.745329f;  // radians per second

  static BaseObject_K* NewObject();
  ObjectsBreak_K() = default;
  ~ObjectsBreak_K() override;

  void Init() override;
  void Reset() override;
  void Update(float dt) override;
  using ObjectsBounce_K::Update;
  void Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) override;
  void DisableCollision(World_K*, float, long) override {}
  void EndUpdateCollision(SeadZone_K&, const Vec3f&, const Vec3f&, const Vec3f&, float, long) override {}
  void RestoreCollision(SeadZone_K&, long) override {}
  void UpdateShadow(SeadZone_K& zone, float dt, long piece) override;
  void UpdateCollisionMsg(Node_K*, const Vec3f&, unsigned long long, long) override {}
  void ChangeLink(const Node_KHdl&, Node_K*, bool, long) override {}
  bool GetSphere(Sphere_K&, unsigned short, long) override { return false; }
  Vec3f GetPos(long piece) override;
  float GetScale(long piece) override;
  Quat GetRot(long piece) override;
  void SetPos(const Vec3f& pos, long piece) override;
  void SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece) override;
  void SetPosAndScale(const Vec3f& pos, float scale, long piece) override;
  void SetPosRotAndScale(const Vec3f& pos, const Quat& rot, float scale, long piece) override;
  void SetScale(float scale, long piece) override;
  bool ParentLink(long) override { return true; }
  void RestoreStartingPos(long piece) override;
  void StoreStartingPos(long piece) override;
  Vec3f UpdateCollisionNode(SeadZone_K&, const Vec3f&, const Sphere_K&, Vec3f&, Vec3f&, long, bool) override {
    return VEC3F_NULL;
  }
  bool IsVisible() override;
  void SetNodeObjectNb(long n) override;
  BoneNode_K* GetBoneNodeObject(long piece) override;
  bool CheckObjectMove(long piece, float dt) override;
  void EndLiveTimeObject(long piece) override;
  void RemoveObjectMove(long piece) override;
  using ObjectsBounce_K::UpdateCollision;
  bool UpdateCollision(const ColLineResult_K& hit, ObjectMoveSphereColl_K& sweep, float dt, long piece) override;

  // Takes the object that breaks: its fragments are counted, hidden and
  // given a slot each, and every slot is left free.
  void InitObjectBreak(const ObjectThrow_KHdl& source);
  Skel_KHdl GetSkelObject() const;
  const ObjectThrow_KHdl& GetSource() const { return source_; }

  // Puts the piece record in use in the lowest free slot with that slot's
  // fragment bone, spinning from the bone's present rotation and shrinking
  // from the given scale; the index, or -1. Whoever breaks the object fills
  // the record's speed, flags and times.
  long AddFragment(const ObjectMove& piece, float baseScale = 1.0f);
  long GetLinkIndex(long piece) const { return piece >= 0 && piece < links_.GetSize() ? links_[piece] : -1; }
  float GetBreakTime() const { return breakTime_; }
  void SetBreakTime(float t) { breakTime_ = t; }
  const Quat& GetCurrentRot(long piece) const { return rotations_[piece]; }
  float GetCurrentScale(long piece) const { return scales_[piece]; }

 private:
  // The fragment's bone of a slot, in use or not.
  BoneNode_K* BoneOf(long piece) const;
  Node_K* SourceNode() const;
  // World values into the source node's space, and back.
  bool ToSource(Mat4x4& inv) const;

  ObjectThrow_KHdl source_;
  DynArray_K<Vec3f, 4, 0, 0, 4> startScales_;
  DynArray_K<float, 4, 0, 0, 4> baseScales_;
  DynArray_K<int32_t, 4, 0, 0, 4> links_;
  DynArray_K<Quat, 4, 0, 0, 4> rotations_;
  DynArray_K<float, 4, 0, 0, 4> scales_;
  DynArray_K<BoneNode_K*, 4, 0, 0, 4> bones_;
  float breakTime_ = 0.0f;
};
