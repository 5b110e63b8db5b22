#include "engine/geometry/MovingSphere_K.h"

#include <utility>

#include "engine/geometry/CollisionHit_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/RootSolvers_K.h"

namespace {

using collision_hit_k::Accept;
using collision_hit_k::Dir4;

inline Vec3f UnitOr(const Vec3f& v) {
  const float k = Sqrt(v.GetNorm2());
  return k > 0.0f ? v / k : COL_FALLBACK_NORMAL;
}

// Normalised with the reciprocal-root estimate.
inline Vec3f EstimateUnitOr(Vec3f v) {
  const float n2 = v.GetNorm2();
  return n2 > 0.0f ? v *= RSqrt(n2) : COL_FALLBACK_NORMAL;
}

inline void StoreStart(const Capsule_K& cap, const Vec3f& n, CollisionReport_K& report) {
  report.Set(cap.origin, Dir4(n), 0.0f);
}

bool PointSweep(const Capsule_K& cap, const Vec3f& c, float rs, bool acceptEnd, CollisionReport_K& report) {
  const Vec3f& O = cap.origin;
  const Vec3f& d = cap.direction;
  const float rs2 = rs * rs;
  // An obstacle behind the start is ignored, even when it overlaps.
  const float p = (c - O) * d;
  if (p < 0.0f) return false;
  const Vec3f F = O + d * p;
  const float e2 = (F - c).GetNorm2();
  if (e2 > rs2) return false;
  if ((O - c).GetNorm2() < rs2) {
    StoreStart(cap, UnitOr(O - c), report);
    return true;
  }
  const float t = p - Sqrt(rs2 - e2);
  // The sphere refuses a first touch exactly at the end of the travel; the
  // vertex takes it.
  if (!Accept(t, cap.length, report) || (!acceptEnd && t >= cap.length)) return false;
  const Vec3f P = O + d * t;
  report.Set(P, Dir4(UnitOr(P - c)), t);
  return true;
}

// The normal of a start centred exactly on an edge's line: across the edge,
// against the path (a path along the edge takes the edge's first
// perpendicular). The fallback up would lie along an upright edge and turn
// a wall into a floor.
inline Vec3f OnTheLine(const Vec3f& e, const Vec3f& across, float acrossLength) {
  if (acrossLength > 0.000001f) return -across;
  Vec3f a, b;
  e.Get2OrthoVector(a, b);
  return a;
}

// The sphere against the cylinder of radius r around the edge from a along
// the unit e for le (unbounded beyond a when !bounded).
bool EdgeSweep(const Capsule_K& cap, const Vec3f& a, const Vec3f& e, float le, bool bounded,
               CollisionReport_K& report) {
  const Vec3f& O = cap.origin;
  const Vec3f& d = cap.direction;
  const float L = cap.length;
  const float r2 = cap.radius * cap.radius;
  auto alongEdge = [&](float s) { return s >= 0.0f && (!bounded || s <= le); };
  const Vec3f end = O + d * L;
  const Vec3f Q0 = O - e * ((O - a) * e);
  const Vec3f Q1 = end - e * ((end - a) * e);
  Vec3f D = Q1 - Q0;
  const float Lp = Sqrt(D.GetNorm2());
  if (Lp > 0.000001f) D /= Lp;
  const float p = (a - Q0) * D;
  if (p < 0.0f) return false;
  const Vec3f F = Q0 + D * p;
  const float f2 = (F - a).GetNorm2();
  if (f2 > r2) return false;
  if ((Q0 - a).GetNorm2() < r2) {
    // Touching the edge's line at the start counts only beside the edge.
    if (!alongEdge((O - a) * e)) return false;
    StoreStart(cap, (Q0 - a).GetNorm2() > 0.0f ? EstimateUnitOr(Q0 - a) : OnTheLine(e, D, Lp), report);
    return true;
  }
  // A path along the edge never reaches its side from outside.
  if (!(Lp > 0.000001f)) return false;
  const float t = (p - Sqrt(r2 - f2)) * L / Lp;
  if (!Accept(t, L, report)) return false;
  const Vec3f P = O + d * t;
  const float s = (P - a) * e;
  if (!alongEdge(s)) return false;
  report.Set(P, Dir4(EstimateUnitOr(P - (a + e * s))), t);
  return true;
}

template <int N>
bool InsideFace(const Vec3f& X, const Vec3f (&corners)[N], const Vec3f& n) {
  for (int i = 0; i < N; ++i) {
    const Vec3f& u = corners[i];
    const Vec3f& w = corners[(i + 1) % N];
    if (((u - X) ^ (w - X)) * n < -0.0001f) return false;
  }
  return true;
}

template <int N>
bool FaceSweep(const Capsule_K& cap, const Vec3f (&corners)[N], CollisionReport_K& report) {
  const Vec3f& O = cap.origin;
  const Vec3f& d = cap.direction;
  const Vec3f& A = corners[0];
  Vec3f n = (corners[1] - A) ^ (corners[2] - A);
  if (n * d >= 0.0f) return false;  // moving away or parallel
  const float k = Sqrt(n.GetNorm2());
  if (k <= 0.000001f) return false;
  n /= k;
  const float h = (O - A) * n;
  if (h <= 0.0f) return false;  // starts behind the plane
  if (h <= cap.radius) {
    if (!InsideFace(O, corners, n)) return false;
    StoreStart(cap, n, report);
    return true;
  }
  const float t = (h - cap.radius) / -(n * d);
  if (!Accept(t, cap.length, report)) return false;
  const Vec3f P = O + d * t;
  if (!InsideFace(P, corners, n)) return false;
  report.Set(P, Dir4(n), t);
  return true;
}

}  // namespace

bool MovingSphereVsSphere(const Capsule_K& cap, const Sphere_K& sphere, CollisionReport_K& report) {
  return PointSweep(cap, sphere.center, cap.radius + sphere.radius, false, report);
}

bool MovingSphereVsVertex(const Capsule_K& cap, const Vec4f& v, CollisionReport_K& report) {
  return PointSweep(cap, v.Xyz(), cap.radius, true, report);
}

bool MovingSphereVsEdge(const Capsule_K& cap, const Vec4f& a, const Vec4f& b, CollisionReport_K& report) {
  const Segment_K edge(a.Xyz(), b.Xyz());
  return EdgeSweep(cap, edge.origin, edge.direction, edge.length, true, report);
}

bool MovingSphereVsDirEdge(const Capsule_K& cap, const Vec4f& a, const Vec4f& e, CollisionReport_K& report) {
  const float reach = cap.length + cap.radius + e.w;
  if ((cap.origin - a.Xyz()).GetNorm2() > reach * reach) return false;
  return EdgeSweep(cap, a.Xyz(), e.Xyz(), e.w, true, report);
}

bool MovingSphereVsEdgeInfinyUp(const Capsule_K& cap, const Segment_K& edge, CollisionReport_K& report) {
  const float reach = cap.length + cap.radius + edge.length;
  const float dx = cap.origin.x - edge.origin.x, dz = cap.origin.z - edge.origin.z;
  if (dx * dx + dz * dz > reach * reach) return false;
  return EdgeSweep(cap, edge.origin, edge.direction, edge.length, false, report);
}

bool MovingSphereVsTri(const Capsule_K& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c,
                       CollisionReport_K& report) {
  const Vec3f corners[3] = {a.Xyz(), b.Xyz(), c.Xyz()};
  return FaceSweep(cap, corners, report);
}

bool MovingSphereVsTri(const Capsule_K& cap, const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c,
                       CollisionReport_K& report) {
  Vec4f A, B, C;
  Vec3f_S16_K::Get(a, b, c, A, B, C);
  return MovingSphereVsTri(cap, A, B, C, report);
}

bool MovingSphereVsQuad(const Capsule_K& cap, const Vec4f& a, const Vec4f& b, const Vec4f& c, const Vec4f& d,
                        CollisionReport_K& report) {
  const Vec3f corners[4] = {a.Xyz(), b.Xyz(), c.Xyz(), d.Xyz()};
  return FaceSweep(cap, corners, report);
}

bool MovingSphereVsFaceInfinyUp(const Capsule_K& cap, Vec4f& a4, Vec4f& b4, const Vec4f& up4,
                                CollisionReport_K& report) {
  const Vec3f up = up4.Xyz();
  const Vec3f& O = cap.origin;
  const Vec3f& d = cap.direction;
  Vec3f n = (b4.Xyz() - a4.Xyz()) ^ up;
  const float k = Sqrt(n.GetNorm2());
  if (k <= 0.000001f) return false;
  n /= k;
  if (n * O - n * a4.Xyz() < 0.0f) {
    // Two-sided: seen from behind, the corners swap so the inside test below
    // keeps its orientation.
    std::swap(a4, b4);
    n = -n;
  }
  if (n * d > 0.0f) return false;
  const Vec3f a = a4.Xyz(), b = b4.Xyz();
  const float h = n * O - n * a;
  auto inside = [&](const Vec3f& X) {
    return ((b - a) ^ (X - a)) * n >= -0.0001f && ((X - a) ^ up) * n >= -0.0001f && (up ^ (X - b)) * n >= -0.0001f;
  };
  if (h <= cap.radius) {
    if (!inside(O)) return false;
    StoreStart(cap, n, report);
    return true;
  }
  const float t = (h - cap.radius) / -(n * d);
  if (!Accept(t, cap.length, report)) return false;
  const Vec3f P = O + d * t;
  if (!inside(P)) return false;
  report.Set(P, Dir4(n), t);
  return true;
}

bool MovingSphereVsBox(const Capsule_K& cap, const Box_K& box, CollisionReport_K& report) {
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  static const int kFaces[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {0, 3, 7, 4},
                                   {6, 5, 4, 7}, {6, 7, 3, 2}, {6, 2, 1, 5}};
  // Every part lies in the box's circumscribed sphere: a path that never
  // comes near it touches none of them (the margin covers rounding).
  const float reach = box.GetHalf().GetNorm() * 1.0001f + 0.0001f;
  if (!SphereVsCapsule(Sphere_K(box.GetCenter(), reach), cap)) return false;
  Vec3f v[8];
  box.GetVtx(v);
  Vec4f c[8];
  for (int i = 0; i < 8; ++i) c[i] = v[i];
  bool hit = false;
  for (int i = 0; i < 8; ++i) hit |= MovingSphereVsVertex(cap, c[i], report);
  for (const auto& e : kEdges) hit |= MovingSphereVsEdge(cap, c[e[0]], c[e[1]], report);
  for (const auto& f : kFaces) hit |= MovingSphereVsQuad(cap, c[f[0]], c[f[1]], c[f[2]], c[f[3]], report);
  return hit;
}

namespace {

// Radial squared distance of p from the axis through B along a.
inline float Radial2(const Vec3f& p, const Vec3f& B, const Vec3f& a) {
  const Vec3f v = p - B;
  return (v - a * (v * a)).GetNorm2();
}

bool RimSweep(const Capsule_K& cap, const Vec3f& centre, const Vec3f& axis, float R, CollisionReport_K& report) {
  // A frame with its second axis along the cylinder's; the torus is symmetric
  // about it, so any first axis serves.
  Vec3f x = axis ^ Vec3f(1.0f, 0.0f, 0.0f);
  if (x.GetNorm2() < 0.000001f * 0.000001f) x = axis ^ Vec3f(0.0f, 0.0f, 1.0f);
  x /= Sqrt(x.GetNorm2());
  const Vec3f z = x ^ axis;
  const Vec3f rel = cap.origin - centre;
  const Vec3f base(rel * x, rel * axis, rel * z);
  const Vec3f dir(cap.direction * x, cap.direction * axis, cap.direction * z);
  int n = 0;
  double roots[4];
  if (!inttor(base, dir, R, cap.radius, cap.radius, &n, roots)) return false;
  double t = roots[0];
  for (int i = 1; i < n; ++i)
    if (roots[i] < t) t = roots[i];
  const float tf = static_cast<float>(t);
  if (!(tf > 0.0f && tf < cap.length && tf < report.distance)) return false;
  const Vec3f local = base + dir * tf;
  Vec4f rim(local.x, local.y, local.z, 1.0f);
  rim.HNormalize();
  const Vec3f nl = UnitOr(local - rim.Xyz() * R);
  const Vec3f normal = x * nl.x + axis * nl.y + z * nl.z;
  report.Set(cap.origin + cap.direction * tf, Dir4(normal), tf);
  return true;
}

}  // namespace

bool MovingSphereVsCylindre(const Capsule_K& cap, const Cylindre_K& cyl, CollisionReport_K& report) {
  const Vec3f& O = cap.origin;
  const Vec3f& d = cap.direction;
  const Vec3f& B = cyl.base;
  const Vec3f& a = cyl.axis;
  const float L = cap.length;
  const float r = cap.radius;
  const float R = cyl.radius;
  // Every comparison with the report is strict here. A sphere that starts
  // overlapping the cylinder gets no contact: none of the parts below finds
  // a first touch at or after the start. Movers are built on both rules.
  auto accept = [&](float t) { return t < report.distance && t >= 0.0f && t <= L; };

  const Vec3f end = O + d * L;
  const Segment_K path(O - a * ((O - B) * a), end - a * ((end - B) * a));
  const Vec3f& S = path.origin;
  const Vec3f& D = path.direction;
  const float Lp = path.length;
  const float p = (B - S) * D;
  const Vec3f F = S + D * p;
  const float e2 = (F - B).GetNorm2();
  const float Rr = R + r;
  if (e2 > Rr * Rr) return false;

  const float g = d * a;
  if (g > 0.0f) {
    const float h = a * (O - B) + r;
    if (h < 0.0f) {
      const float t = -h / g;
      if (accept(t)) {
        const Vec3f P = O + d * t;
        if (Radial2(P, B, a) < R * R) {
          report.Set(P, Dir4(-a), t);
          return true;
        }
      }
    }
  } else {
    const Vec3f T = B + a * cyl.height;
    const float h = a * (O - T) - r;
    if (h > 0.0f) {
      const float t = -h / g;
      if (accept(t)) {
        const Vec3f P = O + d * t;
        if (Radial2(P, B, a) < R * R) {
          report.Set(P, Dir4(a), t);
          return true;
        }
      }
    }
  }

  if (Lp > 0.000001f) {
    const float along = p - Sqrt(Rr * Rr - e2);
    const float t = along * L / Lp;
    if (accept(t)) {
      const Vec3f P = O + d * t;
      const float height = (P - B) * a;
      if (height > 0.0f && height < cyl.height) {
        Vec3f radial = S + D * along - B;
        radial.Normalize();
        report.Set(P, Dir4(radial.GetNorm2() > 0.0f ? radial : COL_FALLBACK_NORMAL), t);
        return true;
      }
    }
  }

  // A point (radius 0) has no tube to meet the rim with.
  if (!(r > 0.0f)) return false;
  bool hit = RimSweep(cap, B, a, R, report);
  hit |= RimSweep(cap, B + a * cyl.height, a, R, report);
  return hit;
}
