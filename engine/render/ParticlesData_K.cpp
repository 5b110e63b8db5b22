/*
 * Manages the particle pool entries, cluster spheres and bounce planes of one effect instance.
 * Load reads pool sizes but reserves nothing; entries are requested by Reset, or by CloneEle when
 * a copy is made from a particle object. An element holds at most one entry, and Request returns
 * the old one before asking for another. Elements have no destructor to return their entries, so
 * code that drops elements must release them first.
 */
#include "engine/render/ParticlesData_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/scene/RecordCursor_K.h"

ParticlesData_K* ParticlesData_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<ParticlesData_K*>(gCore->ClassMgr->GetPtr(*this));
}

// ParticlesDataEle_K

void ParticlesDataEle_K::GetBSphere(Sphere_K& s) const {
  // Grows the sphere passed in, so the caller's starting sphere is part of the result.
  for (long i = 0; i < kNbSpheres && spheres[i].first >= 0; ++i) {
    const ParticlesSphere_K& c = spheres[i];
    const Vec3f d = c.center - s.center;
    const float d2 = d.GetNorm2();
    // Nearly coincident centres give no usable direction and would divide by almost zero below;
    // the larger radius is enough.
    if (d2 <= 1e-12f) {
      if (c.radius > s.radius) s.radius = c.radius;
      continue;
    }
    const float dist = 1.0f / RSqrt(d2);
    if (s.radius > dist + c.radius) continue;
    if (c.radius > s.radius + dist) {
      s.center = c.center;
      s.radius = c.radius;
      continue;
    }
    // Neither sphere holds the other, so the result spans both. Two spheres of radius 1 with
    // centres 4 apart give r = (1 + 4 + 1) / 2 = 3, and the centre moves 4 * (3 - 1) / 4 = 2
    // towards the second.
    const float r = (s.radius + dist + c.radius) * 0.5f;
    s.center += d * ((r - s.radius) / dist);
    s.radius = r;
  }
}

void ParticlesDataEle_K::Release() {
  if (dataHdl != -1 && gCore->ParticlesMgr) gCore->ParticlesMgr->ReleaseEntry(dataHdl);
  // The reset to -1 makes a second Release harmless.
  dataHdl = -1;
}

void ParticlesDataEle_K::Request() {
  Release();
  // The new entry holds no particle: no cluster is left to merge or hit.
  spheres[0].first = -1;
  spheres[0].count = 0;
  if (PoolSize > 0 && gCore->ParticlesMgr) dataHdl = gCore->ParticlesMgr->RequestEntry(PoolSize);
}

// ParticlesData_K

BaseObject_K* ParticlesData_K::NewObject() { return NewObjectOf<ParticlesData_K>(); }

ParticlesData_K::ParticlesData_K() { flags_ |= DF_DRAWS_ITSELF; }

ParticlesData_K::~ParticlesData_K() {
  planes_.Flush();
  for (long i = 0; i < elements_.GetSize(); ++i) elements_[i].Release();
  elements_.Flush();
}

void ParticlesData_K::ResizeElements(long n) {
  // Runs only when shrinking: going from 5 elements to 3 releases elements 3 and 4 before they are
  // cut.
  for (long i = n; i < elements_.GetSize(); ++i) elements_[i].Release();
  elements_.SetSize(n, false);
}

void ParticlesData_K::Load(void** cursor) {
  ObjectDatas_K::Load(cursor);
  RecordCursor_K in(cursor);
  const char* name = GetDebugRscName();
  bSphere_.center = in.V3();
  bSphere_.radius = in.F32();
  fadeFar_ = in.F32();
  fadeNear_ = in.F32();
  uint32_t n = 0;
  if (!in.Count(n, 2)) {
    ConsoleSink_K::PrintErrorString(0, "ParticlesData_K %s: the element count is beyond the record; no elements", name);
    // The planes follow the elements in the record, so without a usable element count their
    // position is unknown and they are emptied too.
    ResizeElements(0);
    planes_.SetSize(0, false);
    return;
  }
  ResizeElements(static_cast<long>(n));
  for (uint32_t i = 0; i < n; ++i) {
    int16_t size = static_cast<int16_t>(in.U16());
    // A negative pool size reserves nothing.
    elements_[i].PoolSize = size < 0 ? 0 : size;
  }
  uint32_t m = 0;
  if (!in.Count(m, 12)) {
    ConsoleSink_K::PrintErrorString(0, "ParticlesData_K %s: the plane count is beyond the record; no planes", name);
    planes_.SetSize(0, false);
    return;
  }
  // The planes come as (point, normal) pairs: an odd last value has no pair.
  const uint32_t kept = m & ~1u;
  if (kept != m)
    ConsoleSink_K::PrintErrorString(0, "ParticlesData_K %s: %u plane values do not make pairs; the last is dropped", name, m);
  planes_.SetSize(static_cast<long>(kept), false);
  // Reads all m values though only the kept ones are stored, so the cursor also passes an odd last
  // one: 5 values store 4 and consume 5.
  for (uint32_t i = 0; i < m; ++i) {
    const Vec3f v = in.V3();
    if (i < kept) planes_[i] = v;
  }
}

void ParticlesData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  static const Name_K kClass("ParticlesData_K");
  ClassManager_K* cm = gCore->ClassMgr;
  if (cm) target = cm->NewObject(kClass, Name);
  ObjectDatas_K::Clone(target, object);
  auto* copy = cm ? dynamic_cast<ParticlesData_K*>(cm->GetPtr(target)) : nullptr;
  const auto* particles = dynamic_cast<const Particles_K*>(object.GetPtr());
  if (!copy) return;
  // With a particle object, the copy's elements and far fade come from that object, not from this
  // data. Otherwise only the sphere is taken over here and no elements are made.
  if (particles) {
    copy->CloneEle(particles->GetEmitters(), bSphere_);
    copy->fadeFar_ = particles->GetFadeDist();
  } else {
    copy->bSphere_ = bSphere_;
  }
  copy->fadeNear_ = fadeNear_;
  // The planes read with the data are the ones an object without plane
  // frames bounces on: the copy keeps them.
  copy->planes_ = planes_;
}

void ParticlesData_K::CloneEle(const ParticlesEleArray_K& emitters, const Sphere_K& sphere) {
  bSphere_ = sphere;
  ResizeElements(emitters.GetSize());
  for (long i = 0; i < elements_.GetSize(); ++i) {
    // The size must be set before Request, which reserves that many records.
    elements_[i].PoolSize = emitters[i].GetMaxQuantity();
    elements_[i].Request();
  }
}

void ParticlesData_K::Reset() {
  for (long i = 0; i < elements_.GetSize(); ++i) elements_[i].Request();
}
