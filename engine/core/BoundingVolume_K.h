#pragma once
// Bounding volumes: spheres, oriented boxes (compact and vector-code
// layouts) and 2D rectangles. The collision query shapes (segments, moving
// spheres, cylinders) are in engine/geometry/Segment_K.h.
#include "engine/core/Math3D_K.h"

struct FastBox_K;

struct Sphere_K {
  Vec3f center;
  float radius;
  Sphere_K() = default;
  constexpr Sphere_K(const Vec3f& c, float r) : center(c), radius(r) {}
  // Centred on the points' axis-aligned bounds, reaching the farthest point.
  // An empty set is refused: the sphere is left as it was.
  void Set(const Vec3f* points, long n);
  // Grows just enough to reach p on the far side.
  void Add(const Vec3f& p);
};

// An oriented box: rows 0-2 hold an axis in the first three floats and a
// centre coordinate in the fourth; row 3 holds the half-extents and the
// bounding radius.
struct alignas(16) Box_K {
  float m[4][4];
  Box_K() = default;
  Box_K(const Box_K&) = default;
  Vec3f GetAxis(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
  Vec3f GetCenter() const { return {m[0][3], m[1][3], m[2][3]}; }
  Vec3f GetHalf() const { return {m[3][0], m[3][1], m[3][2]}; }
  float GetRadius() const { return m[3][3]; }

  // Uniform scale taken from M's first row.
  Box_K operator*(const Mat4x4& M) const;
  void MatMulHasScale(const Box_K& src, const Mat4x4& M, float scale, float inverseScale);
  Box_K MatMulNonUniformScale(const Mat4x4& M) const;
  Box_K& operator=(const Box_K&) = default;
  Box_K& operator=(const FastBox_K& f);
  // The eight corners, in CubePoint order.
  void GetVtx(Vec3f* corners) const;
};

// The same box laid out for the vector code, with its axes also transposed.
struct alignas(16) FastBox_K {
  Mat4x4 axes;
  Mat4x4 transposed;
  Vec4f center;
  Vec4f half;
  float radius;
  void Set(const Vec4f& axis0, const Vec4f& axis1, const Vec4f& axis2, const Vec3f& centre, const Vec3f& halfExtents);
  FastBox_K& operator=(const Box_K& b);
  void GetVtx(Vec3f* corners) const;
};

struct Vec2fRect_K {
  Vec2f vMin;
  Vec2f vMax;
  // The edges count as inside.
  bool Inside(const Vec2f& p) const { return !(p.x < vMin.x || p.x > vMax.x || p.y < vMin.y || p.y > vMax.y); }
};

// A cone that culls points beyond a distance along its axis; filled by its
// owner. A start of 10001 disables it.
struct CullCone_K {
  Vec3f apex;
  float start;
  Vec3f axis;
  float cosine;
  // True when p lies inside the cone, beyond the start distance.
  bool IsCulled(const Vec4f& p) const;
};

// Corner signs of a box, in the order GetVtx gives them.
extern const Vec3f CubePoint[8];
extern const Vec3f CubeNormal[3];

// The sphere through M (taken as a uniform scale).
Sphere_K operator*(const Mat4x4& M, const Sphere_K& s);
