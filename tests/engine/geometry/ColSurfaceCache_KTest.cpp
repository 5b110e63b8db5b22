/*
 * Checks the cache that keeps ready-made collision geometry for surface patches in a fixed set of
 * slots, and what surfaces read back from it. Asking a surface for a patch's collision pointer
 * finds or fills a slot and makes that patch the most recent in a linked list. A patch without a
 * slot takes the one at the least recent end, so the order of calls decides the slot numbers
 * expected below. Flat grids give contents that can be worked out by hand, and a curved one is
 * compared with a separate double precision sum.
 */
#include "engine/geometry/ColSurfaceCache_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/GeometryTestUtil.h"
#include "tests/support/SurfaceScope.h"

namespace colsurfacecache_ktest {

using geomtest::ExpectNear;

namespace {

// Raising only nx gives a test as many distinct patches as it needs: 60 are enough to overrun the
// 50 slots.
Surface_K* FlatGrid(SurfaceScope& scope, int patches, const char* name) {
  PatchGridSpec spec;
  spec.nx = patches;
  return scope.Load(MakePatchGrid(spec), nullptr, name);
}

// Compares w as well, because the records keep a radius or a length there.
void ExpectVec(const Vec4f& v, const Vec4f& e, const std::string& what) {
  EXPECT_NEAR(v.x, e.x, 1e-5f) << what;
  EXPECT_NEAR(v.y, e.y, 1e-5f) << what;
  EXPECT_NEAR(v.z, e.z, 1e-5f) << what;
  EXPECT_NEAR(v.w, e.w, 1e-5f) << what;
}

// The patch by the Bernstein sum, in double.
Vec3f Bernstein(const QuadCtrlPoint_K& net, double s, double t) {
  // The four weights add up to 1. At x = 0 only b[0] is nonzero, so s = t = 0 gives exactly
  // P[0][0].
  const auto B = [](int i, double x) {
    const double y = 1 - x;
    const double b[4] = {y * y * y, 3 * x * y * y, 3 * x * x * y, x * x * x};
    return b[i];
  };
  double p[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // s goes with the first index of P and t with the second, so callers must pass the row
      // fraction as s and the column fraction as t.
      const double w = B(i, s) * B(j, t);
      p[0] += w * net.P[i][j].x;
      p[1] += w * net.P[i][j].y;
      p[2] += w * net.P[i][j].z;
    }
  return Vec3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

}  // namespace

TEST(ColSurfaceCache_KTest, AFreshCacheListsItsSlotsInOrderAndHandsOutSlot49First) {
  SurfaceScope scope;
  const ColSurfaceCache_K& c = scope.cache();
  EXPECT_EQ(c.GetLodCollision(), 3);
  EXPECT_EQ(c.GetVectorsPerSlot(), 99);
  // Both ends of the list link to themselves on their outer side. Slot n belongs to element n + 1,
  // so slot 49 is element 50, right before the tail.
  for (long i = 0; i <= ColSurfaceCache_K::kTail; ++i) {
    const ColSurfaceCache_K::Element& e = c.GetElement(i);
    EXPECT_EQ(e.owner, nullptr) << i;
    EXPECT_EQ(e.patch, 0xFFFF) << i;
    EXPECT_EQ(e.prev, i == 0 ? 0 : i - 1) << i;
    EXPECT_EQ(e.next, i == ColSurfaceCache_K::kTail ? ColSurfaceCache_K::kTail : i + 1) << i;
  }
  Surface_K* s = FlatGrid(scope, 1, "ONE");
  EXPECT_EQ(s->GetCollisionPtr(0), scope.cache().GetSlot(49));
  // The link is kept on both sides: the patch knows its slot, and the slot's element knows its
  // surface and patch.
  EXPECT_EQ(s->GetPatches()[0].colSlot, 49);
  EXPECT_TRUE(scope.cache().Holds(49, s, 0));
}

TEST(ColSurfaceCache_KTest, TheLeastRecentlyAskedPatchGivesUpItsSlot) {
  SurfaceScope scope;
  Surface_K* s = FlatGrid(scope, 60, "ROW");
  auto& patches = s->GetPatches();
  // While unused slots remain nothing is evicted, and patch p lands in slot 49 - p, down to patch
  // 49 in slot 0.
  for (unsigned short p = 0; p < 50; ++p) {
    ASSERT_EQ(s->GetCollisionPtr(p), scope.cache().GetSlot(static_cast<uint16_t>(49 - p))) << p;
  }
  // Asked again, patch 0 becomes the most recent and is not filled again.
  Vec4f* slot0 = scope.cache().GetSlot(49);
  // A fill writes 1 into the w of a grid point, so this -1 survives only as long as the slot is
  // not filled again.
  slot0[0].w = -1;
  EXPECT_EQ(s->GetCollisionPtr(0), slot0);
  EXPECT_EQ(slot0[0].w, -1);
  // The 51st patch takes the slot of the least recent one, patch 1.
  struct Step {
    unsigned short ask;
    uint16_t slot;
    int evicted;
  };
  // Patch 0 was just renewed, so patches 1, 2, 3 and 4 are the oldest, in slots 48 to 45. Patch 1
  // lost its slot in the first step and has to evict patch 3 to come back, while patch 0 is still
  // held in slot 49 and evicts nothing (-1).
  const Step steps[] = {{50, 48, 1}, {51, 47, 2}, {1, 46, 3}, {0, 49, -1}, {52, 45, 4}};
  for (const Step& st : steps) {
    EXPECT_EQ(s->GetCollisionPtr(st.ask), scope.cache().GetSlot(st.slot)) << st.ask;
    EXPECT_EQ(patches[st.ask].colSlot, st.slot) << st.ask;
    if (st.evicted >= 0) {
      // The evicted patch must forget its slot number, or it would go on pointing at another
      // patch's geometry.
      EXPECT_EQ(patches[st.evicted].colSlot, 0xFFFF) << st.ask;
    }
  }
  EXPECT_EQ(slot0[0].w, -1);
}

TEST(ColSurfaceCache_KTest, AReleasedSlotKeepsItsPlaceAndReturnsOnlyWhenLeastRecent) {
  SurfaceScope scope;
  Surface_K* a = FlatGrid(scope, 1, "A");
  Surface_K* b = FlatGrid(scope, 51, "B");
  ASSERT_NE(a->GetCollisionPtr(0), nullptr);  // slot 49
  // These later requests make A's slot the oldest of the used ones, but it still ranks ahead of
  // the 38 slots never asked for.
  for (unsigned short p = 0; p <= 10; ++p) b->GetCollisionPtr(p);  // slots 48 to 38
  a->Clean();
  EXPECT_EQ(scope.cache().GetElement(50).patch, 0xFFFF);
  // The never used slots 37 to 0 go first; the freed one is next, taken
  // without evicting anything; only then does B lose its oldest patch.
  for (unsigned short p = 11; p <= 48; ++p) b->GetCollisionPtr(p);
  // Patch p of B sits in slot 48 - p, so patch 48 has used up the last untouched slot.
  EXPECT_EQ(b->GetPatches()[48].colSlot, 0);
  EXPECT_EQ(scope.cache().GetElement(50).patch, 0xFFFF);
  b->GetCollisionPtr(49);
  EXPECT_EQ(b->GetPatches()[49].colSlot, 49);
  // All 49 earlier patches still hold a slot, which shows that patch 49 was served from the freed
  // one.
  for (long p = 0; p < 49; ++p) EXPECT_NE(b->GetPatches()[p].colSlot, 0xFFFF) << p;
  b->GetCollisionPtr(50);
  EXPECT_EQ(b->GetPatches()[50].colSlot, 48);
  EXPECT_EQ(b->GetPatches()[0].colSlot, 0xFFFF);
}

TEST(ColSurfaceCache_KTest, AFlatPatchFillsItsSlotWithTheGridTheQuadsAndTheEdges) {
  SurfaceScope scope;
  // Corners (0,0,0), (0,0,3), (3,0,3), (3,0,0), straight edges.
  Surface_K* s = FlatGrid(scope, 1, "FLAT");
  const Vec4f* v = s->GetCollisionPtr(0);
  ASSERT_NE(v, nullptr);
  const float r2 = std::sqrt(2.0f);
  long at = 0;
  // Takes the records strictly in sequence, so one missing or extra record shifts every later
  // comparison.
  const auto expect = [&](const Vec4f& e, const std::string& what) { ExpectVec(v[at++], e, what); };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) expect(Vec4f(r, 0, c, 1), "G" + std::to_string(r) + std::to_string(c));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const std::string q = "quad " + std::to_string(r) + std::to_string(c);
      // The sphere is centred in the unit quad and reaches its corners, so its radius is half the
      // diagonal, sqrt(2) / 2.
      expect(Vec4f(r + 0.5f, 0, c + 0.5f, r2 / 2), q + " sphere");
      expect(Vec4f(0, -1, 0, 1), q + " first normal");
      expect(Vec4f(0, -1, 0, 1), q + " second normal");
    }
  // Edges hold a unit direction in xyz and the length in w. Row 0 comes first because the loop
  // below adds only the edges that each further row of quads brings.
  for (int c = 0; c < 3; ++c) expect(Vec4f(0, 0, 1, 1), "row 0 edge");
  for (int r = 0; r < 3; ++r) {
    expect(Vec4f(1, 0, 0, 1), "column 0 edge");
    for (int c = 0; c < 3; ++c) {
      expect(Vec4f(1, 0, 0, 1), "column edge");
      expect(Vec4f(0, 0, 1, 1), "row edge");
      // The diagonal runs from G[r][c+1] to G[r+1][c], which is (1, 0, -1) before scaling, with
      // length sqrt(2).
      expect(Vec4f(1 / r2, 0, -1 / r2, r2), "diagonal");
    }
  }
  // 16 grid points, 9 quads of 3 records, 3 edges of row 0 and 3 rows of 1 + 3 * 3 edges make 16 +
  // 27 + 3 + 30 = 76, within the 99 vectors of a slot.
  EXPECT_EQ(at, 76);
}

TEST(ColSurfaceCache_KTest, APatchWithoutExtentHasZeroNormalsAndEdges) {
  SurfaceScope scope;
  SurfaceRecord r = MakePatchGrid(PatchGridSpec());
  // With all the control points in one place, each normal and edge has length zero and must come
  // out as zeros, not as the result of a division by zero.
  for (auto& p : r.points.vertices) p = {1, 2, 3};
  Surface_K* s = scope.Load(r, nullptr, "POINT");
  const Vec4f* v = s->GetCollisionPtr(0);
  ASSERT_NE(v, nullptr);
  for (long i = 0; i < 16; ++i) ExpectVec(v[i], Vec4f(1, 2, 3, 1), "grid");
  for (long i = 16; i < 76; ++i) {
    // Records 16 to 42 are the quads' triples, each led by its sphere: 16, 19 and so on up to 40.
    const bool sphere = i < 43 && (i - 16) % 3 == 0;
    ExpectVec(v[i], sphere ? Vec4f(1, 2, 3, 0) : Vec4f(0, 0, 0, 0), "record " + std::to_string(i));
  }
}

TEST(ColSurfaceCache_KTest, ForwardDifferencingMatchesTheBernsteinSum) {
  SurfaceScope scope;
  PatchGridSpec spec;
  spec.nx = spec.nz = 2;
  spec.cell = 4;
  spec.height = [](float x, float z) { return std::sin(x) * 2 + 0.3f * z * z - x * z * 0.2f; };
  Surface_K* s = scope.Load(MakePatchGrid(spec), nullptr, "CURVED");
  for (unsigned short p = 0; p < 4; ++p) {
    QuadCtrlPoint_K net;
    s->GetQuadPatchCtrlPoint(s->GetPatches()[p], net);
    const Vec4f* grid = s->GetCollisionPtr(p);
    for (int r = 0; r <= 3; ++r)
      for (int c = 0; c <= 3; ++c)
        ExpectNear(grid[r * 4 + c].Xyz(), Bernstein(net, r / 3.0, c / 3.0), 2e-5f, "cache grid");
    // The triangle list's grids, of their own counts.
    for (const auto& [nu, nv] : {std::pair<long, long>{1, 1}, {3, 2}, {2, 3}}) {
      // The largest grids asked for, 3 by 2 and 2 by 3 quads, have 12 points, so 16 are enough.
      Vec4f out[16];
      for (Vec4f& o : out) o = Vec4f(0, 0, 0, 42);
      s->GetQuickCollisionEdges(p, out, nu, nv);
      for (long r = 0; r <= nv; ++r)
        for (long c = 0; c <= nu; ++c) {
          // nu counts the quads along a row, so a row has nu + 1 points, and nv counts the rows of
          // quads.
          const Vec4f& o = out[r * (nu + 1) + c];
          ExpectNear(o.Xyz(), Bernstein(net, double(r) / nv, double(c) / nu), 2e-5f, "quick grid");
          EXPECT_EQ(o.w, 42) << "only x, y and z are written";
        }
    }
  }
}

TEST(ColSurfaceCache_KTest, TheLocalPointAtSurfaceCoordinatesCutsEachQuadAlongItsSecondDiagonal) {
  SurfaceScope scope;
  // The flat patch: G[j][i] = (j, 0, i), so (u, v) lies at (3 v, 0, 3 u).
  Surface_K* s = FlatGrid(scope, 1, "FLAT");
  struct Case {
    const char* what;
    Vec2f uv;
    Vec3f point;
    float tolerance;
  };
  // (0.2, 0.1) gives x = 3 * 0.1 and z = 3 * 0.2. Coordinates outside 0 to 1 are clamped, so (-1,
  // 2) reads as (0, 1), and a NaN reads as 0.
  const Case cases[] = {
      {"(0, 0): corner 0", {0, 0}, {0, 0, 0}, 0},
      {"(1, 1): corner 2 within 0.0001 grid steps", {1, 1}, {3, 0, 3}, 1e-4f},
      {"(0.5, 0.5): between G[1][2] and G[2][1]", {0.5f, 0.5f}, {1.5f, 0, 1.5f}, 1e-6f},
      {"below the diagonal", {0.2f, 0.1f}, {0.3f, 0, 0.6f}, 1e-6f},
      {"outside the patch", {-1, 2}, {3, 0, 0}, 1e-4f},
      {"not a number", {std::nanf(""), 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) ExpectNear(s->GetLocalCoordFromPatchIdAndUV(nullptr, 0, c.uv), c.point, c.tolerance, c.what);
  // The quad's two halves meet on the diagonal G[j+1][i]-G[j][i+1]: lift G[1][1]
  // out of its plane and the half beyond that diagonal does not see it.
  Vec4f* grid = s->GetCollisionPtr(0);
  // Writes straight into the cached slot. The lookups below see it because a patch that holds a
  // slot is not filled again.
  grid[1 * 4 + 1].y = 5;
  // 0.1 is 0.3 grid steps each way, a sum below 1, so the point lies in the half with G[0][0]. At
  // 0.3 the steps are 0.9 each, past the diagonal, where G[1][1] counts.
  EXPECT_NEAR(s->GetLocalCoordFromPatchIdAndUV(nullptr, 0, Vec2f(0.1f, 0.1f)).y, 0, 1e-6f);
  EXPECT_GT(s->GetLocalCoordFromPatchIdAndUV(nullptr, 0, Vec2f(0.3f, 0.3f)).y, 0);
}

}  // namespace colsurfacecache_ktest
