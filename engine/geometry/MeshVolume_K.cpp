/*
 * Reads, checks and copies a shadow volume, and works out the direction in which its shadow is
 * thrown. Load fills points before faces before edges, so each index can be checked against an
 * array that already has its final size. The direction comes from the lights gathered through
 * MeshServices_K and falls back to straight down.
 */
#include "engine/geometry/MeshVolume_K.h"

#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/Points_K.h"

namespace {

bool LoadPoints(BoundedCursor_K& in, MeshVolume_K::PointArray_K& out) {
  const uint32_t n = in.Count(MeshVolume_K::kPointSize, Points_K::kMaxElements);
  if (!in.ok || !out.SetSize(static_cast<long>(n), false)) return false;
  for (uint32_t i = 0; i < n; ++i) out[i] = in.V4();
  return in.ok;
}

}  // namespace

bool MeshVolume_K::Load(BoundedCursor_K& in, const char*& why) {
  why = nullptr;
  // The first failure sets why and the later stages run only while it is null, so the earliest
  // message survives and a single exit empties all the arrays.
  if (!LoadPoints(in, points_)) why = "volume point count beyond the record";
  if (!why && !LoadPoints(in, extra_)) why = "volume extra point count beyond the record";
  if (!why) {
    const uint32_t f = in.Count(kFaceSize, Points_K::kMaxElements);
    if (!in.ok || !faces_.SetSize(static_cast<long>(f), false)) why = "volume face count beyond the record";
    for (uint32_t i = 0; !why && i < f; ++i) {
      FaceVolume_K& face = faces_[i];
      for (uint32_t& p : face.points) p = in.U32();
      face.word = in.U32();
      face.normal = in.V3();
      face.facing = in.F32();
      for (uint32_t p : face.points)
        if (p >= static_cast<uint32_t>(points_.GetSize())) why = "a volume face names a point beyond the points";
    }
  }
  if (!why) {
    const uint32_t e = in.Count(kEdgeSize, Points_K::kMaxElements);
    if (!in.ok || !edges_.SetSize(static_cast<long>(e), false)) why = "volume edge count beyond the record";
    for (uint32_t i = 0; !why && i < e; ++i) {
      EdgeVolume_K& edge = edges_[i];
      for (uint32_t& f : edge.faces) f = in.U32();
      for (uint32_t& p : edge.points) p = in.U32();
      for (uint32_t f : edge.faces)
        if (f >= static_cast<uint32_t>(faces_.GetSize())) why = "a volume edge names a face beyond the faces";
      for (uint32_t p : edge.points)
        if (p >= static_cast<uint32_t>(points_.GetSize())) why = "a volume edge names a point beyond the points";
    }
  }
  // Catches a record that ran out inside the faces or edges, whose loops do not look at in.ok
  // themselves.
  if (!why && !in.ok) why = "volume beyond the record";
  if (!why) return true;
  Flush();
  return false;
}

void MeshVolume_K::Clone(const MeshVolume_K& source) {
  points_ = source.points_;
  extra_ = source.extra_;
  const long f = source.faces_.GetSize();
  if (faces_.SetSize(f, false)) {
    for (long i = 0; i < f; ++i) {
      FaceVolume_K& face = faces_[i];
      const FaceVolume_K& from = source.faces_[i];
      for (int k = 0; k < 3; ++k) face.points[k] = from.points[k];
      face.normal = from.normal;
      face.facing = 0.0f;
    }
  }
  edges_ = source.edges_;
}

void MeshVolume_K::Flush() {
  points_.Flush();
  faces_.Flush();
  edges_.Flush();
  extra_.Flush();
}

Vec4f MeshVolume_K::GetExtrusionDir(const LocalOmni_K* omnis, long count, const Vec3f& localDown) {
  Vec3f v(0, 0, 0);
  for (long i = 0; i < count; ++i) {
    const LocalOmni_K& o = omnis[i];
    // A light at (0, 4, 0) with squared start 4 and squared end 28 has attenuation 1/24. Its d2 is
    // 16, so w = 1 - 12/24 = 0.5 and it adds (0, -0.5, 0), pointing away from the light.
    const float d2 = o.position * o.position;
    const float w = Clamp(1.0f - o.attenuation * (d2 - o.start2), 0.0f, 1.0f);
    // A light at the origin itself gives no direction.
    v = v + o.position * (-RSqrt(d2) * w);
  }
  // A sum shorter than 0.01 counts as no direction, which also keeps the reciprocal root below
  // away from zero.
  const float n2 = v * v;
  if (n2 >= 1e-4f) {
    const Vec3f u = v * RSqrt(n2);
    return Vec4f(u.x, u.y, u.z, 0.0f);
  }
  return Vec4f(localDown.x, localDown.y, localDown.z, 1.0f);
}

Vec4f MeshVolume_K::GetExtrusionDir(DrawInfo_K& info) const {
  const MeshServices_K& services = MeshServices_K::Get();
  constexpr long kRoom = 64;
  LocalOmni_K omnis[kRoom];
  const long n = services.GetLocalOmnis(info, omnis, kRoom);
  // The down vector passed here is provisional: a non-zero w marks the fallback, and the object's
  // own down direction is then fetched.
  Vec4f dir = GetExtrusionDir(omnis, n, Vec3f(0, -1, 0));
  // The node's inverse rotation is brought up to date only when it is needed.
  if (dir.w != 0.0f) dir = services.GetLocalDown(info);
  return dir;
}
