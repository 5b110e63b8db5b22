/*
 * Builds surface records in memory, alters a few fields, loads them through SurfaceScope and
 * compares the resulting Surface_K with the record it came from. OnePatch and Hill supply the
 * starting records, and the record stays at hand as the source of expected values. Between them
 * the tests follow a surface from reading and index checks, through control points, corners,
 * texture scroll and material lookup, to collection and cleaning. A patch has no collision slot
 * after loading; GetCollisionPtr gives it one from the cache in gData, so tests that look at slot
 * numbers depend on the order of those calls.
 */
#include "engine/geometry/Surface_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/SeadIndex_K.h"
#include "engine/geometry/SurfaceDatas_K.h"
#include "engine/program/Globals.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/SurfaceScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace surface_ktest {

using geomtest::ExpectNear;

namespace {

// One flat patch: corners (0,0,0), (0,0,3), (3,0,3), (3,0,0), straight edges.
SurfaceRecord OnePatch() {
  PatchGridSpec spec;
  return MakePatchGrid(spec);
}

// A 2 x 2 grid of patches of side 3 with a hump, collision edges on its
// north rim, a cling edge across its middle and a voxel index.
SurfaceRecord Hill() {
  PatchGridSpec spec;
  // Two by two patches share 3 x 3 grid vertices, which gives nine normals. Valid numbers are
  // therefore 0 to 8, and the broken-record cases further down use 9 as the first one outside.
  spec.nx = spec.nz = 2;
  spec.height = [](float x, float z) { return 1.0f + 0.1f * x - 0.05f * z * z; };
  SurfaceRecord r = MakePatchGrid(spec);
  r.edgeCols.push_back(MakeEdgeCol(r, GridEdgeAlongX(spec, 2, 0)));
  r.edgeCols.push_back(MakeEdgeCol(r, GridEdgeAlongX(spec, 2, 1)));
  r.clingEdges.push_back(MakeEdgeCol(r, GridEdgeAlongZ(spec, 1, 0), 1));
  // The collision edges must be in the record before this call, because leaves of the tree refer
  // to them by their position in edgeCols.
  BuildEdgeTree(r);
  BuildSeadIndex(r, 2, 1, 2);
  // Word 1 is a list's length and the words after it are its entries, so patch 3 gets a list of
  // one entry, 7, that ends exactly at the end of the array.
  r.visWords = {0, 1, 7};  // word 0 unused: position 0 means no list
  r.patches[3].visList = 1;
  return r;
}

}  // namespace

// An empty surface is a valid one: 16 + 36 + 1 = 53 zero bytes load without a refusal, and queries
// on it answer zero or null.
TEST(Surface_KTest, AStreamOfZeroCountsLoadsAnEmptySurfaceAndReadsItAll) {
  SurfaceScope scope;
  // The vertex set's four counts, the surface's nine, the index flag.
  const std::vector<uint8_t> zeros(4 * 4 + 9 * 4 + 1, 0);
  long consumed = 0;
  Surface_K* s = scope.Load(zeros, &consumed);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(zeros.size()));
  EXPECT_EQ(s->GetPatches().GetSize(), 0);
  EXPECT_EQ(s->GetIndex(), nullptr);
  EXPECT_EQ(s->GetType(), OBJ_TYPE_SURFACE);
  EXPECT_TRUE(s->GetFlags() & Surface_K::OF_SURFACE);
  Vec3f corners[4];
  EXPECT_EQ(s->GetCorner(corners, 4), 0);
  EXPECT_EQ(s->GetCollisionPtr(0), nullptr);
  EXPECT_FALSE(scope.ConsoleSaid("refused"));
}

TEST(Surface_KTest, AWrittenSurfaceLoadsWithEveryArrayAndItsIndex) {
  SurfaceScope scope;
  const SurfaceRecord r = Hill();
  const std::vector<uint8_t> data = WriteSurfaceRecord(r);
  long consumed = 0;
  Surface_K* s = scope.Load(data, &consumed);
  ASSERT_NE(s, nullptr);
  // The reader must stop exactly at the record's end, neither short of it nor past it, or whatever
  // follows in a stream would be read from the wrong place.
  EXPECT_EQ(consumed, static_cast<long>(data.size()));
  EXPECT_EQ(s->GetVertices().GetSize(), static_cast<long>(r.points.vertices.size()));
  EXPECT_EQ(s->GetEdges().GetSize(), static_cast<long>(r.edges.size()));
  ASSERT_EQ(s->GetPatches().GetSize(), 4);
  EXPECT_EQ(s->GetEdgeCols().GetSize(), 2);
  ASSERT_EQ(s->GetClingEdges().GetSize(), 1);
  EXPECT_EQ(s->GetClingEdges()[0].flags, 1u);
  EXPECT_EQ(s->GetClingEdges()[0].edge, r.clingEdges[0].edge);
  EXPECT_EQ(s->GetTree().GetSize(), static_cast<long>(r.tree.size()));
  EXPECT_EQ(s->GetNbNormals(), 9);
  EXPECT_EQ(s->GetVisLists().GetSize(), 3);
  ASSERT_NE(s->GetIndex(), nullptr);
  EXPECT_EQ(s->GetIndex()->GetNbPatches(), 4);
  const Patch& p = s->GetPatches()[3];
  EXPECT_EQ(p.flags, r.patches[3].flags);
  EXPECT_EQ(p.visList, 1);
  // 0xFFFF means the patch holds no cache slot yet.
  EXPECT_EQ(p.colSlot, 0xFFFF);
  EXPECT_FLOAT_EQ(p.sphere.radius, r.patches[3].sphere[3]);
  // The record keeps the box as a flat run of floats and the patch as rows of four, so row 3,
  // column 0 is float 3 * 4 + 0 = 12.
  EXPECT_FLOAT_EQ(p.box.m[3][0], r.patches[3].box[12]);
  ExpectNear(*s->GetColor(p.colors[2]), Vec3f(0.5f, 0.5f, 0.5f), 0);
  // The nine UVs are numbered 0 to 8; the first number past them gives null.
  EXPECT_EQ(s->GetUV(9), nullptr);
  EXPECT_FALSE(scope.ConsoleSaid("refused"));
}

TEST(Surface_KTest, AFlatParallelogramWithStraightEdgesIsItsOwnControlNet) {
  SurfaceScope scope;
  // Corners 0 to 3 of a parallelogram in the plane y = x: the grid's
  // straight edges, the vertices sheared.
  SurfaceRecord r = OnePatch();
  // The shear sends corner (3,0,0) to (3,3,1.5) and leaves (0,0,3) in place. It runs over every
  // vertex, including the edges' inner control points, so the edges stay straight and evenly
  // divided.
  for (auto& v : r.points.vertices) {
    v[2] += 0.5f * v[0];
    v[1] = v[0];
  }
  Surface_K* s = scope.Load(r);
  ASSERT_EQ(s->GetPatches().GetSize(), 1);
  QuadCtrlPoint_K net;
  s->GetQuadPatchCtrlPoint(s->GetPatches()[0], net);
  // Rows run along x (0 to 3), columns along z.
  const Vec3f c0(0, 0, 0), down(1, 1, 0.5f), across(0, 0, 1);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      ExpectNear(net.P[i][j].Xyz(), c0 + down * static_cast<float>(i) + across * static_cast<float>(j), 1e-5f,
                 (std::to_string(i) + "," + std::to_string(j)).c_str());
      EXPECT_EQ(net.P[i][j].w, 1.0f);
    }
}

TEST(Surface_KTest, AReversedEdgeGivesItsEndAndTheControlNextToItFirst) {
  SurfaceScope scope;
  SurfaceRecord r = OnePatch();
  // Turn edge 1 round in the data and mark it reversed: the net stays.
  SurfaceEdgeRecord& e = r.edges[r.patches[0].edges[1]];
  // Start and end change places, and so do the two controls; swapping only the ends would bend the
  // edge instead of turning it round.
  const SurfaceEdgeRecord stored = e;
  e = {stored.end, stored.start, stored.ctrlEnd, stored.ctrlStart};
  // Bit 0x4 marks the patch's edge 1 as running backwards. Without it the turned data would put
  // (3,0,3) where (0,0,3) belongs.
  r.patches[0].flags |= 0x4;
  Surface_K* s = scope.Load(r);
  QuadCtrlPoint_K net;
  s->GetQuadPatchCtrlPoint(s->GetPatches()[0], net);
  const auto vertex = [&](uint16_t i) { return s->GetVertices()[i]; };
  const SurfaceEdgeRecord& now = r.edges[r.patches[0].edges[1]];
  // Edge 1 fills the net's last column from top to bottom. The first checks compare it with the
  // turned record, the later ones with fixed positions, so an error shared by record and loader
  // would still show.
  ExpectNear(net.P[0][3].Xyz(), vertex(now.end), 0);
  ExpectNear(net.P[1][3].Xyz(), vertex(now.ctrlEnd), 0);
  ExpectNear(net.P[2][3].Xyz(), vertex(now.ctrlStart), 0);
  ExpectNear(net.P[0][3].Xyz(), Vec3f(0, 0, 3), 0);
  ExpectNear(net.P[1][3].Xyz(), Vec3f(1, 0, 3), 0);
  ExpectNear(net.P[3][3].Xyz(), Vec3f(3, 0, 3), 0);  // from edge 2
}

// In a 2 x 2 grid the middle of each side belongs to two patches and the centre to four, which
// leaves four of the nine grid vertices. With room for two, the search returns 2 and gives the
// first two of the same sequence.
TEST(Surface_KTest, CornersAreTheVerticesThatCornerExactlyOnePatch) {
  SurfaceScope scope;
  struct Case {
    const char* what;
    int nx, nz;
    long room;
    std::vector<Vec3f> expected;
  };
  const std::vector<Case> cases = {
      {"one quad", 1, 1, 8, {{0, 0, 0}, {0, 0, 3}, {3, 0, 0}, {3, 0, 3}}},
      {"a 2 x 2 grid: only the outer corners", 2, 2, 8, {{0, 0, 0}, {0, 0, 6}, {6, 0, 0}, {6, 0, 6}}},
      {"room for two", 2, 2, 2, {{0, 0, 0}, {0, 0, 6}}},
  };
  for (const Case& c : cases) {
    PatchGridSpec spec;
    spec.nx = c.nx;
    spec.nz = c.nz;
    Surface_K* s = scope.Load(MakePatchGrid(spec), nullptr, c.what);
    // Eight entries cover the largest room in the table; a case with more room needs a larger
    // array.
    Vec3f out[8];
    ASSERT_EQ(s->GetCorner(out, c.room), static_cast<long>(c.expected.size())) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) ExpectNear(out[i], c.expected[i], 0, c.what);
  }
  // A triangle patch counts its first three edges only: corners 1 and 2 end
  // two of them, corners 0 and 3 one each.
  SurfaceRecord tri = OnePatch();
  // Bit 0x1 makes the patch a triangle.
  tri.patches[0].flags |= 0x1;
  Surface_K* s = scope.Load(tri, nullptr, "triangle");
  Vec3f out[4];
  ASSERT_EQ(s->GetCorner(out, 4), 2);
  ExpectNear(out[0], Vec3f(0, 0, 3), 0);
  ExpectNear(out[1], Vec3f(3, 0, 3), 0);
}

TEST(Surface_KTest, TheScrollOfAPatchsTextureFollowsItsOffsetTrack) {
  SurfaceScope scope;
  MaterialAnim_K* water = scope.AddMaterial("WATER", 0x40);
  MaterialAnim_K* still = scope.AddMaterial("STILL", 0x40);
  ASSERT_NE(water, nullptr);
  // Offset (0, 0) at 0 s to (1, 0) at 2 s: d = (0.5, 0) at 1 s.
  water->GetOffsetTrack().GetKeys().Add({{0.0f}, Vec2f(0, 0)});
  water->GetOffsetTrack().GetKeys().Add({{2.0f}, Vec2f(1, 0)});
  water->SetTime(1.0f);
  // Corners (0,0,0), (1,0,0), (1,0,1) with UVs (0,0), (1,0), (1,1).
  SurfaceRecord r = OnePatch();
  // Swapping x and z while scaling by 1/3 turns corner (0,0,3) into (1,0,0) and (3,0,0) into
  // (0,0,1). With the UVs below, u then equals x and v equals z, so the expected vector can be
  // read straight from the offset.
  for (auto& v : r.points.vertices) v = {v[2] / 3, 0, v[0] / 3};
  r.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  r.patches[0].uv1[0] = 0;
  r.patches[0].uv1[1] = 1;
  r.patches[0].uv1[2] = 2;
  r.patches[0].uv1[3] = 3;
  // The second UV set is pointed at entry 0 because the UV array now has only four entries, and a
  // number outside it would get the record refused.
  r.patches[0].uv2[0] = r.patches[0].uv2[1] = r.patches[0].uv2[2] = r.patches[0].uv2[3] = 0;
  r.patches[0].materialAnim = BigFileWriter::Id("WATER");
  // The copies are taken after patch 0 is complete, so patch 2 keeps the moving WATER material and
  // can fail only through its UVs.
  r.patches.push_back(r.patches[0]);
  r.patches[1].materialAnim = BigFileWriter::Id("STILL");
  r.patches.push_back(r.patches[0]);
  // UVs (0,0), (1,0), (1,0) span no area, so no direction on the surface can be worked out from
  // them.
  r.patches[2].uv1[2] = 1;  // collinear UVs
  Surface_K* s = scope.Load(r);
  ASSERT_EQ(s->GetPatches().GetSize(), 3);
  ExpectNear(s->GetVertices()[r.edges[r.patches[0].edges[1]].start], Vec3f(1, 0, 0), 0);

  Vec3f out(7, 7, 7);
  EXPECT_EQ(s->GetMapAnimVector(0, Vec2f(0, 0), out), 1);
  // Adding 0.5 to u makes each point show what lay 0.5 further along x, so the picture itself
  // moves by -0.5.
  ExpectNear(out, Vec3f(-0.5f, 0, 0), 1e-6f);
  // Patch 1 has a material without offset keys, patch 2 has collinear UVs and patch 3 is past the
  // end of the array. Each returns 0 and must leave the caller's vector as it was, which the value
  // 7 reveals.
  for (unsigned long patch : {1ul, 2ul, 3ul}) {
    out = Vec3f(7, 7, 7);
    EXPECT_EQ(s->GetMapAnimVector(patch, Vec2f(0, 0), out), 0) << patch;
    ExpectNear(out, Vec3f(7, 7, 7), 0);
  }
  (void)still;
}

TEST(Surface_KTest, PatchesTakeTheirAnimationsTargetMaterialAndThoseWithoutOneCollideWithFlagsZero) {
  SurfaceScope scope;
  scope.AddMaterial("GRASS", 0x11);
  SurfaceRecord r = Hill();
  r.patches[0].materialAnim = r.patches[1].materialAnim = BigFileWriter::Id("GRASS");
  // This name matches no material, while patch 3 keeps the id the grid gave it. Both end up
  // without a material, hence the 2 of 4 in the report, with patch 2 named as the first.
  r.patches[2].materialAnim = BigFileWriter::Id("NOWHERE");
  Surface_K* s = scope.Load(r);
  ASSERT_EQ(s->GetPatches().GetSize(), 4);
  EXPECT_EQ(s->GetPatchCollisionFlag(s->GetPatches()[0]), 0x11u);
  EXPECT_EQ(s->GetPatchCollisionFlag(s->GetPatches()[1]), 0x11u);
  EXPECT_EQ(s->GetPatchCollisionFlag(s->GetPatches()[2]), 0u);
  EXPECT_EQ(s->GetPatches()[2].material, nullptr);
  EXPECT_TRUE(scope.ConsoleSaid("2 of its 4 patches have no material (the first is patch 2)"));
}

TEST(Surface_KTest, ASurfaceKeepsItsPatchesMaterialAnimationsAliveThroughACollection) {
  SurfaceScope scope;
  scope.AddMaterial("GRASS", 1);
  scope.AddMaterial("UNUSED", 1);
  SurfaceRecord r = OnePatch();
  r.patches[0].materialAnim = BigFileWriter::Id("GRASS");
  Surface_K* s = scope.Load(r);
  // The surface is the only root, so GRASS can survive the collection only through the surface's
  // own reference; UNUSED, with nothing pointing at it, shows that the collection really ran.
  ObjectSystemScope::Roots() = {s->GetHandle()};
  scope.cm().CheckHandles();
  EXPECT_FALSE(scope.cm().GetObjectByName(Name_K("GRASS")).IsNull());
  EXPECT_TRUE(scope.cm().GetObjectByName(Name_K("UNUSED")).IsNull());
  EXPECT_NE(s->GetPatchCollisionFlag(s->GetPatches()[0]), 0u);
}

TEST(Surface_KTest, CleanFreesEverySlotTheSurfaceHeldAndDropsItsIndex) {
  SurfaceScope scope;
  Surface_K* hill = scope.Load(Hill(), nullptr, "HILL");
  Surface_K* other = scope.Load(OnePatch(), nullptr, "OTHER");
  // Asking for collision data is what makes a patch take a slot, so this fills four slots for the
  // hill, and the next call one for the other surface.
  for (unsigned short p = 0; p < 4; ++p) ASSERT_NE(hill->GetCollisionPtr(p), nullptr);
  ASSERT_NE(other->GetCollisionPtr(0), nullptr);
  // Read after GetCollisionPtr, since before that call the patch has no slot number to remember.
  const uint16_t kept = other->GetPatches()[0].colSlot;
  hill->Clean();
  EXPECT_EQ(hill->GetIndex(), nullptr);
  EXPECT_EQ(hill->GetPatches().GetSize(), 0);
  EXPECT_FALSE(hill->GetFlags() & Surface_K::OF_SURFACE_STATE);
  // Elements are numbered from 1 but slots from 0, so element e describes slot e - 1. Apart from
  // the other surface's slot, each must be back to the free mark 0xFFFF.
  for (long e = 1; e <= ColSurfaceCache_K::kNbSlots; ++e) {
    const ColSurfaceCache_K::Element& x = scope.cache().GetElement(e);
    EXPECT_NE(x.owner, hill) << e;
    if (e - 1 != kept) {
      EXPECT_EQ(x.patch, 0xFFFF) << e;
    }
  }
  EXPECT_TRUE(scope.cache().Holds(kept, other, 0));
}

TEST(Surface_KTest, ADataCloneIsANewSurfaceDataUnderTheSourcesName) {
  SurfaceScope scope;
  auto* source = dynamic_cast<SurfaceDatas_K*>(
      scope.cm().GetPtr(scope.cm().NewResource(Name_K("SurfaceDatas_K"), Name_K("HILL_DATA"))));
  ASSERT_NE(source, nullptr);
  source->SetFlags(0x2);
  ObjectDatas_KHdl target;
  source->Clone(target, Object_KHdl());
  auto* clone = dynamic_cast<SurfaceDatas_K*>(target.GetPtr());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, source);
  EXPECT_EQ(clone->GetName(), Name_K("HILL_DATA"));
  // The clone keeps the source's 0x2 and gains bit 0x8: 0x2 | 0x8 = 0xA.
  EXPECT_EQ(clone->GetFlags(), 0xAu);
}

// Each record is the hill with one index or count broken; each is refused
// with a report, leaves the surface empty and is read to its end.
TEST(Surface_KTest, ASurfaceWithAnyIndexOutsideItsArrayIsReportedAndDropped) {
  struct Case {
    const char* what;
    std::function<void(SurfaceRecord&)> breakIt;
  };
  const std::vector<Case> cases = {
      {"edge vertex", [](SurfaceRecord& r) { r.edges[3].ctrlEnd = static_cast<uint16_t>(r.points.vertices.size()); }},
      {"collision edge", [](SurfaceRecord& r) { r.edgeCols[1].edge = static_cast<uint32_t>(r.edges.size()); }},
      {"cling edge", [](SurfaceRecord& r) { r.clingEdges[0].edge = 0x10000; }},
      {"patch edge", [](SurfaceRecord& r) { r.patches[2].edges[3] = static_cast<uint16_t>(r.edges.size()); }},
      {"colour", [](SurfaceRecord& r) { r.patches[1].colors[0] = 9; }},
      {"normal", [](SurfaceRecord& r) { r.patches[1].normals[2] = 9; }},
      {"first UV", [](SurfaceRecord& r) { r.patches[0].uv1[3] = 9; }},
      {"second UV", [](SurfaceRecord& r) { r.patches[0].uv2[1] = 9; }},
      {"visibility list position", [](SurfaceRecord& r) { r.patches[0].visList = 3; }},
      {"visibility list length", [](SurfaceRecord& r) { r.visWords[1] = 2; }},
      {"tree child", [](SurfaceRecord& r) { r.tree.push_back({{0, 0, 0, 1}, 0x8, {5, 0}}); }},
      {"tree leaf", [](SurfaceRecord& r) { r.tree.push_back({{0, 0, 0, 1}, 0x9, {2, 0}}); }},
      {"tree cycle",
       [](SurfaceRecord& r) {
         // Both new nodes name children that exist, but n leads to n + 1 and back to n, so a range
         // check alone would accept them and a walk down the tree would not end.
         const auto n = static_cast<int16_t>(r.tree.size());
         r.tree.push_back({{0, 0, 0, 1}, 0x8, {static_cast<int16_t>(n + 1), 0}});
         r.tree.push_back({{0, 0, 0, 1}, 0x8, {n, 0}});
       }},
      {"index patch number", [](SurfaceRecord& r) { r.index.patches[1] = 4; }},
      {"index patch total", [](SurfaceRecord& r) { r.index.patchTotal = 5; }},
      {"index voxel range",
       [](SurfaceRecord& r) { r.index.voxels[3][1] = static_cast<int16_t>(r.index.patches.size()); }},
      {"patch count beyond the record", [](SurfaceRecord& r) { r.patchCountOverride = 1000; }},
      {"patch count beyond the array limit", [](SurfaceRecord& r) { r.patchCountOverride = 262144; }},
      {"vertex count beyond the record", [](SurfaceRecord& r) { r.points.vertexCountOverride = 100000; }},
  };
  for (const Case& c : cases) {
    // A new scope for each case keeps one case's refusal out of the console text that the next
    // case searches.
    SurfaceScope scope;
    SurfaceRecord r = Hill();
    // The unbroken hill has to load first; otherwise a refusal could come from something other
    // than the field broken below.
    ASSERT_NE(scope.Load(r)->GetPatches().GetSize(), 0) << c.what;
    ASSERT_FALSE(scope.ConsoleSaid("refused")) << c.what;
    c.breakIt(r);
    const std::vector<uint8_t> data = WriteSurfaceRecord(r);
    long consumed = 0;
    Surface_K* s = scope.Load(data, &consumed, "BROKEN");
    EXPECT_TRUE(scope.ConsoleSaid("surface record refused")) << c.what;
    EXPECT_EQ(s->GetPatches().GetSize(), 0) << c.what;
    EXPECT_EQ(s->GetVertices().GetSize(), 0) << c.what;
    EXPECT_EQ(s->GetIndex(), nullptr) << c.what;
    EXPECT_EQ(consumed, static_cast<long>(data.size())) << c.what;
  }
}

// The collision slot at levels of detail of one to nine quads a side: the
// grid of the patch's points, each quad's sphere and triangle normals, and the
// edges, each where the slot's layout puts it, and nothing written past it.
TEST(Surface_KTest, TheCollisionSlotHoldsItsGridQuadsAndEdgesAtEveryLevel) {
  for (long L : {1L, 2L, 3L, 4L, 5L, 9L}) {
    SCOPED_TRACE(testing::Message() << "level " << L);
    // Declared before the scope so that it is destroyed after it: the scope puts the previous
    // cache back while this one still exists.
    ColSurfaceCache_K cache(L);
    SurfaceScope scope;
    gData.ColSurfaceCache = &cache;  // the scope puts the previous cache back
    PatchGridSpec spec;
    spec.cell = 3;
    spec.height = [](float x, float z) { return 0.4f * x * x - 0.3f * x * z + std::sin(z); };
    const Surface_K* s = scope.Load(MakePatchGrid(spec));
    ASSERT_NE(s, nullptr);
    // The slot holds n * n points, 3 vectors for each of L * L quads, L edges of row 0, then L
    // rows of 1 + 3 * L edges. For L = 2 that is 9 + 12 + 2 + 14 = 37, which the formula gives as
    // 9 + 24 + 4.
    const long n = L + 1, used = n * n + 6 * L * L + 2 * L;
    // The fill value 7 marks untouched vectors, which the last loop uses to find writes past the
    // used part.
    std::vector<Vec4f> slot(static_cast<std::size_t>(cache.GetVectorsPerSlot()), Vec4f(7, 7, 7, 7));
    s->FillColCache(slot.data(), s->GetPatches()[0]);
    std::vector<Vec4f> grid(static_cast<std::size_t>(n * n));
    s->GetQuickCollisionEdges(0, grid.data(), L, L);
    const auto G = [&](long r, long c) { return grid[r * n + c].Xyz(); };
    for (long i = 0; i < n * n; ++i) ExpectNear(slot[i].Xyz(), grid[i].Xyz(), 0);
    // Normals and edges are stored as a unit vector with the original length in w; the tolerance
    // for w grows with that length.
    const auto unit = [&](long at, const Vec3f& v, const char* what) {
      const float len = v.GetNorm();
      SCOPED_TRACE(testing::Message() << what << " at " << at);
      ExpectNear(slot[at].Xyz(), v / len, 1e-6f);
      EXPECT_NEAR(slot[at].w, len, 1e-6f * (1 + len));
    };
    for (long r = 0; r < L; ++r)
      for (long c = 0; c < L; ++c) {
        const Vec3f a = G(r, c), b = G(r, c + 1), d = G(r + 1, c), e = G(r + 1, c + 1);
        // Each quad takes three vectors in row order: sphere, first normal, second normal. For L =
        // 2, the quad at row 1, column 0 starts at 9 + 3 * 2 = 15.
        const long q = n * n + 3 * (r * L + c);
        const Vec3f centre = (a + b + d + e) * 0.25f;
        float reach = 0;
        // The sphere is centred on the mean of the four corners and its radius reaches the
        // farthest of them.
        for (const Vec3f& p : {a, b, d, e}) reach = std::max(reach, (p - centre).GetNorm());
        ExpectNear(slot[q].Xyz(), centre, 1e-6f);
        EXPECT_NEAR(slot[q].w, reach, 1e-6f);
        unit(q + 1, (d - a) ^ (e - a), "first normal");
        unit(q + 2, (e - a) ^ (b - a), "second normal");
      }
    const long rows = n * n + 3 * L * L;
    for (long c = 0; c < L; ++c) unit(rows + c, G(0, c + 1) - G(0, c), "row 0");
    for (long r = 0; r < L; ++r) {
      // Each later row starts with its column 0 edge, followed by three edges per quad. A quad
      // adds only its right and lower sides, as its upper and left ones come from a neighbour, row
      // 0 or column 0. For L = 2 the rows start at 23 and 30, and the last edge is at 30 + 3 + 3 =
      // 36, the final used place.
      const long row = rows + L + r * (1 + 3 * L);
      unit(row, G(r + 1, 0) - G(r, 0), "column 0");
      for (long c = 0; c < L; ++c) {
        unit(row + 1 + 3 * c, G(r + 1, c + 1) - G(r, c + 1), "right");
        unit(row + 2 + 3 * c, G(r + 1, c + 1) - G(r + 1, c), "lower");
        unit(row + 3 + 3 * c, G(r + 1, c) - G(r, c + 1), "diagonal");
      }
    }
    for (long i = used; i < static_cast<long>(slot.size()); ++i) ExpectNear(slot[i].Xyz(), Vec3f(7, 7, 7), 0);
  }
}

TEST(Surface_KTest, AStoredCacheSlotIsNotTrusted) {
  SurfaceScope scope;
  SurfaceRecord r = OnePatch();
  // A slot number in the record says nothing about the running cache, so loading replaces it with
  // 0xFFFF and the first request takes a new slot.
  r.patches[0].colSlot = 3;
  Surface_K* s = scope.Load(r);
  EXPECT_EQ(s->GetPatches()[0].colSlot, 0xFFFF);
  // The first slot handed out after start is 49.
  EXPECT_EQ(s->GetCollisionPtr(0), scope.cache().GetSlot(49));
}

}  // namespace surface_ktest
