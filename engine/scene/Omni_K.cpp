#include "engine/scene/Omni_K.h"

#include <algorithm>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {
bool Touches(const Sphere_K& a, const DrawOmni_K& o) {
  const float dx = a.center.x - o.center.x, dy = a.center.y - o.center.y, dz = a.center.z - o.center.z;
  const float reach = a.radius + o.radius;
  return dx * dx + dy * dy + dz * dz < reach * reach;
}
}  // namespace

BaseObject_K* Omni_K::NewObject() { return NewObjectOf<Omni_K>(); }

Omni_K::Omni_K() {
  type_ = OBJ_TYPE_OMNI;
  flags_ &= 0xFFE801E7u;
  flags_ |= 0x100008u;
  flags_ &= 0xFFF001EFu;
  bSphere_ = Sphere_K(Vec3f(0, 0, 0), 1.0f);
  projection.SetIdentity();
}

void Omni_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  if (!in.Has(kRecordSize + 4)) {
    Console_K::PrintErrorString(0, "Omni_K %s: the omni record is shorter than %lu bytes", GetDebugName(),
                                kRecordSize + 4);
    return;
  }
  for (auto& row : projection.m)
    for (float& f : row) f = in.F32();
  color = in.V3();
  intensity = in.F32();
  effective = in.V3();
  kept0 = in.F32();
  angle = in.F32();
  kept = in.V3();
  end = in.F32();
  materialAnimLink = in.U32();
  bSphere_.radius = end;
  Changed();
}

void Omni_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Omni_K::Changed() {
  effective = Vec3f(std::min(color.x, 1.0f) * intensity, std::min(color.y, 1.0f) * intensity,
                    std::min(color.z, 1.0f) * intensity);
}

void Omni_K::SetEnd(float distance) {
  end = distance;
  bSphere_.radius = distance;
}

long Omni_K::SubOmnis(const Sphere_K& sphere, const DrawInfo_K& info, uint32_t include, uint32_t exclude,
                      long out[kMaxPerObject]) {
  long listed[DrawInfo_K::kMaxOmnis];
  long n = 0;
  const long count = std::min(info.nbOmnis, DrawInfo_K::kMaxOmnis);
  for (long i = 0; i < count; ++i) {
    const DrawOmni_K& o = info.omnis[i];
    if (!(o.flags & include) || (o.flags & exclude)) continue;
    if (Touches(sphere, o)) listed[n++] = i;
  }
  if (n <= kMaxPerObject) {
    for (long i = 0; i < n; ++i) out[i] = listed[i];
    return n;
  }
  // Too many: the flagged ones first, then the second kind, then the rest.
  long kept = 0;
  auto pass = [&](auto wanted) {
    for (long i = 0; i < n && kept < kMaxPerObject; ++i)
      if (wanted(info.omnis[listed[i]].flags)) out[kept++] = listed[i];
  };
  pass([](uint32_t f) { return (f & OMNI_FIRST) != 0; });
  pass([](uint32_t f) { return !(f & OMNI_FIRST) && (f & OMNI_SECOND); });
  pass([](uint32_t f) { return !(f & (OMNI_FIRST | OMNI_SECOND)); });
  return kept;
}
