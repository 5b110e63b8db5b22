/*
 * Swings a skeleton's dynamic bones by simulating one spring-driven tip per bone and turning the
 * bone toward it. SetSkel builds the descriptors from the bind pose and the bones' text commands,
 * ordered parents first. Update, called once the animation has posed the skeleton, measures the
 * node's motion, fixes each tip's target from that pose, then runs StepBone over the descriptors
 * in equal substeps. StepBone sums the forces, moves the tip and writes the bone's rotation, which
 * later descriptors build on. Queued forces are dropped at the end of the update that used them.
 */
#include "engine/animation/DynamicAnim2_K.h"

#include <cmath>
#include <cstring>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/Node_K.h"

namespace {
// The node ids of DYN1 to DYN16 among the animation manager's fixed names.
constexpr long kFirstDyn = 38;
constexpr long kLastDyn = 53;
constexpr char kKeyword[] = "DYNAMICON";
constexpr float kTwoPi = 6.28318530718f;
constexpr float kGravity = 9.81f;
// Beyond this speed the node was moved abruptly, not walked.
constexpr float kMaxNodeSpeed = 20.0f;
// A tip farther than this many bone lengths from its target has left any
// motion the springs describe (an explicit step with a stiff spring from
// data is unstable); it starts over from the target.
constexpr float kStray = 100.0f;

UserDefine_K* TextOf(const BoneNode_K* bone) {
  const BaseObject_KHdl& h = bone->GetUserDefine();
  return !h.IsNull() && gCore->ClassMgr ? dynamic_cast<UserDefine_K*>(gCore->ClassMgr->GetPtr(h)) : nullptr;
}

// Whether the command begins with the keyword, within the command's length.
bool Begins(const char* line, unsigned long length, const char* keyword) {
  const unsigned long n = std::strlen(keyword);
  return length >= n && std::strncmp(line, keyword, n) == 0;
}

// The decimal integer after the keyword (blanks skipped), 0 when absent,
// negative values taken as 0.
long ValueAfter(const char* line, unsigned long length, unsigned long start) {
  unsigned long p = start;
  while (p < length && (line[p] == ' ' || line[p] == '\t')) ++p;
  bool negative = false;
  if (p < length && (line[p] == '-' || line[p] == '+')) negative = line[p++] == '-';
  long v = 0;
  while (p < length && line[p] >= '0' && line[p] <= '9') {
    // Further digits are skipped once v has nine, so v stays at or below 999999999 and cannot
    // overflow a 32-bit long.
    if (v < 100000000) v = v * 10 + (line[p] - '0');
    ++p;
  }
  return negative ? 0 : v;
}

float Percent(long v, bool clamp) { return static_cast<float>(clamp && v > 100 ? 100 : v) / 100.0f; }

bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Quat ParentWorldRotation(const BoneNode_K* bone) {
  const BoneNode_K* parent = bone->GetParent();
  return parent ? parent->GetRotInWorld() : Quat(0, 0, 0, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Keywords.

bool NodeDesc_K::ReadCommand(const char* line, unsigned long length) {
  struct Keyword {
    const char* word;
    float* field;
    bool clamp;
  };
  const Keyword words[] = {
      {"DYN_XFILTER", &filter[0], true},
      {"DYN_YFILTER", &filter[1], true},
      {"DYN_ZFILTER", &filter[2], true},
      {"DYN_TENSION", &tension, false},
      {"DYN_MOVETENSION", &moveTension, false},
      {"DYN_PARENTTENSION", &parentTension, false},
      {"DYN_WINDPOW", &windPower, false},
      {"DYN_EXTPOW", &externalPower, false},
      {"DYN_MVRATIO", &moveRatio, false},
      {"DYN_VISCOSITY", &viscosity, true},
  };
  bool matched = false;
  // A keyword without a number reads as 0 and so overrides the default: a bare DYN_TENSION sets
  // tension to 0, not 0.1.
  for (const Keyword& k : words) {
    if (!Begins(line, length, k.word)) continue;
    *k.field = Percent(ValueAfter(line, length, std::strlen(k.word)), k.clamp);
    matched = true;
  }
  if (Begins(line, length, "DYN_VCOL")) {
    // The value counts thousandths, not percent, and starts after the 8 characters of the keyword:
    // DYN_VCOL250 gives 0.25.
    groundClearance = static_cast<float>(ValueAfter(line, length, 8)) / 1000.0f;
    groundCollision = 1;
    matched = true;
  }
  if (Begins(line, length, "DYN_STATICROTATION")) {
    staticRotation = 1;
    matched = true;
  }
  return matched;
}

// ---------------------------------------------------------------------------
// The dynamic-bone tests.

bool DynamicAnim2_K::IsNodeDynamic(BoneNode_K* bone, long nodeId) {
  if (!bone) return false;
  if (UserDefine_K* text = TextOf(bone)) {
    unsigned long length = 0;
    for (const char* line = text->GetFirstCommand(length); line; line = text->GetNextCommand(length))
      if (Begins(line, length, kKeyword)) return true;
  }
  return nodeId >= kFirstDyn && nodeId <= kLastDyn;
}

bool DynamicAnim2_K::IsSkelDynamic(Skel_K* skel) {
  if (!skel) return false;
  // Entry i of a registered skeleton's bone list is the bone of node id i, and
  // every id there was handed out by the animation manager, so the list's
  // size never passes the manager's node count.
  for (long i = 0; i < skel->GetNbNodes(); ++i)
    if (BoneNode_K* b = skel->GetBoneNode(i); b && IsNodeDynamic(b, i)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Building the descriptors.

BaseObject_K* DynamicAnim2_K::NewObject() { return NewObjectOf<DynamicAnim2_K>(); }

DynamicAnim2_K::DynamicAnim2_K() {
  nodeInvRotation_.SetIdentity();
  nodeMatrix_.SetIdentity();
}

DynamicAnim2_K::~DynamicAnim2_K() { descs_.Flush(); }

void DynamicAnim2_K::SetSkel(Skel_K* skel) {
  skel_ = skel;
  remaining_ = 0.0f;
  windClock_ = 0.0f;
  dynamicCount_ = 0;
  initialised_ = 0;
  resetPending_ = 0;
  groundNormal_ = Vec3f(0, 0, 0);
  descs_.Flush();
  substep_ = kLongSubstep;
  if (!skel_) return;
  skelStamp_ = skel_->GetBlockStamp();
  BuildDescs();
}

void DynamicAnim2_K::BuildDescs() {
  // The skeleton's bone list is indexed by node id, so its size bounds the
  // ids that can name a bone.
  long count = 0;
  const long ids = skel_->GetNbNodes();
  for (long id = 0; id < ids; ++id)
    if (BoneNode_K* b = skel_->GetBoneNode(id); b && IsNodeDynamic(b, id)) ++count;
  // Stopping here also keeps the average below from dividing by zero; the substep stays the long
  // one set by SetSkel.
  if (count == 0) return;

  descs_.SetReserve(count + 1);
  for (long id = 0; id < ids; ++id) {
    BoneNode_K* b = skel_->GetBoneNode(id);
    if (!b || !IsNodeDynamic(b, id)) continue;
    NodeDesc_K d;
    d.bone = b;
    d.parentBone = b->GetParent();
    d.bindBone = skel_->GetOrgBoneNode(id);
    d.bindParent = d.bindBone ? d.bindBone->GetParent() : nullptr;
    // The bind pose gives the rest shape; a skeleton without a registered
    // bind pose takes its own bones as they stand.
    const BoneNode_K* shape = d.bindBone ? d.bindBone : b;
    d.restOffset = shape->GetHeadSon() ? shape->GetHeadSon()->GetTranslation() : shape->GetTranslation();
    d.length = d.restOffset.GetNorm();
    // A simulated bone without length keeps a zero rest direction, so StepBone finds no turn and
    // leaves it at its bind rotation.
    if (d.length > 1e-6f) {
      d.invLength = 1.0f / d.length;
      d.restDirection = d.restOffset * d.invLength;
    }
    Quat bind = shape->GetRotation();
    bind.Normalize();
    d.bindRotation = d.currentSwing = d.bindRotationCopy = bind;
    d.restDirectionInParent = bind * d.restDirection;
    d.restOffsetInParent = bind * d.restOffset;
    d.reference.SetIdentity();
    if (UserDefine_K* text = TextOf(b)) {
      unsigned long length = 0;
      for (const char* line = text->GetFirstCommand(length); line; line = text->GetNextCommand(length))
        d.ReadCommand(line, length);
    }
    descs_.Add(d);
    ++dynamicCount_;
  }

  // Parents before children: move a descriptor to just after its parent's
  // whenever the parent comes later, and look again from the start.
  for (bool moved = true; moved;) {
    moved = false;
    const long n = descs_.GetSize();
    for (long i = 0; i < n && !moved; ++i) {
      for (long j = i + 1; j < n; ++j) {
        if (descs_[j].bone != descs_[i].parentBone) continue;
        // With a child at 0 and its parent at 2, entries 1 and 2 shift down and the child lands at
        // 2. StepBone reads the parent's tip and world rotation, so the parent has to be stepped
        // first.
        const NodeDesc_K child = descs_[i];
        for (long k = i; k < j; ++k) descs_[k] = descs_[k + 1];
        descs_[j] = child;
        moved = true;
        break;
      }
    }
  }
  descs_.Minimize();

  const long n = descs_.GetSize();
  float ratio = 0.0f;
  // All descriptors get the mean ratio (1.0 and 0.5 become 0.75), so parent and child tips lie in
  // frames scaled alike and can be compared.
  for (long i = 0; i < n; ++i) ratio += descs_[i].moveRatio;
  ratio /= static_cast<float>(n);
  long depth = 0;
  for (long i = 0; i < n; ++i) {
    NodeDesc_K& d = descs_[i];
    d.moveRatio = ratio;
    // k counts the bone itself plus each dynamic ancestor, even across ordinary bones between
    // them; a bone with two such ancestors reaches 3 and selects the short substep.
    long k = 1;
    for (const BoneNode_K* a = d.parentBone; a; a = a->GetParent())
      for (long j = 0; j < n; ++j)
        if (descs_[j].bone == a) {
          ++k;
          break;
        }
    if (k > depth) depth = k;
    for (long j = 0; j < n; ++j)
      if (descs_[j].bone == d.parentBone) d.parentDesc = j;
  }
  substep_ = depth < 3 ? kLongSubstep : kShortSubstep;
}

// ---------------------------------------------------------------------------
// Forces.

bool DynamicAnim2_K::AddConicForce(const Vec3f& origin, const Vec3f& direction, float power, float innerCos,
                                   float outerCos, float nearDist, float farDist) {
  if (!IsActive() || nbConic_ >= kMaxForces) return false;
  conic_[nbConic_++] = ConicForce_K{origin, direction, power, innerCos, outerCos, nearDist, farDist};
  return true;
}

bool DynamicAnim2_K::AddSphericForce(const Sphere_K& sphere, float power, float) {
  if (!IsActive() || nbSpheric_ >= kMaxForces) return false;
  spheric_[nbSpheric_++] = SphericForce_K{sphere.center, sphere.radius, power};
  return true;
}

Vec3f DynamicAnim2_K::ExternalForce(const Vec3f& p) const {
  Vec3f e(0, 0, 0);
  for (long i = 0; i < nbConic_; ++i) {
    const ConicForce_K& f = conic_[i];
    const Vec3f v = f.origin - p;
    const float r = v.GetNorm();
    if (!(r > 1e-6f && r < f.nearDist + f.farDist)) continue;
    const Vec3f u = v / r;
    const float c = u * f.direction;
    if (!(c > f.outerCos)) continue;
    float k = 1.0f;
    if (r > f.nearDist && f.farDist - f.nearDist > 1e-6f) k = (r - f.nearDist) / (f.farDist - f.nearDist);
    if (c < f.innerCos && f.innerCos - f.outerCos > 1e-6f) k *= (c - f.outerCos) / (f.innerCos - f.outerCos);
    e += u * (f.power * k);
  }
  for (long i = 0; i < nbSpheric_; ++i) {
    const SphericForce_K& f = spheric_[i];
    const Vec3f v = p - f.center;
    const float r = v.GetNorm();
    // The push falls from twice the power near the centre to 0 at the rim; at half the radius it
    // equals the power.
    if (r > 1e-6f && r < f.radius) e += v * (2.0f * f.power * (f.radius - r) / f.radius / r);
  }
  return e;
}

// ---------------------------------------------------------------------------
// The frame.

void DynamicAnim2_K::Reset() {
  initialised_ = 0;
  remaining_ = 0.0f;
  windClock_ = 0.0f;
  for (long i = 0; i < descs_.GetSize(); ++i) {
    descs_[i].tipInitialised = 0;
    descs_[i].tipVelocity = Vec3f(0, 0, 0);
  }
  groundNormal_ = Vec3f(0, 0, 0);
}

void DynamicAnim2_K::Update(float dt) {
  // A tiny dt would blow up the velocity division below. Forces already queued survive this return
  // and wait for the next full update.
  if (dt < 0.0001f || !skel_ || !node_) return;
  // A new bone block (a bone inserted) frees the bones the descriptors point at.
  if (skel_->GetBlockStamp() != skelStamp_) SetSkel(skel_);
  BoneNode_K* root = skel_->GetRoot();
  if (!root) return;
  // While the root carries this flag nothing is simulated and queued forces are lost; afterwards
  // the tips restart instead of resuming from old positions.
  if (root->GetBoneFlag() & 0x200) {
    resetPending_ = 1;
    nbConic_ = nbSpheric_ = 0;
    return;
  }
  if (resetPending_) {
    Reset();
    resetPending_ = 0;
  }

  const Vec3f position = node_->GetWorldTranslation();
  if (!initialised_) {
    prevNodePosition_ = position;
    nodeVelocity_ = Vec3f(0, 0, 0);
    initialised_ = 1;
  } else {
    nodeVelocity_ = (position - prevNodePosition_) / dt;
    prevNodePosition_ = position;
  }
  // A move of 0.5 in 0.02 s is a speed of 25 and resets: the tips restart on their targets in this
  // same update.
  if (nodeVelocity_.GetNorm2() > kMaxNodeSpeed * kMaxNodeSpeed) Reset();

  windClock_ += dt;
  const float a = std::fmod(0.25f * windClock_, kTwoPi);
  wind_ = Vec3f(50.0f * O_Sin(a), 0.0f, 50.0f * O_Cos(a));

  long n = 1;
  remaining_ = dt;
  // Splits dt into the fewest equal steps not longer than substep_: 0.12 with 0.05 leaves 0.07,
  // then 0.02, so n is 3 and h is 0.04.
  while (remaining_ > substep_) {
    remaining_ -= substep_;
    ++n;
  }
  lastSubsteps_ = n;
  const float h = dt / static_cast<float>(n);

  nodeMatrix_ = node_->GetWorldMatrix();
  nodeInvRotation_ = node_->GetInverseMatRotInWorld();

  for (long i = 0; i < descs_.GetSize(); ++i) {
    NodeDesc_K& d = descs_[i];
    if (!d.staticRotation) {
      d.reference = nodeMatrix_;
      // With a move ratio of 1 a node at (8, 0, 4) gives a frame at (2, 0, 1), so the tips feel
      // only a quarter of its travel.
      const float k = 0.25f * d.moveRatio;
      d.reference.SetRow(3, nodeMatrix_[3][0] * k, nodeMatrix_[3][1] * k, nodeMatrix_[3][2] * k, nodeMatrix_[3][3]);
    }
    // Taken for every bone before any substep, because StepBone rewrites rotations and the
    // animated pose would be lost.
    d.target = d.reference.TransformPoint(d.bone->GetWorldMatrixPtr()->TransformPoint(d.restOffset));
    if (d.bone->GetBoneFlag() & BoneNode_K::DYNAMIC) {
      if (!d.tipInitialised) {
        d.tipPosition = d.target;
        d.tipVelocity = Vec3f(0, 0, 0);
        d.tipInitialised = 1;
      }
    } else {
      d.tipInitialised = 0;
    }
  }

  for (long s = 0; s < n; ++s)
    for (long i = 0; i < descs_.GetSize(); ++i)
      if (descs_[i].bone->GetBoneFlag() & BoneNode_K::DYNAMIC) StepBone(descs_[i], h);

  nbConic_ = nbSpheric_ = 0;
}

void DynamicAnim2_K::StepBone(NodeDesc_K& d, float h) {
  BoneNode_K* bone = d.bone;
  const Quat parentRot = ParentWorldRotation(bone);
  if (d.staticRotation) {
    // A fixed orientation in the skeleton's space.
    bone->SetRotation(parentRot.Conjugate());
    skel_->Update(bone, true);
    return;
  }
  const Mat4x4& boneWorld = *bone->GetWorldMatrixPtr();
  const Vec3f boneTranslation = bone->GetWorldTranslation();
  // The bind shape under the parent's present rotation, so it follows the parent from substep to
  // substep, whereas target stays fixed for the frame.
  d.restTarget = d.reference.TransformPoint(boneTranslation + parentRot * d.restOffsetInParent);

  Vec3f f(0.0f, -kGravity, 0.0f);
  if (d.windPower > 0.0f) {
    const float t = windClock_;
    // The gust factor swings between -0.5 and 1.5; the tip's x and z shift its phase so that bones
    // apart do not sway in unison.
    const float g = 0.5f + 0.5f * O_Sin(std::fmod(0.66f * t, kTwoPi)) +
                    0.5f * O_Sin(std::fmod(4.0f * t + d.tipPosition.x + d.tipPosition.z, kTwoPi));
    f += wind_ * (d.windPower * g);
  }
  f += (d.restTarget - d.tipPosition) * (2000.0f * d.tension);
  if (nbConic_ || nbSpheric_) {
    // Forces are placed in the world, so the point goes through the full node matrix, not the
    // reduced frame of the tip.
    const Vec3f p = nodeMatrix_.TransformPoint(boneWorld.TransformPoint(d.restOffset));
    f += ExternalForce(p) * d.externalPower;
  }

  const float m = 0.25f * d.moveRatio;
  const float reach = 100.0f * d.length;
  Vec3f r = d.tipVelocity - nodeVelocity_ * m;
  float rn = r.GetNorm();
  // Damps the tip's speed relative to its moving frame, with that speed capped at 100 bone
  // lengths: length 0.2 and viscosity 0.5 limit the force to 50 * 0.5 * 20 = 500.
  if (rn > 0.001f) f -= r * (50.0f * d.viscosity * Min(rn, reach) / rn);
  r = nodeVelocity_ * m;
  rn = r.GetNorm();
  if (rn > 0.001f) f -= r * (100.0f * d.viscosity * Min(rn, reach) / rn);

  f += (d.target - d.tipPosition) * (200.0f * d.moveTension);

  if (d.parentTension > 0.001f) {
    const Vec3f b = d.parentDesc >= 0 ? descs_[d.parentDesc].tipPosition : d.reference.TransformPoint(boneTranslation);
    const Vec3f toTip = d.tipPosition - b;
    const float dist = toTip.GetNorm();
    // A tip standing on its base has no direction to be held at.
    if (dist > 1e-6f) {
      // c lies on the line through the tip at one bone length from the base: with length 0.2 and
      // distance 0.25 the spring is stretched by 0.05 and pulls the tip inward.
      const Vec3f c = b + toTip * (d.length / dist);
      f += (c - d.tipPosition) * (2000.0f * d.parentTension);
    }
  }

  d.tipVelocity += f * h;
  d.prevTipPosition = d.tipPosition;
  d.prevTipVelocity = d.tipVelocity;
  d.tipPosition += d.tipVelocity * h;
  const Vec3f stray = d.tipPosition - d.target;
  // The finite test is needed because a comparison with NaN is false and would let a broken tip
  // through. With length 0.2 the tip may stray 20 from its target.
  if (!Finite(d.tipPosition) || !Finite(d.tipVelocity) || stray.GetNorm2() > kStray * kStray * d.length * d.length) {
    d.tipPosition = d.target;
    d.tipVelocity = Vec3f(0, 0, 0);
  }

  if (d.groundCollision) {
    const Vec3f& normal = groundNormal_;
    const float nodeHeight = prevNodePosition_ * normal;
    // Adds back the share of the node's height that the reduced frame drops: with m 0.25, node
    // height 2 and tip height 0.5, height is 2.0, and a clearance of 0.1 lifts the tip by 0.1. A
    // zero normal moves nothing.
    const float height = d.tipPosition * normal + (1.0f - m) * nodeHeight;
    const float below = d.groundClearance + nodeHeight - height;
    if (below > 0.0f) d.tipPosition += normal * below;
  }

  const Vec3f base = d.reference.TransformPoint(boneTranslation);
  // Undoes the node's rotation, then the parent's, to bring the direction into the parent's space,
  // where restDirectionInParent is held.
  Vec3f dir = parentRot.Conjugate() * nodeInvRotation_.Apply(d.tipPosition - base);
  const float dn = Sqrt(dir.GetNorm2());
  if (dn >= 0.0001f) {
    dir *= 1.0f / dn;
    // Crossing the rest direction with the half vector gives the axis scaled by the sine of half
    // the angle: for 90 degrees v has length 0.707 and w is 0.707. Opposite directions have no
    // half vector and keep the last swing.
    Vec3f half = d.restDirectionInParent + dir;
    const float hn = Sqrt(half.GetNorm2());
    if (hn >= 0.0001f) {
      half *= 1.0f / hn;
      Vec3f v = d.restDirectionInParent ^ half;
      // A filter of 0 stops turning about that axis of the parent; w is derived afterwards, so q
      // remains a unit quaternion.
      v.x *= d.filter[0];
      v.y *= d.filter[1];
      v.z *= d.filter[2];
      const float s = v * v;
      if (1.0f - s > 0.0f && 1.0f - s < 1.0f) {
        Quat q(v.x, v.y, v.z, Sqrt(1.0f - s));
        const float q2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (q2 < 0.99f || q2 > 1.01f) q = d.bindRotation;
        const Quat bind = d.bindBone ? d.bindBone->GetRotation() : d.bindRotation;
        d.currentSwing = q * bind;
        d.currentSwing.Normalize();
      }
    }
  }
  // Written even when the swing is unchanged, as the animation may have posed the bone anew; the
  // skeleton update must follow before children read this bone's world transform.
  bone->SetRotation(d.currentSwing);
  skel_->Update(bone, false);
}
