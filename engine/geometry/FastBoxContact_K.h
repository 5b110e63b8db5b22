#pragma once
// The contact manifolds of the rigid-body physics: oriented box against
// oriented box, and oriented box against a prepared triangle, each a
// separating-axis test that picks the shallowest axis (with a bias in favour
// of faces) and clips a face against the other shape for the contact points.
#include <cmath>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/CollisionFastTriangle_K.h"

inline float Abs(float x) { return std::fabs(x); }

// The caller's arrays hold at least this many contacts.
inline constexpr int FASTBOX_MAX_CONTACTS = 8;

// Request and answer of FastBoxVsFastBox.
struct FastBoxVsCol {
  Vec4f normal;  // out: unit, from the first box towards the second, w = 0
  const FastBox_K* box1;
  const FastBox_K* box2;
  Vec4f* positions;  // out: the contact points, w = 0
  float* depths;     // out: each contact's penetration depth
  bool testOnly;     // only answer whether the boxes overlap
};

// Request and answer of FastBoxVsTriangle; its normal points from the box
// towards the triangle.
struct FastBoxVsTriCol {
  Vec4f normal;
  const FastBox_K* box;
  const CollisionFastTriangle_K* tri;
  Vec4f* positions;
  float* depths;
  bool testOnly;
};

// 0 when the boxes are apart; else 1 in test-only mode, or the number of
// contacts written (1 to 8). Touching boxes collide at depth 0. An edge pair
// is chosen only when its depth is under a tenth of the shallowest face's.
int FastBoxVsFastBox(FastBoxVsCol* col);
int FastBoxVsFastBox3(FastBoxVsCol* col);

// The quadrilateral p (four x, y pairs) clipped to the rectangle of half
// sizes h about the origin, into ret (at most 8 points); returns the count.
int intersectRectQuad(const float h[2], const float p[8], float ret[16]);

// 0 when apart (or for a disabled triangle); else 1 in test-only mode, or
// the number of contacts written (0 to 8). The triangle is one-sided: a box
// wholly behind it is not separated by its normal.
int FastBoxVsTriangle(FastBoxVsTriCol* col);

// The steps of FastBoxVsTriangle, with the best axis kept by the caller.
namespace BoxTriangle_K {

struct BestAxis {
  int iBestAxis = 0;  // 1 the triangle's normal, 2 to 4 a box axis, 5 to 13 an edge pair; 0 none
  float fBestDepth = 1e30f;
  Vec4f vBestNormal{0, 0, 0, 0};
};

// False as soon as one of the 13 axes separates.
bool _cldTestSeparatingAxes(const FastBoxVsTriCol* col, BestAxis& best);
bool _cldTestFace(float fp0, float fp1, float fp2, float fR, const Vec4f& axis, int number, BestAxis& best);
bool _cldTestEdge(float fp0, float fp1, float fR, const Vec4f& axis, int number, BestAxis& best);
// The contacts of the best axis; writes the best normal when there are any.
int _cldClipping(FastBoxVsTriCol* col, const BestAxis& best);
// Clips the polygon of nIn indices into the shared point array against the
// plane (xyz . p + w >= 0 keeps p), appending crossing points to the array
// (up to 20) and the output indices to out (up to 9).
void _cldClipPolyToPlane(Vec4f* points, int nIn, const int* in, int* out, int& nOut, int& nPoints,
                         const Vec4f& plane);
// The parameters of closest approach of two lines given by a point and a
// unit direction; false (both 0) when they are parallel.
bool _cldClosestPointOnTwoLines(const Vec3f& p1, const Vec3f& u1, const Vec3f& p2, const Vec3f& u2, float& t1,
                                float& t2);

}  // namespace BoxTriangle_K
