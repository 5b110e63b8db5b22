/*
 * Lays extra turns on single bones over the pose an animation has left, and takes them back one
 * update later. AddBone resolves and records a node, ChangeBoneRotation saves its local rotation
 * and writes the turned one, and Update writes the saved rotations back. The skeleton is looked up
 * through creature and its animation player when needed, so creature must be set before bones are
 * added; without it AddBone records nothing.
 */
#include "game/creatures/CreaturesBoneManip.h"

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "game/creatures/Creatures_G.h"

namespace {
constexpr ActivableGroup_K kBoneGroup = static_cast<ActivableGroup_K>(4);

float Dot4(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat Scaled(const Quat& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quat Sum(const Quat& a, const Quat& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
}  // namespace

Quat BoneManipSlerp(const Quat& a, const Quat& bIn, float t) {
  Quat b = bIn;
  float d = Dot4(a, b);
  // q and -q stand for the same rotation. With d = -0.5, b is negated and d becomes 0.5, so the
  // path runs along the shorter arc.
  if (d < 0.0f) {
    b = Scaled(b, -1.0f);
    d = -d;
  }
  Quat q;
  if (d < 1.0f) {
    const float angle = O_ACos(d);
    const float s = O_Sin(angle);
    // A sine of zero cannot be divided by; linear weights do instead, and the Normalize below
    // restores unit length.
    if (s > 0.0f) {
      q = Scaled(Sum(Scaled(a, O_Sin((1.0f - t) * angle)), Scaled(b, O_Sin(t * angle))), 1.0f / s);
    } else {
      q = Sum(Scaled(a, 1.0f - t), Scaled(b, t));
    }
  } else {
    q = Sum(Scaled(a, 1.0f - t), Scaled(b, t));
  }
  q.Normalize();
  return q;
}

BaseObject_K* CreaturesBoneManip::NewObject() { return NewObjectOf<CreaturesBoneManip>(); }

void CreaturesBoneManip::Init() {
  Manipulator_K::Init();
  creature = nullptr;
  SetGroup(kBoneGroup);
}

Skel_K* CreaturesBoneManip::Skeleton() const {
  if (!creature) return nullptr;
  const PlayAnim_K* player = creature->GetPlayAnim().GetPtr();
  return player ? player->GetSkel().GetPtr() : nullptr;
}

void CreaturesBoneManip::Update(float) {
  for (long i = 0; i < bones.GetSize(); ++i) {
    BoneManipInfo& b = bones[i];
    if (!b.changed) continue;
    if (b.bone) b.bone->SetRotation(b.savedRot);
    b.changed = 0;
  }
}

void CreaturesBoneManip::ForgetCreature() {
  Deactivate();
  creature = nullptr;
  bones.Flush();
}

void CreaturesBoneManip::AddBone(long index) {
  const Skel_K* skel = Skeleton();
  BoneNode_K* bone = skel ? skel->GetBoneNode(index) : nullptr;
  if (!bone) return;
  BoneManipInfo info;
  info.boneIndex = static_cast<int32_t>(index);
  info.bone = bone;
  bones.Add(info);
}

BoneManipInfo* CreaturesBoneManip::GetBoneInfo(long index) {
  for (long i = 0; i < bones.GetSize(); ++i)
    if (bones[i].boneIndex == index) return &bones[i];
  return nullptr;
}

Quat CreaturesBoneManip::BindRot(const BoneManipInfo* info) const {
  const Skel_K* skel = Skeleton();
  const BoneNode_K* org = skel ? skel->GetOrgBoneNode(info->boneIndex) : nullptr;
  return org ? org->GetRotInWorld() : QUAT_NULL;
}

Quat CreaturesBoneManip::GetBoneOrgRotInSkel(BoneManipInfo* info) {
  if (!info || !info->bone) return QUAT_NULL;
  return info->bone->GetRotInWorld() * BindRot(info).Conjugate();
}

void CreaturesBoneManip::SetBoneOrgRotInSkel(BoneManipInfo* info, const Quat& q) {
  if (!info || !info->bone) return;
  info->bone->SetFromWorldRot(q * BindRot(info));
}

void CreaturesBoneManip::ChangeBoneRotation(long index, const Quat& rot, float blend) {
  BoneManipInfo* info = GetBoneInfo(index);
  if (!info || !info->bone) return;
  // A second change before the next Update must not save again: the bone is already turned, and
  // Update would then put back that turned pose instead of the animation's.
  if (!info->changed) info->savedRot = info->bone->GetRotation();
  // The bind pose is looked up once for the read and the write.
  Skel_K* skel = Skeleton();
  const BoneNode_K* org = skel ? skel->GetOrgBoneNode(info->boneIndex) : nullptr;
  const Quat bind = org ? org->GetRotInWorld() : QUAT_NULL;
  // World rotation is r * bind, so for a unit bind its conjugate takes the bind pose off; the
  // write below multiplies it back on. With r the identity and blend 1 the bone ends at rot *
  // bind.
  const Quat r = info->bone->GetRotInWorld() * bind.Conjugate();
  Quat t = r * rot;
  t.Normalize();
  // Every branch leaves the result of unit length (the slerp normalises its
  // own).
  Quat q = r;
  if (blend >= 1.0f)
    q = t;
  else if (blend == 0.0f)
    q.Normalize();
  else
    q = BoneManipSlerp(r, t, blend);
  info->bone->SetFromWorldRot(q * bind);
  if (skel) skel->Update(info->bone, false);
  info->changed = 1;
}
