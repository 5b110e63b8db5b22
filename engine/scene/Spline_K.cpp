/*
 * Keeps a chain of cubic Bezier segments and converts between a ratio of the total length and a
 * point on the chain. Load or BuildSpline fills the points, segments and chord tables that the
 * queries depend on. A ratio times the total length gives a distance, FindSegment walks the
 * segment lengths to place it, and the chords turn the remainder into the parameter that Evaluate
 * takes. Segment lengths and the total must agree for this to work, so a change to one segment's
 * length calls for a new total as well.
 */
#include "engine/scene/Spline_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {

// Segments refer to points by 16-bit index.
constexpr long kMaxPoints = 65536;

float Distance(const Vec3f& a, const Vec3f& b) { return (b - a).GetNorm(); }

}  // namespace

BaseObject_K* Spline_K::NewObject() { return NewObjectOf<Spline_K>(); }

Spline_K::Spline_K() {
  type_ = OBJ_TYPE_SPLINE;
  flags_ |= OF_NO_COLLISION_GRID;
  Empty();
  totalLength_ = 0.0f;
}

// Does not touch totalLength_; Load and BuildSpline set it themselves.
void Spline_K::Empty() {
  points_.SetSize(0, false);
  splines_.SetSize(0, false);
}

void Spline_K::Clean() {
  Object_K::Clean();
  Empty();
  flags_ &= ~static_cast<uint32_t>(OF_SPLINE_STATE);
}

void Spline_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Spline_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  Empty();
  totalLength_ = 0.0f;
  auto room = [&] { return cm ? cm->LoadRoom(*cursor) : ~0ul; };
  auto refuse = [&](const char* why) {
    ConsoleSink_K::PrintErrorString(0, "Spline_K %s: spline record refused (%s)", GetDebugName(), why);
    Empty();
    totalLength_ = 0.0f;
    // What follows starts at the end of the record.
    const unsigned long left = room();
    if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
  };
  RecordCursor_K in(cursor);
  if (room() < 4) return refuse("no point count");
  const uint32_t n = in.U32();
  // Twelve bytes a point, and four for the segment count read after them. The 64-bit product keeps
  // a huge count from wrapping past the test.
  if (static_cast<unsigned long long>(n) * 12 + 4 > room()) return refuse("point count beyond the record");
  if (n > static_cast<uint32_t>(kMaxPoints)) return refuse("more points than a segment can index");
  if (!points_.SetSize(static_cast<long>(n), false)) return refuse("no memory for the points");
  for (uint32_t i = 0; i < n; ++i) points_[i] = in.V3();
  const uint32_t m = in.U32();
  // A segment takes 240 bytes: 16 for the indices, spare word and length, then eight chords of 28.
  // Reserving the 20-byte tail here covers the four words and the total read after the loop.
  if (static_cast<unsigned long long>(m) * kRecordSize + kTailSize > room())
    return refuse("segment count beyond the record");
  if (m > static_cast<uint32_t>(splines_.kMaxSize)) return refuse("too many segments");
  if (!splines_.SetSize(static_cast<long>(m), false)) return refuse("no memory for the segments");
  for (uint32_t i = 0; i < m; ++i) {
    Spline& s = splines_[i];
    s.start = in.U16();
    s.end = in.U16();
    s.control1 = in.U16();
    s.control2 = in.U16();
    s.unused = in.U32();
    s.length = in.F32();
    for (SplineStep& step : s.steps) {
      step.start = in.V3();
      step.end = in.V3();
      step.length = in.F32();
    }
    // Evaluate indexes the points without a test, so a bad index has to be stopped here. Stored
    // lengths and chords are taken as read, not recomputed.
    if (s.start >= n || s.end >= n || s.control1 >= n || s.control2 >= n)
      return refuse("a segment names a point outside the spline");
  }
  for (uint32_t& w : words_) w = in.U32();
  totalLength_ = in.F32();
}

// Expands the Bezier form into powers of t. At t = 1 the terms add up to E; on one axis with S,
// C1, C2, E at 0, 1, 2, 3 the coefficients are c = 3, b = 0, a = 0, so t = 0.5 gives 1.5. The
// segment must be a valid index.
Vec3f Spline_K::Evaluate(long segment, float t) const {
  const Spline& s = splines_[segment];
  const Vec3f& S = points_[s.start];
  const Vec3f& C1 = points_[s.control1];
  const Vec3f& C2 = points_[s.control2];
  const Vec3f& E = points_[s.end];
  const Vec3f c = C1 * 3.0f - S * 3.0f;
  const Vec3f b = S * 3.0f - C1 * 6.0f + C2 * 3.0f;
  const Vec3f a = E - S + C1 * 3.0f - C2 * 3.0f;
  return S + c * t + b * (t * t) + a * (t * t * t);
}

long Spline_K::FindSegment(float& v) const {
  const long m = splines_.GetSize();
  long i = 0;
  float before = 0.0f;
  // The walk stops at the last segment whatever v is, and a distance exactly on a boundary belongs
  // to the next one. With lengths 10, 20 and 30, v = 10 gives segment 1 and 0, v = 25 gives
  // segment 1 and 15, and v = 100 gives segment 2 and 70. Without segments it still returns 0, so
  // callers test for that first.
  while (i < m - 1 && !(before + splines_[i].length > v)) {
    before += splines_[i].length;
    ++i;
  }
  v -= before;
  return i;
}

float Spline_K::GetValueOnTrack(float ratio, Vec3f& result) const {
  const long m = splines_.GetSize();
  if (m == 0) return 0.0f;
  float v = totalLength_ * ratio;
  long seg = 0;
  float t = ratio;
  // A lone segment uses the ratio itself as the curve parameter and skips the chord table, so
  // equal ratio steps need not be equal distances there.
  if (m > 1) {
    seg = FindSegment(v);
    const Spline& s = splines_[seg];
    // Stays 1 when the chords end before v, which puts a distance past the last chord on the
    // segment's end point.
    t = 1.0f;
    float c = 0.0f;
    for (int k = 0; k < Spline::kNbStep; ++k) {
      const float len = s.steps[k].length;
      if (c + len > v) {
        // A chord of no length is never entered from inside the segment; a
        // negative v can reach one at the first step.
        t = k * 0.125f + (len > 0.0f ? 0.125f * (v - c) / len : 0.0f);
        break;
      }
      c += len;
    }
  }
  result = Evaluate(seg, t);
  return v;
}

float Spline_K::GetValueOnTrack(const Node_KHdl& node, float ratio, Vec3f& result) const {
  if (splines_.GetSize() == 0) return 0.0f;
  Vec3f local;
  const float v = GetValueOnTrack(ratio, local);
  const Node_K* n = node.GetPtr();
  if (!n) {
    result = local;
    return v;
  }
  result = n->GetWorldMatrix().TransformPoint(local);
  return v * n->GetWorldScale();
}

float Spline_K::GetValueOutTrack(float ratio, Vec3f& result) const {
  const long m = splines_.GetSize();
  if (m == 0) return 0.0f;
  Vec3f end, direction;
  float excess;
  // The line continues the curve's end tangent, pointing from the neighbouring control point out
  // through the end. A ratio of 1.25 on a total of 80 lands 20 beyond the last end.
  if (ratio < 0.0f) {
    const Spline& s = splines_[0];
    end = points_[s.start];
    direction = end - points_[s.control1];
    excess = -ratio;
  } else {
    const Spline& s = splines_[m - 1];
    end = points_[s.end];
    direction = end - points_[s.control2];
    excess = ratio - 1.0f;
  }
  result = end;
  const float distance = std::fabs(totalLength_ * excess);
  const float norm = direction.GetNorm();
  // A control point lying on the end leaves no direction to follow: result stays at the end itself
  // and the distance returned is 0.
  if (norm < 1e-6f) return 0.0f;
  result += direction * (distance / norm);
  return distance;
}

long Spline_K::GetSplineId(float ratio) const {
  if (splines_.GetSize() == 0 || ratio < 0.0f) return -1;
  // FindSegment rewrites its argument, hence the local. A ratio above 1 gives the last segment.
  float v = totalLength_ * ratio;
  return FindSegment(v);
}

// Adds up the chords themselves instead of using totalLength_, so it follows the chord tables even
// where a loaded total differs from them.
float Spline_K::GetBestLength(const Node_KHdl& node) const {
  float sum = 0.0f;
  for (long i = 0; i < splines_.GetSize(); ++i)
    for (const SplineStep& step : splines_[i].steps) sum += step.length;
  const Node_K* n = node.GetPtr();
  return n ? sum * n->GetWorldScale() : sum;
}

bool Spline_K::GetSplineExtremity(const Node_KHdl& node, Vec3f& first, Vec3f& last) const {
  const long m = splines_.GetSize();
  // On false, first and last are left as the caller had them.
  if (totalLength_ == 0.0f || m == 0) return false;
  first = points_[splines_[0].start];
  last = points_[splines_[m - 1].end];
  if (const Node_K* n = node.GetPtr()) {
    first = n->GetWorldMatrix().TransformPoint(first);
    last = n->GetWorldMatrix().TransformPoint(last);
  }
  return true;
}

void Spline_K::BuildSpline(const SplinePointArray_K& input) {
  const long n = input.GetSize();
  if (n < 2) {
    ExceptionFonc_K("points.GetSize()>=2", "Spline_K", __LINE__, "BuildSpline needs two points",
                    static_cast<unsigned long>(n));
    return;
  }
  // The n given points come first, then two control points per segment. Four points make 4 + 6 =
  // 10, with segment 1 using controls 6 and 7. The 16-bit indices thus allow at most 21846 input
  // points.
  const long total = n + 2 * (n - 1);
  if (total > kMaxPoints) {
    ExceptionFonc_K("points.GetSize()<=MaxPoints", "Spline_K", __LINE__, "BuildSpline: too many points",
                    static_cast<unsigned long>(n));
    return;
  }
  // The input may be this spline's own point array.
  SplinePointArray_K P(input);
  if (!points_.SetSize(total, false) || !splines_.SetSize(n - 1, false)) {
    Empty();
    totalLength_ = 0.0f;
    return;
  }
  for (long i = 0; i < n; ++i) points_[i] = P[i];
  for (long i = 0; i < n - 1; ++i) {
    Spline& s = splines_[i];
    s.start = static_cast<uint16_t>(i);
    s.end = static_cast<uint16_t>(i + 1);
    s.control1 = static_cast<uint16_t>(n + 2 * i);
    s.control2 = static_cast<uint16_t>(n + 2 * i + 1);
    s.unused = 0;
  }
  // The two outer ends have one neighbour each, so their control points lie a sixth of the way
  // toward it: for ends at 0 and 12, at 2.
  points_[n] = P[0] + (P[1] - P[0]) * (0.5f * (1.0f / 3.0f));
  points_[n + 2 * (n - 2) + 1] = P[n - 1] - (P[n - 1] - P[n - 2]) * (0.5f * (1.0f / 3.0f));
  // An inner point's tangent runs parallel to the line between its neighbours and is as long as
  // the shorter adjoining span, so a control point never lies further off than two thirds of its
  // own span. For points at 0, 6 and 18 on a line, T is 6 and the controls around the middle point
  // fall at 2 and 8. Both lie on one line through the point, which keeps the path's direction
  // continuous there.
  for (long i = 1; i < n - 1; ++i) {
    const Vec3f T0 = (P[i + 1] - P[i - 1]) * 0.5f;
    const float shorter = Min(Distance(P[i - 1], P[i]), Distance(P[i], P[i + 1]));
    const float norm = T0.GetNorm();
    // Neighbours that coincide leave no direction: the point gets no tangent.
    const Vec3f T = norm > 0.0f ? T0 * (shorter / norm) : Vec3f(0, 0, 0);
    points_[n + 2 * (i - 1) + 1] = P[i] - T * 0.6666667f;
    points_[n + 2 * i] = P[i] + T * 0.3333333f;
  }
  // Lengths come last because CalcLength evaluates the curve and needs its control points in
  // place.
  totalLength_ = 0.0f;
  for (long i = 0; i < n - 1; ++i) {
    CalcLength(i);
    totalLength_ += splines_[i].length;
  }
}

void Spline_K::CalcLength(long segment) {
  if (segment < 0 || segment >= splines_.GetSize()) return;
  Spline& s = splines_[segment];
  s.length = 0.0f;
  Vec3f previous = points_[s.start];
  for (int k = 0; k < Spline::kNbStep; ++k) {
    SplineStep& step = s.steps[k];
    // Each chord starts at the previous one's end, so the eight join without gaps from t = 0 to t
    // = 1. Chords cut across bends, so their sum does not exceed the true arc length.
    step.start = previous;
    step.end = Evaluate(segment, (k + 1) * 0.125f);
    step.length = Distance(step.start, step.end);
    s.length += step.length;
    previous = step.end;
  }
}

float Spline_K::CalcSplineLen(Vec3f& a, Vec3f& b, Vec3f& c, Vec3f& d, float t) {
  auto at = [&](float u) { return a * (u * u * u) + b * (u * u) + c * u + d; };
  float length = 0.0f;
  Vec3f previous = at(0.0f);
  for (int k = 1; k <= Spline::kNbStep; ++k) {
    // The eight chords divide 0 to t, not 0 to 1: for t = 0.5 the samples lie 0.0625 apart.
    const Vec3f p = at(t * k * 0.125f);
    length += Distance(previous, p);
    previous = p;
  }
  return length;
}

float Spline_K::GetTrackRatioFromNearestPoint(const Vec3f& position, float& bestDist, unsigned long& segment,
                                              Vec3f& nearest, long first, long last, unsigned long steps,
                                              float minRatio, float maxRatio) const {
  segment = 0;
  float ratio = 0.0f;
  const long m = splines_.GetSize();
  // Here, and when no candidate falls within the ratio range, bestDist and nearest are not written
  // and the result is 0 with segment 0.
  if (m == 0 || !(totalLength_ > 0.0f)) return ratio;
  if (first < 0) first = 0;
  // A negative or too large last means the final segment. If first then lies beyond it, the loop
  // does not run.
  if (last < 0 || last >= m) last = m - 1;
  if (steps == 0) steps = 1;
  float arc = 0.0f;
  for (long i = 0; i < first && i < m; ++i) arc += splines_[i].length;
  bool found = false;
  for (long i = first; i <= last; ++i) {
    float chordStart = arc;
    Vec3f a = Evaluate(i, 0.0f);
    for (unsigned long j = 1; j <= steps; ++j) {
      const Vec3f b = Evaluate(i, static_cast<float>(j) / static_cast<float>(steps));
      const Vec3f ab = b - a;
      const float len2 = ab.GetNorm2();
      float along = 0.0f;
      // Projects the position onto the chord and clamps it to the chord's ends: for a chord from 0
      // to 10 on x and a position at x = 4, along is 0.4. A chord of no length keeps along at 0,
      // avoiding a division by zero.
      if (len2 > 0.0f) along = Clamp(((position - a) * ab) / len2, 0.0f, 1.0f);
      const Vec3f projected = a + ab * along;
      const float len = Sqrt(len2);
      const float candidate = (chordStart + along * len) / totalLength_;
      // Candidates do not decrease along a segment, so the rest of this one cannot come back under
      // maxRatio. The break leaves this segment's sampling; the outer loop goes on.
      if (candidate > maxRatio && found) break;
      if (candidate >= minRatio && candidate <= maxRatio) {
        const float d = Distance(projected, position);
        // The first candidate in range is taken whatever bestDist held on entry. With <=, a closed
        // path whose two ends are equally near reports the later ratio.
        if (!found || d <= bestDist) {
          found = true;
          segment = static_cast<unsigned long>(i);
          bestDist = d;
          nearest = projected;
          ratio = candidate;
        }
      }
      chordStart += len;
      a = b;
    }
    // Advances by the stored length, not by the chords sampled here, so sampling error in one
    // segment is not carried into the next.
    arc += splines_[i].length;
  }
  return ratio;
}
