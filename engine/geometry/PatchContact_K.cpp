#include "engine/geometry/PatchContact_K.h"

#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MovingSphere_K.h"

namespace {

constexpr long kMaxPieces = kMaxBezierPieces;

// The parts of one patch slot: the (L + 1)^2 grid points, three vectors per
// quad (sphere, first and second normal), the L edges along row 0, then per
// row its column-0 edge and three edges per quad (right column, lower row,
// the diagonal G[r][c+1]-G[r+1][c]).
struct SlotView {
  Vec4f* slot;
  long L, n;
  SlotView(Vec4f* s, long lod) : slot(s), L(lod), n(lod + 1) {}
  Vec4f& Grid(long r, long c) const { return slot[r * n + c]; }
  Vec3f G(long r, long c) const { return Grid(r, c).Xyz(); }
  const Vec4f* Quad(long r, long c) const { return slot + n * n + 3 * (r * L + c); }
  const Vec4f& RowZero(long c) const { return slot[n * n + 3 * L * L + c]; }
  const Vec4f* Row(long r) const { return slot + n * n + 3 * L * L + L + r * (1 + 3 * L); }
  const Vec4f& ColumnZero(long r) const { return Row(r)[0]; }
  const Vec4f& Right(long r, long c) const { return Row(r)[1 + 3 * c]; }
  const Vec4f& Lower(long r, long c) const { return Row(r)[2 + 3 * c]; }
};

inline bool IsZero(const Vec4f& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The corners of triangle k (0 or 1) of quad (r, c), in the order whose
// cross product gives its stored normal.
void Triangle(const SlotView& v, long r, long c, int k, Vec3f (&t)[3]) {
  t[0] = v.G(r, c);
  t[1] = k == 0 ? v.G(r + 1, c) : v.G(r + 1, c + 1);
  t[2] = k == 0 ? v.G(r + 1, c + 1) : v.G(r, c + 1);
}

// (V_k - p) x (V_k+1 - p) . n for edge k.
inline float EdgeSide(const Vec3f (&t)[3], int k, const Vec3f& p, const Vec3f& n) {
  return ((t[k] - p) ^ (t[(k + 1) % 3] - p)) * n;
}

// The moving sphere's face test: how far outside an edge (twice the signed
// sub-area) its centre still counts as inside.
constexpr float kInsideTolerance = -1e-4f;

inline bool Outside(const Vec3f (&t)[3], int k, const Vec3f& p, const Vec3f& n) {
  return EdgeSide(t, k, p, n) < kInsideTolerance;
}

// The static sphere's and the segment's inside test. A point on the edge two
// triangles share must fall in one of them whatever the rounding, or a ray
// through the seam falls through; that seam is a distance from the edge, the
// same on small quads as on large ones (an area would grow the overhang as
// the quads shrink).
constexpr float kSeam = 1e-5f;

inline bool BeyondEdge(const Vec3f (&t)[3], int k, const Vec3f& p, const Vec3f& n) {
  const float side = EdgeSide(t, k, p, n);
  if (side >= 0.0f) return false;
  // The side is the distance from the edge's line times the edge's length.
  const float length2 = (t[(k + 1) % 3] - t[k]).GetNorm2();
  // Squared, away from the seam's width, the answer needs no root: rounding
  // moves either side by far less than the margins.
  const float side2 = side * side, seam2 = kSeam * kSeam * length2;
  if (side2 > seam2 * 1.001f) return true;
  if (side2 < seam2 * 0.999f) return false;
  return side < -kSeam * Sqrt(length2);
}

// The point of segment a-b nearest to q.
Vec3f NearestOnEdge(const Vec3f& a, const Vec3f& b, const Vec3f& q) {
  const Vec3f e = b - a;
  const float e2 = e.GetNorm2();
  const float t = e2 > 0.0f ? Clamp(((q - a) * e) / e2, 0.0f, 1.0f) : 0.0f;
  return a + e * t;
}

Vec4f UnitWithLength(const Vec3f& v) {
  const float len = Sqrt(v.GetNorm2());
  if (len <= 1e-6f) return Vec4f(0, 0, 0, 0);
  const Vec3f u = v * (1.0f / len);
  return Vec4f(u.x, u.y, u.z, len);
}

// fu and fv solving x - o = fu a + fv b as nearly as the plane allows.
void SolvePlane(const Vec3f& x, const Vec3f& o, const Vec3f& a, const Vec3f& b, float& fu, float& fv) {
  const Vec3f d = x - o;
  const float aa = a * a, ab = a * b, bb = b * b, da = d * a, db = d * b;
  const float det = aa * bb - ab * ab;
  if (!(std::fabs(det) > 1e-12f)) {
    fu = fv = 0.0f;
    return;
  }
  fu = (da * bb - db * ab) / det;
  fv = (db * aa - da * ab) / det;
}

// The surface coordinates of point x on quad (r, c): its place in the
// triangle of the quad it lies in (in the cut the faces use), as grid
// coordinates, u along the columns and v along the rows.
void QuadCoords(const SlotView& v, long r, long c, const Vec3f& x, float& u, float& w) {
  const Vec3f o = v.G(r, c), lower = v.G(r + 1, c), across = v.G(r + 1, c + 1), right = v.G(r, c + 1);
  float fu, fv;
  // Triangle 1 holds fu <= fv: o + fv (lower - o) + fu (across - lower).
  SolvePlane(x, o, lower - o, across - lower, fv, fu);
  // Triangle 2 the rest: o + fu (right - o) + fv (across - right).
  if (fu > fv) SolvePlane(x, o, right - o, across - right, fu, fv);
  const float L = static_cast<float>(v.L);
  u = (static_cast<float>(c) + Clamp(fu, 0.0f, 1.0f)) / L;
  w = (static_cast<float>(r) + Clamp(fv, 0.0f, 1.0f)) / L;
}

#if defined(__SSE__)
// Four vectors side by side, a component a register: four quads of a row.
struct Lanes3 {
  __m128 x, y, z;
};

// The vectors p[0], p[stride], p[2 stride], p[3 stride]; also their w.
inline Lanes3 Load4(const Vec4f* p, long stride, __m128* w = nullptr) {
  __m128 a = _mm_loadu_ps(&p[0].x), b = _mm_loadu_ps(&p[stride].x), c = _mm_loadu_ps(&p[2 * stride].x),
         d = _mm_loadu_ps(&p[3 * stride].x);
  _MM_TRANSPOSE4_PS(a, b, c, d);
  if (w) *w = d;
  return {a, b, c};
}

// Vec3f's operations lane by lane, in the same order.
inline Lanes3 operator-(const Lanes3& a, const Lanes3& b) {
  return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}
inline __m128 Dot(const Lanes3& a, const Lanes3& b) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline Lanes3 Cross(const Lanes3& a, const Lanes3& b) {
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)), _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
          _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
inline Lanes3 Splat(const Vec3f& v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

// BeyondEdge in every lane (the root taken in all of them).
inline __m128 BeyondEdge4(const Lanes3& a, const Lanes3& b, const Lanes3& p, const Lanes3& n) {
  const __m128 side = Dot(Cross(a - p, b - p), n);
  const Lanes3 e = b - a;
  const __m128 seam = _mm_mul_ps(_mm_set1_ps(-kSeam), _mm_sqrt_ps(Dot(e, e)));
  return _mm_and_ps(_mm_cmplt_ps(side, _mm_setzero_ps()), _mm_cmplt_ps(side, seam));
}
#endif

}  // namespace

// ---------------------------------------------------------------- curves

Vec3f BezierEdgeAt(const Vec3f& p0, const Vec3f& c0, const Vec3f& c1, const Vec3f& p1, float t) {
  const Vec3f A = p1 - p0 + (c0 - c1) * 3.0f;
  const Vec3f B = (p0 - c0 * 2.0f + c1) * 3.0f;
  const Vec3f C = (c0 - p0) * 3.0f;
  return ((A * t + B) * t + C) * t + p0;
}

void SampleBezierEdge(const Vec3f& p0, const Vec3f& c0, const Vec3f& c1, const Vec3f& p1, long pieces, Vec3f* out) {
  const float h = 1.0f / static_cast<float>(pieces);
  out[0] = p0;
  for (long i = 1; i < pieces; ++i) out[i] = BezierEdgeAt(p0, c0, c1, p1, static_cast<float>(i) * h);
  out[pieces] = p1;
}

long BezierPieces(float step) {
  if (!(step > 0.0f)) return 1;
  const float n = std::round(1.0f / step);
  if (!(n >= 1.0f)) return 1;
  return n > static_cast<float>(kMaxPieces) ? kMaxPieces : static_cast<long>(n);
}

bool LineVsSplineCollide(const Segment_K& segment, const Vec3f& p0, const Vec3f& c0, const Vec3f& c1,
                         const Vec3f& p1, CollisionReport_K& report, float step) {
  const long pieces = BezierPieces(step);
  Vec3f points[kMaxPieces + 1];
  SampleBezierEdge(p0, c0, c1, p1, pieces, points);
  bool hit = false;
  for (long i = 1; i <= pieces; ++i)
    hit = SegmentVsInfinySeg(segment, Vec4f(points[i - 1]), Vec4f(points[i]), report) || hit;
  return hit;
}

// ------------------------------------------------------------ patch tests

bool SphereVsPatch(const Sphere_K& sphere, Vec4f* slot, ColSphereResultArray_K& contacts, long L, uint64_t flags) {
  if (!slot || L < 1) return false;
  const SlotView v(slot, L);
  const Vec3f& Q = sphere.center;
  const float rho = sphere.radius;
  bool added = false;
  for (long r = 0; r < L; ++r)
    for (long c = 0; c < L; ++c) {
      const Vec4f* quad = v.Quad(r, c);
      const float reach = rho + quad[0].w;
      if (!((Q - quad[0].Xyz()).GetNorm2() < reach * reach)) continue;
      for (int k = 0; k < 2; ++k) {
        const Vec4f& n4 = quad[1 + k];
        if (IsZero(n4)) continue;
        const Vec3f n = n4.Xyz();
        Vec3f t[3];
        Triangle(v, r, c, k, t);
        const float d = n * (Q - t[0]);
        if (d > rho || d < -rho) continue;
        const Vec3f p = Q - n * d;
        Vec3f point = p;
        float distance = d;
        const bool failed[3] = {BeyondEdge(t, 0, p, n), BeyondEdge(t, 1, p, n), BeyondEdge(t, 2, p, n)};
        if (failed[0] || failed[1] || failed[2]) {
          if (d < 0.0f) continue;
          // The nearest of the edges the centre lies beyond: the first one can
          // miss the triangle's nearest point beside an obtuse corner.
          float best = -1.0f;
          for (int e = 0; e < 3; ++e) {
            if (!failed[e]) continue;
            const Vec3f q = NearestOnEdge(t[e], t[(e + 1) % 3], Q);
            const float q2 = (Q - q).GetNorm2();
            if (best < 0.0f || q2 < best) {
              best = q2;
              point = q;
            }
          }
          if (best > rho * rho) continue;
          distance = d > 0.0f ? Sqrt(best) : 0.0f;
        }
        ColSphereResult_K& contact = contacts.AddNew();
        contact.point = point;
        contact.distance = distance;
        contact.normal = n;
        contact.flags = flags;
        added = true;
      }
    }
  return added;
}

bool LineVsPatch(const Segment_K& segment, Vec4f* slot, CollisionReport_K& report, long L) {
  if (!slot || L < 1) return false;
  const SlotView v(slot, L);
  const Vec3f& O = segment.origin;
  const Vec3f& u = segment.direction;
  bool hit = false;
#if defined(__SSE__)
  // Four quads of a row at a time, both triangles' tests in every lane; the
  // hits are then taken in the order of one at a time, quad after quad and
  // triangle 1 before 2, each only when nearer than the report's. Lanes past
  // the row's end read vectors after it (still inside the slot) and are
  // never taken.
  const Lanes3 o = Splat(O), dir = Splat(u);
  const __m128 length = _mm_set1_ps(segment.length), zero = _mm_setzero_ps();
  for (long r = 0; r < L; ++r)
    for (long c0 = 0; c0 < L; c0 += 4) {
      const long count = L - c0 < 4 ? L - c0 : 4;
      const Lanes3 A = Load4(&v.Grid(r, c0), 1), B = Load4(&v.Grid(r, c0 + 1), 1);
      const Lanes3 D = Load4(&v.Grid(r + 1, c0), 1), E = Load4(&v.Grid(r + 1, c0 + 1), 1);
      int met[2];
      float along[2][4], at[2][3][4];
      for (int k = 0; k < 2; ++k) {
        const Lanes3 n = Load4(v.Quad(r, c0) + 1 + k, 3);
        const Lanes3& t1 = k == 0 ? D : E;
        const Lanes3& t2 = k == 0 ? E : B;
        const __m128 d0 = Dot(n, o - A);
        const __m128 a = _mm_div_ps(_mm_sub_ps(zero, d0), Dot(n, dir));
        const Lanes3 p{_mm_add_ps(o.x, _mm_mul_ps(dir.x, a)), _mm_add_ps(o.y, _mm_mul_ps(dir.y, a)),
                       _mm_add_ps(o.z, _mm_mul_ps(dir.z, a))};
        const __m128 normal =
            _mm_or_ps(_mm_or_ps(_mm_cmpneq_ps(n.x, zero), _mm_cmpneq_ps(n.y, zero)), _mm_cmpneq_ps(n.z, zero));
        const __m128 ahead = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(d0, zero), _mm_cmpge_ps(a, zero)), _mm_cmple_ps(a, length));
        const __m128 beyond =
            _mm_or_ps(_mm_or_ps(BeyondEdge4(A, t1, p, n), BeyondEdge4(t1, t2, p, n)), BeyondEdge4(t2, A, p, n));
        met[k] = _mm_movemask_ps(_mm_andnot_ps(beyond, _mm_and_ps(normal, ahead)));
        if (!met[k]) continue;
        _mm_storeu_ps(along[k], a);
        _mm_storeu_ps(at[k][0], p.x);
        _mm_storeu_ps(at[k][1], p.y);
        _mm_storeu_ps(at[k][2], p.z);
      }
      if (!(met[0] | met[1])) continue;
      for (long i = 0; i < count; ++i)
        for (int k = 0; k < 2; ++k) {
          if (!(met[k] >> i & 1) || !(along[k][i] < report.distance)) continue;
          report.Set(Vec4f(Vec3f(at[k][0][i], at[k][1][i], at[k][2][i])), v.Quad(r, c0 + i)[1 + k], along[k][i]);
          hit = true;
        }
    }
#else
  for (long r = 0; r < L; ++r)
    for (long c = 0; c < L; ++c) {
      const Vec4f* quad = v.Quad(r, c);
      for (int k = 0; k < 2; ++k) {
        const Vec4f& n4 = quad[1 + k];
        if (IsZero(n4)) continue;
        const Vec3f n = n4.Xyz();
        Vec3f t[3];
        Triangle(v, r, c, k, t);
        const float d0 = n * (O - t[0]);
        if (!(d0 > 0.0f)) continue;
        const float along = -d0 / (n * u);
        if (!(along >= 0.0f && along <= segment.length && along < report.distance)) continue;
        const Vec3f p = O + u * along;
        if (BeyondEdge(t, 0, p, n) || BeyondEdge(t, 1, p, n) || BeyondEdge(t, 2, p, n)) continue;
        report.Set(Vec4f(p), n4, along);
        hit = true;
      }
    }
#endif
  return hit;
}

bool MovingSphereVsPatch(const Capsule_K& capsule, Vec4f* slot, CollisionReport_K& report, long L) {
  if (!slot || L < 1) return false;
  const SlotView v(slot, L);
  // Marks: a quad's sphere within reach marks its four corners; a later quad
  // overwrites the corners it shares, so G[r][c] ends with quad (r, c)'s mark.
  for (long r = 0; r < L; ++r)
    for (long c = 0; c < L; ++c) {
      const Vec4f& s = v.Quad(r, c)[0];
      const float mark = SphereVsCapsule(Sphere_K(s.Xyz(), s.w), capsule) ? 1.0f : 0.0f;
      v.Grid(r, c).w = v.Grid(r, c + 1).w = v.Grid(r + 1, c).w = v.Grid(r + 1, c + 1).w = mark;
    }
  const auto marked = [&](long r, long c) { return v.Grid(r, c).w == 1.0f; };
  // The quad of the last contact stored, for its surface coordinates.
  long quadR = -1, quadC = -1;
  const auto stored = [&](bool hit, long r, long c) {
    if (!hit) return;
    quadR = r < L ? r : L - 1;
    quadC = c < L ? c : L - 1;
  };

  for (long r = 0; r <= L; ++r)
    for (long c = 0; c <= L; ++c)
      if (marked(r, c)) stored(MovingSphereVsVertex(capsule, v.Grid(r, c), report), r, c);

  for (long c = 0; c < L; ++c)
    if (marked(0, c)) stored(MovingSphereVsDirEdge(capsule, v.Grid(0, c), v.RowZero(c), report), 0, c);
  for (long r = 0; r < L; ++r) {
    if (marked(r, 0)) stored(MovingSphereVsDirEdge(capsule, v.Grid(r, 0), v.ColumnZero(r), report), r, 0);
    for (long c = 0; c < L; ++c) {
      if (!marked(r, c)) continue;
      stored(MovingSphereVsDirEdge(capsule, v.Grid(r, c + 1), v.Right(r, c), report), r, c);
      stored(MovingSphereVsDirEdge(capsule, v.Grid(r + 1, c), v.Lower(r, c), report), r, c);
      // The diagonal the faces below are cut along (the slot's stored
      // diagonal is the other one, which is not an edge of these faces).
      const Vec4f diagonal = UnitWithLength(v.G(r + 1, c + 1) - v.G(r, c));
      if (!IsZero(diagonal)) stored(MovingSphereVsDirEdge(capsule, v.Grid(r, c), diagonal, report), r, c);
    }
  }

  const Vec3f& O = capsule.origin;
  const Vec3f& u = capsule.direction;
  const float rho = capsule.radius;
  for (long r = 0; r < L; ++r)
    for (long c = 0; c < L; ++c) {
      if (!marked(r, c)) continue;
      const Vec4f* quad = v.Quad(r, c);
      for (int k = 0; k < 2; ++k) {
        const Vec4f& n4 = quad[1 + k];
        if (IsZero(n4)) continue;
        const Vec3f n = n4.Xyz();
        const float facing = n * u;
        if (!(facing < 0.0f)) continue;
        Vec3f t[3];
        Triangle(v, r, c, k, t);
        const float e = n * (O - t[0]);
        if (!(e > 0.0f)) continue;
        float along = 0.0f;
        Vec3f centre = O;
        if (e > rho) {
          along = (rho - e) / facing;
          if (along > report.distance || along < 0.0f || along > capsule.length) continue;
          centre = O + u * along;
        }
        if (!(along < report.distance)) continue;
        if (Outside(t, 0, centre, n) || Outside(t, 1, centre, n) || Outside(t, 2, centre, n)) continue;
        report.Set(Vec4f(centre), n4, along);
        stored(true, r, c);
      }
    }

  if (quadR < 0) return false;
  const Vec3f onPatch = report.point.Xyz() - report.normal.Xyz() * rho;
  QuadCoords(v, quadR, quadC, onPatch, report.u, report.v);
  return true;
}
