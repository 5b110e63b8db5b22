/*
 * A rope made of straight segments, and services that search a list of ropes for the nearest one.
 * Positions along a rope are fractions of its total length, from 0 to 1, so both rope queries walk
 * the segments and convert between fraction and distance. The services rely on the nearest-point
 * query for each candidate.
 */
#include "tests/support/RopeKit.h"

#include <algorithm>
#include <cmath>

PolylineRope::PolylineRope(std::initializer_list<Vec3f> pts, bool closedLoop) : points(pts) {
  // Repeating the first point makes the closing segment an ordinary one, counted in the length and
  // in both walks.
  if (closedLoop && !points.empty()) points.push_back(points.front());
  closed = closedLoop ? 1 : 0;
  type = EQUILIBRE;
  length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).GetNorm();
}

bool PolylineRope::GetRopePos(float t, ColRopeInfo_G& info, float margin) {
  if (t < 0.0f || t > 1.0f || points.size() < 2) return false;
  // Shrinks the range around the middle, half the margin at each end: with length 10 and margin 2,
  // t = 0 becomes 0.1 and t = 1 becomes 0.9.
  if (useMargin && margin > 0.0f && !closed) t = 0.5f + (t - 0.5f) * (1.0f - margin / length);
  float along = t * length;
  for (size_t i = 1; i < points.size(); ++i) {
    const Vec3f d = points[i] - points[i - 1];
    const float l = d.GetNorm();
    // The last segment takes whatever is left, so rounding in the subtractions can't run t = 1 off
    // the end.
    if (along <= l || i + 1 == points.size()) {
      const float u = l > 0.0f ? std::min(along / l, 1.0f) : 0.0f;
      info.point = points[i - 1] + d * u;
      info.tangent = d * (1.0f / l);
      info.segment = static_cast<long>(i - 1);
      info.abscissa = t;
      info.localPoint = info.point;
      return true;
    }
    along -= l;
  }
  return false;
}

bool PolylineRope::GetNearestRopeInfos(const Vec3f& pos, ColRopeInfo_G& info, bool, Vec3f*, float) {
  float best = -1.0f, before = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) {
    const Vec3f d = points[i] - points[i - 1];
    const float l = d.GetNorm();
    // Projects the point on the segment; clamping keeps the result between its ends.
    const float u = std::clamp(((pos - points[i - 1]) * d) / (l * l), 0.0f, 1.0f);
    const Vec3f p = points[i - 1] + d * u;
    const float dist = (p - pos).GetNorm();
    if (best < 0.0f || dist < best) {
      best = dist;
      info.point = info.localPoint = p;
      info.tangent = d * (1.0f / l);
      info.segment = static_cast<long>(i - 1);
      // Halfway along the second of segments 3 and 7 long: (3 + 0.5 * 7) / 10 = 0.65.
      info.abscissa = (before + u * l) / length;
    }
    before += l;
  }
  return best >= 0.0f;
}

namespace {

// The nearest rope of the list within the distance of the point, and where.
CreatureRope_G* Nearest(const std::vector<CreatureRope_G*>& ropes, const Vec3f& pos, float distance, ROPE_TYPE type,
                        Vec3f* found, float* at) {
  CreatureRope_G* best = nullptr;
  float bestDist = distance;
  for (CreatureRope_G* rope : ropes) {
    ColRopeInfo_G info;
    if (rope->type != type || !rope->GetNearestRopeInfos(pos, info, false, nullptr, 0.0f)) continue;
    const float d = (info.point - pos).GetNorm();
    // The limit is inclusive, and on a tie the later rope wins.
    if (d > bestDist) continue;
    best = rope;
    bestDist = d;
    if (found) *found = info.point;
  }
  if (at) *at = bestDist;
  return best;
}

}  // namespace

CreatureRope_G* RopeServices::GetNearestRopeFromPos(const Vec3f& pos, Vec3f*, float distance, ROPE_TYPE type,
                                                    Vec3f* found, bool) const {
  return Nearest(ropes, pos, distance, type, found, nullptr);
}

CreatureRope_G* RopeServices::GetNearestRopeFromArrayPos(long count, Vec3f* pts, Vec3f*, float distance,
                                                         ROPE_TYPE type, Vec3f* found, bool) const {
  CreatureRope_G* best = nullptr;
  float bestDist = distance;
  for (long i = 0; i < count; ++i) {
    float d = 0.0f;
    Vec3f p;
    // Passing the best distance so far narrows the search: after a hit at 2, the next point needs
    // a rope within 2.
    if (CreatureRope_G* rope = Nearest(ropes, pts[i], bestDist, type, &p, &d)) {
      best = rope;
      bestDist = d;
      if (found) *found = p;
    }
  }
  return best;
}
