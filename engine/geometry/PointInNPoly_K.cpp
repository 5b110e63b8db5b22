#include "engine/geometry/PointInNPoly_K.h"

bool IsPointInNPoly(const Vec2f& p, const Vec2f* corners, long count) {
  if (!corners || count < 3) return false;
  bool inside = false;
  for (long i = 0; i < count; ++i) {
    const Vec2f& a = corners[i];
    const Vec2f& b = corners[i + 1 < count ? i + 1 : 0];
    // The half-open span keeps a vertex on the ray from counting twice.
    if (!((a.y < p.y && p.y <= b.y) || (b.y < p.y && p.y <= a.y))) continue;
    if (a.x < p.x && b.x < p.x) {
      inside = !inside;
    } else if (a.x < p.x || b.x < p.x) {
      // The edge crosses the ray when the point lies on its far side.
      const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (b.y > a.y ? cross < 0 : cross > 0) inside = !inside;
    }
  }
  return inside;
}
