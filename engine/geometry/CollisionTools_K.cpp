/*
 * Tests segments, spheres and capsules against simple solids, edges and triangles. Some functions
 * only answer yes or no; those that fill a CollisionReport_K mostly refuse a contact farther than
 * the one held, so a report passed through many primitives ends with the nearest; the generators
 * in the last part add one contact per touching primitive to a list. Directions and axes must be
 * unit vectors, because their dot products are used as lengths without dividing. A test that fails
 * leaves the report or list as it was.
 */
#include "engine/geometry/CollisionTools_K.h"

#include <cmath>
#include <utility>

#include "engine/geometry/CollisionHit_K.h"

namespace {

using collision_hit_k::Accept;
using collision_hit_k::Dir4;

// v divided by its length, or the fallback when it has none.
inline Vec3f UnitOr(const Vec3f& v, const Vec3f& fallback) {
  const float k = Sqrt(v.GetNorm2());
  return k > 0.0f ? v / k : fallback;
}

// v times the reciprocal root of its squared length, or the fallback.
inline Vec3f EstimateUnitOr(Vec3f v, const Vec3f& fallback) {
  const float n2 = v.GetNorm2();
  return n2 > 0.0f ? v *= RSqrt(n2) : fallback;
}

inline Vec3f Perpendicular(const Vec3f& axis) {
  Vec3f a, b;
  axis.Get2OrthoVector(a, b);
  return a;
}

// n must be the normal for the winding a, b, c; p is inside when the three cross products point
// along it. The small negative limit lets a point on an edge count as inside despite rounding, so
// a segment does not slip between two triangles that share the edge.
inline bool InsideTri(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& n) {
  return ((a - p) ^ (b - p)) * n >= -0.0001f && ((b - p) ^ (c - p)) * n >= -0.0001f &&
         ((c - p) ^ (a - p)) * n >= -0.0001f;
}

// Box coordinates of p: offsets from the centre along the three axes.
inline Vec3f BoxCoords(const Vec3f& p, const Box_K& box) {
  const Vec3f v = p - box.GetCenter();
  return {v * box.GetAxis(0), v * box.GetAxis(1), v * box.GetAxis(2)};
}

inline float Coord(const Vec3f& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Signed amount by which l leaves the range -h to h: with h = 2, l = 5 gives 3, l = -3 gives -1
// and l = 1 gives 0.
inline float Excess(float l, float h) { return l < -h ? l + h : (l > h ? l - h : 0.0f); }

}  // namespace

bool SegmentVsSphere(const Segment_K& seg, const Sphere_K& sphere, CollisionReport_K& report) {
  const Vec3f& O = seg.origin;
  const Vec3f& d = seg.direction;
  const float r2 = sphere.radius * sphere.radius;
  const float p = (sphere.center - O) * d;
  const Vec3f F = O + d * p;
  const float e2 = (F - sphere.center).GetNorm2();
  if (e2 > r2) return false;
  // Entry is half a chord before F, the line's nearest point to the centre. A centre 10 ahead and
  // 3 off the line with radius 5 has a half chord of 4, so t = 6. An origin inside the sphere
  // gives a negative t, hence no hit.
  const float t = p - Sqrt(r2 - e2);
  if (!Accept(t, seg.length, report)) return false;
  const Vec3f P = O + d * t;
  report.Set(P, Dir4(UnitOr(P - sphere.center, COL_FALLBACK_NORMAL)), t);
  return true;
}

// Clamping to the segment's ends makes an origin inside the sphere count as touching here, unlike
// in the report form.
bool SegmentVsSphere(const Segment_K& seg, const Sphere_K& sphere) {
  const float t = Clamp((sphere.center - seg.origin) * seg.direction, 0.0f, seg.length);
  return (seg.origin + seg.direction * t - sphere.center).GetNorm2() <= sphere.radius * sphere.radius;
}

bool SphereVsSphere(const Sphere_K& a, const Sphere_K& b, CollisionReport_K& report) {
  const Vec3f v = a.center - b.center;
  const float v2 = v.GetNorm2();
  const float rs = a.radius + b.radius;
  if (v2 >= rs * rs) return false;
  const float k = Sqrt(v2);
  // Distance from a's centre to b's surface: radii 2 and 3 with centres 4 apart give 1. It is
  // negative once a's centre is inside b.
  const float param = k - b.radius;
  if (!(param <= report.distance)) return false;
  const Vec3f n = k > 0.0f ? v / k : COL_FALLBACK_NORMAL;
  report.Set(b.center + n * b.radius, Dir4(n), param);
  return true;
}

bool SphereVsSphere(const Sphere_K& a, const Sphere_K& b) {
  const float rs = a.radius + b.radius;
  return (a.center - b.center).GetNorm2() < rs * rs;
}

// Projects the path onto the base plane, where the cylinder is a circle around B, then tries the
// end cap facing the path and after it the side wall. A path that starts inside gets no hit.
bool SegmentVsCylindre(const Segment_K& seg, const Cylindre_K& cyl, CollisionReport_K& report) {
  const Vec3f& O = seg.origin;
  const Vec3f& d = seg.direction;
  const Vec3f& B = cyl.base;
  const Vec3f& a = cyl.axis;
  const float L = seg.length;
  const float R2 = cyl.radius * cyl.radius;
  const Vec3f end = O + d * L;
  const Vec3f Q0 = O - a * ((O - B) * a);
  const Vec3f Q1 = end - a * ((end - B) * a);
  Vec3f D = Q1 - Q0;
  const float Lp = Sqrt(D.GetNorm2());
  if (Lp > 0.000001f) D /= Lp;
  const float p = (B - Q0) * D;
  const Vec3f F = Q0 + D * p;
  const float e2 = (F - B).GetNorm2();
  // The line misses the circle, so neither cap nor wall can be met. For a path along the axis D is
  // next to zero and F is Q0, so the test still holds.
  if (e2 > R2) return false;

  const float g = d * a;
  if (g > 0.0f) {
    const float k = (O - B) * a;
    if (k < 0.0f) {
      const float t = -k / g;
      // From below, the wall cannot be reached before the base plane is crossed, so a refused t
      // ends the whole test. A crossing outside the disc goes on to the wall.
      if (!Accept(t, L, report)) return false;
      const Vec3f P = O + d * t;
      if ((P - B).GetNorm2() < R2) {
        report.Set(P, Dir4(-a), t);
        return true;
      }
    }
  } else {
    const Vec3f T = B + a * cyl.height;
    const float k = (O - T) * a;
    if (k > 0.0f) {
      // For a path square to the axis g is zero and t infinite, which Accept refuses: above the
      // top there is nothing to hit.
      const float t = -k / g;
      if (!Accept(t, L, report)) return false;
      const Vec3f P = O + d * t;
      if ((P - T).GetNorm2() < R2) {
        report.Set(P, Dir4(a), t);
        return true;
      }
    }
  }

  // A path along the axis has no projected length: it can only meet a cap.
  if (!(Lp > 0.000001f)) return false;
  const float along = p - Sqrt(R2 - e2);
  // along is measured in the base plane; L / Lp turns it back into a distance on the path. With L
  // = 10 and Lp = 6, along = 3 becomes t = 5.
  const float t = along * L / Lp;
  if (!Accept(t, L, report)) return false;
  const Vec3f P = O + d * t;
  const float h = (P - B) * a;
  if (h < 0.0f || h > cyl.height) return false;
  report.Set(P, Dir4(EstimateUnitOr(Q0 + D * along - B, Perpendicular(a))), t);
  return true;
}

// A centre beyond an end plane is measured to that cap's disc, one between the planes to the side
// wall only.
bool SphereVsCylindre(const Sphere_K& sphere, const Cylindre_K& cyl, CollisionReport_K& report) {
  const Vec3f& c = sphere.center;
  const Vec3f& B = cyl.base;
  const Vec3f& a = cyl.axis;
  const float r = sphere.radius;
  const float R = cyl.radius;
  const float s = (c - B) * a;
  if (s < 0.0f || s > cyl.height) {
    // Signed height past the nearer end, so that c - a * off lands on the end plane: s = 12 over a
    // height of 10 gives 2, and s = -3 stays -3.
    const float off = s < 0.0f ? s : s - cyl.height;
    const Vec3f E = s < 0.0f ? B : B + a * cyl.height;
    const Vec3f F = c - a * off;
    const Vec3f radial = F - E;
    const float m = Sqrt(radial.GetNorm2());
    // Over the disc the nearest point is straight below the centre; outside it, the rim. With R =
    // 3 and a centre 4 from the axis and 1 above the top, q is on the rim and k is the root of 2.
    const Vec3f q = (m < 0.000001f || m <= R) ? F : E + radial * (R / m);
    // The centre lies off the disc's plane, so k is never zero.
    const float k = Sqrt((c - q).GetNorm2());
    if (k >= r) return false;
    if (!(k <= report.distance)) return false;
    report.Set(q, Dir4((c - q) / k), k);
    return true;
  }
  const Vec3f F = B + a * s;
  const Vec3f radial = c - F;
  const float m = Sqrt(radial.GetNorm2());
  if (m >= r + R) return false;
  const float param = m - R;
  if (!(param <= report.distance)) return false;
  const Vec3f u = m > 0.0f ? radial / m : Perpendicular(a);
  report.Set(F + u * R, Dir4(u), param);
  return true;
}

bool SphereVsBox(const Sphere_K& sphere, const Box_K& box, CollisionReport_K& report) {
  const Vec3f& c = sphere.center;
  const float r = sphere.radius;
  const float r2 = r * r;
  const Vec3f l = BoxCoords(c, box);
  const Vec3f h = box.GetHalf();
  float excess[3];
  float q = 0.0f;
  for (int i = 0; i < 3; ++i) {
    excess[i] = Excess(Coord(l, i), Coord(h, i));
    q += excess[i] * excess[i];
    // The sum can only grow, so the remaining axes cannot bring it back under r2.
    if (q > r2) return false;
  }
  if (q > 0.00001f) {
    const float k = Sqrt(q);
    if (!(k <= report.distance)) return false;
    // The excesses are the offset from the box in its own axes, and this turns them back to world
    // directions: 3, 0 and 4 give k = 5 and weights 0.6, 0 and 0.8.
    const Vec3f n = (box.GetAxis(0) * excess[0] + box.GetAxis(1) * excess[1] + box.GetAxis(2) * excess[2]) / k;
    report.Set(c - n * k, Dir4(n), k);
    return true;
  }
  // The centre is inside, or within about 0.003 of the surface: push out
  // through the nearest face.
  float best = 1e6f;
  int axis = 0;
  for (int i = 0; i < 3; ++i) {
    const float li = Coord(l, i);
    // Depth to the nearer of the axis's two faces. With half sizes 4, 2, 3 and the centre at 1,
    // -1.5, 0 the depths are 3, 0.5 and 3, so the normal is minus the second axis.
    const float depth = li > 0.0f ? Coord(h, i) - li : Coord(h, i) + li;
    if (depth < best) {
      best = depth;
      axis = i;
    }
  }
  // Its distance is depth + r, positive, unlike the other static tests:
  // callers read it as the push needed to bring the sphere out.
  const float param = best + r;
  if (!(param <= report.distance)) return false;
  const Vec3f n = Coord(l, axis) < 0.0f ? -box.GetAxis(axis) : box.GetAxis(axis);
  report.Set(c - n * ((best + 2.0f * r) * 0.5f), Dir4(n), param);
  return true;
}

bool SphereVsBox(const Sphere_K& sphere, const Box_K& box) {
  const float r2 = sphere.radius * sphere.radius;
  const Vec3f l = BoxCoords(sphere.center, box);
  const Vec3f h = box.GetHalf();
  float q = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float e = Excess(Coord(l, i), Coord(h, i));
    q += e * e;
    if (q > r2) return false;
  }
  return true;
}

// Cuts the segment with the three pairs of faces, t running from 0 to 1 over its length. low and
// high start outside that range, so they limit nothing until an axis has been handled.
bool SegmentVsBox(const Segment_K& seg, const Box_K& box) {
  const Vec3f o = BoxCoords(seg.origin, box);
  const Vec3f h = box.GetHalf();
  float low = -2.0f, high = 2.0f;
  for (int i = 0; i < 3; ++i) {
    const float oi = Coord(o, i);
    const float hi = Coord(h, i);
    const float vi = seg.length * (box.GetAxis(i) * seg.direction);
    // Running parallel to these faces, the segment is between them for its whole length or misses
    // the box; dividing by vi would be meaningless.
    if (vi == 0.0f) {
      if (oi < -hi || oi > hi) return false;
      continue;
    }
    // With oi = -3, hi = 1 and vi = 4 the crossings are at 1 and 0.5. fmin and fmax sort them, as
    // the order depends on the sign of vi.
    const float t1 = (hi - oi) / vi;
    const float t2 = (-hi - oi) / vi;
    low = std::fmax(low, std::fmin(t1, t2));
    high = std::fmin(high, std::fmax(t1, t2));
    if (low > high || high < 0.0f || low > 1.0f) return false;
  }
  return true;
}

bool PointVsBox(const Vec3f& p, const Box_K& box) {
  const Vec3f l = BoxCoords(p, box);
  const Vec3f h = box.GetHalf();
  for (int i = 0; i < 3; ++i)
    if (Coord(l, i) < -Coord(h, i) || Coord(l, i) > Coord(h, i)) return false;
  return true;
}

// Adding the sphere's radius to the capsule's reduces this to a point against a segment. The
// endless line is tried first, and past either end the distance to that end decides.
bool SphereVsCapsule(const Sphere_K& sphere, const Capsule_K& capsule) {
  const Vec3f& c = sphere.center;
  const Vec3f& O = capsule.origin;
  const Vec3f& d = capsule.direction;
  const float p = (c - O) * d;
  const float R = sphere.radius + capsule.radius;
  const float R2 = R * R;
  if ((O + d * p - c).GetNorm2() > R2) return false;
  if (p < 0.0f) return (O - c).GetNorm2() < R2;
  if (p > capsule.length) return (O + d * capsule.length - c).GetNorm2() < R2;
  return true;
}

namespace {

// The ground-plane form: only x and z enter, and the direction is not made
// unit again in the plane, so p stays the 3D parameter (a coarse prefilter).
bool ColumnVsPath(const Vec3f& c, const Vec3f& O, const Vec3f& d, float length, float R) {
  const float R2 = R * R;
  // A vertical path has d.x and d.z zero, so p is 0 and only the origin's ground distance counts.
  const float p = (c.x - O.x) * d.x + (c.z - O.z) * d.z;
  auto plane2 = [&c](float x, float z) { return (x - c.x) * (x - c.x) + (z - c.z) * (z - c.z); };
  if (plane2(O.x + d.x * p, O.z + d.z * p) > R2) return false;
  if (p < 0.0f) return plane2(O.x, O.z) < R2;
  if (p > length) return plane2(O.x + d.x * length, O.z + d.z * length) < R2;
  return true;
}

}  // namespace

bool CylinderSphereVsSegment(const Sphere_K& sphere, const Segment_K& seg) {
  return ColumnVsPath(sphere.center, seg.origin, seg.direction, seg.length, sphere.radius);
}

bool CylinderSphereVsCapsule(const Sphere_K& sphere, const Capsule_K& capsule) {
  return ColumnVsPath(sphere.center, capsule.origin, capsule.direction, capsule.length,
                      sphere.radius + capsule.radius);
}

// The obstacle is a vertical strip rising without end from the edge. For A = (0, 0, 0), B = (4, 2,
// 0) and a centre at (2, 5, 1), t is 0.5 and h is 4, so q = (2, 5, 0), the distance is 1 and the
// normal is +z.
bool SphereVsEdge(const Sphere_K& sphere, const Vec4f& a4, const Vec4f& b4, CollisionReport_K& report) {
  const Vec3f& c = sphere.center;
  const Vec3f A = a4.Xyz(), B = b4.Xyz();
  const Vec3f AB = B - A;
  const Vec3f e(AB.x, 0.0f, AB.z);
  const float e2 = e.GetNorm2();
  // A vertical edge has no ground-plane direction: measure from its foot.
  const float t = e2 > 0.0f ? ((c - A) * e) / e2 : 0.0f;
  const float h = c.y - A.y - t * AB.y;
  const float tc = Clamp(t, 0.0f, 1.0f);
  // Below the edge the strip has ended, so the nearest point is on the edge itself.
  const float hc = h < 0.0f ? 0.0f : h;
  const Vec3f q = A + AB * tc + Vec3f(0.0f, hc, 0.0f);
  const float k2 = (c - q).GetNorm2();
  if (k2 > sphere.radius * sphere.radius) return false;
  // The normal is the strip plane's, from the unclamped construction, also
  // beyond the edge's ends or below it.
  const Vec3f nv = c - (A + AB * t + Vec3f(0.0f, h, 0.0f));
  const float n2 = nv.GetNorm2();
  Vec3f n;
  // Close to the strip's plane the estimate is not trusted, but the vector
  // still tells the centre's side: it is normalised exactly.
  if (n2 > 0.000001f)
    n = nv * RSqrt(n2);
  else if (n2 > 0.0f)
    n = nv / Sqrt(n2);
  else
    n = e2 > 0.0f ? (e ^ COL_FALLBACK_NORMAL) * RSqrt(e2) : COL_FALLBACK_NORMAL;  // centre in the strip's plane
  report.Set(q, Dir4(n), Sqrt(k2));
  return true;
}

// One-sided: an origin on or behind the plane never hits. With s = 6 and n * direction = -0.5, t
// is 12; a path leaving the plane gives a negative t and a parallel one an infinite t, both
// refused by Accept.
bool SegmentVsTri(const Segment_K& seg, const Vec4f& a4, const Vec4f& b4, const Vec4f& c4,
                  CollisionReport_K& report) {
  const Vec3f A = a4.Xyz(), B = b4.Xyz(), C = c4.Xyz();
  Vec3f n = (B - A) ^ (C - A);
  const float k = Sqrt(n.GetNorm2());
  if (k <= 0.000001f) return false;
  n /= k;
  const float s = n * seg.origin - n * A;
  if (s <= 0.0f) return false;
  const float t = -s / (n * seg.direction);
  if (!Accept(t, seg.length, report)) return false;
  const Vec3f P = seg.origin + seg.direction * t;
  if (!InsideTri(P, A, B, C, n)) return false;
  report.Set(P, Dir4(n), t);
  return true;
}

bool SegmentVsTri(const Segment_K& seg, const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c,
                  CollisionReport_K& report) {
  Vec4f A, B, C;
  Vec3f_S16_K::Get(a, b, c, A, B, C);
  return SegmentVsTri(seg, A, B, C, report);
}

// The obstacle is the strip rising from the edge along up, and it is hit from both sides. An edge
// parallel to up makes n zero and t a NaN, which Accept refuses, so the division by the normal's
// length is not reached.
bool SegmentVsInfinySeg(const Segment_K& seg, const Vec4f& a4, const Vec4f& b4, CollisionReport_K& report) {
  const Vec3f A = a4.Xyz(), B = b4.Xyz();
  const Vec3f& up = COL_FALLBACK_NORMAL;
  const Vec3f e = B - A;
  const Vec3f n = e ^ up;
  const float s = n * seg.origin - n * A;
  const float t = -s / (n * seg.direction);
  if (!Accept(t, seg.length, report)) return false;
  const Vec3f P = seg.origin + seg.direction * t;
  // In order: P is not below the edge, not before A and not past B.
  if ((e ^ (P - A)) * n < -0.0001f || ((P - A) ^ up) * n < -0.0001f || (up ^ (P - B)) * n < -0.0001f) return false;
  const Vec3f facing = s >= 0.0f ? n : -n;
  report.Set(P, Dir4(facing / Sqrt(facing.GetNorm2())), t);
  return true;
}

// Takes both as endless lines. The result is signed unless they are parallel: a line along x
// through the origin and one along y through (0, 0, 3) give -3. Swapping the two flips both w and
// between, so the sign stays.
float DistLineLine(const Segment_K& l1, const Segment_K& l2) {
  const Vec3f w = l2.direction ^ l1.direction;
  const float k = Sqrt(w.GetNorm2());
  const Vec3f between = l2.origin - l1.origin;
  if (k < 0.000001f) {
    const Vec3f v = between - l1.direction * (between * l1.direction);
    return Sqrt(v.GetNorm2());
  }
  return between * w / k;
}

bool SegmentVsBoxNew(const Segment_K& seg, const Box_K& box, CollisionReport_K& report) {
  const Vec3f rel = seg.origin - box.GetCenter();
  float o[3], u[3], sign[3];
  for (int i = 0; i < 3; ++i) {
    o[i] = rel * box.GetAxis(i);
    u[i] = seg.direction * box.GetAxis(i);
    // Mirrored so that the segment runs towards +; the face it meets then
    // faces against it.
    sign[i] = -1.0f;
    if (u[i] < 0.0f) {
      o[i] = -o[i];
      u[i] = -u[i];
      sign[i] = 1.0f;
    }
  }
  const Vec3f h = box.GetHalf();
  const float half[3] = {h.x, h.y, h.z};
  // Every axis now runs towards +, so an origin past the + face only moves away; one short of the
  // - face can still arrive unless it does not move on that axis.
  for (int i = 0; i < 3; ++i)
    if (o[i] > half[i] || (o[i] < -half[i] && u[i] == 0.0f)) return false;
  float start = -1e10f, end = 1e10f;
  int startAxis = -1, endAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (u[i] == 0.0f) continue;
    // The last near face crossed is the entry and the first far face the exit. With o = -5, half =
    // 2 and u = 0.5 they lie at 6 and 14.
    const float t1 = (-half[i] - o[i]) / u[i];
    if (t1 > start) {
      start = t1;
      startAxis = i;
    }
    const float t2 = (half[i] - o[i]) / u[i];
    if (t2 < end) {
      end = t2;
      endAxis = i;
    }
  }
  if (start > end) return false;
  // From inside, the face it leaves by.
  const bool entering = start >= 0.0f;
  const float t = entering ? start : end;
  const int axis = entering ? startAxis : endAxis;
  if (t < 0.0f || t > seg.length || axis < 0) return false;
  // Strict, unlike Accept: on a tie the stored contact stays.
  if (!(t < report.distance)) return false;
  // The sign turns the normal against the travel, so for a segment leaving from inside it points
  // back into the box.
  report.Set(seg.origin + seg.direction * t, Dir4(box.GetAxis(axis) * sign[axis]), t);
  return true;
}

bool SegmentVsBox(const Segment_K& seg, const Box_K& box, CollisionReport_K& report) {
  return SegmentVsBoxNew(seg, box, report);
}

// ------------------------------------------------------ contact generators

namespace {

ColSphereResult_K& NewContact(ColSphereResultArray_K& out, const Vec3f& point, const Vec3f& normal, float distance,
                              uint64_t flags) {
  ColSphereResult_K& c = out.AddNew();
  c.point = point;
  c.distance = distance;
  c.normal = normal;
  // A null node marks the contact as still local; UpdateLocalCollisionSphereSA relies on it to see
  // whether the last slot of a full list was overwritten. The slot may hold an old contact, so the
  // other fields are reset as well.
  c.node = nullptr;
  c.object = nullptr;
  c.flags = flags;
  c.index = 0;
  return c;
}

}  // namespace

bool SphereVsSphere(const Sphere_K& s, const Sphere_K& o, ColSphereResultArray_K& out, uint64_t flags) {
  const Vec3f d = s.center - o.center;
  const float d2 = d.GetNorm2();
  const float rs = s.radius + o.radius;
  if (!(d2 < rs * rs)) return false;
  const float L = Sqrt(d2);
  // Centres this close give no dependable direction, so a fixed unit vector is used.
  const Vec3f n = L > 0.000001f ? d / L : Vec3f(0, 0, 1);
  NewContact(out, o.center + n * o.radius, n, L - o.radius, flags);
  return true;
}

bool SphereVsCylindre(const Sphere_K& s, const Cylindre_K& cyl, ColSphereResultArray_K& out, uint64_t flags) {
  const Vec3f& A = cyl.axis;
  const float h = A * (s.center - cyl.base);
  if (h < 0.0f || h > cyl.height) {
    const Vec3f B = h < 0.0f ? cyl.base : cyl.base + A * cyl.height;
    const float off = h < 0.0f ? h : h - cyl.height;
    Vec3f q = s.center - A * off;
    const float m = Sqrt((q - B).GetNorm2());
    if (m >= 0.000001f && m > cyl.radius) q = B + (q - B) * (cyl.radius / m);
    const float L = Sqrt((s.center - q).GetNorm2());
    if (!(L < s.radius)) return false;
    // Off the disc's plane, so L is not zero.
    NewContact(out, q, (s.center - q) / L, L, flags);
    return true;
  }
  const Vec3f p = cyl.base + A * h;
  const Vec3f radial = s.center - p;
  const float L = Sqrt(radial.GetNorm2());
  if (!(L < s.radius + cyl.radius)) return false;
  // On the axis itself any perpendicular is as good as another.
  const Vec3f n = L > 0.0f ? radial / L : Perpendicular(A);
  NewContact(out, p + n * cyl.radius, n, L - cyl.radius, flags);
  return true;
}

bool SphereVsBox(const Sphere_K& s, const Box_K& box, ColSphereResultArray_K& out, uint64_t flags) {
  const float r2 = s.radius * s.radius;
  const Vec3f l = BoxCoords(s.center, box);
  const Vec3f h = box.GetHalf();
  float e[3];
  float q = 0.0f;
  for (int i = 0; i < 3; ++i) {
    e[i] = Excess(Coord(l, i), Coord(h, i));
    q += e[i] * e[i];
    if (q > r2) return false;
  }
  if (q > 0.00001f) {
    const float L = Sqrt(q);
    const Vec3f n = (box.GetAxis(0) * e[0] + box.GetAxis(1) * e[1] + box.GetAxis(2) * e[2]) / L;
    NewContact(out, s.center - n * L, n, L, flags);
    return true;
  }
  float best = 1e6f;
  int axis = 0;
  for (int i = 0; i < 3; ++i) {
    const float li = Coord(l, i);
    const float depth = li > 0.0f ? Coord(h, i) - li : Coord(h, i) + li;
    if (depth < best) {
      best = depth;
      axis = i;
    }
  }
  // A centre on the box's centre still leaves through a face: a unit normal.
  const Vec3f n = Coord(l, axis) < 0.0f ? -box.GetAxis(axis) : box.GetAxis(axis);
  // Minus best keeps the list's sign rule, negative for a centre inside the obstacle; the report
  // form stores best + r instead.
  NewContact(out, s.center - n * ((s.radius + best) * 0.5f), n, -best, flags);
  return true;
}

// One-sided: a centre on or behind the plane gives no contact. The centre is dropped onto the
// plane at P, and if P is outside the triangle the nearest edge point takes its place.
bool SphereVsTri(const Sphere_K& s, const Vec4f& a4, const Vec4f& b4, const Vec4f& c4, ColSphereResultArray_K& out,
                 uint64_t flags) {
  const Vec3f a = a4.Xyz(), b = b4.Xyz(), c = c4.Xyz();
  const Vec3f n = (b - a) ^ (c - a);
  const float sigma = n * (s.center - a);
  if (sigma <= 0.0f) return false;
  const float k = Sqrt(n.GetNorm2());
  // sigma still carries the factor k, so the radius is scaled by it and far spheres are turned
  // away before any division.
  if (k <= 0.000001f || sigma > s.radius * k) return false;
  const Vec3f u = n / k;
  const float delta = sigma / k;
  const Vec3f P = s.center - u * delta;
  const Vec3f corners[3] = {a, b, c};
  bool failed = false;
  float best2 = 0.0f;
  Vec3f bestQ = P;
  for (int i = 0; i < 3; ++i) {
    const Vec3f& e0 = corners[i];
    const Vec3f& e1 = corners[(i + 1) % 3];
    if (!(((e0 - P) ^ (e1 - P)) * u < 0.0f)) continue;
    // Near an obtuse corner the sphere can lie outside two edges; the
    // nearer of their closest points is the contact.
    const Vec3f e = e1 - e0;
    // The check on k has ruled out corners that coincide, so the edge's length is not zero.
    const float t = Clamp(((s.center - e0) * e) / e.GetNorm2(), 0.0f, 1.0f);
    const Vec3f Q = e0 + e * t;
    const float d2 = (s.center - Q).GetNorm2();
    if (!failed || d2 < best2) {
      best2 = d2;
      bestQ = Q;
    }
    failed = true;
  }
  if (failed) {
    if (best2 > s.radius * s.radius) return false;
    // An edge contact keeps the face normal, not the direction to the edge: a centre 3 above the
    // plane and 4 outside the edge stores distance 5 with normal u.
    NewContact(out, bestQ, u, Sqrt(best2), flags);
    return true;
  }
  NewContact(out, P, u, delta, flags);
  return true;
}

bool SphereVsTri(const Sphere_K& s, const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c,
                 ColSphereResultArray_K& out, uint64_t flags) {
  Vec4f A, B, C;
  Vec3f_S16_K::Get(a, b, c, A, B, C);
  return SphereVsTri(s, A, B, C, out, flags);
}
