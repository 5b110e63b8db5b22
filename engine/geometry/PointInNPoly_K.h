#pragma once
// The even-odd test of a point against a closed polygon in the plane (x, y).
#include "engine/core/Math3D_K.h"

// True when the point lies inside the polygon of count corners (the last
// corner joins the first) by the crossing number of a ray toward -x.
bool IsPointInNPoly(const Vec2f& point, const Vec2f* corners, long count);
