/*
 * Reads a level area from a packed record and tells whether a ground point lies in it. Inside
 * depends on what Load leaves in the rectangle and polygon.
 */
#include "engine/scene/SubWorldRange_K.h"

#include "engine/geometry/PointInNPoly_K.h"
#include "engine/scene/RecordCursor_K.h"

bool SubWorldRange_K::Load(void** cursor) {
  RecordCursor_K in(cursor);
  rect.vMin.x = in.F32();
  rect.vMin.y = in.F32();
  rect.vMax.x = in.F32();
  rect.vMax.y = in.F32();
  in.Bytes(reserved, sizeof reserved);
  uint32_t n = 0;
  if (in.Count(n, 8) && polygon.SetSize(static_cast<long>(n), false)) {
    for (uint32_t i = 0; i < n; ++i) {
      polygon[i].x = in.F32();
      polygon[i].y = in.F32();
    }
  }
  uint32_t boxCount = 0;
  if (in.Count(boxCount, 64)) in.Skip(static_cast<unsigned long>(boxCount) * 64);
  boxes.Flush();
  if (!in.ok) {
    // The rectangle keeps the values read, but an empty polygon is enough to make Inside answer
    // false.
    polygon.Flush();
    return false;
  }
  return true;
}

bool SubWorldRange_K::Inside(const Vec2f& p) const {
  if (!rect.Inside(p)) return false;
  return polygon.GetSize() > 0 && IsPointInNPoly(p, &polygon[0], polygon.GetSize());
}
