#include "engine/scene/Emiter_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {

struct Point2 {
  float r, y;
};

// The point of segment a-b nearest to q, in the half-plane of (radius, height).
Point2 Nearest(const Point2& a, const Point2& b, const Point2& q) {
  const float ex = b.r - a.r, ey = b.y - a.y;
  const float len2 = ex * ex + ey * ey;
  float t = len2 > 0 ? ((q.r - a.r) * ex + (q.y - a.y) * ey) / len2 : 0.0f;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return {a.r + ex * t, a.y + ey * t};
}

float Dist2(const Point2& a, const Point2& b) { return (a.r - b.r) * (a.r - b.r) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

BaseObject_K* Emiter_K::NewObject() { return NewObjectOf<Emiter_K>(); }

Emiter_K::Emiter_K() { type_ = OBJ_TYPE_EMITER; }

void Emiter_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  if (!in.Has(kRecordSize)) {
    ConsoleSink_K::PrintErrorString(0, "Emiter_K %s: the emitter record is shorter than %lu bytes", GetDebugName(),
                                kRecordSize);
    return;
  }
  start = in.F32();
  radius = in.F32();
  length = in.F32();
  angle = in.F32();
}

void Emiter_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

float Emiter_K::LocalDistance(const Vec3f& point, Vec3f& nearest) const {
  if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(start) || !std::isfinite(radius) ||
      !std::isfinite(angle))
    return -1.0f;
  // The shape is a solid of revolution about y whose half-section is a
  // convex quadrilateral; the distance to it is the distance, in that
  // half-plane, from the point's (radius, height) to the quadrilateral.
  float a = angle;
  if (a > 89.0f) a = 89.0f;
  if (a < -89.0f) a = -89.0f;
  const float rad = a * 3.14159265f / 180.0f;
  const float slope = std::sin(rad) / std::cos(rad);
  const float r0 = radius > 0 ? radius : 0.0f;
  float r1 = r0 + length * slope;
  float y1 = start + length;
  if (r1 < 0) {
    // A narrowing side that meets the axis first ends the shape there.
    y1 = start + r0 / -slope;
    r1 = 0;
  }
  const float y0 = start;

  const float rq = Sqrt(point.x * point.x + point.z * point.z);
  const Point2 q{rq, point.y};
  const Point2 A{0, y0}, B{r0, y0}, C{r1, y1}, D{0, y1};
  Point2 best = q;
  // Inside: between the two ends and within the side (B-C) towards the axis.
  const float side = (C.r - B.r) * (q.y - B.y) - (C.y - B.y) * (q.r - B.r);
  const bool inside = q.y >= y0 && q.y <= y1 && side >= 0;
  if (!inside) {
    const Point2 cand[3] = {Nearest(A, B, q), Nearest(B, C, q), Nearest(C, D, q)};
    best = cand[0];
    for (const Point2& c : cand)
      if (Dist2(c, q) < Dist2(best, q)) best = c;
  }
  float ux = 1.0f, uz = 0.0f;
  if (rq > 0) {
    ux = point.x / rq;
    uz = point.z / rq;
  }
  nearest = Vec3f(best.r * ux, best.y, best.r * uz);
  return inside ? 0.0f : Sqrt(Dist2(best, q));
}

bool Emiter_K::GetCollision(Node_K* node, const Sphere_K& sphere, const Vec3f& direction, float travel,
                            ColLineResult_K& result) {
  if (!node || !(travel >= 0.0f) || !std::isfinite(travel)) return false;
  const Mat4x4& inv = node->GetInverseWorldMatrix();
  const float invScale = node->GetInvWorldScale();
  const Vec3f c0 = inv.TransformPoint(sphere.center);
  Vec3f d = inv.RotateVector(direction);
  const float dLen = d.GetNorm();
  const float L = travel * dLen;
  if (dLen > 0) d = d * (1.0f / dLen);
  const float r = sphere.radius * invScale;
  Vec3f nearest;
  auto f = [&](float t) { return LocalDistance(c0 + d * t, nearest); };
  if (f(0) < 0) return false;  // no shape

  // The distance from a point moving on a line to a convex solid is convex
  // in the travel: a golden-section search finds its least value.
  float lo = 0, hi = L;
  const float g = 0.618034f;
  for (int i = 0; i < 48 && hi - lo > 1e-6f * (1 + L); ++i) {
    const float m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
    if (f(m1) <= f(m2))
      hi = m2;
    else
      lo = m1;
  }
  const float tMin = 0.5f * (lo + hi);
  if (f(tMin) > r) return false;
  // Before its least value the distance only falls: the first touch lies
  // where it comes down to the radius.
  float t = 0;
  if (f(0) > r) {
    float a = 0, b = tMin;
    for (int i = 0; i < 48; ++i) {
      const float m = 0.5f * (a + b);
      if (f(m) > r)
        a = m;
      else
        b = m;
    }
    t = b;
  }
  const float dist = f(t);
  const Vec3f centre = c0 + d * t;
  Vec3f n = centre - nearest;
  n = dist > 0 && n.GetNorm2() > 0 ? n * (1.0f / n.GetNorm()) : d * -1.0f;

  const Mat4x4& world = node->GetWorldMatrix();
  const float worldDist = t * node->GetWorldScale();
  if (result.found && result.distance < worldDist) return false;
  Vec3f wn = world.RotateVector(n);
  if (wn.GetNorm2() > 0) wn = wn * (1.0f / wn.GetNorm());
  const Vec3f wc = world.TransformPoint(centre);
  result.point = Vec4f{wc.x, wc.y, wc.z, 1};
  result.normal = Vec4f{wn.x, wn.y, wn.z, 0};
  result.distance = worldDist;
  result.index = 0;
  result.flags = 0;
  result.extra = 0;
  result.node = node;
  result.object = this;
  result.objectDatas = node->GetObjectDatas();
  result.bone = nullptr;
  result.found = 1;
  return true;
}
