/*
 * Flies the broken-off bones of an object's skeleton as the pieces of one mover. InitObjectBreak
 * gives each hidden fragment a slot and AddFragment launches one; after that Update(dt) advances a
 * shared clock, CheckObjectMove turns and shrinks a piece, and the per-piece Update writes the
 * outcome to its bone. Bones are placed relative to the source object's node, so getters and
 * setters convert through that node. A piece that shrinks away, times out or comes to rest ends in
 * RemoveObjectMove. Once the source is gone, getters return defaults and setters do nothing.
 */
#include "engine/agents/ObjectsBreak_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/Lod_K.h"

namespace {

constexpr uint64_t kBreakInit = MoverLow(0x06004002);
constexpr uint64_t kWhole = MoverLow(0x2);
// Bone flag of a fragment in flight.
constexpr uint32_t kBoneFragment = 0x100;
// Node change bit that has the object's bones drawn again.
constexpr long kNodeBonesChanged = 64;
constexpr float kTinySpeed = 1e-6f;
constexpr float kVanished = 0.001f;

const char* const kHidden = "HIDE_";
const char* const kShown = "SHOW_";

// For a rotation times a uniform scale each column is as long as the scale, so measuring one is
// enough. It does not describe a matrix scaled differently per axis.
float FirstColumnLength(const Mat4x4& m) {
  const float x = m.m[0][0], y = m.m[1][0], z = m.m[2][0];
  return std::sqrt(x * x + y * y + z * z);
}

// Fills only the slots past the old size, so existing slots keep their values. Going from 3 to 5
// writes slots 3 and 4; a failed SetSize writes nothing.
template <class A, class T>
bool Resize(A& a, long n, const T& fill) {
  const long old = a.GetSize();
  if (!a.SetSize(n)) return false;
  for (long i = old; i < n; ++i) a[i] = fill;
  return true;
}

}  // namespace

BaseObject_K* ObjectsBreak_K::NewObject() { return NewObjectOf<ObjectsBreak_K>(); }

ObjectsBreak_K::~ObjectsBreak_K() = default;

void ObjectsBreak_K::Init() {
  ObjectsBounce_K::Init();
  flags_ |= kBreakInit;
  breakTime_ = 0.0f;
}

// Looked up through the source at each call instead of being kept, so a source that has gone gives
// a null handle, which the callers test for.
Skel_KHdl ObjectsBreak_K::GetSkelObject() const {
  ObjectThrow_K* s = source_.GetPtr();
  return s ? s->GetSkelObject() : Skel_KHdl();
}

Node_K* ObjectsBreak_K::SourceNode() const {
  ObjectThrow_K* s = source_.GetPtr();
  return s ? s->GetNode(0).GetPtr() : nullptr;
}

// A piece in use answers with the bone in its record, a free slot with the one noted at set-up. An
// index outside the arrays gives null.
BoneNode_K* ObjectsBreak_K::BoneOf(long piece) const {
  if (IsPieceInUse(piece)) return pieces_[piece].boneNode;
  return piece >= 0 && piece < bones_.GetSize() ? bones_[piece] : nullptr;
}

BoneNode_K* ObjectsBreak_K::GetBoneNodeObject(long piece) { return BoneOf(piece); }

// ------------------------------------------------------------- set-up

void ObjectsBreak_K::SetNodeObjectNb(long n) {
  ObjectsBounce_K::SetNodeObjectNb(n);
  if (n < 0) n = 0;
  // These six arrays run in parallel, indexed by piece slot, and have to be resized together.
  Resize(startScales_, n, Vec3f(1, 1, 1));
  Resize(baseScales_, n, 1.0f);
  Resize(links_, n, int32_t{-1});
  Resize(rotations_, n, QUAT_NULL);
  Resize(scales_, n, 1.0f);
  Resize(bones_, n, static_cast<BoneNode_K*>(nullptr));
}

void ObjectsBreak_K::InitObjectBreak(const ObjectThrow_KHdl& source) {
  source_ = source;
  Skel_K* skel = GetSkelObject().GetPtr();
  // The number of sub-objects hidden becomes the number of slots. Without a skeleton it is 0, so
  // the loop that uses skel is never entered.
  const long n = skel ? skel->HideObjects(kHidden, true) : 0;
  SetNodeObjectNb(n);
  for (long i = 0; i < n; ++i) {
    ObjectMove piece;
    // Fragment i is found by position alone: three fragments take the node ids 54, 55 and 56.
    piece.boneNode = skel->GetBoneNode(kFirstFragmentBone + i);
    const long k = pieces_.Add(piece);
    if (k < 0 || k >= n) continue;
    bones_[k] = piece.boneNode;
    links_[k] = piece.boneNode
                    ? static_cast<int32_t>(skel->GetOtherDatasLinkNode(static_cast<short>(skel->GetNodeIndex(piece.boneNode))))
                    : -1;
    StoreStartingPos(k);
  }
  // The pieces were added only to claim their slots and record their starting pose. The qualified
  // call passes by this class's own Reset, which would also reset the source and raise kWhole.
  ObjectsMove_K::Reset();
}

long ObjectsBreak_K::AddFragment(const ObjectMove& piece, float baseScale) {
  const long k = pieces_.Add(piece);
  if (k < 0) return -1;
  if (k >= bones_.GetSize()) {
    // No fragment for this slot.
    FreePiece(k);
    return -1;
  }
  // Has to come before GetRot, which finds the bone of a piece in use through its record;
  // otherwise the spin would start from whatever bone the given record held.
  pieces_[k].boneNode = bones_[k];
  rotations_[k] = GetRot(k);
  baseScales_[k] = baseScale;
  scales_[k] = baseScale;
  return k;
}

void ObjectsBreak_K::Reset() {
  ObjectsMove_K::Reset();
  flags_ |= kWhole;
  breakTime_ = 0.0f;
  ObjectThrow_K* source = source_.GetPtr();
  if (!source) return;
  // The source is reset first, so that hiding the fragments and showing the whole parts acts on
  // the state it leaves behind.
  source->Reset();
  if (Skel_K* skel = GetSkelObject().GetPtr()) {
    skel->HideObjects(kHidden, true);
    skel->UnhideObjects(kShown, true);
    skel->Update();
  }
  Node_K* n = SourceNode();
  ObjectDatas_K* datas = n ? n->GetObjectDatas() : nullptr;
  if (auto* lod = dynamic_cast<Lod_K*>(source->GetLodObject().GetPtr()); lod && datas)
    lod->UpdateBSphere(ObjectDatas_KHdl(datas->GetHandle()));
}

// ------------------------------------------------------------- the fragments' steps

void ObjectsBreak_K::Update(float dt) {
  breakTime_ += dt;
  ObjectsMove_K::Update(dt);
}

// False means that the piece is not in use, either from the start or because it shrank away here.
bool ObjectsBreak_K::CheckObjectMove(long piece, float dt) {
  if (!IsPieceInUse(piece)) return false;
  const ObjectMove& p = pieces_[piece];
  if (p.HasFlag(kSpin)) {
    const float v = p.speed.GetNorm();
    if (v > kTinySpeed) {
      const Vec3f u = p.speed / v;
      // The axis (0, 0, 1) x u, made a unit axis so that the fragment turns
      // at the same rate whichever way it flies; along z it has none.
      Vec3f axis(-u.y, u.x, 0);
      const float a = axis.GetNorm();
      if (a > kTinySpeed) {
        axis *= 1.0f / a;
        Vec2f sc;
        // A rotation quaternion takes half the angle: at dt = 0.02 the piece turns about 0.035
        // radians, so sc gets the sine and cosine of about 0.0175. The new turn multiplies from
        // the left, about a world axis, and normalizing keeps rounding errors from building up
        // over the frames.
        O_SinCos(sc, 0.5f * dt * kSpinRate);
        Quat q = Quat(axis.x * sc.x, axis.y * sc.x, axis.z * sc.x, sc.y) * rotations_[piece];
        q.Normalize();
        rotations_[piece] = q;
      }
    }
  }
  if (p.HasFlag(kShrink) && p.shrinkTime > 0) {
    float e = breakTime_ - p.shrinkStart;
    if (e > 0) {
      e = Min(e, p.shrinkTime);
      // Linear from the base scale to 0. With shrinkStart 2, shrinkTime 4 and base scale 1, a
      // break time of 5 gives e = 3 and scale 0.25; at 6 the scale is 0, below kVanished, and the
      // piece is removed.
      const float scale = (1.0f - e / p.shrinkTime) * baseScales_[piece];
      if (scale < kVanished) {
        RemoveObjectMove(piece);
        return false;
      }
      scales_[piece] = scale;
    }
  }
  return true;
}

void ObjectsBreak_K::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, float, long piece) {
  if (!IsPieceInUse(piece)) return;
  const ObjectMove& p = pieces_[piece];
  // The setter follows what CheckObjectMove animates, so a piece that neither spins nor shrinks is
  // given a position alone.
  const bool spin = p.HasFlag(kSpin), shrink = p.HasFlag(kShrink);
  if (spin && shrink)
    SetPosRotAndScale(newPos, rotations_[piece], scales_[piece], piece);
  else if (spin)
    SetPosAndRot(newPos, rotations_[piece], piece);
  else if (shrink)
    SetPosAndScale(newPos, scales_[piece], piece);
  else
    SetPos(newPos, piece);
  if (Node_K* n = SourceNode()) n->Changed(kNodeBonesChanged);
}

// Puts the skeleton's update off until the last piece in use, so that it runs once for all of
// them. With pieces 0, 2 and 3 flying, 0 and 2 return because another follows, and 3 does the
// update.
void ObjectsBreak_K::UpdateShadow(SeadZone_K&, float, long piece) {
  if (GetNbPiecesInUse() == 0 || !IsPieceInUse(piece) || NextPieceInUse(piece) >= 0) return;
  // The last piece of the frame: the bones it and the others moved.
  if (Skel_K* skel = GetSkelObject().GetPtr()) skel->Update();
}

bool ObjectsBreak_K::IsVisible() { return GetNbPiecesInUse() > 0; }

void ObjectsBreak_K::EndLiveTimeObject(long piece) { RemoveObjectMove(piece); }

// The slot is freed last, so the steps before it still see the piece as in use.
void ObjectsBreak_K::RemoveObjectMove(long piece) {
  if (Agent_K* a = AgentPtr()) a->RemoveObjectMove(static_cast<uint32_t>(piece));
  if (BoneNode_K* bone = BoneOf(piece)) {
    bone->SetBoneFlag(bone->GetBoneFlag() & ~kBoneFragment);
    if (Skel_K* skel = GetSkelObject().GetPtr()) skel->HideObjectNamed(bone->GetName(), true);
    RestoreStartingPos(piece);
  }
  FreePiece(piece);
}

bool ObjectsBreak_K::UpdateCollision(const ColLineResult_K& hit, ObjectMoveSphereColl_K& sweep, float dt,
                                     long piece) {
  // The base reports rest, and here that ends the piece. The caller gets true for a slot already
  // freed, so it must ask IsPieceInUse before going on with the piece.
  const bool rests = ObjectsBounce_K::UpdateCollision(hit, sweep, dt, piece);
  if (rests) RemoveObjectMove(piece);
  return rests;
}

// ------------------------------------------------------------- the bones

void ObjectsBreak_K::StoreStartingPos(long piece) {
  BoneNode_K* bone = BoneOf(piece);
  if (!bone || !HoldPiece(piece) || piece >= startScales_.GetSize()) return;
  startPos_[piece] = bone->GetTranslation();
  startRot_[piece] = bone->GetRotation();
  startScales_[piece] = bone->GetScale();
}

void ObjectsBreak_K::RestoreStartingPos(long piece) {
  // Cleared ahead of the checks, so the speed is zeroed even when there is no bone to put back.
  speed_ = VEC3F_NULL;
  BoneNode_K* bone = BoneOf(piece);
  if (!ParentLink(piece) || !bone || piece >= startPos_.GetSize() || piece >= startScales_.GetSize()) return;
  bone->SetTranslation(startPos_[piece]);
  bone->SetRotation(startRot_[piece]);
  bone->SetScale(startScales_[piece]);
}

// True also tells the caller that SourceNode() is not null, which the setters taking a rotation
// rely on.
bool ObjectsBreak_K::ToSource(Mat4x4& inv) const {
  Node_K* n = SourceNode();
  if (!n) return false;
  inv = n->GetInverseWorldMatrix();
  return true;
}

// With no bone, node or bone matrix the result is the null vector, which a caller cannot tell from
// a piece at the origin.
Vec3f ObjectsBreak_K::GetPos(long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Node_K* n = SourceNode();
  if (!bone || !n || !bone->GetWorldMatrixPtr()) return VEC3F_NULL;
  return n->GetWorldMatrix().TransformPoint(bone->GetWorldTranslation());
}

Quat ObjectsBreak_K::GetRot(long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Node_K* n = SourceNode();
  if (!bone || !n) return QUAT_NULL;
  return n->GetRotInWorld() * bone->GetRotInWorld();
}

float ObjectsBreak_K::GetScale(long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Node_K* n = SourceNode();
  if (!bone || !n || !bone->GetWorldMatrixPtr()) return 0.0f;
  return FirstColumnLength(n->GetWorldMatrix() * *bone->GetWorldMatrixPtr());
}

void ObjectsBreak_K::SetPos(const Vec3f& pos, long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Mat4x4 inv;
  if (bone && ToSource(inv)) bone->SetFromWorldTrans(inv.TransformPoint(pos));
}

// The conjugate of a unit quaternion is its inverse, so the product takes the node's rotation out
// of the world one. This is GetRot undone, where the node's rotation is the left factor.
void ObjectsBreak_K::SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Mat4x4 inv;
  if (bone && ToSource(inv))
    bone->SetFromWorldTransRot(inv.TransformPoint(pos), SourceNode()->GetRotInWorld().Conjugate() * rot);
}

// The length taken from the inverse matrix is one over the node's uniform scale. On a node scaled
// by 2 it is 0.5, so a wanted world scale of 1 reaches the bone as 0.5.
void ObjectsBreak_K::SetPosAndScale(const Vec3f& pos, float scale, long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Mat4x4 inv;
  if (bone && ToSource(inv)) bone->SetFromWorldTransScale(inv.TransformPoint(pos), scale * FirstColumnLength(inv));
}

void ObjectsBreak_K::SetPosRotAndScale(const Vec3f& pos, const Quat& rot, float scale, long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Mat4x4 inv;
  if (!bone || !ToSource(inv)) return;
  const float s = scale * FirstColumnLength(inv);
  bone->SetFromWorldTransRotScale(inv.TransformPoint(pos), SourceNode()->GetRotInWorld().Conjugate() * rot, s);
}

void ObjectsBreak_K::SetScale(float scale, long piece) {
  BoneNode_K* bone = BoneOf(piece);
  Mat4x4 inv;
  if (bone && ToSource(inv)) bone->SetFromWorldScale(scale * FirstColumnLength(inv));
}
