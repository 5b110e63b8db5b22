/*
 * Finds the contact points between two oriented boxes, or between an oriented box and a triangle,
 * by a separating-axis test followed by clipping. The entry points read both shapes from the
 * caller's col structure, write the contacts back into it and return their number, 0 meaning none.
 * The test tries 15 axes for two boxes and 13 for a triangle, leaves at the first that separates,
 * and otherwise remembers the axis of least overlap, biased towards faces. That axis's number
 * picks the next step: an edge pair gives one point, a face is clipped into up to
 * FASTBOX_MAX_CONTACTS points. The normal points from box1 to box2, or from the box to the
 * triangle. With testOnly set, work stops after the axes and col is left unwritten.
 */
#include "engine/geometry/FastBoxContact_K.h"

#include <cmath>
#include <cstring>

namespace {

inline Vec3f V3(const Vec4f& v) { return v.Xyz(); }
// Contact positions are stored through this too, so they come out with w = 0 just like the
// normals.
inline Vec4f Dir(const Vec3f& v) { return Vec4f(v.x, v.y, v.z, 0.0f); }
inline float Comp(const Vec3f& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// The box's three axes and half sizes.
struct BoxFrame {
  // The rows of b.axes are taken as they are. The projections and depths below are true lengths
  // only if the rows are unit length and perpendicular.
  explicit BoxFrame(const FastBox_K& b) : centre(V3(b.center)) {
    for (int i = 0; i < 3; ++i) axis[i] = b.axes.GetRow3(i);
    half[0] = b.half.x;
    half[1] = b.half.y;
    half[2] = b.half.z;
  }
  Vec3f centre;
  Vec3f axis[3];
  float half[3];
};

// The point set of a clip: a shared array of points and the index list of
// the current polygon.
constexpr int kClipPoints = 20;
// A plane adds at most one corner to a convex polygon: a triangle cut by five planes ends with at
// most 3 + 5 = 8 corners, a box face cut by four with 4 + 4 = 8. A cut also appends at most two
// points, so a triangle uses up to 3 + 5 * 2 = 13 of the 20.
constexpr int kClipIndices = 9;

}  // namespace

// ---------------------------------------------------------------------------
// Box against box.

namespace {

// Clips the quadrilateral p (four x, y pairs in order round its outline) to the rectangle |x| <=
// h[0], |y| <= h[1]. Writes up to 8 points to ret and returns their number, 0 when nothing is
// left.
[[gnu::always_inline]] inline int ClipRectQuad(const float h[2], const float p[8], float ret[16]) {
  // A quadrilateral wholly inside comes through every chop unchanged.
  if (std::fabs(p[0]) < h[0] && std::fabs(p[2]) < h[0] && std::fabs(p[4]) < h[0] && std::fabs(p[6]) < h[0] &&
      std::fabs(p[1]) < h[1] && std::fabs(p[3]) < h[1] && std::fabs(p[5]) < h[1] && std::fabs(p[7]) < h[1]) {
    std::memcpy(ret, p, 8 * sizeof(float));
    return 4;
  }
  // Each chop keeps the points strictly inside its line and adds the
  // crossing of each edge that crosses it, stopping at 8 points. Both are
  // written at the end of the output and counted only when they belong, so
  // the buffers keep room for one point past the eighth.
  float a[18], b[18];
  std::memcpy(a, p, 8 * sizeof(float));
  float* q = a;
  float* r = b;
  int nq = 4, nr = 0;
  for (int dir = 0; dir <= 1; ++dir) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const float line = sign * h[dir];
      bool in[8];
      int inside = 0;
      // The sign folds both sides of the rectangle into one comparison: with h = 2 and sign = -1,
      // a coordinate of -3 gives 3 < 2 and is outside. A point exactly on the line counts as
      // outside, but returns as a crossing when a neighbour is inside.
      for (int i = 0; i < nq; ++i) inside += in[i] = sign * q[2 * i + dir] < h[dir];
      // A line with every point inside cuts nothing (eight points would
      // have stopped the clip as they passed it).
      if (inside == nq) {
        // A polygon already cut down to nothing also lands here (0 == 0) and stays empty through
        // the remaining chops.
        if (nq < 8) continue;
        r = q;
        nr = nq;
        goto done;
      }
      nr = 0;
      for (int i = 0; i < nq; ++i) {
        const float* pq = q + 2 * i;
        const int j = i + 1 < nq ? i + 1 : 0;
        const float* nextq = q + 2 * j;
        r[2 * nr] = pq[0];
        r[2 * nr + 1] = pq[1];
        nr += in[i];
        if (nr == 8) goto done;
        // For h = 2, the edge from (1, 0) to (3, 4) crosses x = 2 at y = 0 + 4 / 2 * (2 - 1) = 2.
        // An edge parallel to the line divides by zero here, but its ends are on the same side, so
        // the result is not counted.
        r[2 * nr + 1 - dir] =
            pq[1 - dir] + (nextq[1 - dir] - pq[1 - dir]) / (nextq[dir] - pq[dir]) * (line - pq[dir]);
        r[2 * nr + dir] = line;
        nr += in[i] != in[j];
        if (nr == 8) goto done;
      }
      float* t = q;
      q = r;
      r = t;
      nq = nr;
    }
  }
  // After the last swap the finished polygon is in q. The jumps to done arrive before a swap, with
  // it already in r.
  r = q;
  nr = nq;
done:
  std::memcpy(ret, r, static_cast<size_t>(nr) * 2 * sizeof(float));
  return nr;
}

}  // namespace

int intersectRectQuad(const float h[2], const float p[8], float ret[16]) { return ClipRectQuad(h, p, ret); }

int FastBoxVsFastBox(FastBoxVsCol* col) { return FastBoxVsFastBox3(col); }

// Returns the contact count. Touching boxes pass the axis tests, since only a separation above
// zero rejects. A pair that passes them may still yield 0 contacts from the face clip, and then
// the normal has already been written.
int FastBoxVsFastBox3(FastBoxVsCol* col) {
  if (!col || !col->box1 || !col->box2) return 0;
  const BoxFrame A(*col->box1), B(*col->box2);
  const Vec3f p = B.centre - A.centre;
  const Vec3f pp(A.axis[0] * p, A.axis[1] * p, A.axis[2] * p);
  const float* a = A.half;
  const float* b = B.half;
  float R[3][3], Q[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // R holds the cosines between the axes of A and B. Q holds their absolute values, which turn
      // half sizes into projected radii.
      R[i][j] = A.axis[i] * B.axis[j];
      Q[i][j] = Abs(R[i][j]);
    }

  // The deepest axis so far: its separation s (negative), its number, and
  // either a face axis or a cross-product vector in A's frame.
  float s = -1e14f;
  // 1 to 3 are A's face axes, 4 to 6 are B's, and 7 + 3 * i + j is A's axis i crossed with B's
  // axis j. 0 means that no axis was chosen.
  int code = 0;
  bool invert = false;
  const Vec3f* faceAxis = nullptr;
  Vec3f crossAxis{0, 0, 0};
  // Face axes have unit length, so s2 is a true distance. The comparison is strict, so on equal
  // depth the earlier axis stays and A's faces win over B's.
  auto face = [&](float proj, float radius, const Vec3f& axis, int number) __attribute__((always_inline)) {
    const float s2 = std::fabs(proj) - radius;
    if (s2 > 0.0f) return false;
    if (s2 > s) {
      s = s2;
      code = number;
      invert = proj < 0.0f;
      faceAxis = &axis;
    }
    return true;
  };
  // The axis (n1, n2, n3) is not normalised, which does not change the sign of s2. With s = -1 and
  // l = 1, an s2 of -0.05 wins (0.25 < 1) and -0.2 does not (4 > 1). The tenfold margin also
  // applies against an edge pair that has already won. Parallel edges give a zero vector and are
  // passed over.
  auto edge = [&](float proj, float radius, float n1, float n2, float n3, int number) __attribute__((always_inline)) {
    const float s2 = std::fabs(proj) - radius;
    if (s2 > 0.0f) return false;
    const float l2 = n1 * n1 + n2 * n2 + n3 * n3;
    // Faces are favoured tenfold over edge pairs: the axis wins when
    // 10 s2 / l > s, which for s2 <= 0 > s is 100 s2^2 < s^2 l^2, so that
    // only a winner needs its length.
    if (l2 > 0.0f && 100.0f * s2 * s2 < s * s * l2) {
      const float l = Sqrt(l2);
      s = s2 / l;
      code = number;
      invert = proj < 0.0f;
      crossAxis = Vec3f(n1, n2, n3) / l;
    }
    return true;
  };

  // The radius is the sum of both boxes' half extents along the axis. With half sizes of 1 and B
  // turned 45 degrees about z, it is 1 + 0.707 + 0.707 = 2.414; centres 2 apart along x then
  // overlap by 0.414.
  if (!face(pp.x, a[0] + b[0] * Q[0][0] + b[1] * Q[0][1] + b[2] * Q[0][2], A.axis[0], 1)) return 0;
  if (!face(pp.y, a[1] + b[0] * Q[1][0] + b[1] * Q[1][1] + b[2] * Q[1][2], A.axis[1], 2)) return 0;
  if (!face(pp.z, a[2] + b[0] * Q[2][0] + b[1] * Q[2][1] + b[2] * Q[2][2], A.axis[2], 3)) return 0;
  if (!face(B.axis[0] * p, a[0] * Q[0][0] + a[1] * Q[1][0] + a[2] * Q[2][0] + b[0], B.axis[0], 4)) return 0;
  if (!face(B.axis[1] * p, a[0] * Q[0][1] + a[1] * Q[1][1] + a[2] * Q[2][1] + b[1], B.axis[1], 5)) return 0;
  if (!face(B.axis[2] * p, a[0] * Q[0][2] + a[1] * Q[1][2] + a[2] * Q[2][2] + b[2], B.axis[2], 6)) return 0;

  // A's axis i crossed with B's axis j, in A's frame.
  if (!edge(pp.z * R[1][0] - pp.y * R[2][0], a[1] * Q[2][0] + a[2] * Q[1][0] + b[1] * Q[0][2] + b[2] * Q[0][1], 0,
            -R[2][0], R[1][0], 7))
    return 0;
  if (!edge(pp.z * R[1][1] - pp.y * R[2][1], a[1] * Q[2][1] + a[2] * Q[1][1] + b[0] * Q[0][2] + b[2] * Q[0][0], 0,
            -R[2][1], R[1][1], 8))
    return 0;
  if (!edge(pp.z * R[1][2] - pp.y * R[2][2], a[1] * Q[2][2] + a[2] * Q[1][2] + b[0] * Q[0][1] + b[1] * Q[0][0], 0,
            -R[2][2], R[1][2], 9))
    return 0;
  if (!edge(pp.x * R[2][0] - pp.z * R[0][0], a[0] * Q[2][0] + a[2] * Q[0][0] + b[1] * Q[1][2] + b[2] * Q[1][1],
            R[2][0], 0, -R[0][0], 10))
    return 0;
  if (!edge(pp.x * R[2][1] - pp.z * R[0][1], a[0] * Q[2][1] + a[2] * Q[0][1] + b[0] * Q[1][2] + b[2] * Q[1][0],
            R[2][1], 0, -R[0][1], 11))
    return 0;
  if (!edge(pp.x * R[2][2] - pp.z * R[0][2], a[0] * Q[2][2] + a[2] * Q[0][2] + b[0] * Q[1][1] + b[1] * Q[1][0],
            R[2][2], 0, -R[0][2], 12))
    return 0;
  if (!edge(pp.y * R[0][0] - pp.x * R[1][0], a[0] * Q[1][0] + a[1] * Q[0][0] + b[1] * Q[2][2] + b[2] * Q[2][1],
            -R[1][0], R[0][0], 0, 13))
    return 0;
  if (!edge(pp.y * R[0][1] - pp.x * R[1][1], a[0] * Q[1][1] + a[1] * Q[0][1] + b[0] * Q[2][2] + b[2] * Q[2][0],
            -R[1][1], R[0][1], 0, 14))
    return 0;
  if (!edge(pp.y * R[0][2] - pp.x * R[1][2], a[0] * Q[1][2] + a[1] * Q[0][2] + b[0] * Q[2][1] + b[1] * Q[2][0],
            -R[1][2], R[0][2], 0, 15))
    return 0;

  // NaN positions get here: they fail both comparisons on each axis, so nothing rejects and
  // nothing is chosen.
  if (!code) return 0;
  if (col->testOnly) return 1;

  Vec3f normal = code <= 6 ? *faceAxis
                           : A.axis[0] * crossAxis.x + A.axis[1] * crossAxis.y + A.axis[2] * crossAxis.z;
  // proj was negative when B lies on the axis's negative side, so the flip makes the normal point
  // from A to B.
  if (invert) normal = -normal;
  col->normal = Dir(normal);
  const float depth = -s;

  if (code > 6) {
    // An edge of A against an edge of B: the closest points of the two
    // edges' lines, through a point of each edge.
    Vec3f pa = A.centre;
    // Goes to A's corner furthest along the normal. The sign picked along ua does not matter,
    // because the normal is perpendicular to it and either end lies on the same edge line. B's
    // corner is found the same way against the normal.
    for (int k = 0; k < 3; ++k) pa += A.axis[k] * ((normal * A.axis[k] > 0.0f ? 1.0f : -1.0f) * a[k]);
    Vec3f pb = B.centre;
    for (int k = 0; k < 3; ++k) pb += B.axis[k] * ((normal * B.axis[k] > 0.0f ? -1.0f : 1.0f) * b[k]);
    // Undoes the numbering: code 12 gives 5 / 3 = 1 and 5 % 3 = 2, A's axis 1 with B's axis 2.
    const Vec3f& ua = A.axis[(code - 7) / 3];
    const Vec3f& ub = B.axis[(code - 7) % 3];
    const Vec3f d = pb - pa;
    const float uaub = ua * ub;
    const float q1 = ua * d, q2 = -(ub * d);
    float det = 1.0f - uaub * uaub;
    float alpha = 0.0f, beta = 0.0f;
    // Nearly parallel edges have no well-defined closest pair, so the two corners are used as they
    // are.
    if (det > 0.0001f) {
      det = 1.0f / det;
      alpha = (q1 + uaub * q2) * det;
      beta = (uaub * q1 + q2) * det;
    }
    pa += ua * alpha;
    pb += ub * beta;
    col->positions[0] = Dir((pa + pb) * 0.5f + normal * (depth * 0.5f));
    col->depths[0] = depth;
    return 1;
  }

  // A face of the reference box against the incident face of the other.
  const BoxFrame& Ra = code <= 3 ? A : B;
  const BoxFrame& Rb = code <= 3 ? B : A;
  // Points out of the reference box towards the other one, whichever of the two is the reference.
  const Vec3f normal2 = code <= 3 ? normal : -normal;
  const Vec3f nr(Rb.axis[0] * normal2, Rb.axis[1] * normal2, Rb.axis[2] * normal2);
  const Vec3f anr(std::fabs(nr.x), std::fabs(nr.y), std::fabs(nr.z));
  int lanr, a1, a2;
  // lanr is the axis of the other box best aligned with the normal; a1 and a2 span the face across
  // it.
  if (anr.y > anr.x) {
    if (anr.y > anr.z) {
      a1 = 0;
      lanr = 1;
      a2 = 2;
    } else {
      a1 = 0;
      a2 = 1;
      lanr = 2;
    }
  } else {
    if (anr.x > anr.z) {
      lanr = 0;
      a1 = 1;
      a2 = 2;
    } else {
      a1 = 0;
      a2 = 1;
      lanr = 2;
    }
  }
  // The incident face's centre relative to the reference box's.
  Vec3f center = Rb.centre - Ra.centre;
  // Of the two faces across lanr, takes the one whose outward side opposes normal2, which is the
  // one facing the reference box.
  if (Comp(nr, lanr) < 0.0f)
    center += Rb.axis[lanr] * Rb.half[lanr];
  else
    center -= Rb.axis[lanr] * Rb.half[lanr];

  const int codeN = code <= 3 ? code - 1 : code - 4;
  const int code1 = codeN == 0 ? 1 : 0;
  const int code2 = codeN == 2 ? 1 : 2;

  const float c1 = center * Ra.axis[code1];
  const float c2 = center * Ra.axis[code2];
  float m11 = Ra.axis[code1] * Rb.axis[a1];
  float m12 = Ra.axis[code1] * Rb.axis[a2];
  float m21 = Ra.axis[code2] * Rb.axis[a1];
  float m22 = Ra.axis[code2] * Rb.axis[a2];
  float quad[8];
  {
    const float k1 = m11 * Rb.half[a1], k2 = m21 * Rb.half[a1];
    const float k3 = m12 * Rb.half[a2], k4 = m22 * Rb.half[a2];
    // The corners go round the face in order, as the clip treats neighbouring points as edges.
    quad[0] = c1 - k1 - k3;
    quad[1] = c2 - k2 - k4;
    quad[2] = c1 - k1 + k3;
    quad[3] = c2 - k2 + k4;
    quad[4] = c1 + k1 + k3;
    quad[5] = c2 + k2 + k4;
    quad[6] = c1 + k1 - k3;
    quad[7] = c2 + k2 - k4;
  }
  const float rect[2] = {Ra.half[code1], Ra.half[code2]};
  float ret[16];
  const int n = ClipRectQuad(rect, quad, ret);
  if (n < 1) return 0;

  // Back from the reference face's coordinates to points of the incident
  // face; only those below the reference face are kept.
  const float det1 = 1.0f / (m11 * m22 - m12 * m21);
  m11 *= det1;
  m12 *= det1;
  m21 *= det1;
  m22 *= det1;
  int cnum = 0;
  for (int j = 0; j < n && cnum < FASTBOX_MAX_CONTACTS; ++j) {
    // Solves ret - c = m * (k1, k2) with the inverse matrix, giving the point's coordinates along
    // the incident face's own axes.
    const float k1 = m22 * (ret[j * 2] - c1) - m12 * (ret[j * 2 + 1] - c2);
    const float k2 = -m21 * (ret[j * 2] - c1) + m11 * (ret[j * 2 + 1] - c2);
    const Vec3f point = center + Rb.axis[a1] * k1 + Rb.axis[a2] * k2;
    // The depth below the reference face. Points are taken in polygon order, not by depth, until
    // the contact arrays are full.
    const float dep = Ra.half[codeN] - normal2 * point;
    if (dep >= 0.0f) {
      col->positions[cnum] = Dir(Ra.centre + point + normal * (dep * 0.5f));
      col->depths[cnum] = dep;
      ++cnum;
    }
  }
  return cnum;
}

// ---------------------------------------------------------------------------
// Box against triangle.

namespace BoxTriangle_K {

// The arguments are the triangle's corners projected on the axis from the box's centre, and the
// box covers [-fR, fR]. For fR = 1 and corners at 0.5, 2 and 3, dMinus is 0.5 and dPlus 4, so the
// depth is 0.5 along +axis. A gap makes one of the two negative, and their product with it; the
// small tolerance lets touching shapes pass.
bool _cldTestFace(float fp0, float fp1, float fp2, float fR, const Vec4f& axis, int number, BestAxis& best) {
  const float fMin = std::fmin(fp0, std::fmin(fp1, fp2));
  const float fMax = std::fmax(fp0, std::fmax(fp1, fp2));
  const float dMinus = fR - fMin, dPlus = fMax + fR;
  if (dMinus * dPlus < -1e-10f) return false;
  const bool flip = dMinus > dPlus;
  const float depth = flip ? dPlus : dMinus;
  if (depth < best.fBestDepth) {
    best.fBestDepth = depth;
    best.iBestAxis = number;
    best.vBestNormal = flip ? Dir(-V3(axis)) : Dir(V3(axis));
  }
  return true;
}

// Two projections are enough, because both ends of the crossed edge project to the same value. The
// axis is unnormalised, so the depth is divided by its length; a nearly parallel pair offers no
// candidate but does not reject either. With a best depth of 0.3, an edge has to come below 0.2 to
// win.
bool _cldTestEdge(float fp0, float fp1, float fR, const Vec4f& axis, int number, BestAxis& best) {
  const float fMin = std::fmin(fp0, fp1), fMax = std::fmax(fp0, fp1);
  const float dMinus = fR - fMin, dPlus = fMax + fR;
  if (dMinus * dPlus < -1e-10f) return false;
  const float L = Sqrt(V3(axis).GetNorm2());
  if (L > 1e-5f) {
    const bool flip = dMinus > dPlus;
    const float depth = (flip ? dPlus : dMinus) / L;
    // Faces are favoured by half as much again.
    if (depth * 1.5f < best.fBestDepth) {
      best.fBestDepth = depth;
      best.iBestAxis = number;
      best.vBestNormal = Dir(V3(axis) * ((flip ? -1.0f : 1.0f) / L));
    }
  }
  return true;
}

// Returns false at the first separating axis. best is written only on an improvement, so it must
// arrive with axis number 0 and a large depth. The numbers are 1 for the triangle's normal, 2 to 4
// for the box's axes and 5 + 3 * k + m for box axis k crossed with edge m.
bool _cldTestSeparatingAxes(const FastBoxVsTriCol* col, BestAxis& best) {
  const CollisionFastTriangle_K& tri = *col->tri;
  const BoxFrame box(*col->box);
  Vec4f axes[3];
  for (int k = 0; k < 3; ++k) Vec4_Rotate(axes[k], col->box->axes, Vec4f(k == 0, k == 1, k == 2, 0));
  const Vec3f A[3] = {V3(axes[0]), V3(axes[1]), V3(axes[2])};
  const float* h = box.half;
  const Vec3f d = V3(tri.T0) - box.centre;
  const Vec3f n = V3(tri.normal);
  const Vec3f e[3] = {V3(tri.e0), V3(tri.e1), V3(tri.e2)};

  // The triangle's normal.
  {
    const float fp0 = n * d;
    const float fR = h[0] * std::fabs(n * A[0]) + h[1] * std::fabs(n * A[1]) + h[2] * std::fabs(n * A[2]);
    // Only a box wholly in front of the triangle's plane is rejected. With a unit normal, fR = 1
    // and the centre 0.75 in front, n * d is -0.75 and the depth 0.25. A centre behind the plane
    // gives a depth above fR.
    const float depth = fR + fp0;
    if (depth < 0.0f) return false;
    if (tri.normalLength > 0.0f) {
      best.iBestAxis = 1;
      best.fBestDepth = depth * tri.invNormalLength;
      best.vBestNormal = Dir(n * -tri.invNormalLength);
    }
  }
  // The box's axes.
  for (int k = 0; k < 3; ++k) {
    const float fp0 = A[k] * d;
    // T0's projection plus those of e0 and e1 gives the other two corners.
    if (!_cldTestFace(fp0, fp0 + A[k] * e[0], fp0 + A[k] * e[1], h[k], axes[k], 2 + k, best)) return false;
  }
  // Each box axis crossed with each edge.
  for (int k = 0; k < 3; ++k) {
    const int i = k == 0 ? 1 : 0, j = k == 2 ? 1 : 2;
    for (int m = 0; m < 3; ++m) {
      const Vec3f L = A[k] ^ e[m];
      const float fp0 = L * d;
      // Relies on n being e0 x e1 at full length: (A x e0) * e1 equals A * n, while for e1 and e2
      // the remaining corner differs by -A * n. A normalised n would give wrong projections.
      const float fp1 = m == 0 ? fp0 + A[k] * n : fp0 - A[k] * n;
      // The box has no extent along its axis k here, and the other two trade places: the
      // projection of A[i] on A[k] x e has the size of A[j] * e.
      const float fR = h[i] * std::fabs(A[j] * e[m]) + h[j] * std::fabs(A[i] * e[m]);
      if (!_cldTestEdge(fp0, fp1, fR, Dir(L), 5 + 3 * k + m, best)) return false;
    }
  }
  return true;
}

// Keeps the part of the polygon where the plane's value is zero or more. in and out are index
// lists and must be different arrays; new corners are appended to points, so nPoints grows from
// one call to the next.
void _cldClipPolyToPlane(Vec4f* points, int nIn, const int* in, int* out, int& nOut, int& nPoints,
                         const Vec4f& plane) {
  nOut = 0;
  if (nIn <= 0) return;
  auto dist = [&plane](const Vec4f& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w * p.w; };
  int i0 = nIn - 1;
  for (int i1 = 0; i1 < nIn; i0 = i1, ++i1) {
    const Vec4f& p0 = points[in[i0]];
    const Vec4f& p1 = points[in[i1]];
    const float d0 = dist(p0), d1 = dist(p1);
    // A convex polygon never fills the lists; rounding that would is cut short.
    if (d0 >= 0.0f && nOut < kClipIndices) out[nOut++] = in[i0];
    if (d0 * d1 < 0.0f && nOut < kClipIndices && nPoints < kClipPoints) {
      // With d0 = 3 and d1 = -1, k is 0.75, three quarters of the way to p1. A corner exactly on
      // the plane makes the product 0, so it is kept once and adds no crossing.
      const float k = d0 / (d0 - d1);
      points[nPoints] = Vec4f(p0.x + (p1.x - p0.x) * k, p0.y + (p1.y - p0.y) * k, p0.z + (p1.z - p0.z) * k, 1.0f);
      out[nOut++] = nPoints++;
    }
  }
}

// Both directions must have unit length. t1 and t2 are distances along the lines from p1 and p2;
// parallel lines give 0 for both and return false.
bool _cldClosestPointOnTwoLines(const Vec3f& p1, const Vec3f& u1, const Vec3f& p2, const Vec3f& u2, float& t1,
                                float& t2) {
  const Vec3f p = p2 - p1;
  const float uaub = u1 * u2;
  const float q1 = u1 * p, q2 = -(u2 * p);
  const float d = 1.0f - uaub * uaub;
  if (d > 0.0f) {
    t1 = (q1 + uaub * q2) / d;
    t2 = (uaub * q1 + q2) / d;
    return true;
  }
  t1 = t2 = 0.0f;
  return false;
}

// Turns the chosen axis into contacts. col is written only once a contact is certain, except that
// the face cases fill positions and depths before the normal.
int _cldClipping(FastBoxVsTriCol* col, const BestAxis& best) {
  const CollisionFastTriangle_K& tri = *col->tri;
  const BoxFrame box(*col->box);
  const Vec3f bn = V3(best.vBestNormal);

  if (best.iBestAxis > 4) {
    // An edge of the box against an edge of the triangle. The box edge is
    // taken through its middle, so that its own range is [-half, +half].
    const int edgeAxis = (best.iBestAxis - 5) / 3;
    Vec3f pa = box.centre;
    for (int k = 0; k < 3; ++k)
      if (k != edgeAxis) pa += box.axis[k] * ((bn * box.axis[k] > 0.0f ? 1.0f : -1.0f) * box.half[k]);
    const Vec3f& ua = box.axis[edgeAxis];
    Vec3f pb, ub;
    switch ((best.iBestAxis - 5) % 3) {
      case 0:
        pb = V3(tri.T0);
        ub = V3(tri.e0);
        break;
      case 1:
        pb = V3(tri.T0);
        ub = V3(tri.e1);
        break;
      default:
        pb = V3(tri.T1);
        ub = V3(tri.e2);
        break;
    }
    const float length = Sqrt(ub.GetNorm2());
    ub = length > 0.0f ? ub / length : Vec3f(1, 0, 0);
    float ta, tb;
    _cldClosestPointOnTwoLines(pa, ua, pb, ub, ta, tb);
    // The closest points must lie on the edges themselves, not just on their lines; otherwise
    // there is no contact. The ends are included.
    if (ta < -box.half[edgeAxis] || ta > box.half[edgeAxis] || tb < 0.0f || tb > length) return 0;
    col->normal = best.vBestNormal;
    col->positions[0] = Dir(((pa + ua * ta) + (pb + ub * tb)) * 0.5f);
    col->depths[0] = best.fBestDepth;
    return 1;
  }

  Vec4f points[kClipPoints];
  int listA[kClipIndices], listB[kClipIndices];
  int nPoints = 0;
  int* cur = listA;
  int* next = listB;
  int nCur = 0;
  auto clip = [&](const Vec4f& plane) {
    int nNext = 0;
    _cldClipPolyToPlane(points, nCur, cur, next, nNext, nPoints, plane);
    int* t = cur;
    cur = next;
    next = t;
    nCur = nNext;
  };

  int count = 0;
  if (best.iBestAxis == 1) {
    // The triangle's face against the box face most opposed to it.
    const Vec3f toBox = -bn;
    const Vec3f nrm(box.axis[0] * toBox, box.axis[1] * toBox, box.axis[2] * toBox);
    const Vec3f an(std::fabs(nrm.x), std::fabs(nrm.y), std::fabs(nrm.z));
    int i0, i1, i2;
    if (an.y > an.x) {
      if (an.y > an.z) {
        i1 = 0;
        i0 = 1;
        i2 = 2;
      } else {
        i1 = 0;
        i2 = 1;
        i0 = 2;
      }
    } else if (an.x > an.z) {
      i0 = 0;
      i1 = 1;
      i2 = 2;
    } else {
      i1 = 0;
      i2 = 1;
      i0 = 2;
    }
    Vec3f centre = box.centre - V3(tri.T0);
    // Takes the box face turned towards the triangle. The coordinates here are relative to T0, so
    // the triangle's planes have to be given relative to T0 as well.
    if (Comp(nrm, i0) > 0.0f)
      centre -= box.axis[i0] * box.half[i0];
    else
      centre += box.axis[i0] * box.half[i0];
    const Vec3f u = box.axis[i1] * box.half[i1], v = box.axis[i2] * box.half[i2];
    points[0] = Vec4f(centre + u - v);
    points[1] = Vec4f(centre - u - v);
    points[2] = Vec4f(centre - u + v);
    points[3] = Vec4f(centre + u + v);
    nPoints = 4;
    for (int i = 0; i < 4; ++i) cur[i] = i;
    nCur = 4;
    // Cuts away what lies in front of the triangle, then what lies beyond its three edges.
    clip(tri.reversedNormal);
    clip(tri.edgePlane0);
    clip(tri.edgePlane2);
    clip(tri.edgePlane1);
    if (nCur == 0) return 0;
    for (int i = 0; i < nCur && count < FASTBOX_MAX_CONTACTS; ++i) {
      const Vec3f p = V3(points[cur[i]]);
      col->positions[count] = Dir(p + V3(tri.T0));
      // bn points into the triangle's back side, so bn * p is how far the corner has sunk behind
      // the plane. The clamp removes small negative values from rounding.
      col->depths[count] = std::fmax(bn * p, 0.0f);
      ++count;
    }
  } else {
    // A face of the box against the triangle.
    const int k = best.iBestAxis - 2;
    const int i = k == 0 ? 1 : 0, j = k == 2 ? 1 : 2;
    points[0] = Vec4f(V3(tri.T0) - box.centre);
    points[1] = Vec4f(V3(tri.T1) - box.centre);
    points[2] = Vec4f(V3(tri.T2) - box.centre);
    nPoints = 3;
    for (int m = 0; m < 3; ++m) cur[m] = m;
    nCur = 3;
    auto plane = [](const Vec3f& n, float w) { return Vec4f(n.x, n.y, n.z, w); };
    // Keeps what lies below the box face on the bn side; the four planes after it are the sides
    // around that face. With a half size of 2, a corner at bn * p = 1.5 gets a depth of 0.5.
    clip(plane(-bn, box.half[k]));
    clip(plane(box.axis[i], box.half[i]));
    clip(plane(-box.axis[i], box.half[i]));
    clip(plane(box.axis[j], box.half[j]));
    clip(plane(-box.axis[j], box.half[j]));
    if (nCur == 0) return 0;
    for (int m = 0; m < nCur && count < FASTBOX_MAX_CONTACTS; ++m) {
      const Vec3f p = V3(points[cur[m]]);
      col->positions[count] = Dir(p + box.centre);
      col->depths[count] = std::fmax(box.half[k] - bn * p, 0.0f);
      ++count;
    }
  }
  col->normal = best.vBestNormal;
  return count;
}

}  // namespace BoxTriangle_K

int FastBoxVsTriangle(FastBoxVsTriCol* col) {
  if (!col || !col->box || !col->tri) return 0;
  // A triangle without area has no normal to test against.
  if (col->tri->disabled) return 0;
  BoxTriangle_K::BestAxis best;
  if (!BoxTriangle_K::_cldTestSeparatingAxes(col, best) || best.iBestAxis == 0) return 0;
  // This answers from the axes alone, so it can be 1 where the full call ends with 0 contacts
  // because the closest points fall outside their edges.
  if (col->testOnly) return 1;
  return BoxTriangle_K::_cldClipping(col, best);
}
