#pragma once
// Shapes and checks shared by the collision test files.
#include <gtest/gtest.h>

#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"

namespace geomtest {

inline void ExpectNear(const Vec3f& a, const Vec3f& b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A box with the rows of rot as its axes.
inline Box_K MakeBox(const Quat& rot, const Vec3f& centre, const Vec3f& half) {
  Mat3x3 r;
  rot.GetMatrix(r);
  Box_K b;
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) b.m[i][c] = r[i][c];
  b.m[0][3] = centre.x;
  b.m[1][3] = centre.y;
  b.m[2][3] = centre.z;
  b.m[3][0] = half.x;
  b.m[3][1] = half.y;
  b.m[3][2] = half.z;
  b.m[3][3] = half.GetNorm();
  return b;
}

inline Box_K AxisBox(const Vec3f& centre, const Vec3f& half) { return MakeBox(QUAT_NULL, centre, half); }

inline Cylindre_K MakeCylindre(const Vec3f& base, const Vec3f& axis, float height, float radius) {
  Cylindre_K c;
  c.base = base;
  c.axis = axis;
  c.height = height;
  c.spare = 0.0f;
  c.radius = radius;
  return c;
}

inline Vec4f P4(float x, float y, float z) { return Vec4f(x, y, z, 1.0f); }

// A report already holding a contact at distance d.
inline CollisionReport_K ReportAt(float d) {
  CollisionReport_K r;
  r.Set(Vec4f(99, 99, 99, 1), Vec4f(0, 0, 1, 0), d);
  return r;
}

}  // namespace geomtest
