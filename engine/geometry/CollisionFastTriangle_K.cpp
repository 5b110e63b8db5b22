/*
 * Works out a triangle's derived data once and tests spheres against it. Set stores the corners
 * and ComputeOptims fills the rest of the geometry from them, so corners changed by hand need
 * ComputeOptims again before the next test. CompSphereVsFastTriPen finds the nearest point through
 * ClosestPoint and the stored dot products, then measures the depth in one of two ways, chosen by
 * the contact mode and the side the centre is on.
 */
#include "engine/geometry/CollisionFastTriangle_K.h"

#include <cmath>
#include <initializer_list>

namespace {

const uint32_t* gContactModeWord = nullptr;

inline Vec3f V3(const Vec4f& v) { return v.Xyz(); }
inline Vec4f Dir(const Vec3f& v) { return Vec4f(v.x, v.y, v.z, 0.0f); }
inline Vec4f Diff4(const Vec4f& p, const Vec4f& q) { return Vec4f(p.x - q.x, p.y - q.y, p.z - q.z, p.w - q.w); }

// v scaled by the reciprocal root of its squared length when that exceeds
// 1e-6, else as it is; w = 0.
Vec4f EdgePlane(const Vec3f& v) {
  const float n2 = v.GetNorm2();
  return Dir(n2 > 0.000001f ? v * RSqrt(n2) : v);
}

// The closest point T0 + s e0 + t e1 of the triangle to the point whose
// offset is diff = T0 - point, by the seven regions of the (s, t) plane;
// returns the squared distance.
float ClosestPoint(const CollisionFastTriangle_K& tri, const Vec3f& diff, float& s, float& t) {
  // The squared distance is a s^2 + 2b s t + c t^2 + 2d s + 2e t + f, to be made least over s >=
  // 0, t >= 0, s + t <= 1.
  const float a = tri.a, b = tri.b, c = tri.c;
  const float d = V3(tri.e0) * diff, e = V3(tri.e1) * diff, f = diff * diff;
  const float det = tri.gramDet;
  // Both are still multiplied by det, so the region can be picked without dividing; that is why s
  // + t is compared with det and not with 1.
  s = b * e - c * d;
  t = b * d - a * e;
  float sq;
  if (s + t <= det) {
    if (s < 0.0f) {
      if (t < 0.0f) {  // region 4
        if (d < 0.0f) {
          t = 0.0f;
          if (-d >= a) {
            s = 1.0f;
            sq = a + 2.0f * d + f;
          } else {
            // At the minimum along e0, a s = -d, which shortens the formula to d s + f: a = 4 and
            // d = -2 give s = 0.5 and f - 1.
            s = -d / a;
            sq = d * s + f;
          }
        } else {
          s = 0.0f;
          if (e >= 0.0f) {
            t = 0.0f;
            sq = f;
          } else if (-e >= c) {
            t = 1.0f;
            sq = c + 2.0f * e + f;
          } else {
            t = -e / c;
            sq = e * t + f;
          }
        }
      } else {  // region 3
        s = 0.0f;
        if (e >= 0.0f) {
          t = 0.0f;
          sq = f;
        } else if (-e >= c) {
          t = 1.0f;
          sq = c + 2.0f * e + f;
        } else {
          t = -e / c;
          sq = e * t + f;
        }
      }
    } else if (t < 0.0f) {  // region 5
      t = 0.0f;
      if (d >= 0.0f) {
        s = 0.0f;
        sq = f;
      } else if (-d >= a) {
        s = 1.0f;
        sq = a + 2.0f * d + f;
      } else {
        s = -d / a;
        sq = d * s + f;
      }
    } else if (det == 0.0f) {  // region 0 of a triangle without area
      s = t = 0.0f;
      sq = 1e8f;
    } else {  // region 0
      const float inv = 1.0f / det;
      s *= inv;
      t *= inv;
      sq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
    }
  } else if (s < 0.0f) {  // region 2
    // Past T2: the nearest point is on the edge to T1 if the distance falls that way, else on the
    // edge to T0.
    const float tmp0 = b + d, tmp1 = c + e;
    if (tmp1 > tmp0) {
      const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
      if (numer >= denom) {
        s = 1.0f;
        t = 0.0f;
        sq = a + 2.0f * d + f;
      } else {
        s = numer / denom;
        t = 1.0f - s;
        sq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
      }
    } else {
      s = 0.0f;
      if (tmp1 <= 0.0f) {
        t = 1.0f;
        sq = c + 2.0f * e + f;
      } else if (e >= 0.0f) {
        t = 0.0f;
        sq = f;
      } else {
        t = -e / c;
        sq = e * t + f;
      }
    }
  } else if (t < 0.0f) {  // region 6
    const float tmp0 = b + e, tmp1 = a + d;
    if (tmp1 > tmp0) {
      const float numer = tmp1 - tmp0, denom = a - 2.0f * b + c;
      if (numer >= denom) {
        t = 1.0f;
        s = 0.0f;
        sq = c + 2.0f * e + f;
      } else {
        t = numer / denom;
        s = 1.0f - t;
        sq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
      }
    } else {
      t = 0.0f;
      if (tmp1 <= 0.0f) {
        s = 1.0f;
        sq = a + 2.0f * d + f;
      } else if (d >= 0.0f) {
        s = 0.0f;
        sq = f;
      } else {
        s = -d / a;
        sq = d * s + f;
      }
    }
  } else {  // region 1
    // s runs from T2 at 0 to T1 at 1 along the far edge, whose squared length is denom. With a = c
    // = 1, b = 0, d = -2 and e = -1.5, numer is 1.5 and denom 2, so s = 0.75 and t = 0.25.
    const float numer = c + e - b - d;
    if (numer <= 0.0f) {
      s = 0.0f;
      t = 1.0f;
      sq = c + 2.0f * e + f;
    } else {
      const float denom = a - 2.0f * b + c;
      if (numer >= denom) {
        s = 1.0f;
        t = 0.0f;
        sq = a + 2.0f * d + f;
      } else {
        s = numer / denom;
        t = 1.0f - s;
        sq = s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
      }
    }
  }
  // Rounding can take a distance of zero just below it.
  return std::fabs(sq);
}

}  // namespace

// Keeps the pointer and not the value, so the word has to outlive the tests, and a change to it
// takes effect at the next one.
void SetTriangleContactModeWord(const uint32_t* word) { gContactModeWord = word; }

uint32_t GetTriangleContactMode() { return gContactModeWord ? *gContactModeWord : 0; }

void CollisionFastTriangle_K::Set(const Vec4f& t0, const Vec4f& t1, const Vec4f& t2) {
  T0 = t0;
  T1 = t1;
  T2 = t2;
  carried = Vec4f(0, 0, 0, 0);
  ComputeOptims();
}

void CollisionFastTriangle_K::ComputeOptims() {
  e0 = Diff4(T1, T0);
  e1 = Diff4(T2, T0);
  e2 = Diff4(T2, T1);
  Vec4_Cross(normal, e0, e1);
  normalLength = Sqrt(V3(normal).GetNorm2());
  invNormalLength = normalLength > 0.0f ? 1.0f / normalLength : 0.0f;
  unitNormal = normal;
  disabled = unitNormal.ANormalize() ? 0 : 1;
  const Vec3f n = V3(unitNormal);
  a = V3(e0) * V3(e0);
  b = V3(e0) * V3(e1);
  c = V3(e1) * V3(e1);
  // This equals the squared length of e0 x e1; fabs keeps rounding on a thin triangle from turning
  // it negative.
  gramDet = std::fabs(a * c - b * b);
  edgePlane0 = EdgePlane(n ^ V3(e0));
  reversedNormal = Dir(-n);
  planeDist = n * V3(T0);
  edgePlane2 = EdgePlane(n ^ V3(e2));
  // Planes are evaluated at p - T0. The other two edges pass through T0 and need no offset, but
  // this one starts at T1, which is T0 + e0.
  edgePlane2.w = -(V3(edgePlane2) * V3(e0));
  // e1 runs against the winding, so the factors are swapped to keep the plane facing inward.
  edgePlane1 = EdgePlane(V3(e1) ^ n);
  const float third = 0.33333334f;
  centroid = Vec4f((T0.x + T1.x + T2.x) * third, (T0.y + T1.y + T2.y) * third, (T0.z + T1.z + T2.z) * third,
                   (T0.w + T1.w + T2.w) * third);
  radius = 0.0f;
  for (const Vec4f* v : {&T0, &T1, &T2}) {
    const float l = Sqrt((V3(*v) - V3(centroid)).GetNorm2());
    if (l > radius) radius = l;
  }
}

// True means touching, even when pen already holds a deeper contact and stays as it is.
bool CompSphereVsFastTriPen(const Sphere_K& sphere, const CollisionFastTriangle_K& tri, PENETRATION& pen,
                            bool testOnly, float planeDistance) {
  const Vec3f& centre = sphere.center;
  const float r = sphere.radius;
  float s, t;
  const float sq = ClosestPoint(tri, V3(tri.T0) - centre, s, t);
  const Vec3f P = V3(tri.T0) + V3(tri.e0) * s + V3(tri.e1) * t;

  if (GetTriangleContactMode() == 1 || planeDistance > 0.0f) {
    if (sq > r * r) return false;
    if (testOnly) return true;
    const float depth = r - Sqrt(sq);
    if (depth >= pen.depth) {
      const Vec3f away = centre - P;
      // A centre on the triangle has no direction: its normal stays zero.
      const Vec3f n = away * RSqrt(away.GetNorm2());
      pen.depth = depth;
      pen.normal = Dir(n);
      pen.point = Dir(centre - n * r);
    }
    return true;
  }

  const Vec3f n = V3(tri.unitNormal);
  // With r = 0.5 and the centre 0.1 behind the face, k = -0.1 moves the point onto the centre:
  // depth 0.6 along the front normal. At 0.3 behind, k stops at -0.2, dist is 0.1 and the depth is
  // 0.4 out of the back.
  const float k = Clamp((centre - P) * n, -0.2f, 0.2f);
  const Vec3f pushed = P + n * k;
  const float dist = Sqrt((pushed - centre).GetNorm2());
  if (dist > r) return false;
  if (testOnly) return true;
  if (dist < 0.0001f) {
    const float depth = r + Sqrt((n * k).GetNorm2());
    if (depth > pen.depth) {
      pen.depth = depth;
      pen.normal = Dir(n);
      pen.point = Dir(centre - n * r);
    }
  } else {
    const float depth = r - dist;
    if (depth > pen.depth) {
      const Vec3f out = (centre - pushed) / dist;
      pen.depth = depth;
      pen.normal = Dir(out);
      pen.point = Dir(centre - out * r);
    }
  }
  return true;
}
