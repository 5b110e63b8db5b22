/*
 * Cuts the camera's view down to what the walls of the zone map leave visible, working on the
 * ground plane, and measures the way sound takes through openings. Occlusion builds the view
 * outline, walks the zones from the eye to gather wall segments, cuts the outline by them in an
 * angular sweep, and clears the cell bits of zones found outside the result. The rectangle and
 * sphere tests work on such an outline. Outlines start at the eye, and Close must have run before
 * the tests read them. The mark and point bit arrays are scratch space shared by several passes,
 * so they are cleared before reuse.
 */
#include "engine/scene/Occluder_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/platform/Track_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {

Vec2f Sub(const Vec2f& a, const Vec2f& b) { return {a.x - b.x, a.y - b.y}; }
Vec2f Add(const Vec2f& a, const Vec2f& b) { return {a.x + b.x, a.y + b.y}; }
Vec2f Mul(const Vec2f& a, float s) { return {a.x * s, a.y * s}; }
float Cross(const Vec2f& a, const Vec2f& b) { return a.x * b.y - a.y * b.x; }
float Dot(const Vec2f& a, const Vec2f& b) { return a.x * b.x + a.y * b.y; }
float Len2(const Vec2f& a) { return Dot(a, a); }
Vec2f Unit(const Vec2f& a) {
  const float n2 = Len2(a);
  // A zero vector comes back unchanged, which avoids a division by zero.
  return n2 > 0.0f ? Mul(a, 1.0f / std::sqrt(n2)) : a;
}
// World z becomes the 2D y; height is dropped, so every outline test here is made in plan view.
Vec2f Ground(const Vec3f& p) { return {p.x, p.z}; }

// Whether segments a0-a1 and b0-b1 cross, the second's parameter allowed up
// to bMax (the outline's edges are taken a hair long so that a side running
// through an outline vertex is not missed).
bool SegsCross(const Vec2f& a0, const Vec2f& a1, const Vec2f& b0, const Vec2f& b1, float bMax) {
  const Vec2f da = Sub(a1, a0), db = Sub(b1, b0);
  const float den = Cross(da, db);
  // Parallel segments count as not crossing, even when they overlap on one line.
  if (den == 0.0f) return false;
  const Vec2f w = Sub(b0, a0);
  const float s = Cross(w, db) / den;
  const float t = Cross(w, da) / den;
  return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= bMax;
}

// The squared distance from p to the segment a-b.
float SegDist2(const Vec2f& p, const Vec2f& a, const Vec2f& b) {
  const Vec2f d = Sub(b, a);
  const float l2 = Len2(d);
  // A segment of zero length gives t = 0, so the distance is then measured to a.
  float t = l2 > 0.0f ? Dot(Sub(p, a), d) / l2 : 0.0f;
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  return Len2(Sub(p, Add(a, Mul(d, t))));
}

constexpr float kOutlineMax = 1.0000009f;

// Crossings of the closed outline with the line where coordinate `along`
// (0 = x, 1 = y) equals value; the other coordinate, ascending.
void PtsOnLine(const OccludedFrustum_K& f, int along, float value, Float2DArray_K& out) {
  out.Empty();
  const long n = f.nbPts;
  for (long i = 0; i < n; ++i) {
    const Vec2f& a = f.pts[i];
    const Vec2f& b = f.pts[(i + 1) % n];
    const float av = along ? a.y : a.x, bv = along ? b.y : b.x;
    const float ao = along ? a.x : a.y, bo = along ? b.x : b.y;
    // Each edge owns its upper end but not its lower one, so a vertex between two rising edges
    // counts once: for values 0, 2, 4 and a line at 2, the first edge matches and the second does
    // not. Edges lying along the line never match, which also keeps bv - av from being zero in the
    // division.
    if (!((av < value && value <= bv) || (bv < value && value <= av))) continue;
    const float cross = ao + (value - av) * (bo - ao) / (bv - av);
    // Add only makes room at the end; the larger crossings then shift up one place and the new one
    // is written into the gap, keeping the array ascending.
    long k = out.GetSize();
    out.Add(cross);
    for (; k > 0 && out[k - 1] > cross; --k) out[k] = out[k - 1];
    out[k] = cross;
  }
}

}  // namespace

// ---------------------------------------------------------- occluded frustum

void OccludedFrustum_K::GetPtsOnLineX(float x, Float2DArray_K& out) const { PtsOnLine(*this, 0, x, out); }
void OccludedFrustum_K::GetPtsOnLineY(float y, Float2DArray_K& out) const { PtsOnLine(*this, 1, y, out); }

// Gives the place of p in the fan as t, where the ray from the eye through p meets the chord
// refStart + t * refDir: 0 on the first ray, 1 on the last. With the eye at (0, 0), refStart
// (-0.6, 0.8) and refDir (1.2, 0), p = (0, 5) gives g = -6 and t = -3 / -6 = 0.5. Points behind
// the eye, or the eye itself, fail the test on g and leave t unset.
bool OccludedFrustum_K::FanParam(const Vec2f& p, float& t) const {
  const Vec2f v = Sub(p, pts[0]);
  const float g = Cross(v, refDir);
  if (!(g < -0.000001f)) return false;
  t = Cross(v, Sub(pts[0], refStart)) / g;
  return true;
}

// Rebuilds what the tests derive from the points, so it must run again after pts, refStart or
// refDir change. The first point is repeated at pts[nbPts], letting loops read pts[i + 1] without
// wrapping; the array therefore needs one slot beyond kMaxPts.
void OccludedFrustum_K::Close() {
  if (nbPts > kMaxPts) nbPts = kMaxPts;
  if (nbPts <= 0) return;
  pts[nbPts] = pts[0];
  for (long i = 0; i < nbPts; ++i) edge[i] = Sub(pts[i + 1], pts[i]);
  edge[nbPts] = {0, 0};
  param[0] = 0.0f;
  for (long i = 1; i < nbPts; ++i) {
    float t = 0.0f;
    // A point that has no fan parameter takes the end of the fan it is nearest in order: 0 for the
    // first boundary point, 1 for a later one.
    param[i] = FanParam(pts[i], t) ? t : (i == 1 ? 0.0f : 1.0f);
  }
}

void OccludedFrustum_K::GetBounds(Vec2f& mn, Vec2f& mx) const {
  mn = mx = nbPts > 0 ? pts[0] : Vec2f(0, 0);
  for (long i = 1; i < nbPts; ++i) {
    mn = {std::fmin(mn.x, pts[i].x), std::fmin(mn.y, pts[i].y)};
    mx = {std::fmax(mx.x, pts[i].x), std::fmax(mx.y, pts[i].y)};
  }
}

// ------------------------------------------------------------------ occluder

Occluder_K* Occluder_KHdl::GetPtr() const {
  // A handle to an object of another type also yields null, through the dynamic_cast.
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Occluder_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Occluder_K::NewObject() { return NewObjectOf<Occluder_K>(); }

Occluder_K::Occluder_K() { type_ = OBJ_TYPE_OCCLUDER; }

Occluder_K::~Occluder_K() {
  occludingEdges_.Flush();
  table_.Flush();
  zoneMarks_.Flush();
  edgeMarks_.Flush();
  pointTested_.Flush();
  pointInside_.Flush();
}

void Occluder_K::Clean() {
  SplineZone_K::Clean();
  occludingEdges_.Flush();
  table_.Flush();
}

void Occluder_K::Draw(DrawInfo_K& info, ObjectDatas_K*) {
  DrawZone(info);
  DrawPath(info);
}

void Occluder_K::Load(void** cursor) {
  // The base part is read first because the mark arrays, and the check of edge numbers below,
  // depend on the sizes of the map it loads.
  SplineZone_K::Load(cursor);
  occludingEdges_.SetSize(0, false);
  table_.SetSize(0, false);
  zoneMarks_.SetSize(zones_.GetSize());
  edgeMarks_.SetSize(edges_.GetSize());
  pointTested_.SetSize(corners_.GetSize());
  pointInside_.SetSize(corners_.GetSize());

  RecordCursor_K in(cursor);
  uint32_t n = 0;
  if (!in.Count(n, 4) || !occludingEdges_.SetSize(static_cast<long>(n), false)) {
    ConsoleSink_K::PrintErrorString(0, "Occluder_K %s: occluding-edge list beyond the record", GetDebugName());
    occludingEdges_.SetSize(0, false);
    return;
  }
  long kept = 0, bad = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = in.U32();
    // The list is compacted in place, which works because kept never passes i. On a map of 100
    // edges, the entries 5, 900, 7 become 5, 7 and bad is 1.
    if (e < static_cast<uint32_t>(edges_.GetSize()))
      occludingEdges_[kept++] = e;
    else
      ++bad;
  }
  occludingEdges_.SetSize(kept);
  if (bad)
    ConsoleSink_K::PrintErrorString(0, "Occluder_K %s: %ld occluding edges name no edge of the map, dropped",
                                GetDebugName(), bad);

  uint32_t bytes = 0;
  if (!in.Count(bytes, 1)) {
    ConsoleSink_K::PrintErrorString(0, "Occluder_K %s: visibility table beyond the record", GetDebugName());
    return;
  }
  if (bytes % 4 != 0 || !table_.SetSize(static_cast<long>(bytes / 4), false)) {
    ConsoleSink_K::PrintErrorString(0, "Occluder_K %s: visibility table of %u bytes is no whole table, dropped",
                                GetDebugName(), bytes);
    table_.SetSize(0, false);
    // The bytes of a rejected table are still passed over, so that the cursor ends up behind them.
    in.Skip(bytes);
    return;
  }
  for (long i = 0; i < table_.GetSize(); ++i) table_[i] = static_cast<int32_t>(in.U32());

  // Openings whose neighbour record is missing or names no zone act as walls.
  long badOpenings = 0;
  for (long z = 0; z < zones_.GetSize(); ++z)
    for (long j = 0; j < zones_[z].nbEdges; ++j)
      if ((GetEdgeKind(zones_[z], j) & 1) && GetNeighbour(z, j) < 0) ++badOpenings;
  if (badOpenings)
    ConsoleSink_K::PrintErrorString(0, "Occluder_K %s: %ld openings lead to no zone and stand as walls", GetDebugName(),
                                badOpenings);
}

long Occluder_K::GetNeighbour(long zone, long j) const {
  if (zone < 0 || zone >= zones_.GetSize()) return -1;
  // links_ runs parallel to edgeList_: the same firstEdge + j picks both the edge and its
  // neighbour record.
  const long at = static_cast<long>(zones_[zone].firstEdge) + j;
  if (at < 0 || at >= links_.GetSize()) return -1;
  const uint32_t n = links_[at].words[0];
  // The comparison is unsigned, so a stored all-ones word falls outside the range and becomes -1
  // like other bad numbers.
  return n < static_cast<uint32_t>(zones_.GetSize()) ? static_cast<long>(n) : -1;
}

void Occluder_K::ReportOnce(uint32_t& frame, const char* what) {
  // Each kind of message keeps its own frame counter, so one kind does not silence another within
  // a frame, and a lasting condition is reported again in the next frame.
  if (frame == gCore->FrameCount) return;
  frame = gCore->FrameCount;
  ConsoleSink_K::PrintErrorString(0, "Occluder_K %s: %s", GetDebugName(), what);
}

// ------------------------------------------------------------- point tests

bool Occluder_K::IsPtInFrs(const OccludedFrustum_K& frs, const Vec2f& p, int& sector) {
  // Sector r is the triangle of the eye, pts[r] and pts[r + 1], so r runs from 1 to n - 2. It
  // stays -1 for a point outside the fan, but is set for a point inside the fan and beyond the
  // boundary, even though the result is then false. IsOccludedRect relies on that difference.
  sector = -1;
  const long n = frs.nbPts;
  if (n <= 0) return false;
  const Vec2f& e = frs.pts[0];
  const Vec2f v = Sub(p, e);
  const float g = Cross(v, frs.refDir);
  if (!(g < -0.000001f)) return false;
  const float m = Cross(v, Sub(e, frs.refStart));
  // g is negative here, so m > 0 means t < 0 and m < g means t > 1; the point is rejected before
  // any division.
  if (m > 0.0f || m < g) return false;
  if (n < 3) return false;
  const float t = m / g;
  // The guess assumes evenly spread boundary points: with n = 5 and t = 0.6 it is (long)2.4 + 1 =
  // 3, already the last sector. The clamps below cover t = 1, which would give n.
  long r = static_cast<long>(t * static_cast<float>(n - 1)) + 1;
  if (r > n - 2) r = n - 2;
  if (r < 1) r = 1;
  long lo = 1, hi = n - 2;
  // Bisect from the guess toward the sector holding t.
  while (lo < hi) {
    if (t < frs.param[r])
      hi = r - 1;
    else if (r + 1 < n && t > frs.param[r + 1])
      lo = r + 1;
    else
      break;
    r = (lo + hi) / 2;
  }
  sector = static_cast<int>(r);
  const Vec2f& a = frs.pts[r];
  const Vec2f ed = Sub(frs.pts[r + 1], a);
  const float side = Cross(ed, Sub(p, a));
  const float eyeSide = Cross(ed, Sub(e, a));
  // The tolerance grows with the edge's length, so points lying on a boundary edge count as inside
  // despite rounding.
  const float tol = 1e-6f * (std::fabs(ed.x) + std::fabs(ed.y) + 1.0f);
  return eyeSide < 0.0f ? side <= tol : side >= -tol;
}

// Tests only for a crossing with the outline, so a segment lying wholly inside gives false;
// callers check the end points first. The closing edge back to the eye is included through the
// repeated point that Close writes.
bool Occluder_K::IsSegInFrsPtsOut(const OccludedFrustum_K& frs, const Vec2f& a, const Vec2f& b) {
  for (long i = 0; i < frs.nbPts; ++i)
    if (SegsCross(a, b, frs.pts[i], frs.pts[i + 1], kOutlineMax)) return true;
  return false;
}

bool Occluder_K::HalfSegInterSeg(const Vec2f& s0, const Vec2f& s1, const Vec2f& start, const Vec2f&,
                                 const Vec2f& dir, Vec2f& out) {
  const Vec2f ds = Sub(s1, s0);
  const float den = Cross(ds, dir);
  const Vec2f w = Sub(start, s0);
  if (den == 0.0f) return false;
  const float u = Cross(w, dir) / den;  // along the segment
  const float v = Cross(w, ds) / den;   // along the half-line
  // Hits at the very ends of the segment, or at the start of the half-line, do not count. The
  // value v is measured in lengths of dir, which need not be a unit vector.
  if (u < 0.000001f || u > 0.999999f || v < 0.000001f) return false;
  out = Add(s0, Mul(ds, u));
  return true;
}

// Appends a boundary point while keeping the outline short. The depth along frs.dir is taken
// before the point can be merged or refused, so maxDepth also covers points that are not stored.
// Returns false only when the outline is already full.
bool Occluder_K::AddPtInFrs(OccludedFrustum_K& frs, const Vec2f& p, float& maxDepth) {
  if (frs.nbPts > 0) {
    const float depth = Dot(Sub(p, frs.pts[0]), frs.dir);
    if (depth > maxDepth) maxDepth = depth;
  }
  if (frs.nbPts >= OccludedFrustum_K::kMaxPts) return false;
  if (frs.nbPts > 0 && Len2(Sub(p, frs.pts[frs.nbPts - 1])) < 1e-12f) return true;
  frs.pts[frs.nbPts++] = p;
  // If the last two edges point almost the same way, with a cosine above 0.99 or a bend under
  // about 8 degrees, the middle point is replaced by the new one. This joins the pieces that the
  // sweep in GetOccludedFrustrum cuts from a single wall.
  if (frs.nbPts > 2) {
    const Vec2f e1 = Sub(frs.pts[frs.nbPts - 2], frs.pts[frs.nbPts - 3]);
    const Vec2f e2 = Sub(frs.pts[frs.nbPts - 1], frs.pts[frs.nbPts - 2]);
    const float l = std::sqrt(Len2(e1) * Len2(e2));
    if (l > 0.0f && Dot(e1, e2) / l > 0.99f) {
      frs.pts[frs.nbPts - 2] = frs.pts[frs.nbPts - 1];
      --frs.nbPts;
    }
  }
  return true;
}

// ------------------------------------------------------- rectangle, sphere

bool Occluder_K::IsOccludedRect(const OccludedFrustum_K& frs, const Vec2f& mn, const Vec2f& mx) {
  const Vec2f c[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
  int sector[4];
  // One corner inside is enough to make the rectangle visible. The sectors found on the way are
  // kept to narrow the edge tests below.
  for (int i = 0; i < 4; ++i)
    if (IsPtInFrs(frs, c[i], sector[i])) return false;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) & 3;
    long from = 0, to = frs.nbPts - 1;
    // Both corners lie in the fan but beyond its boundary, so the side between them can only meet
    // boundary edges from one sector to the other. Two corners in the same sector lie behind the
    // same edge and need no test. If either corner is outside the fan, the whole outline is tried.
    if (sector[i] >= 0 && sector[j] >= 0) {
      if (sector[i] == sector[j]) continue;
      from = sector[i] < sector[j] ? sector[i] : sector[j];
      to = sector[i] < sector[j] ? sector[j] : sector[i];
    }
    for (long k = from; k <= to && k < frs.nbPts; ++k)
      if (SegsCross(c[i], c[j], frs.pts[k], frs.pts[k + 1], kOutlineMax)) return false;
  }
  // A rectangle that encloses the whole outline has no corner inside it and crosses none of its
  // edges; the eye lying within the rectangle reveals that case.
  if (frs.nbPts > 0) {
    const Vec2f& e = frs.pts[0];
    if (e.x >= mn.x && e.x <= mx.x && e.y >= mn.y && e.y <= mx.y) return false;
  }
  return true;
}

// Works on the sphere's circle in plan view, from the cheapest test to the dearest: centre, eye
// inside the circle, tangent points, then distance to each outline edge. An empty outline occludes
// nothing.
bool Occluder_K::IsOccludedSphere(const OccludedFrustum_K& frs, const Sphere_K& sphere) {
  if (frs.nbPts <= 0) return false;
  const Vec2f c = Ground(sphere.center);
  const float r = sphere.radius;
  int sector;
  if (IsPtInFrs(frs, c, sector)) return false;
  const Vec2f& e = frs.pts[0];
  const Vec2f d = Sub(c, e);
  const float d2 = Len2(d);
  if (d2 <= r * r) return false;
  // The two tangent points from the eye.
  const float dist = std::sqrt(d2);
  // The eye, a tangent point and the centre form a right triangle. With dist = 5 and r = 3, sinA
  // is 0.6, cosA is 0.8 and the tangent points lie 4 from the eye. The earlier test on d2
  // guarantees that sinA is below 1.
  const float sinA = r / dist, cosA = std::sqrt(1.0f - sinA * sinA);
  const float len = dist * cosA;
  const Vec2f u = Mul(d, 1.0f / dist);
  const Vec2f t1 = Add(e, Mul(Vec2f(u.x * cosA - u.y * sinA, u.x * sinA + u.y * cosA), len));
  const Vec2f t2 = Add(e, Mul(Vec2f(u.x * cosA + u.y * sinA, -u.x * sinA + u.y * cosA), len));
  if (IsPtInFrs(frs, t1, sector) || IsPtInFrs(frs, t2, sector)) return false;
  // Both tangents out of the fan on the same side: the circle misses the fan.
  // On opposite sides it spans the fan, and only the edges can tell.
  auto side = [&](const Vec2f& p) {
    float t;
    if (!frs.FanParam(p, t)) return 2;
    return t < 0.0f ? -1 : t > 1.0f ? 1 : 0;
  };
  const int s1 = side(t1), s2 = side(t2);
  // The codes are -1 before the first ray, 0 between the rays, 1 past the last and 2 behind the
  // eye. Two zeros do not settle the matter, since the circle may still bulge through the boundary
  // between its tangent points.
  if (s1 != 0 && s1 == s2) return true;
  for (long i = 0; i < frs.nbPts; ++i)
    if (SegDist2(c, frs.pts[i], frs.pts[i + 1]) < r * r) return false;
  return true;
}

// Tests each corner once per outline, since corners are shared by several edges and zones. The
// stored answer does not record which outline it was for, so both bit arrays must be cleared
// before another outline is used, as Occlusion does between the whole view and the cut one.
bool Occluder_K::PointIn(const OccludedFrustum_K& frs, long corner) {
  if (pointTested_.GetBit(corner)) return pointInside_.GetBit(corner) != 0;
  pointTested_.SetBit(corner);
  int sector;
  const bool in = IsPtInFrs(frs, Ground(corners_[corner]), sector);
  if (in) pointInside_.SetBit(corner);
  return in;
}

// A zone is in view if one of its corners is inside the outline, if one of its edges crosses the
// outline, or if the eye stands in it. The last test catches an outline lying wholly within the
// zone.
bool Occluder_K::IsZoneInFrustrum(const OccludedFrustum_K& frs, long zone) {
  if (zone < 0 || zone >= zones_.GetSize()) return false;
  const SplineZone& z = zones_[zone];
  auto ends = [&](long j, long& p, long& q) {
    const CornerSpline& e = edges_[edgeList_[z.firstEdge + j]];
    // A set direction bit means the zone walks the edge from first to second. Only the first 16
    // edges have a bit; later ones are walked from second to first.
    const bool forward = j < 16 && ((z.direction >> j) & 1);
    p = forward ? e.first : e.second;
    q = forward ? e.second : e.first;
  };
  for (long j = 0; j < z.nbEdges; ++j) {
    long p, q;
    ends(j, p, q);
    // Testing the far end q alone is enough, since the next edge around the zone begins there.
    if (PointIn(frs, q)) return true;
  }
  for (long j = 0; j < z.nbEdges; ++j) {
    long p, q;
    ends(j, p, q);
    if (IsSegInFrsPtsOut(frs, Ground(corners_[p]), Ground(corners_[q]))) return true;
  }
  if (frs.nbPts <= 0) return false;
  return IsInZone(zone, Vec3f(frs.pts[0].x, 0.0f, frs.pts[0].y));
}

// ------------------------------------------------------------ wall gathering

bool Occluder_K::GetFrustrumOccludeSegment(const OccludedFrustum_K& view, long zone, OccludeSeg_K** out,
                                           OccludeSeg_K* end) {
  // Walks from the eye's zone through the openings in view and collects the walls that face the
  // eye. This clears the point answers itself, but the caller must have cleared zoneMarks_ and
  // edgeMarks_, and Occlusion reads zoneMarks_ afterwards. A false result means the list ran full
  // and is incomplete.
  pointTested_.ClearAllBits();
  pointInside_.ClearAllBits();
  if (zone < 0 || zone >= zones_.GetSize() || view.nbPts <= 0) return true;
  long stack[kMaxZoneStack];
  long top = 0;
  bool room = true;
  // Zones are marked when pushed, not when popped, so a zone reached through two openings is
  // stacked only once.
  zoneMarks_.SetBit(zone);
  stack[top++] = zone;
  const Vec2f eye = view.pts[0];
  const float camY = view.camPos[1];
  while (top > 0) {
    const long zi = stack[--top];
    const SplineZone& z = zones_[zi];
    for (long j = 0; j < z.nbEdges; ++j) {
      const long ei = edgeList_[z.firstEdge + j];
      const CornerSpline& e = edges_[ei];
      const bool forward = j < 16 && ((z.direction >> j) & 1);
      const long pi = forward ? e.first : e.second, qi = forward ? e.second : e.first;
      const bool pIn = PointIn(view, pi), qIn = PointIn(view, qi);
      if (edgeMarks_.GetBit(ei)) continue;
      // An edge shared by two zones is normally handled by the zone that reaches it first. Bit 0
      // of spare1 leaves the edge unmarked, so the neighbour may handle it again.
      if (!(z.spare1 & 1)) edgeMarks_.SetBit(ei);
      const Vec3f& P3 = corners_[pi];
      const Vec3f& Q3 = corners_[qi];
      const Vec2f P = Ground(P3), Q = Ground(Q3);
      if (!pIn && !qIn && !IsSegInFrsPtsOut(view, P, Q)) continue;
      const unsigned kind = GetEdgeKind(z, j);
      if (kind == 0) continue;
      // An odd kind is an opening. It leads on to its neighbour and is then done with, unless bit
      // 1 of the neighbour's spare1 makes it count as a wall too. An opening without a valid
      // neighbour drops through to the wall tests.
      if (kind & 1) {
        const long nb = GetNeighbour(zi, j);
        if (nb >= 0) {
          if (!zoneMarks_.GetBit(nb)) {
            zoneMarks_.SetBit(nb);
            if (top < kMaxZoneStack)
              stack[top++] = nb;
            else
              ReportOnce(stackReport_, "more than 1024 zones to visit, the view goes no further");
          }
          if (!(zones_[nb].spare1 & 2)) continue;
        }
      }
      // Keeps the edge only if the eye is strictly on its front side. With P = (0, 0) and Q = (1,
      // 0), an eye at (0, -1) gives 1 and passes, while one at (0, 1) gives -1 and does not. An
      // eye exactly in line with the edge gives 0 and is skipped.
      if (!((eye.x - Q.x) * (Q.y - P.y) - (eye.y - Q.y) * (Q.x - P.x) > 0.0f)) continue;
      const float rise = (P3.y < Q3.y ? P3.y : Q3.y) - camY;
      float dist = std::sqrt(Len2(Sub(eye, Mul(Add(P, Q), 0.5f))));
      if (dist < 1.0f) dist = 1.0f;
      // Within 50 units an edge must rise above the camera by more than a tenth of its distance,
      // measured at its lower corner. At distance 40, a rise of 2 gives 0.05 and is ignored, a
      // rise of 5 gives 0.125 and is kept. Beyond 50 the height is not considered.
      if (dist <= 50.0f && rise / dist <= 0.1f) continue;
      if (*out >= end) {
        room = false;
        // The walk goes on without storing, so the remaining zones are still reached and marked.
        continue;
      }
      OccludeSeg_K& s = **out;
      // The ends are stored from Q to P, against the zone's own walking order. The fan interval in
      // key and second is filled in later by GetOccludedFrustrum.
      s.a = Q;
      s.b = P;
      s.key = s.second = 0.0f;
      ++*out;
    }
  }
  return room;
}

// ------------------------------------------------------------------- sorting

void Occluder_K::Fast_QSort(int count, OccludeSeg_K** list) {
  // Sorts the pointers by ascending key and leaves the segments where they are. Ranges of more
  // than 7 are split around their last element; shorter ones are finished by insertion. Equal keys
  // may change order. A count of 0 or 1 falls straight through.
  struct Range {
    int lo, hi;
  };
  Range stack[26];
  int top = 0;
  int lo = 0, hi = count - 1;
  for (;;) {
    while (hi - lo + 1 > 7) {
      const float pivot = list[hi]->key;
      int i = lo - 1;
      for (int j = lo; j < hi; ++j)
        if (list[j]->key < pivot) {
          ++i;
          OccludeSeg_K* t = list[i];
          list[i] = list[j];
          list[j] = t;
        }
      OccludeSeg_K* t = list[i + 1];
      list[i + 1] = list[hi];
      list[hi] = t;
      const int p = i + 1;
      // The larger side waits on the stack; the smaller is done first, so
      // that the stack never holds more than log2(count) ranges.
      if (p - lo > hi - p) {
        // If the pivot of the range 0 to 9 lands at 7, the left side 0 to 6 is stacked and the
        // loop goes on with 8 to 9.
        if (top < 26) stack[top++] = {lo, p - 1};
        lo = p + 1;
      } else {
        if (top < 26) stack[top++] = {p + 1, hi};
        hi = p - 1;
      }
    }
    for (int i = lo + 1; i <= hi; ++i) {
      OccludeSeg_K* s = list[i];
      int j = i - 1;
      for (; j >= lo && list[j]->key > s->key; --j) list[j + 1] = list[j];
      list[j + 1] = s;
    }
    if (top == 0) break;
    --top;
    lo = stack[top].lo;
    hi = stack[top].hi;
  }
}

// ------------------------------------------------------------ cutting a view

bool Occluder_K::GetOccludedFrustrum(OccludedFrustum_K& result, const OccludedFrustum_K& view, OccludeSeg_K* walls,
                                     long count, float& maxDepth) {
  // Replaces the view's far boundary by the nearest walls. The walls are clipped to the view and
  // turned into intervals of the fan parameter, then a sweep over the interval ends picks the
  // closest wall in each strip. The view must be closed and convex, and result must be another
  // object, since view is read after result has been reset.
  const Vec2f eye = view.pts[0];
  const long nv = view.nbPts;
  result = view;
  if (nv < 3) return true;
  result.nbPts = 0;
  result.active = 0;
  result.dir = Unit(view.dir);
  result.refStart = Add(eye, Unit(Sub(view.pts[1], eye)));
  result.refDir = Sub(Add(eye, Unit(Sub(view.pts[nv - 1], eye))), result.refStart);
  maxDepth = 0.0f;
  float ignored = 0.0f;
  AddPtInFrs(result, eye, ignored);

  // The walls clipped to the view, then the view's own far boundary.
  OccludeSeg_K segs[kMaxSegs + OccludedFrustum_K::kMaxPts];
  long n = 0;
  Vec2f inside{0, 0};
  for (long k = 0; k < nv; ++k) inside = Add(inside, view.pts[k]);
  // The mean of the vertices lies inside a convex outline, and serves below to tell the inner side
  // of each edge without relying on its winding.
  inside = Mul(inside, 1.0f / static_cast<float>(nv));
  for (long i = 0; i < count && n < kMaxSegs; ++i) {
    OccludeSeg_K s = walls[i];
    int sec;
    bool aIn = IsPtInFrs(view, s.a, sec), bIn = IsPtInFrs(view, s.b, sec);
    // An end already inside needs no clipping, and the loop stops once both are. The direction of
    // the wall is worked out again for each edge because an earlier edge may have moved one of its
    // ends.
    for (long k = 0; k < nv && !(aIn && bIn); ++k) {
      const Vec2f& o0 = view.pts[k];
      const Vec2f& o1 = view.pts[k + 1];
      const Vec2f da = Sub(s.b, s.a), dob = Sub(o1, o0);
      const float den = Cross(da, dob);
      if (den == 0.0f) continue;
      const float u = Cross(Sub(o0, s.a), dob) / den;
      const float v = Cross(Sub(o0, s.a), da) / den;
      if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) continue;
      // The end on the outer side of this outline edge gives way.
      const Vec2f x = Add(s.a, Mul(da, u));
      const float inner = Cross(dob, Sub(inside, o0));
      if (Cross(dob, Sub(s.a, o0)) * inner < 0.0f) {
        s.a = x;
        aIn = true;
      } else {
        s.b = x;
        bIn = true;
      }
    }
    segs[n++] = s;
  }
  // These edges give the rays that miss the walls something to hit, and they come last so that the
  // interval loop can find them by index.
  for (long k = 1; k + 1 < nv; ++k) segs[n++] = {view.pts[k], view.pts[k + 1], 0.0f, 0.0f};

  // Fan intervals.
  const Vec2f firstDir = Sub(view.pts[1], eye);
  long kept = 0;
  for (long i = 0; i < n; ++i) {
    OccludeSeg_K& s = segs[i];
    float t[2];
    const Vec2f* ends[2] = {&s.a, &s.b};
    Vec2f hit;
    const bool meetsFirst = HalfSegInterSeg(s.a, s.b, eye, eye, firstDir, hit);
    for (int k = 0; k < 2; ++k) {
      // An end that is not in front of the eye has no parameter. It belongs to the start of the
      // fan if the wall crosses the first ray, otherwise to its end.
      if (!result.FanParam(*ends[k], t[k])) t[k] = meetsFirst ? 0.0f : 1.0f;
      // Ends clipped onto the outer rays land a rounding away from them.
      t[k] = t[k] < 0.0001f ? 0.0f : t[k] > 0.9999f ? 1.0f : t[k];
    }
    // The view's own edges: the first starts the fan, the last ends it.
    if (i == n - (nv - 2)) t[0] = 0.0f;
    if (i == n - 1) t[1] = 1.0f;
    // Walls seen exactly end-on cover no part of the fan and hide nothing.
    if (t[0] == t[1]) continue;
    s.key = t[0] < t[1] ? t[0] : t[1];
    s.second = t[0] < t[1] ? t[1] : t[0];
    segs[kept++] = s;
  }
  n = kept;
  OccludeSeg_K* order[kMaxSegs + OccludedFrustum_K::kMaxPts];
  for (long i = 0; i < n; ++i) order[i] = &segs[i];
  Fast_QSort(static_cast<int>(n), order);
  float reach = 0.0f;
  for (long i = 0; i < n; ++i) {
    // Closes gaps left by rounding: after [0, 0.4], an interval starting at 0.41 is pulled back to
    // 0.4. The starts stay in ascending order, which the early exit of the sweep depends on.
    if (order[i]->key > reach) order[i]->key = reach;
    if (order[i]->second > reach) reach = order[i]->second;
  }

  // The events of the sweep: every interval start and end, ascending.
  float events[2 * (kMaxSegs + OccludedFrustum_K::kMaxPts) + 2];
  long ne = 0;
  events[ne++] = 0.0f;
  events[ne++] = 1.0f;
  for (long i = 0; i < n; ++i) {
    events[ne++] = order[i]->key;
    events[ne++] = order[i]->second;
  }
  for (long i = 1; i < ne; ++i) {
    const float v = events[i];
    long j = i - 1;
    for (; j >= 0 && events[j] > v; --j) events[j + 1] = events[j];
    events[j + 1] = v;
  }
  auto ray = [&](float t) { return Unit(Sub(Add(result.refStart, Mul(result.refDir, t)), eye)); };
  // Measures along the unit ray r to the line through the segment, not to the segment itself, so
  // an interval's ends still give a distance when rounding puts them just outside. Lines parallel
  // to the ray or behind the eye return 1e10, meaning no hit.
  auto distTo = [&](const OccludeSeg_K& s, const Vec2f& r) {
    const Vec2f d = Sub(s.b, s.a);
    const float den = Cross(r, d);
    if (std::fabs(den) <= 0.000001f * std::sqrt(Len2(d))) return 1e10f;
    const float k = Cross(Sub(s.a, eye), d) / den;
    return k > 0.0f ? k : 1e10f;
  };
  bool fits = true;
  // Within a strip no wall starts or ends, so the nearest wall at the middle is taken for the
  // whole strip, which adds one point at each side. A far wall over [0, 1] and a near one over
  // [0.3, 0.6] give three strips: far, near, far. Strips narrower than 0.00001 are skipped.
  for (long i = 0; i + 1 < ne && fits; ++i) {
    const float t0 = events[i], t1 = events[i + 1];
    if (!(t1 > t0 + 0.00001f)) continue;
    const float mid = 0.5f * (t0 + t1);
    const Vec2f rm = ray(mid);
    const OccludeSeg_K* best = nullptr;
    float bestDist = 1e10f;
    for (long k = 0; k < n && order[k]->key <= mid; ++k) {
      if (!(order[k]->second > mid)) continue;
      const float d = distTo(*order[k], rm);
      if (d < bestDist) {
        bestDist = d;
        best = order[k];
      }
    }
    if (!best) continue;
    const Vec2f r0 = ray(t0), r1 = ray(t1);
    const float d0 = distTo(*best, r0), d1 = distTo(*best, r1);
    if (d0 < 1e10f) fits = AddPtInFrs(result, Add(eye, Mul(r0, d0)), maxDepth);
    if (fits && d1 < 1e10f) fits = AddPtInFrs(result, Add(eye, Mul(r1, d1)), maxDepth);
  }
  if (!fits) {
    // A partly built outline would be wrong, so the whole view is restored before failure is
    // reported.
    result = view;
    return false;
  }
  result.Close();
  return true;
}

// ------------------------------------------------------- occlusion of a view

void Occluder_K::BuildView(Camera_K& camera, OccludedFrustum_K& view) const {
  const FrustrumPlane_K& f = camera.GetFrustrum();
  const Vec3f eye = camera.GetEye();
  const Vec3f target = camera.GetTarget();
  const float nearD = camera.GetNearClip() > 0.0f ? camera.GetNearClip() : 0.1f;
  // Corners scale outwards from the eye by far over near: with near 1 and far 1000, a corner 0.5
  // to the side ends up 500 to the side.
  const float k = camera.GetFarClip() / nearD;
  // The far corners from the near ones: the near plane never moves with the
  // occluded far distance, so the view is whole whatever the last cut was.
  Vec2f farC[4];
  for (int i = 0; i < 4; ++i) {
    const Vec3f c = f.GetCorner(i);
    farC[i] = {eye.x + (c.x - eye.x) * k, eye.z + (c.z - eye.z) * k};
  }
  view = OccludedFrustum_K();
  const Vec2f e = Ground(eye);
  view.pts[0] = e;
  view.nbPts = 1;
  const float dy = target.y - eye.y;
  static const int kLevel[] = {0, 1};
  static const int kDown[] = {3, 0, 1, 2};
  static const int kUp[] = {0, 3, 2, 1};
  const int* order = kLevel;
  int m = 2;
  // A level view needs only two corners on the ground plane. When the camera looks up or down, all
  // four are taken, in an order that depends on which way it tilts.
  if (!(dy > -0.000001f && dy < 0.000001f)) {
    order = dy < 0.0f ? kDown : kUp;
    m = 4;
  }
  for (int i = 0; i < m; ++i) view.pts[view.nbPts++] = farC[order[i]];
  // Fan order turns clockwise in (x, z): the first ray on the left.
  if (Cross(Sub(view.pts[1], e), Sub(view.pts[view.nbPts - 1], e)) > 0.0f)
    for (long a = 1, b = view.nbPts - 1; a < b; ++a, --b) {
      const Vec2f t = view.pts[a];
      view.pts[a] = view.pts[b];
      view.pts[b] = t;
    }
  // Points that would make the outline concave go.
  for (bool removed = true; removed && view.nbPts > 3;) {
    removed = false;
    for (long i = 1; i < view.nbPts; ++i) {
      const Vec2f& a = view.pts[i - 1];
      const Vec2f& b = view.pts[i];
      const Vec2f& c = view.pts[(i + 1) % view.nbPts];
      // In a clockwise outline each bend has a negative cross product, so anything else is
      // straight or turns inwards. The scan restarts after each removal because the neighbours
      // have changed. Starting at 1 keeps the eye, and at least three points remain.
      if (Cross(Sub(b, a), Sub(c, b)) > -0.000001f) {
        for (long j = i; j + 1 < view.nbPts; ++j) view.pts[j] = view.pts[j + 1];
        --view.nbPts;
        removed = true;
        break;
      }
    }
  }
  view.dir = Unit(Vec2f(camera.GetDir().x, camera.GetDir().z));
  view.camPos[0] = eye.x;
  view.camPos[1] = eye.y;
  view.camPos[2] = eye.z;
  view.camTarget[0] = target.x;
  view.camTarget[1] = target.y;
  view.camTarget[2] = target.z;
  // The chord is built from the final first and last points, after the reversal and the removals,
  // and before Close, which computes the fan parameters from it.
  view.refStart = Add(e, Unit(Sub(view.pts[1], e)));
  view.refDir = Sub(Add(e, Unit(Sub(view.pts[view.nbPts - 1], e))), view.refStart);
  view.Close();
}

float Occluder_K::Occlusion(const Camera_KHdl& camera, OccludedFrustum_K& frustum, BitArray_K& cells) {
  Camera_K* cam = camera.GetPtr();
  if (!cam) {
    frustum.active = 0;
    return -1.0f;
  }
  return Occlusion(*cam, frustum, cells);
}

// Returns -1 when the view has fewer than three points or the eye is in no zone, leaving cells
// untouched and the frustum inactive. It returns noClosing_ when the view was not cut, and
// otherwise the greatest depth of the cut outline along the view direction.
float Occluder_K::Occlusion(Camera_K& camera, OccludedFrustum_K& frustum, BitArray_K& cells) {
  frustum.active = 0;
  OccludedFrustum_K view;
  BuildView(camera, view);
  long zone = -1;
  if (view.nbPts < 3 || !GetZone(camera.GetEye(), zone)) {
    frustum = view;
    frustum.active = 0;
    return -1.0f;
  }
  zoneMarks_.SetSize(zones_.GetSize());
  edgeMarks_.SetSize(edges_.GetSize());
  pointTested_.SetSize(corners_.GetSize());
  pointInside_.SetSize(corners_.GetSize());
  zoneMarks_.ClearAllBits();
  edgeMarks_.ClearAllBits();
  cells.SetAllBits();
  cells.ClearBit(0);

  OccludeSeg_K segs[kMaxSegs];
  OccludeSeg_K* out = segs;
  // The end pointer leaves one slot unused, and a list that reaches it counts as full below. At
  // most kMaxSegs - 2 walls are therefore cut by.
  const bool room = GetFrustrumOccludeSegment(view, zone, &out, segs + kMaxSegs - 1);
  const long count = out - segs;
  float result = noClosing_;
  // With no wall, or too many to cut by, the view stays whole and every zone
  // stays visible.
  if (!room || count >= kMaxSegs - 1) ReportOnce(segReport_, "512 or more walls in view, the view is not cut");
  if (count == 0 || !room || count >= kMaxSegs - 1) {
    frustum = view;
  } else {
    float depth = 0.0f;
    if (!GetOccludedFrustrum(frustum, view, segs, count, depth)) {
      ReportOnce(ptsReport_, "the cut view needs more than 96 points, the view is not cut");
      frustum = view;
    } else {
      result = depth;
      // The stored corner answers belong to the uncut view and would make the zone tests below
      // wrong for the new outline.
      pointTested_.ClearAllBits();
      pointInside_.ClearAllBits();
      // Zone z has bit z + 2, so zone 0 is bit 2.
      for (long z = 0; z < zones_.GetSize(); ++z)
        if (zoneMarks_.GetBit(z) && !IsZoneInFrustrum(frustum, z)) cells.ClearBit(z + 2);
    }
  }
  frustum.active = 1;
  frustum.Close();
  return result;
}

// ---------------------------------------------------------------- sound path

long Occluder_K::OccludeTrack(const Vec3f& a, const Vec3f& b, long& zoneA, Track_K& track, long) {
  // Searches outwards from the zone of b, one ring of openings at a time, for a way to zoneA,
  // measuring through the midpoints of the openings. Returns 1 with the track filled in, or 0. A
  // sound out of range or in the same zone returns 0 with the track untouched, while a failed
  // search resets its zones and factor.
  if (track.currentDistance > track.maxDistance) return 0;
  auto fail = [&] {
    track.zones[0] = track.zones[1] = track.zones[2] = -1;
    track.factor = 1.0f;
    return 0L;
  };
  long zoneB = -1;
  if (zoneA < 0 || zoneA >= zones_.GetSize() || !GetZone(b, zoneB)) return fail();
  if (zoneA == zoneB) return 0;
  zoneMarks_.SetSize(zones_.GetSize());
  zoneMarks_.ClearAllBits();
  zoneMarks_.SetBit(zoneB);
  // Open paths: the zone reached, the point they reached it at, their length.
  struct Path {
    long zone;
    Vec2f at;
    float length;
  };
  Path open[kMaxTrackPaths + 1];
  long nOpen = 0, points = 1;
  open[nOpen++] = {zoneB, Ground(b), 0.0f};
  float best = -1.0f;
  const Vec2f target = Ground(a);
  while (nOpen > 0) {
    Path next[kMaxTrackPaths + 1];
    long nNext = 0;
    for (long i = 0; i < nOpen; ++i) {
      const Path& p = open[i];
      const SplineZone& z = zones_[p.zone];
      for (long j = 0; j < z.nbEdges; ++j) {
        if (!(GetEdgeKind(z, j) & 1)) continue;
        const long nb = GetNeighbour(p.zone, j);
        if (nb < 0) continue;
        const CornerSpline& e = edges_[edgeList_[z.firstEdge + j]];
        const Vec2f mid = Mul(Add(Ground(corners_[e.first]), Ground(corners_[e.second])), 0.5f);
        const float len = p.length + std::sqrt(Len2(Sub(mid, p.at)));
        // Once a complete way is known, partial paths that are already as long cannot improve on
        // it.
        if (best >= 0.0f && len >= best) continue;
        // zoneA is never marked, so several ways into it can compete and the shortest total wins.
        if (nb == zoneA) {
          const float total = len + std::sqrt(Len2(Sub(target, mid)));
          if (best < 0.0f || total < best) best = total;
          continue;
        }
        if (zoneMarks_.GetBit(nb)) continue;
        // Other zones belong to the first path that reaches them, which bounds the search; a later
        // path into the same zone is dropped even if it is shorter.
        zoneMarks_.SetBit(nb);
        // Running into either limit gives up the whole search, even if a way had already been
        // found.
        if (nNext >= kMaxTrackPaths || ++points > kMaxTrackPoints) return fail();
        next[nNext++] = {nb, mid, len};
      }
    }
    for (long i = 0; i < nNext; ++i) open[i] = next[i];
    nOpen = nNext;
  }
  if (best < 0.0f) return fail();
  track.zones[1] = zoneA;
  track.zones[2] = zoneB;
  // The way round is never shorter than the straight line: at least 1, the
  // caller lengthens the distance by it.
  const float f = track.currentDistance > 0.0f ? best / track.currentDistance : 1.0f;
  track.factor = f > 1.0f ? f : 1.0f;
  return 1;
}
