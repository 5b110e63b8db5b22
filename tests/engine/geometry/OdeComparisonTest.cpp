// The box contact generators against ODE's colliders (dCollide) on random
// poses: whether they touch, the normal (ODE's points the other way), the
// number of contacts and the deepest depth. Two rules of ours decide some
// cases differently, and the tests check those by their rule instead: face
// axes are favoured tenfold over edge pairs between boxes (ODE: 1.05), and an
// edge pair whose closest points lie beyond either edge gives no box-triangle
// contact (ODE then reports a point off the shapes).
#include <ode/ode.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/FastBoxContact_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/GlmBridge.h"

namespace odecomparisontest {

namespace {

using namespace geomtest;

class OdeComparison : public testing::Test {
 protected:
  static void SetUpTestSuite() { dInitODE2(0); }
  static void TearDownTestSuite() { dCloseODE(); }
};

struct OdeBox {
  explicit OdeBox(const Box_K& b) {
    const Vec3f h = b.GetHalf(), c = b.GetCenter();
    geom = dCreateBox(nullptr, 2 * h.x, 2 * h.y, 2 * h.z);
    dGeomSetPosition(geom, c.x, c.y, c.z);
    // ODE's columns are the box's axes.
    dMatrix3 R;
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) R[r * 4 + k] = b.m[k][r];
      R[r * 4 + 3] = 0;
    }
    dGeomSetRotation(geom, R);
  }
  ~OdeBox() { dGeomDestroy(geom); }
  dGeomID geom;
};

struct OdeTri {
  OdeTri(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    const Vec3f v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      verts[i][0] = v[i].x;
      verts[i][1] = v[i].y;
      verts[i][2] = v[i].z;
      verts[i][3] = 0;
    }
    data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildDouble(data, verts, sizeof verts[0], 3, index, 3, 3 * sizeof(dTriIndex));
    geom = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
  }
  ~OdeTri() {
    dGeomDestroy(geom);
    dGeomTriMeshDataDestroy(data);
  }
  double verts[3][4];
  dTriIndex index[3] = {0, 1, 2};
  dTriMeshDataID data;
  dGeomID geom;
};

Vec3f V(const dReal* v) { return Vec3f(float(v[0]), float(v[1]), float(v[2])); }

float Projected(const Box_K& box, const Vec3f& l) {
  const Vec3f h = box.GetHalf();
  return h.x * std::fabs(box.GetAxis(0) * l) + h.y * std::fabs(box.GetAxis(1) * l) +
         h.z * std::fabs(box.GetAxis(2) * l);
}

// The shallowest overlap over the six face axes, and its axis.
float FaceOverlap(const Box_K& a, const Box_K& b, Vec3f& axis) {
  const Vec3f p = b.GetCenter() - a.GetCenter();
  float best = 1e30f;
  // Set even when no overlap compares below the start (a NaN in the boxes).
  axis = a.GetAxis(0);
  for (int k = 0; k < 6; ++k) {
    const Vec3f l = k < 3 ? a.GetAxis(k) : b.GetAxis(k - 3);
    const float o = Projected(a, l) + Projected(b, l) - std::fabs(p * l);
    if (o < best) {
      best = o;
      axis = l;
    }
  }
  return best;
}

// The shallowest overlap over the nine edge-pair axes.
float EdgeOverlap(const Box_K& a, const Box_K& b) {
  const Vec3f p = b.GetCenter() - a.GetCenter();
  float best = 1e30f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const Vec3f l = a.GetAxis(i) ^ b.GetAxis(j);
      const float len = l.GetNorm();
      if (len > 1e-6f) best = std::fmin(best, (Projected(a, l) + Projected(b, l) - std::fabs(p * l)) / len);
    }
  return best;
}

float Deepest(const float* depths, int n) {
  float d = 0;
  for (int k = 0; k < n; ++k) d = std::fmax(d, depths[k]);
  return d;
}

float Deepest(const dContactGeom* cg, int n) {
  float d = 0;
  for (int k = 0; k < n; ++k) d = std::fmax(d, float(cg[k].depth));
  return d;
}

// Whether an edge of the box and an edge of the triangle whose cross product
// lies along the normal meet the point q (the midpoint of their lines'
// closest points) beyond one of their ends.
bool BeyondAnEdge(const Box_K& box, const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& normal,
                  const Vec3f& q) {
  const Vec3f start[3] = {p0, p0, p1}, end[3] = {p1, p2, p2};
  const Vec3f h = box.GetHalf();
  const float half[3] = {h.x, h.y, h.z};
  for (int k = 0; k < 3; ++k)
    for (int e = 0; e < 3; ++e) {
      const Vec3f edge = end[e] - start[e];
      const Vec3f l = box.GetAxis(k) ^ edge;
      if (std::fabs(l * normal) < 0.999f * l.GetNorm()) continue;
      const float t = (q - start[e]) * edge / edge.GetNorm2();
      const float u = (q - box.GetCenter()) * box.GetAxis(k);
      if (t < 0 || t > 1 || std::fabs(u) > half[k]) return true;
    }
  return false;
}

Vec3f RandomHalf(MathRandom& rnd) { return {rnd.Uniform(0.3f, 2), rnd.Uniform(0.3f, 2), rnd.Uniform(0.3f, 2)}; }

TEST_F(OdeComparison, BoxVsBoxAgreesExceptWhereTheFaceBiasDecides) {
  MathRandom rnd;
  int agreed = 0, apart = 0, biased = 0;
  for (int i = 0; i < 4000; ++i) {
    SCOPED_TRACE(i);
    const Box_K a = MakeBox(rnd.Rot(), rnd.Vec(1), RandomHalf(rnd));
    const Vec3f hb = RandomHalf(rnd);
    const Vec3f cb = a.GetCenter() + rnd.Unit() * ((a.GetRadius() + hb.GetNorm()) * rnd.Uniform(0.2f, 0.9f));
    const Box_K b = MakeBox(rnd.Rot(), cb, hb);
    FastBox_K fa, fb;
    fa = a;
    fb = b;
    Vec4f pos[FASTBOX_MAX_CONTACTS];
    float dep[FASTBOX_MAX_CONTACTS];
    FastBoxVsCol col{{0, 0, 0, 0}, &fa, &fb, pos, dep, false};
    const int n = FastBoxVsFastBox(&col);
    OdeBox oa(a), ob(b);
    dContactGeom cg[8];
    const int m = dCollide(oa.geom, ob.geom, 8, cg, sizeof cg[0]);

    Vec3f faceAxis;
    const float df = FaceOverlap(a, b, faceAxis);
    const float de = EdgeOverlap(a, b);
    const bool ourFace = n == 0 || std::fabs(col.normal.Xyz() * faceAxis) > 0.9999f;
    if (df > 0 && de > 0 && de * 1.05f < df + 1e-4f && ourFace) {
      // ODE may take an edge pair here; we keep the face unless an edge
      // pair is ten times shallower.
      ++biased;
      EXPECT_GE(de, df / 10 - 1e-4f);
      continue;
    }
    ASSERT_EQ(n > 0, m > 0);
    if (!n) {
      ++apart;
      continue;
    }
    EXPECT_LT(V(cg[0].normal) * col.normal.Xyz(), -0.999f);
    EXPECT_EQ(n, m);
    EXPECT_NEAR(Deepest(dep, n), Deepest(cg, m), 1e-4f * (1 + Deepest(cg, m)));
    ++agreed;
  }
  EXPECT_GT(agreed, 1500);
  EXPECT_GT(apart, 500);
  EXPECT_GT(biased, 300);
}

TEST_F(OdeComparison, BoxVsTriangleAgreesExceptEdgePairsBeyondTheirEdges) {
  MathRandom rnd;
  int agreed = 0, apart = 0, beyond = 0;
  for (int i = 0; i < 4000; ++i) {
    SCOPED_TRACE(i);
    const Vec3f p0 = rnd.Vec(3), p1 = rnd.Vec(3), p2 = rnd.Vec(3);
    const Box_K box = MakeBox(rnd.Rot(), (p0 + p1 + p2) / 3.0f + rnd.Vec(2.5f), RandomHalf(rnd));
    FastBox_K fb;
    fb = box;
    CollisionFastTriangle_K tri;
    tri.Set(Vec4f(p0), Vec4f(p1), Vec4f(p2));
    Vec4f pos[FASTBOX_MAX_CONTACTS];
    float dep[FASTBOX_MAX_CONTACTS];
    FastBoxVsTriCol col{{0, 0, 0, 0}, &fb, &tri, pos, dep, false};
    const int n = FastBoxVsTriangle(&col);
    OdeBox ob(box);
    OdeTri ot(p0, p1, p2);
    dContactGeom cg[8];
    const int m = dCollide(ob.geom, ot.geom, 8, cg, sizeof cg[0]);
    if (n == 0 && m > 0) {
      // ODE's one edge-pair contact lies between the two edges' lines; its
      // parameters along them put it beyond the box's edge or the
      // triangle's.
      ++beyond;
      ASSERT_EQ(m, 1);
      EXPECT_TRUE(BeyondAnEdge(box, p0, p1, p2, V(cg[0].normal), V(cg[0].pos)));
      continue;
    }
    ASSERT_EQ(n > 0, m > 0);
    if (!n) {
      ++apart;
      continue;
    }
    EXPECT_LT(V(cg[0].normal) * col.normal.Xyz(), -0.999f);
    EXPECT_EQ(n, m);
    EXPECT_NEAR(Deepest(dep, n), Deepest(cg, m), 1e-4f * (1 + Deepest(cg, m)));
    ++agreed;
  }
  EXPECT_GT(agreed, 1500);
  EXPECT_GT(apart, 1500);
  EXPECT_GT(beyond, 20);
}

}  // namespace

}  // namespace odecomparisontest
