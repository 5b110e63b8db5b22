#pragma once
// A world triangle with everything the contact tests need worked out once
// (edges, normals, inward edge planes, centroid, bounding radius), the
// physics' contact record, and the sphere-against-triangle penetration test.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"

struct CollisionFastTriangle_K {
  Vec4f unitNormal;
  float planeDist;  // unitNormal . T0
  float radius;     // from the centroid to the farthest vertex
  float gramDet;    // |a c - b^2|
  uint8_t disabled;  // 1 when the triangle has no area (no normal)
  Vec4f carried;     // zero from Set; the physics copies it into its contacts
  Vec4f centroid;
  Vec4f T0, T1, T2;
  Vec4f e0, e1, e2;  // T1 - T0, T2 - T0, T2 - T1
  Vec4f normal;      // e0 x e1, not unit, w = 1
  Vec4f reversedNormal;
  // Facing inward: p lies in the triangle's prism when, for each,
  // xyz . (p - T0) + w >= 0.
  Vec4f edgePlane0, edgePlane2, edgePlane1;
  float a, b, c;  // e0 . e0, e0 . e1, e1 . e1
  float normalLength;
  float invNormalLength;  // 0 when the normal has no length

  void Set(const Vec4f& t0, const Vec4f& t1, const Vec4f& t2);
  void ComputeOptims();
};

// One contact of the physics; the sphere test keeps the deeper one.
struct PENETRATION {
  float depth = 0.0f;
  Vec4f point{0, 0, 0, 0};
  Vec4f normal{0, 0, 0, 0};
};

// The program's triangle contact mode, a word of its global record that the
// program names at start-up; 0 until then. At 1 the penetration test takes
// its regular path for every sphere and the triangle listings answer.
void SetTriangleContactModeWord(const uint32_t* word);
uint32_t GetTriangleContactMode();

// The sphere against the triangle, given the signed distance of its centre
// from the triangle's plane. In test-only mode it only answers whether they
// touch; otherwise it also keeps the deeper contact in pen. A centre in front
// (or any centre in contact mode 1) is measured to the nearest point of the
// triangle; a centre on or behind the face is measured to that point pushed
// at most 0.2 along the normal, so that a sphere sunk less than 0.2 goes back
// out through the front and a deeper one out through the back. Callers skip
// disabled triangles and those whose bounding sphere is out of reach.
bool CompSphereVsFastTriPen(const Sphere_K& sphere, const CollisionFastTriangle_K& tri, PENETRATION& pen,
                            bool testOnly, float planeDistance);
