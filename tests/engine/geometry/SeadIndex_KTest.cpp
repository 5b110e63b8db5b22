/*
 * Tests a voxel index that answers segment and sphere queries with a list of patch numbers. A test
 * fills a SeadIndexRecord in memory, writes it to bytes, loads those through the fixture, runs a
 * query and compares the list that the index then holds. Hand-worked tables cover clipping, the
 * order of the walk, repeated patches, the reach of a sphere and records that must be refused. The
 * last test checks random segments against CGAL's exact kernel. The list belongs to the index and
 * a later query replaces it, so it has to be read before the next one.
 */
#include "engine/geometry/SeadIndex_K.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

namespace seadindex_ktest {

using geomtest::ExpectNear;

namespace {

// An index of nx x ny x nz voxels of side `voxel` centred on `centre`, whose
// voxel v lists patch v alone: a query's list is the voxels it visited.
SeadIndexRecord VoxelGrid(int nx, int ny, int nz, float voxel = 1.0f, Vec3f centre = {0, 0, 0}) {
  SeadIndexRecord r;
  const int counts[3] = {nx, ny, nz};
  for (int a = 0; a < 3; ++a) {
    r.half[a] = counts[a] * voxel / 2;
    r.perUnit[a] = 1 / voxel;
    // Kept just under the voxel count, 3.999 for 4 voxels, so that a coordinate held to this limit
    // still truncates to the last voxel, 3. A limit equal to the count makes the load fail.
    r.limit[a] = counts[a] - 0.001f;
  }
  r.centre[0] = centre.x;
  r.centre[1] = centre.y;
  r.centre[2] = centre.z;
  r.xCount = nx;
  r.yCount = ny;
  r.zCount = nz;
  // One step in y passes over a whole x-z layer, 16 numbers in a 4 x 4 x 4 grid. A stride that
  // disagrees with the counts is refused on load.
  r.yStride = nx * nz;
  const int n = nx * ny * nz;
  for (int v = 0; v < n; ++v) {
    // A voxel is a start in the patch list and a count. Start and patch number are cast to
    // int16_t, so a grid built here must stay within 32768 voxels or the numbers turn negative.
    r.voxels.push_back({static_cast<int16_t>(v), 1});
    r.patches.push_back(static_cast<int16_t>(v));
  }
  r.patchTotal = static_cast<uint32_t>(n);
  return r;
}

class SeadIndex_KTest : public ::testing::Test {
 protected:
  bool Load(SeadIndex_K& index, const SeadIndexRecord& record) {
    std::vector<uint8_t> bytes;
    WriteSeadIndexRecord(record, bytes);
    return Load(index, bytes);
  }
  bool Load(SeadIndex_K& index, const std::vector<uint8_t>& bytes) {
    void* cursor = const_cast<uint8_t*>(bytes.data());
    // The limit marks the end of the buffer, which lets Load refuse a record that is cut short. It
    // is cleared after the load so that it does not outlast the bytes it points into.
    scope.cm().SetLoadLimit(bytes.data() + bytes.size());
    const bool ok = index.Load(&cursor);
    scope.cm().SetLoadLimit(nullptr);
    return ok;
  }
  static std::vector<int> List(const SeadIndex_K& index) {
    return std::vector<int>(index.GetIndexList(), index.GetIndexList() + index.GetNbIndexList());
  }
  ObjectSystemScope scope;
};

// Voxel number of (i, j, k) in a 4 x 4 x 4 grid: x fastest, then z, then y.
int V4(int i, int j, int k) { return i + 4 * k + 16 * j; }

}  // namespace

TEST_F(SeadIndex_KTest, ASegmentIsClippedToTheBoxInItsLocalFrame) {
  // A 4 x 4 x 4 box of half size 2 around (10, 0, 0); the turned one maps
  // world x to local z and world z to local -x.
  SeadIndexRecord turned = VoxelGrid(4, 4, 4, 1, {10, 0, 0});
  // Row i is the local image of world axis i: the first row sends x to (0, 0, 1), the third sends
  // z to (-1, 0, 0).
  const float R[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
  std::copy(R, R + 16, turned.rotation);
  SeadIndex_K box, turnedBox;
  ASSERT_TRUE(Load(box, VoxelGrid(4, 4, 4, 1, {10, 0, 0})));
  ASSERT_TRUE(Load(turnedBox, turned));
  struct Case {
    const char* what;
    const SeadIndex_K* index;
    Segment_K segment;
    bool accepted;
    Vec3f origin;
    float length;
  };
  // In the first case the start is (0.5, -5, 0.5) relative to the centre. It enters at y = -2
  // after 3 units and would leave at y = 2 after 7, so 4 of its 20 units remain. In the last, the
  // start turns into local (5, 0, 0) heading along -x, which enters at x = 2 and again keeps 4.
  const Case cases[] = {
      {"no x motion inside the x slab: only y, z and the length limit it", &box,
       Segment_K({10.5f, -5, 0.5f}, {0, 1, 0}, 20), true, {0.5f, -2, 0.5f}, 4},
      {"a start inside keeps its origin and its own length", &box, Segment_K({10, 0, 0}, {1, 0, 0}, 1), true,
       {0, 0, 0}, 1},
      {"a start inside runs to the face", &box, Segment_K({10, 0, 0}, {1, 0, 0}, 5), true, {0, 0, 0}, 2},
      {"outside the x slab without x motion", &box, Segment_K({13, -5, 0}, {0, 1, 0}, 20), false, {}, 0},
      {"moving away from the box", &box, Segment_K({13, 0, 0}, {1, 0, 0}, 20), false, {}, 0},
      {"too short to reach the box", &box, Segment_K({5, 0, 0}, {1, 0, 0}, 2), false, {}, 0},
      {"the turned box's frame", &turnedBox, Segment_K({10, 0, -5}, {0, 0, 1}, 20), true, {2, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    // The length of -1 cannot be a valid answer, so an accepted segment that left its output
    // unwritten would fail below.
    Segment_K local({0, 0, 0}, {0, 0, 0}, -1);
    ASSERT_EQ(c.index->RayCasted(c.segment, local), c.accepted) << c.what;
    if (!c.accepted) continue;
    ExpectNear(local.origin, c.origin, 1e-5f, c.what);
    EXPECT_NEAR(local.length, c.length, 1e-5f) << c.what;
  }
  Segment_K local;
  ASSERT_TRUE(turnedBox.RayCasted(Segment_K({10, 0, -5}, {0, 0, 1}, 20), local));
  ExpectNear(local.direction, Vec3f(-1, 0, 0), 1e-6f);
}

TEST_F(SeadIndex_KTest, ASegmentVisitsTheVoxelsItCrossesInOrder) {
  SeadIndex_K index;
  ASSERT_TRUE(Load(index, VoxelGrid(4, 4, 4)));
  // World coordinates are the box frame's; voxel coordinate = position + 2.
  const float n = std::sqrt(1 + 1 + 1.44f), r2 = std::sqrt(2.0f), r3 = std::sqrt(3.0f);
  struct Case {
    const char* what;
    Segment_K segment;
    std::vector<int> voxels;
  };
  // For the nearer boundary, the start has voxel coordinates (0.5, 0.2, 2.5). With equal speed in
  // x and y, x reaches 1 after 0.5 and y after 0.8, so (1, 0, 2) comes before (1, 1, 2). The
  // clipped segment ends at x = 1, exactly on coordinate 3, and voxel 3 is still listed.
  const std::vector<Case> cases = {
      {"within one voxel", Segment_K({-1.7f, -1.7f, -1.7f}, {-1.2f, -1.6f, -1.3f}), {V4(0, 0, 0)}},
      {"along x", Segment_K({-1.5f, 0.5f, 0.5f}, {1, 0, 0}, 2), {V4(0, 2, 2), V4(1, 2, 2), V4(2, 2, 2)}},
      {"from outside, clipped", Segment_K({-5, 0.5f, 0.5f}, {1, 0, 0}, 6),
       {V4(0, 2, 2), V4(1, 2, 2), V4(2, 2, 2), V4(3, 2, 2)}},
      {"backwards along z", Segment_K({0.5f, 0.5f, 1.5f}, {0, 0, -1}, 2), {V4(2, 2, 3), V4(2, 2, 2), V4(2, 2, 1)}},
      {"the nearer boundary first", Segment_K({-1.5f, -1.8f, 0.5f}, {1 / r2, 1 / r2, 0}, r2),
       {V4(0, 0, 2), V4(1, 0, 2), V4(1, 1, 2)}},
      // x and y meet their boundary together, at walk time 0.5, before z
      // does (at 0.667): the segment passes along the voxels' common edge
      // into (1, 1, 0), the two voxels beside that edge are listed on the way.
      {"x and y boundaries at once", Segment_K({-1.5f, -1.5f, -1.8f}, {1 / n, 1 / n, 1.2f / n}, n),
       {V4(0, 0, 0), V4(1, 0, 0), V4(0, 1, 0), V4(1, 1, 0), V4(1, 1, 1)}},
      {"through a corner: the eight voxels around it", Segment_K({-1.5f, -1.5f, -1.5f}, {1 / r3, 1 / r3, 1 / r3}, r3),
       {V4(0, 0, 0), V4(1, 0, 0), V4(0, 1, 0), V4(0, 0, 1), V4(1, 1, 0), V4(0, 1, 1), V4(1, 0, 1), V4(1, 1, 1)}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(index.RayCast(c.segment)) << c.what;
    EXPECT_EQ(List(index), c.voxels) << c.what;
  }
  // A miss says so and leaves the last answer.
  EXPECT_FALSE(index.RayCast(Segment_K({5, 5, 5}, {1, 0, 0}, 3)));
  // The 8 voxels are those of the corner case, the last in the table. A case added after it
  // changes this number.
  EXPECT_EQ(index.GetNbIndexList(), 8);
}

TEST_F(SeadIndex_KTest, APatchInSeveralCrossedVoxelsComesOnceAtItsFirst) {
  // Four voxels along x, each listing patch 7 and its own number.
  SeadIndexRecord r = VoxelGrid(4, 1, 1);
  r.voxels.clear();
  r.patches.clear();
  for (int16_t v = 0; v < 4; ++v) {
    // Two entries per voxel give the patch list 7, 0, 7, 1, 7, 2, 7, 3, with voxel v starting at
    // 2v.
    r.voxels.push_back({static_cast<int16_t>(2 * v), 2});
    r.patches.push_back(7);
    r.patches.push_back(v);
  }
  // Patch numbers must be below the total. The 4 set by VoxelGrid would make patch 7 invalid and
  // the load would fail.
  r.patchTotal = 8;
  SeadIndex_K index;
  ASSERT_TRUE(Load(index, r));
  ASSERT_TRUE(index.RayCast(Segment_K({-3, 0, 0}, {1, 0, 0}, 6)));
  EXPECT_EQ(List(index), (std::vector<int>{7, 0, 1, 2, 3}));
  // The seen set is clear again: the next query lists 7 as well.
  index.SetZone(Sphere_K({1.5f, 0, 0}, 0.1f));
  EXPECT_EQ(List(index), (std::vector<int>{7, 3}));
}

TEST_F(SeadIndex_KTest, ASphereGathersTheVoxelsOfItsReach) {
  SeadIndex_K index;
  ASSERT_TRUE(Load(index, VoxelGrid(4, 4, 4)));
  struct Case {
    const char* what;
    Sphere_K sphere;
    std::vector<int> voxels;
  };
  // The reach on each axis runs from centre - radius + 2 to centre + radius + 2 in voxel
  // coordinates. For x = -2.25 and radius 0.25 it ends at 0, which still touches voxel 0; for x =
  // -3.5 and radius 0.2 it ends at -1.3 and finds nothing. The axes are taken separately, so the
  // reach is a box: the face case lists (3, 3, 3), although that voxel's nearest corner is about
  // 0.87 away from a centre with radius 0.5.
  const std::vector<Case> cases = {
      {"inside one voxel", Sphere_K({0.5f, 0.5f, 0.5f}, 0.2f), {V4(2, 2, 2)}},
      {"reach ending below coordinate 0", Sphere_K({-3.5f, 0.5f, 0.5f}, 0.2f), {}},
      {"reach ending far below 0", Sphere_K({-4.5f, 0.5f, 0.5f}, 0.2f), {}},
      {"reach ending at coordinate 0: the first layer", Sphere_K({-2.25f, 0.5f, 0.5f}, 0.25f), {V4(0, 2, 2)}},
      {"reach ending on a voxel face takes the voxel beyond", Sphere_K({0.5f, 0.5f, 0.5f}, 0.5f),
       {V4(2, 2, 2), V4(2, 3, 2), V4(2, 2, 3), V4(2, 3, 3), V4(3, 2, 2), V4(3, 3, 2), V4(3, 2, 3), V4(3, 3, 3)}},
      {"starting past the grid", Sphere_K({0.5f, 4.5f, 0.5f}, 2.0f), {}},
      {"x outermost, then z, y innermost", Sphere_K({0, 0, 0}, 0.5f),
       {V4(1, 1, 1), V4(1, 2, 1), V4(1, 1, 2), V4(1, 2, 2), V4(2, 1, 1), V4(2, 2, 1), V4(2, 1, 2), V4(2, 2, 2)}},
  };
  for (const Case& c : cases) {
    index.SetZone(c.sphere);
    EXPECT_EQ(List(index), c.voxels) << c.what;
  }
}

TEST_F(SeadIndex_KTest, AStoredIndexThatDoesNotHoldTogetherIsRefused) {
  struct Case {
    const char* what;
    std::function<void(SeadIndexRecord&)> breakIt;
  };
  // The unbroken 2 x 2 x 3 grid has 12 voxels, a y stride of 6 and patches 0 to 11. Its last voxel
  // starts at 11 with one entry, so a count of 2 runs past the list, and patch 12 equals the
  // total.
  const std::vector<Case> cases = {
      {"voxel count differs from the grid's", [](SeadIndexRecord& r) { r.voxels.pop_back(); }},
      {"y stride", [](SeadIndexRecord& r) { r.yStride = 3; }},
      {"coordinate limit at the count", [](SeadIndexRecord& r) { r.limit[1] = 2; }},
      {"coordinate limit not a number", [](SeadIndexRecord& r) { r.limit[0] = std::nanf(""); }},
      {"no voxels along z", [](SeadIndexRecord& r) { r.zCount = 0; }},
      {"negative voxel start", [](SeadIndexRecord& r) { r.voxels[1][0] = -1; }},
      {"voxel range past the list", [](SeadIndexRecord& r) { r.voxels.back()[1] = 2; }},
      {"patch number at the total", [](SeadIndexRecord& r) { r.patches[0] = static_cast<int16_t>(r.patchTotal); }},
      {"negative patch number", [](SeadIndexRecord& r) { r.patches[2] = -3; }},
  };
  for (const Case& c : cases) {
    SeadIndexRecord r = VoxelGrid(2, 2, 3);
    c.breakIt(r);
    SeadIndex_K index;
    EXPECT_FALSE(Load(index, r)) << c.what;
    // A refused index must behave as an empty one. The segment below runs straight through where
    // the box would be, so only the failed load explains a miss.
    EXPECT_EQ(index.GetNbPatches(), 0) << c.what;
    EXPECT_FALSE(index.RayCast(Segment_K({-5, 0, 0}, {1, 0, 0}, 10))) << c.what;
  }
  std::vector<uint8_t> bytes;
  WriteSeadIndexRecord(VoxelGrid(2, 2, 3), bytes);
  // Load takes its limit from the size of the vector, so dropping one byte moves the limit inside
  // the record.
  bytes.resize(bytes.size() - 1);
  SeadIndex_K index;
  EXPECT_FALSE(Load(index, bytes)) << "the record ends inside the block";
}

// The segment query against the exact kernel: for random segments through a
// turned grid of unequal voxels, the index list holds, once each, the
// voxels that CGAL finds the segment meets. A voxel is judged only when the
// exact answer holds for the voxel grown and shrunk by a little.
TEST_F(SeadIndex_KTest, ASegmentListsTheVoxelsTheExactKernelFindsItCrossing) {
  using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
  using Point = Kernel::Point_3;
  constexpr int nx = 6, ny = 3, nz = 5;
  const Vec3f size(0.7f, 1.3f, 0.9f), centre(2, -1, 3);
  SeadIndexRecord r = VoxelGrid(nx, ny, nz, 1, centre);
  const float sizes[3] = {size.x, size.y, size.z};
  const int counts[3] = {nx, ny, nz};
  // Replaces the unit voxel size given to VoxelGrid. The coordinate limits and the stride depend
  // on the counts alone and stay valid.
  for (int a = 0; a < 3; ++a) {
    r.half[a] = counts[a] * sizes[a] / 2;
    r.perUnit[a] = 1 / sizes[a];
  }
  Quat q;
  q.SetEular(Vec3f(0.3f, -0.7f, 0.2f));
  Mat4x4 R;
  q.GetMatrix(R);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r.rotation[i * 4 + j] = R.m[i][j];
  SeadIndex_K index;
  ASSERT_TRUE(Load(index, r));

  std::mt19937 rng(50);
  std::uniform_real_distribution<float> coord(-6, 6), len(0.2f, 9);
  int judged = 0;
  for (int n = 0; n < 400; ++n) {
    Vec3f dir(coord(rng), coord(rng), coord(rng));
    if (dir.GetNorm2() < 1e-2f) continue;
    dir.Normalize();
    const Segment_K seg(centre + Vec3f(coord(rng), coord(rng), coord(rng)), dir, len(rng));
    // Stays empty when RayCast reports a miss, so the loop below then demands that no judged voxel
    // is met.
    std::set<int> listed;
    if (index.RayCast(seg)) {
      const std::vector<int> l = List(index);
      listed.insert(l.begin(), l.end());
      EXPECT_EQ(listed.size(), l.size()) << "a voxel listed twice, case " << n;
    }
    // The segment in the box frame, in double.
    const Vec3f o = R.RotateVector(seg.origin - centre), u = R.RotateVector(seg.direction);
    const Point a(o.x, o.y, o.z);
    const Point b(o.x + double(u.x) * seg.length, o.y + double(u.y) * seg.length, o.z + double(u.z) * seg.length);
    const Kernel::Segment_3 s(a, b);
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
          const int cell[3] = {i, j, k};
          // Tests the segment against the voxel with each face moved outwards by grow, or inwards
          // when grow is negative. Ungrown, cell 0 spans -2.1 to -1.4 along x.
          const auto meets = [&](double grow) {
            double lo[3], hi[3];
            for (int ax = 0; ax < 3; ++ax) {
              lo[ax] = -counts[ax] * double(sizes[ax]) / 2 + cell[ax] * double(sizes[ax]) - grow;
              // Twice grow, because lo has already moved out by one.
              hi[ax] = lo[ax] + double(sizes[ax]) + 2 * grow;
            }
            return CGAL::do_intersect(s, Kernel::Iso_cuboid_3(Point(lo[0], lo[1], lo[2]), Point(hi[0], hi[1], hi[2])));
          };
          const bool small = meets(-1e-3), large = meets(1e-3);
          // The two answers differ when the segment passes within about 1e-3 of the voxel's
          // border. Float rounding in the index may then fall either way, so neither result counts
          // as an error.
          if (small != large) continue;
          ++judged;
          // Works in both directions: a crossed voxel must be listed, and one that is clearly
          // missed must not be.
          EXPECT_EQ(listed.count(i + k * nx + j * nx * nz) == 1, small)
              << "case " << n << " voxel (" << i << ", " << j << ", " << k << ")";
        }
  }
  // Guards against a run that skips nearly everything and passes without testing. At most 400 x 90
  // = 36000 voxels can be judged.
  EXPECT_GT(judged, 10000);
}

}  // namespace seadindex_ktest
