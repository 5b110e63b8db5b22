/*
 * Plays a particle effect with one state per emitter. Each frame's Update rebuilds the states if
 * the node's data object changed, then has each one emit, move and cluster its particles. The
 * records come from a pool entry and are linked in a used list, which the walk follows and prunes.
 * A state times its cycle in EmitTime and carries fractions of a particle in EmitAcc. Pausing
 * stops emission only, so live particles play on until they die, and the player pauses itself once
 * no state emits or holds a particle.
 */
#include "engine/render/SuperSpray_K.h"

#include <cmath>
#include <numbers>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/ParticlesManager_K.h"

namespace {

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// Keyframer values with what an empty keyframer stands for: factors of 1 and
// a full colour.
template <class K>
float Value(const K& k, float t) {
  float v = 1.0f;
  k.GetValue(t, v, 1);
  return v;
}
Vec2f Value2(const KeyframerVec2fLinearComp_K& k, float t) {
  Vec2f v(1.0f, 1.0f);
  k.GetValue(t, v, 1);
  return v;
}
Vec4f Value4(const KeyframerVec4fLinearComp_K& k, float t) {
  Vec4f v(1.0f, 1.0f, 1.0f, 1.0f);
  k.GetValue(t, v, 1);
  return v;
}
Vec3f Value3(const KeyframerVec3fLinear_K& k, float t) {
  Vec3f v(255.0f, 255.0f, 255.0f);
  k.GetValue(t, v, 1);
  return v;
}

// The box of a cluster, kept as plain floats so that they stay in registers
// through the walk.
struct ClusterBox {
  float lx, ly, lz, hx, hy, hz;
  // The box starts inside out so that the first Add sets both bounds on each axis; this holds for
  // coordinates within 65536 of the origin.
  void Clear() {
    lx = ly = lz = 65536.0f;
    hx = hy = hz = -65536.0f;
  }
  void Add(const Vec3f& d) {
    lx = d.x < lx ? d.x : lx;
    ly = d.y < ly ? d.y : ly;
    lz = d.z < lz ? d.z : lz;
    hx = d.x > hx ? d.x : hx;
    hy = d.y > hy ? d.y : hy;
    hz = d.z > hz ? d.z : hz;
  }
  // The radius is half the box's diagonal: from (0, 0, 0) to (2, 2, 1) the diagonal is 3, so the
  // radius is 1.5. Needs at least one Add, or the inverted bounds give a huge sphere.
  void Close(ParticlesSphere_K& s) const {
    s.center = Vec3f((lx + hx) * 0.5f, (ly + hy) * 0.5f, (lz + hz) * 0.5f);
    s.radius = Vec3f(hx - lx, hy - ly, hz - lz).GetNorm() * 0.5f;
  }
};

}  // namespace

// ParticlesEleState_K

void ParticlesEleState_K::AtT0() {
  // At rate 50 and factor 1 the accumulator starts at 50, which the next DoEmit releases together.
  if (ele->HasFlag(ParticlesEle_K::PEF_BURST)) EmitAcc = Value4(ele->EmitFactors, 0.0f).z * ele->EmitRate;
  EmitTime = 0.0f;
}

void ParticlesEleState_K::DoEmit(float dt, const Mat4x4& M, float k, uint32_t flags) {
  const ParticlesEle_K& e = *ele;
  // A cycle of no length is always at its start.
  const float te = EmitRange != 0.0f ? EmitTime / EmitRange : 0.0f;
  const Vec4f f = Value4(e.EmitFactors, te);
  // Whole particles are emitted and the fraction carries over: with 2.5 owed per frame, the first
  // emits 2 and keeps 0.5, the next reaches 3 and emits 3. A total of exactly 1 still waits.
  EmitAcc += f.z * dt * e.EmitRate;
  if (EmitAcc <= 1.0f) return;
  const long n = static_cast<long>(EmitAcc);
  EmitAcc -= static_cast<float>(n);

  ParticlesManager_K* mgr = gCore->ParticlesMgr;
  if (!mgr || !dataEle) return;
  const Vec2f ls = Value2(e.EmitLifeSpeed, te);
  const float speed = k * ls.y * e.Speed;
  const float width = k * f.x * e.SizeX, height = k * f.x * e.SizeY;
  const float life = ls.x * e.Life;
  const float rotSpeed = f.y * e.RotSpeed;
  const float gravity = f.w * e.Gravity;
  // This colour and PartColor both use a 0 to 255 scale and are multiplied in Update, so both
  // divisions are done here: 255 * 255 / 65025 = 1.
  const Vec3f colour = (ColorSet ? Color : Value3(e.EmitColor, te)) * (1.0f / 65025.0f);
  // One draw serves the whole batch, so its particles share the same wobble. At 40 percent, r =
  // 0.75 gives w = 0.4 * 0.5 + 0.6 = 0.8.
  const float r = Random();
  const float q = e.RandomPercent / 100.0f;
  const float w = q * std::fabs(2.0f * r - 1.0f) + (1.0f - q);
  // Births are spread over the frame through the starting age: 4 particles in a dt of 0.02 start
  // at 0, 0.005, 0.01 and 0.015. A burst's first batch starts at age 0 throughout.
  const float spacing = (flags & ParticlesEle_K::PEF_BURST) && te == 0.0f ? 0.0f : dt / static_cast<float>(n);
  const float wobblePeriod = w * e.WobblePeriod;
  float birth = 0.0f;
  for (long i = 0; i < n; ++i) {
    ParticlesManager_K::Entry* entry = mgr->UpdateObjectEntry(dataEle->dataHdl);
    if (!entry) break;
    const short idx = entry->AddEle();
    if (idx < 0) break;  // the pool is full: the owed particles are lost
    ++NbAlive;
    const float r1 = 2.0f * (Random() - 0.5f);
    const float r2 = 2.0f * (Random() - 0.5f);
    Vec3f pos(0, 0, 0), dir(0, 1, 0);
    // The particle leaves a disc of radius Shape0 for the matching point of a disc of radius
    // Shape2 at height Shape1. With Shape0 = 1, Shape1 = 4, Shape2 = 3, a = 0 and rho = 1 it
    // starts at (1, 0, 0) and heads for (3, 4, 0).
    if (flags & ParticlesEle_K::PEF_CONE) {
      const float a = std::numbers::pi_v<float> * r1, rho = r2;
      const float c = O_Cos(a), s = O_Sin(a);
      pos = Vec3f(rho * c * e.Shape0, 0, rho * s * e.Shape0);
      dir = Vec3f(rho * c * (e.Shape2 - e.Shape0), e.Shape1, rho * s * (e.Shape2 - e.Shape0));
      dir.Normalize();
    } else if (flags & ParticlesEle_K::PEF_RECTANGLE) {
      pos = Vec3f(r1 * e.Shape2, 0, r2 * e.Shape0);
    } else {
      // Theta tilts away from the Y axis and phi turns about it, each a centre value plus or minus
      // a spread.
      const float theta = e.Shape0 + r1 * e.Shape1, phi = e.Shape2 + r2 * e.Shape3;
      const float st = O_Sin(theta);
      dir = Vec3f(-O_Cos(phi) * st, O_Cos(theta), -O_Sin(phi) * st);
    }
    // World particles take the node's matrix once, at birth. Local ones stay in node space and are
    // transformed at each Update, so they follow the node.
    if (!(flags & ParticlesEle_K::PEF_LOCAL)) {
      pos = M.TransformPoint(pos);
      dir = M.RotateVector(dir);
    }
    _ParticleElement_K& p = entry->GetArrayPtr()[idx].data;
    p.velocity = Vec4f(dir.x * speed, dir.y * speed, dir.z * speed, 0.0f);
    p.gravity = gravity;
    p.fallSpeed = 0.0f;
    p.angle = 0.0f;
    p.baseColor = Vec4f(colour.x, colour.y, colour.z, 1.0f);
    p.rotSpeed = rotSpeed;
    p.life = life;
    // A particle of no life dies at its first update; its inverse is unused.
    p.invLife = life > 0.0f ? 1.0f / life : 0.0f;
    p.age = birth;
    p.wobbleAmp = k * w * e.WobbleAmp;
    p.position = Vec4f(pos.x, pos.y, pos.z, 1.0f);
    p.baseWidth = width;
    p.baseHeight = height;
    // Frequency and axis are written only above 0.001. Update reads them only above 0.01, so keep
    // that threshold no lower than this one.
    if (p.wobbleAmp > 0.001f) {
      if (wobblePeriod == 0.0f) {
        // No period: no wobble.
        p.wobbleAmp = 0.0f;
        p.wobbleFreq = 0.0f;
      } else {
        p.wobbleFreq = 2.0f * std::numbers::pi_v<float> / wobblePeriod;
        Vec3f u = dir;
        u.Normalize();
        // a is horizontal and square to the flight, since u.z * u.x - u.x * u.z = 0. A vertical
        // flight would leave it without length to normalise, so the X axis stands in.
        Vec3f a(u.z, 0, -u.x);
        if (u.x == 0.0f && u.z == 0.0f)
          a = Vec3f(1, 0, 0);
        else
          a.Normalize();
        Vec3f b = a ^ u;
        b.Normalize();
        const Vec3f axis = a + b;
        p.wobbleAxis = Vec4f(axis.x, axis.y, axis.z, 1.0f);
      }
    }
    birth += spacing;
  }
}

// Tests the step from p0 to D against each plane, stored as a point followed by its normal. A
// crossing cuts D back to the hit, so later planes see the shortened path and the velocity already
// turned.
Vec3f ParticlesEleState_K::Bounce(_ParticleElement_K& p, Vec3f p0, Vec3f D, const ParticlesPlanes_K& planes) const {
  Vec3f d = D - p0;
  if (d.GetNorm2() <= 1e-6f) return D;
  d.Normalize();
  for (long j = 0; j + 1 < planes.GetSize(); j += 2) {
    const Vec3f& P = planes[j];
    const Vec3f& N = planes[j + 1];
    const float a0 = N * (p0 - P);
    const float s0 = Sign(a0), s1 = Sign(N * (D - P));
    if (s0 == s1) continue;
    const float nd = N * d;
    if (nd == 0.0f) continue;
    // From height 2 straight down, a0 = 2 and nd = -1, so the hit lies 2 along d.
    const Vec3f hit = p0 - d * (a0 / nd);
    D = hit;
    // The stored position sits just off the plane on the side it came from, so the next step
    // starts there; the returned D stays on the plane.
    const Vec3f back = hit + N * (s0 * 0.005f);
    p.position = Vec4f(back.x, back.y, back.z, 1.0f);
    // The fall is folded into the velocity, then restarts from zero. With N = (0, 1, 0), velocity
    // (2, -2, 0) and fallSpeed 1, v is (2, -3, 0); Reflex0 = 0.5 and Reflex1 = 0.9 turn it into
    // (1.8, 1.5, 0).
    Vec3f v(p.velocity.x, p.velocity.y - p.fallSpeed, p.velocity.z);
    p.fallSpeed = 0.0f;
    const Vec3f vn = N * (v * N);
    const Vec3f vt = v - vn;
    const Vec3f out = vt * ele->Reflex1 - vn * ele->Reflex0;
    p.velocity = Vec4f(out.x, out.y, out.z, 0.0f);
  }
  return D;
}

long ParticlesEleState_K::Update(float dt, const Mat4x4& M, float k, const ParticlesPlanes_K& planes) {
  const uint32_t flags = ele->Flag;
  // Checked before emission, so a looping burst is released again in this same frame.
  if (EmitTime > EmitRange) {
    if (flags & ParticlesEle_K::PEF_LOOP)
      AtT0();
    else
      Pause();
  }
  const bool bounce = (flags & ParticlesEle_K::PEF_BOUNCE) && planes.GetSize() >= 2;
  if (!Paused) DoEmit(dt, M, k, flags);
  if (NbAlive == 0) {
    EmitTime += dt;
    return 0;
  }
  ParticlesManager_K* mgr = gCore->ParticlesMgr;
  ParticlesManager_K::Entry* entry = mgr && dataEle ? mgr->UpdateObjectEntry(dataEle->dataHdl) : nullptr;
  if (!entry) return 0;
  NbAlive = entry->GetNbUsed();
  // Particles per cluster: a maximum of 100 gives 12.5 + 0.5 + 0.99999 = 13.99999, cut to 13, so
  // eight clusters take 104.
  const long c = static_cast<long>(ele->MaxQuantity / 8.0f + 0.5f + 0.99999f);
  ClusterBox box;
  box.Clear();
  ParticlesSphere_K* spheres = dataEle->GetSphList();
  ParticlesSphere_K* open = nullptr;
  // Starting with a full count makes the first survivor open a cluster, so open is set before it
  // is used.
  long opened = 0, running = c;
  auto* items = entry->GetArrayPtr();
  // An empty keyframer stands for a constant: it is not asked per particle.
  const bool hasSxRVA = ele->PartSxRVA.GetNbKeys() > 0, hasSy = ele->PartSy.GetNbKeys() > 0;
  const bool hasGravity = ele->PartGravity.GetNbKeys() > 0, hasColor = ele->PartColor.GetNbKeys() > 0;
  for (short i = entry->GetFirst(); i >= 0;) {
    // Read before ReleaseEle gives the record back to the pool.
    const short next = items[i].next;
    // The used list wanders through the array as records are recycled: the
    // next record is fetched while this one is worked on.
    if (next >= 0) __builtin_prefetch(&items[next]);
    _ParticleElement_K& p = items[i].data;
    if (p.age > p.life || p.life <= 0.0f) {
      entry->ReleaseEle(i);
      --NbAlive;
      i = next;
      continue;
    }
    const float t = p.age * p.invLife;
    const Vec4f sxrva = hasSxRVA ? Value4(ele->PartSxRVA, t) : Vec4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float sy = hasSy ? Value(ele->PartSy, t) : 1.0f;
    const float g = hasGravity ? Value(ele->PartGravity, t) : 1.0f;
    const Vec3f lc = hasColor ? Value3(ele->PartColor, t) : Vec3f(255.0f, 255.0f, 255.0f);
    p.color = Vec4f(p.baseColor.x * lc.x, p.baseColor.y * lc.y, p.baseColor.z * lc.z, sxrva.w);
    p.width = p.baseWidth * sxrva.x;
    p.height = p.baseHeight * sy;
    p.age += dt;
    const Vec3f p0 = p.position.Xyz();
    const float step = dt * sxrva.z;
    p.position.x += p.velocity.x * step;
    p.position.y += p.velocity.y * step;
    p.position.z += p.velocity.z * step;
    // The fall keeps its own speed, which the z factor does not scale. With gravity 10, g = 1 and
    // dt = 0.1, fallSpeed goes to 1 then 2, and the particle drops 0.1 then 0.2.
    p.fallSpeed += g * p.gravity * dt;
    p.position.y -= p.fallSpeed * dt;
    p.angle += sxrva.y * p.rotSpeed * dt;
    Vec3f D = p.position.Xyz();
    // Added to D and not to the position, or the offsets would pile up from frame to frame.
    if (p.wobbleAmp > 0.01f) D += p.wobbleAxis.Xyz() * (p.wobbleAmp * O_Sin(p.age * p.wobbleFreq));
    if (flags & ParticlesEle_K::PEF_LOCAL)
      D = M.TransformPoint(D);
    else if (bounce)
      D = Bounce(p, p0, D, planes);
    if (running == c) {
      // More live particles than eight clusters hold stay in the eighth.
      if (opened < ParticlesDataEle_K::kNbSpheres) {
        if (open) box.Close(*open);
        open = &spheres[opened++];
        open->first = i;
        open->count = 0;
        box.Clear();
      }
      running = 0;
    }
    ++open->count;
    ++running;
    p.displayPos.x = D.x;
    p.displayPos.y = D.y;
    p.displayPos.z = D.z;
    box.Add(D);
    i = next;
  }
  EmitTime += dt;
  if (open && open->count != 0) box.Close(*open);
  // A sphere with first = -1 ends the list; when all are in use there is no such end mark.
  if (opened < ParticlesDataEle_K::kNbSpheres) {
    spheres[opened].first = -1;
    spheres[opened].count = 0;
  }
  return 1;
}

// SuperSpray_K

BaseObject_K* SuperSpray_K::NewObject() { return NewObjectOf<SuperSpray_K>(); }

SuperSpray_K::~SuperSpray_K() { states_.Flush(); }

// States point into the emitter and data element arrays, so they are made anew when the data
// object changes. Pairing goes by index up to the shorter array: 3 emitters and 2 elements give 2
// states.
void SuperSpray_K::Rebuild(Node_K* node, ParticlesData_K* data) {
  data_ = data;
  auto* particles = dynamic_cast<Particles_K*>(node->GetObject());
  const long emitters = particles ? particles->GetEmitters().GetSize() : 0;
  const long elements = data->GetElements().GetSize();
  const long n = emitters < elements ? emitters : elements;
  if (emitters != elements)
    ConsoleSink_K::PrintErrorString(0, "SuperSpray_K: node %s has %ld emitters but %ld particle data elements; %ld are played",
                                node->GetDebugName(), emitters, elements, n);
  if (!states_.SetSize(n, false)) return;
  for (long i = 0; i < n; ++i)
    states_[i] = ParticlesEleState_K(&particles->GetEmitters()[i], &data->GetElements()[i]);
}

void SuperSpray_K::SetNode(const Node_KHdl& node) {
  data_ = nullptr;
  states_.SetSize(0, false);
  PlayParticles_K::SetNode(node);
  Node_K* n = node_.GetPtr();
  const Object_K* object = n ? n->GetObject() : nullptr;
  if (!object || object->GetType() != OBJ_TYPE_PARTICLES)
    ExceptionFonc_K("_NodeHdl->GetObject()->GetGeometryType()==PARTICLES_K", "SuperSpray_K", 16,
                    "PlayParticles sur une particules, hein !!");
  if (!n) return;
  if (auto* data = dynamic_cast<ParticlesData_K*>(n->GetObjectDatas())) Rebuild(n, data);
}

// The player starts paused only if every emitter has the flag; a single one without it lets all of
// them run.
void SuperSpray_K::Reset() {
  PlayParticles_K::Reset();
  bool allStartPaused = states_.GetSize() > 0;
  for (long i = 0; i < states_.GetSize(); ++i) {
    ParticlesEleState_K& s = states_[i];
    s.Paused = 0;
    s.NbAlive = 0;
    s.EmitAcc = 0.0f;
    s.EmitTime = 0.0f;
    s.ColorSet = 0;
    if (!s.ele->HasFlag(ParticlesEle_K::PEF_START_PAUSED)) allStartPaused = false;
  }
  if (allStartPaused) {
    Pause();
    if (Node_K* n = node_.GetPtr()) n->Hide(false);
  }
}

void SuperSpray_K::Pause() {
  PlayParticles_K::Pause();
  for (long i = 0; i < states_.GetSize(); ++i) states_[i].Pause();
}

// A state still at time 0 has not begun its cycle and gets its burst; one stopped midway carries
// on from there.
void SuperSpray_K::Resume() {
  PlayParticles_K::Resume();
  for (long i = 0; i < states_.GetSize(); ++i) {
    states_[i].Paused = 0;
    if (states_[i].EmitTime == 0.0f) states_[i].AtT0();
  }
}

void SuperSpray_K::Replay() {
  PlayParticles_K::Replay();
  for (long i = 0; i < states_.GetSize(); ++i) {
    states_[i].EmitAcc = 0.0f;
    states_[i].EmitTime = 0.0f;
    states_[i].AtT0();
  }
}

// Replaces the EmitColor curve, on the same 0 to 255 scale, for particles born from now on, until
// Reset. An index out of range is ignored.
void SuperSpray_K::SetEmitColor(const Vec3f& color, long i) {
  if (i < 0 || i >= states_.GetSize()) return;
  states_[i].Color = color;
  states_[i].ColorSet = 1;
}

void SuperSpray_K::Update(float dt) {
  Node_K* node = node_.GetPtr();
  // A hidden node freezes the effect: neither clocks nor particles advance.
  if (!node || (node->GetFlag() & Node_K::NF_HIDDEN)) return;
  // A node without a particle agent has nothing to follow.
  if (gCore->ClassMgr)
    if (auto* follower = dynamic_cast<ParticlesFollower_K*>(gCore->ClassMgr->GetPtr(node->GetAgent())))
      follower->DoFollow();
  auto* data = dynamic_cast<ParticlesData_K*>(node->GetObjectDatas());
  if (data != data_) {
    if (data) {
      Rebuild(node, data);
    } else {
      data_ = nullptr;
      states_.SetSize(0, false);
    }
  }
  static const ParticlesPlanes_K kNoPlanes;
  const ParticlesPlanes_K& planes = data ? data->GetPlanes() : kNoPlanes;
  bool finished = true;
  for (long i = 0; i < states_.GetSize(); ++i) {
    ParticlesEleState_K& s = states_[i];
    s.Update(dt, node->GetWorldMatrix(), node->GetWorldScale(), planes);
    // A paused emitter still counts as busy while it has live particles.
    if (!s.Paused || s.NbAlive != 0) finished = false;
  }
  if (finished) {
    Pause();
    node->Hide(false);
  }
  node->Changed(Node_K::NF_UPDATE_OBJECT);
}
