#pragma once
// Turns chosen bones of a creature's skeleton on top of its animation (the
// head toward what it looks at, the pelvis to the slope). A change is written
// into the skeleton at once and undone by the manipulator's next update,
// which puts back the rotation the animation left: it lasts one frame, so
// callers repeat it every frame they want it. Records keep the bone nodes
// they were made with: bones are added once the skeleton holds all its
// bones (inserted ones included), at the creature's registration.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"

class BoneNode_K;
class Creatures_G;
class Skel_K;

// One manipulated bone.
struct BoneManipInfo {
  uint8_t changed = 0;
  int32_t boneIndex = -1;
  BoneNode_K* bone = nullptr;
  // The local rotation the animation left, taken by the first change since
  // the last update.
  Quat savedRot{0, 0, 0, 1};
};

class CreaturesBoneManip : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override {}
  // Restores every bone changed since the last update.
  void Update(float dt) override;

  // Nothing is added for an index outside the skeleton; an index already
  // present is added again (only its first record is found).
  void AddBone(long index);
  // Turns the bone by `rot` (relative to its bind pose), blended from its
  // present rotation by `blend` (1 or more: all of it; a negative blend
  // extrapolates); nothing for a bone never added.
  void ChangeBoneRotation(long index, const Quat& rot, float blend);
  BoneManipInfo* GetBoneInfo(long index);
  // The owner is going: the manipulator is stopped and drops its bones, so
  // that it touches nothing of the owner's skeleton again.
  void ForgetCreature();
  // The bone's world rotation relative to its bind pose, and the inverse.
  Quat GetBoneOrgRotInSkel(BoneManipInfo* info);
  void SetBoneOrgRotInSkel(BoneManipInfo* info, const Quat& q);

  // The creature's skeleton: its animation player's; null without.
  virtual Skel_K* Skeleton() const;

  Creatures_G* creature = nullptr;
  DynArray_K<BoneManipInfo, 1, 1, 1, 4> bones;

 private:
  // The world rotation of the bind-pose bone of the record's index.
  Quat BindRot(const BoneManipInfo* info) const;
};

// The spherical interpolation of unit rotations from a to b by t, on the
// shorter arc, in table trigonometry (t outside [0, 1] extrapolates).
Quat BoneManipSlerp(const Quat& a, const Quat& b, float t);
