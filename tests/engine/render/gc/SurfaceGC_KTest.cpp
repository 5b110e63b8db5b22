/*
 * Checks how a surface of bezier patches is tessellated, cached and drawn, with a recording
 * renderer in the place of a real one. The fixture points gData.MainRdr and gData.SurfaceCache at
 * its own objects and puts the old ones back at the end. A test makes its materials first, then
 * builds a patch grid record, loads it, and either draws it or takes a cache entry and fills it by
 * hand. It then looks at the vertices in the entry, the pushes recorded or the number of fills.
 */
#include "engine/render/gc/SurfaceGC_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/VertexBuffer_K.h"
#include "engine/render/gc/WaterHeightMap_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

namespace surfacegc_ktest {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The patch by the Bernstein sum, in double: row i along v, column j along u.
Vec3f Bernstein(const QuadCtrlPoint_K& net, double u, double v) {
  // The four weights add up to 1: at x = 0.5 they are 1/8, 3/8, 3/8 and 1/8, and at x = 0 only the
  // first control point counts.
  const auto B = [](int i, double x) {
    const double y = 1 - x;
    const double b[4] = {y * y * y, 3 * x * y * y, 3 * x * x * y, x * x * x};
    return b[i];
  };
  double p[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double w = B(i, v) * B(j, u);
      p[0] += w * net.P[i][j].x;
      p[1] += w * net.P[i][j].y;
      p[2] += w * net.P[i][j].z;
    }
  return Vec3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

class SurfaceGC_KTest : public HostFixture {
 protected:
  // The renderer and cache go into gData before a test makes a material or surface, since a water
  // height map takes its buffers from gData.MainRdr.
  void SetUp() override {
    HostFixture::SetUp();
    device = gfxtest::OpenDevice(host::gfx::Kind::Recording);
    scope = std::make_unique<MeshScope>();
    scope->cm().RegisterClass("SurfaceGC_K", "Points_K", SurfaceGC_K::NewObject);
    oldRenderer = gData.MainRdr;
    oldCache = gData.SurfaceCache;
    gData.MainRdr = &rdr;
    gData.SurfaceCache = &cache;
    cache.Reset();
    info.factor = 1.0f;
  }
  // Loaded objects are dropped while gData still names the test's renderer and cache, because a
  // water height map gives its buffers back only to the renderer that made them.
  void TearDown() override {
    ObjectSystemScope::Roots().clear();
    scope.reset();
    gData.MainRdr = oldRenderer;
    gData.SurfaceCache = oldCache;
    device.reset();
    HostFixture::TearDown();
  }

  // A material animation named name whose material has the render flags.
  Material_K* Material(const char* name, uint32_t flags) {
    MaterialAnim_K* a = scope->AddMaterialAnim(name, 0);
    Material_K* m = a->GetMaterial().GetPtr();
    // The flags are in place before Changed() announces them; the water test later expects flags 7
    // to have given the material a WaterHeightMap_K as its user.
    m->SetRenderFlags(flags);
    m->Changed();
    return m;
  }
  // A grid of patches of side 3, curved when asked, each taking the material
  // named by its column.
  SurfaceRecord Grid(int nx, bool curved, std::vector<std::string> names) {
    PatchGridSpec spec;
    spec.nx = nx;
    spec.nz = 1;
    spec.facesUp = true;
    // The height treats x and z differently, so a patch with its axes swapped would show:
    // height(3, 0) is 2.7, while height(0, 3) is sin(3), about 0.14.
    if (curved) spec.height = [](float x, float z) { return 0.3f * x * x - 0.2f * x * z + std::sin(z); };
    // Columns wrap round the list: six names over six columns give one each, while a single name
    // serves them all.
    spec.material = [names](int px, int) { return Id(names[px % names.size()]); };
    SurfaceRecord r = MakePatchGrid(spec);
    // Distinct corner attributes to follow across the patch.
    r.normals = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0}};
    // The last colour lies outside 0 to 1 on purpose, so corner 3 also shows the clamping to 255
    // and 0.
    r.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -1, 0.5f}};
    // No corner refers to uvs[4] here; a test that needs an unusual coordinate points a corner at
    // it.
    r.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-2.5f, 4}};
    for (SurfacePatchRecord& p : r.patches)
      for (int k = 0; k < 4; ++k) {
        p.normals[k] = p.colors[k] = static_cast<uint16_t>(k);
        p.uv1[k] = static_cast<uint16_t>(k);
        // The second channel runs backwards so that the two cannot be mistaken for one another:
        // corner 0 takes uvs[0] in the first and uvs[3] in the second.
        p.uv2[k] = static_cast<uint16_t>(3 - k);
      }
    return r;
  }
  SurfaceGC_K* Load(const SurfaceRecord& r) {
    const ObjectHeaderRecord header = SurfaceHeader(r, Id("SURF"));
    return scope->Load<SurfaceGC_K>("SurfaceGC_K", "SURF", &header, WriteSurfaceRecord(r));
  }
  // Clears the recorder first, so that the pushes and lists a test reads belong to the last draw
  // alone.
  void Draw(SurfaceGC_K* s) {
    rdr.Clear();
    s->Draw(info, nullptr);
  }
  // The records pushed: levels, states and draws.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    // rfind at position 0 tests for a prefix. Material pushes are left out, and the rest keep
    // their order.
    for (const std::string& p : rdr.pushes)
      if (p.rfind("Do", 0) == 0 || p.rfind("Ds", 0) == 0 || p.rfind("Draw", 0) == 0) out.push_back(p);
    return out;
  }
  // Reads the slot afresh at each call, since it changes when an entry is given back or made anew.
  SurfaceCacheGCEntry_K* EntryOf(SurfaceGC_K* s, long patch) { return cache.GetEntryPtr(s->GetCacheSlot(patch)); }

  std::unique_ptr<host::gfx::Device> device;
  std::unique_ptr<MeshScope> scope;
  RecordingRenderer rdr;
  Renderer_K* oldRenderer = nullptr;
  SurfaceCache_K* oldCache = nullptr;
  SurfaceCache_K cache;
  DrawInfo_K info;
};

TEST_F(SurfaceGC_KTest, TheGridFollowsTheBezierPatchAndItsCornersTheCornerValues) {
  Material("PLAIN", 0);
  SurfaceGC_K* s = Load(Grid(1, true, {"PLAIN"}));
  ASSERT_NE(s, nullptr);
  const Patch& p = s->GetPatches()[0];
  QuadCtrlPoint_K net;
  s->GetQuadPatchCtrlPoint(p, net);
  for (long level : {3L, 8L}) {
    // A cache and slot of its own for each level, so that GetEntry has to make a new entry instead
    // of finding the one of the other level.
    SurfaceCache_K own;
    unsigned short slot = SurfaceCache_K::kNoEntry;
    SurfaceCacheGCEntry_K* e = nullptr;
    // GetEntry only provides the entry; FillCache has to follow before its vertices mean anything.
    ASSERT_EQ(own.GetEntry(s, slot, 0, level, &e), 1);
    ASSERT_TRUE(s->FillCache(e, p));
    const SurfaceGCVertex_K* v = e->GetVerticesPtr();
    for (long r = 0; r <= level; ++r)
      for (long k = 0; k <= level; ++k) {
        // A row holds level + 1 vertices: at level 3, row 2 and column 1 is vertex 2 * 4 + 1 = 9.
        const SurfaceGCVertex_K& x = v[r * (level + 1) + k];
        const Vec3f b = Bernstein(net, double(k) / level, double(r) / level);
        EXPECT_NEAR(x.pos[0], b.x, 1e-4f) << level << " " << r << " " << k;
        EXPECT_NEAR(x.pos[1], b.y, 1e-4f) << level << " " << r << " " << k;
        EXPECT_NEAR(x.pos[2], b.z, 1e-4f) << level << " " << r << " " << k;
        // Without water the current height equals the rest height, exactly; water adds its wave to
        // rest.
        EXPECT_EQ(x.rest, x.pos[1]);
      }
    // Corners 0 to 3 sit at (u, v) = (0, 0), (1, 0), (1, 1), (0, 1).
    const long n = level;
    // At level 3 these are vertices 0, 3, 15 and 12, at level 8 vertices 0, 8, 80 and 72.
    const long at[4] = {0, n, n * (n + 1) + n, n * (n + 1)};
    const int ctrl[4][2] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
    // A component of 1 is stored as 63, so 0.5 gives 31 from 31.5; the comparison below allows 1
    // either way.
    const int8_t normals[4][3] = {{0, 63, 0}, {63, 0, 0}, {0, 0, 63}, {31, 31, 0}};
    const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 127}};
    const int16_t uv0[4][2] = {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}};
    for (int c = 0; c < 4; ++c) {
      const SurfaceGCVertex_K& x = v[at[c]];
      const Vec4f& q = net.P[ctrl[c][0]][ctrl[c][1]];
      EXPECT_NEAR(x.pos[0], q.x, 1e-4f) << c;
      EXPECT_NEAR(x.pos[1], q.y, 1e-4f) << c;
      EXPECT_NEAR(x.pos[2], q.z, 1e-4f) << c;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(x.normal[i], normals[c][i], 1) << c << i;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(x.color[i], colors[c][i], 1) << c << i;
      EXPECT_EQ(x.color[3], 255);
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(x.uv0[i], uv0[c][i], 1) << c << i;
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(x.uv1[i], uv0[3 - c][i], 1) << c << i;
    }
    own.FreeEntry(slot);
  }
}

// Six patches leave only four recorded lists: the opaque one is drawn at once instead of being
// pushed, and the hidden one is neither drawn nor given a cache entry.
TEST_F(SurfaceGC_KTest, EachMaterialKindIsDrawnOrPushedAsItAsks) {
  Material("OPAQUE", 0);
  Material("CUT", 1);
  Material("CUT2", 1 | 0x20000);
  // Translucent, so that they stay blended.
  Material("BLEND", 0x20)->SetOpacity(0.5f);
  Material("BLEND11", 0x20 | 0x100000)->SetOpacity(0.5f);
  Material("HIDDEN", 0x80);
  SurfaceGC_K* s = Load(Grid(6, false, {"OPAQUE", "CUT", "CUT2", "BLEND", "BLEND11", "HIDDEN"}));
  ASSERT_NE(s, nullptr);
  Draw(s);
  const std::vector<std::string> expected = {
      "Do 2", "Ds 175", "Draw 512",  // cut-out with face culling
      "Do 2", "Ds 47",  "Draw 512",  // cut-out drawing both faces
      "Do 12", "Ds 29", "Draw -1",   // blended
      "Do 11", "Ds 29", "Draw -1",   // blended at level 11
  };
  // The whole sequence is compared, so the order of the patches, and of level, state and draw
  // within a patch, counts too.
  EXPECT_EQ(Records(), expected);
  EXPECT_EQ(rdr.Pushed("Material").size(), 6u) << "each patch's material once";
  ASSERT_EQ(rdr.lists.size(), 4u);
  EXPECT_EQ(rdr.lists[0], &SurfaceCacheGCEntry_K::DisplayList[0]);
  EXPECT_NE(s->GetCacheSlot(0), SurfaceCache_K::kNoEntry) << "the opaque patch was drawn at once";
  EXPECT_EQ(s->GetCacheSlot(5), SurfaceCache_K::kNoEntry) << "a material not drawn takes no entry";
}

// Culling has to come before the rest of the draw: no material is pushed, no cache bank is made
// and no patch is filled.
TEST_F(SurfaceGC_KTest, ACulledSurfaceTouchesNeitherCacheNorMaterials) {
  Material("PLAIN", 0);
  SurfaceRecord r = Grid(3, false, {"PLAIN"});
  // A cone around every point seen from anywhere.
  for (SurfacePatchRecord& p : r.patches) {
    const float cone[8] = {0, 0, 0, -1e9f, 0, 1, 0, -1};
    std::copy(cone, cone + 8, p.cullCone);
  }
  SurfaceGC_K* s = Load(r);
  ASSERT_NE(s, nullptr);
  Draw(s);
  EXPECT_TRUE(rdr.Pushed("Material").empty());
  EXPECT_EQ(cache.GetNbBanks(), 0);
  EXPECT_EQ(s->GetNbFills(), 0);
}

// Two patches make two fills, and a draw after each Age() keeps their entries. Three Age() calls
// without a draw give them back, so the next draw fills two more and the count reaches 4.
TEST_F(SurfaceGC_KTest, APatchIsTessellatedOnceWhileItKeepsBeingDrawn) {
  Material("PLAIN", 0);
  SurfaceGC_K* s = Load(Grid(2, true, {"PLAIN"}));
  ASSERT_NE(s, nullptr);
  Draw(s);
  Draw(s);  // a second viewport in the same frame
  EXPECT_EQ(s->GetNbFills(), 2);
  for (int frame = 0; frame < 5; ++frame) {
    cache.Age();
    Draw(s);
  }
  EXPECT_EQ(s->GetNbFills(), 2);
  for (int frame = 0; frame < 3; ++frame) cache.Age();
  EXPECT_EQ(s->GetCacheSlot(0), SurfaceCache_K::kNoEntry);
  Draw(s);
  EXPECT_EQ(s->GetNbFills(), 4) << "given back, then filled anew";
}

// At level 8 the water patch has 9 * 9 = 81 vertices, as many as the height map has records, so
// vertex k takes record k. The materials with flags 5 and 8 stay at level 3 and at their rest
// heights.
TEST_F(SurfaceGC_KTest, WaterFollowsItsHeightMapPointForPointAndOtherWaterKindsStayFlat) {
  Material_K* water = Material("WATER", 7);
  Material("POOL5", 5);
  Material("POOL8", 8);
  water->GetParams() = Vec4f(1.5f, 2.0f, 0, 0);
  water->GetParamsA() = Vec4f(0, 0, 0.3f, 0);
  auto* map = dynamic_cast<WaterHeightMap_K*>(water->GetUser());
  ASSERT_NE(map, nullptr);
  ++gData.FrameCount;
  map->Update(water);
  SurfaceGC_K* s = Load(Grid(3, true, {"WATER", "POOL5", "POOL8"}));
  ASSERT_NE(s, nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    Draw(s);
    SurfaceCacheGCEntry_K* e = EntryOf(s, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetLod(), 8);
    ASSERT_EQ(e->GetNbVertices(), 81);
    void* p = nullptr;
    // Locked again in each frame, because the map switches between two buffers as it updates.
    ASSERT_TRUE(map->GetVertexBuffer()->Lock(0, 0, &p, 0));
    const auto* rec = static_cast<const WaterHeightRecord_K*>(p);
    // Guards against a field of zeros, with which the comparison would pass without any
    // displacement.
    bool moved = false;
    for (long k = 0; k < 81; ++k) {
      const SurfaceGCVertex_K& v = e->GetVerticesPtr()[k];
      EXPECT_EQ(v.pos[1], v.rest + rec[k].height) << "vertex " << k;
      moved |= rec[k].height != 0.0f;
    }
    EXPECT_TRUE(moved);
    for (long patch : {1L, 2L}) {
      SurfaceCacheGCEntry_K* f = EntryOf(s, patch);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->GetLod(), 3);
      for (long k = 0; k < f->GetNbVertices(); ++k) EXPECT_EQ(f->GetVerticesPtr()[k].pos[1], f->GetVerticesPtr()[k].rest);
    }
    // The next frame's field: the heights follow it, never adding up.
    ++gData.FrameCount;
    map->Update(water);
  }
  // Three patches and still three fills after two frames: new heights go into the existing entries
  // without another tessellation.
  EXPECT_EQ(s->GetNbFills(), 3);
}

// Corner values outside what their bytes and words hold: each is held at the
// nearest end, one that is not a number at the lowest, and a signed normal
// keeps its sign.
TEST_F(SurfaceGC_KTest, CornerValuesBeyondTheirTypesAreHeldAtTheirEnds) {
  Material("PLAIN", 0);
  const float nan = std::nanf("");
  SurfaceRecord r = Grid(1, false, {"PLAIN"});
  r.normals[0] = {3, -3, nan};  // z is not a number all along the row
  r.normals[1] = {-1, -0.5f, 0};
  r.colors[0] = {nan, 0.25f, 7};
  r.uvs[0] = {nan, -0.5f};
  SurfaceGC_K* s = Load(r);
  ASSERT_NE(s, nullptr);
  SurfaceCache_K own;
  unsigned short slot = SurfaceCache_K::kNoEntry;
  SurfaceCacheGCEntry_K* e = nullptr;
  ASSERT_EQ(own.GetEntry(s, slot, 0, 3, &e), 1);
  ASSERT_TRUE(s->FillCache(e, s->GetPatches()[0]));
  const SurfaceGCVertex_K& first = e->GetVerticesPtr()[0];
  const SurfaceGCVertex_K& second = e->GetVerticesPtr()[3];
  // 3 * 63 = 189 is held at 127 and -189 at -128; the NaN takes the lowest value, -128.
  EXPECT_EQ(std::vector<int>(first.normal, first.normal + 3), (std::vector<int>{127, -128, -128}));
  // Vertex 3 is corner 1 of the level 3 grid. Its own z is 0, but corner 0's NaN enters the blend
  // even with weight 0, since 0 times NaN is NaN.
  EXPECT_EQ(std::vector<int>(second.normal, second.normal + 3), (std::vector<int>{-63, -31, -128}));
  // 0.25 * 255 = 63.75 is cut to 63, the NaN gives 0 and 7 is held at 255.
  EXPECT_EQ(std::vector<int>(first.color, first.color + 4), (std::vector<int>{0, 63, 255, 255}));
  EXPECT_EQ(first.unused, 0);
  EXPECT_EQ(first.uv0[0], -32768);
  EXPECT_EQ(first.uv0[1], -512);
  EXPECT_EQ(first.uv1[0], 0) << "corner 0's second coordinates are uvs[3]";
  EXPECT_EQ(first.uv1[1], 1024);
  EXPECT_TRUE(scope->ConsoleSaid("held at the nearest end"));
  own.FreeEntry(slot);
}

// A coordinate out of range is saturated and its patch still drawn, whereas an index out of range
// leaves its patch without a cache entry.
TEST_F(SurfaceGC_KTest, BadCornerIndicesAndFarCoordinatesAreReportedOnce) {
  Material("PLAIN", 0);
  SurfaceRecord r = Grid(2, false, {"PLAIN"});
  r.patches[0].uv1[2] = 4;
  // At 1024 per unit, 40 gives 40960 and -50 gives -51200, both beyond a signed 16-bit value;
  // wrapping would turn the first into -24576.
  r.uvs[4] = {40.0f, -50.0f};
  SurfaceGC_K* s = Load(r);
  ASSERT_NE(s, nullptr);
  Draw(s);
  SurfaceCacheGCEntry_K* e = EntryOf(s, 0);
  ASSERT_NE(e, nullptr);
  // Vertex 15 is corner 2 at level 3, whose first coordinates now come from uvs[4].
  const SurfaceGCVertex_K& corner = e->GetVerticesPtr()[15];
  EXPECT_EQ(corner.uv0[0], 32767) << "saturated, not wrapped";
  EXPECT_EQ(corner.uv0[1], -32768);
  EXPECT_TRUE(scope->ConsoleSaid("held at the nearest end"));

  // An index past its array, as a record that skipped the load's checks.
  s->GetPatches()[1].normals[0] = 999;
  // With its entry still cached the patch would not be filled again, and the bad index would not
  // be read.
  cache.FreeEntry(s->GetCacheSlot(1));
  Draw(s);
  EXPECT_EQ(s->GetCacheSlot(1), SurfaceCache_K::kNoEntry) << "skipped";
  EXPECT_TRUE(scope->ConsoleSaid("beyond its array"));
}

}  // namespace

}  // namespace surfacegc_ktest
