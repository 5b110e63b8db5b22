/*
 * Checks how a shape made of upright sprites is drawn, by comparing what reaches a recording
 * renderer with the expected pushes, arrays and display lists. Each test calls Make, which writes
 * a shape record and a matching data record in memory, loads both and links them, and then Draw,
 * which clears the recording and draws once through the fixture's DrawInfo. The fixture puts its
 * renderer into the global gData for the length of a test and restores the old one afterwards.
 * Results are read from the renderer's recording and from the colour, coordinate and position
 * arrays of the data object.
 */
#include "engine/render/gc/RotShapeGC_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/RotShapeGCData_K.h"
#include "engine/scene/LightData_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/RotShapeRecordWriter.h"

namespace rotshapegc_ktest {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

class RotShapeGC_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    device = gfxtest::OpenDevice(host::gfx::Kind::Recording);
    scope = std::make_unique<MeshScope>();
    scope->cm().RegisterClass("RotShapeGC_K", "Points_K", RotShapeGC_K::NewObject);
    scope->cm().RegisterClass("RotShapeGCData_K", "ObjectData_K", RotShapeGCData_K::NewObject);
    oldRenderer = gData.MainRdr;
    gData.MainRdr = &rdr;
    info.viewMatrix.SetIdentity();
    info.modelView.SetIdentity();
    light.SetColor(Vec3f(1, 1, 1));
    light.SetAmbiant(Vec3f(0, 0, 0));
    info.light = &light;
  }
  void TearDown() override {
    // The renderer is a member of the fixture, so the global pointer has to go back before the
    // fixture is destroyed. The rest is undone in the reverse order of SetUp.
    gData.MainRdr = oldRenderer;
    ObjectSystemScope::Roots().clear();
    scope.reset();
    device.reset();
    HostFixture::TearDown();
  }

  // One point per render-flag word, each on a material of its own, in a
  // row along x at depth 5; its corners (0.5, 1, 0) and (0.25, -1, 0).
  void Make(const std::vector<uint32_t>& renderFlags, const std::vector<uint16_t>& pointFlags = {}) {
    RotShapeRecord r;
    for (std::size_t i = 0; i < renderFlags.size(); ++i) {
      const std::string anim = "CARD" + std::to_string(i);
      // The animation is added before the shape is loaded, because the record refers to it only by
      // the id of its name.
      MaterialAnim_K* a = scope->AddMaterialAnim(anim.c_str(), 0);
      Material_K* m = a->GetMaterial().GetPtr();
      m->SetRenderFlags(renderFlags[i]);
      m->SetDiffuse(Vec3f(0.5f, 0.25f, 1.0f));
      m->SetEmissive(Vec3f(0.25f, 0.0f, 0.5f));
      materials.push_back(m);
      r.elements.push_back(static_cast<uint32_t>(i));
      // Three positions per point: the centre first, then two corners relative to it. Point 2 has
      // its centre at (2, 0, 5).
      r.positions.push_back({static_cast<float>(i), 0.0f, 5.0f});
      r.positions.push_back({0.5f, 1.0f, 0.0f});
      r.positions.push_back({0.25f, -1.0f, 0.0f});
      for (const auto& uv : {std::array<float, 2>{-0.5f, 0}, {1, 0.25f}, {0, 1}, {0.5f, -0.5f}}) r.uvs.push_back(uv);
      r.materials.push_back(Id(anim));
    }
    const ObjectHeaderRecord header = RotShapeHeader(r, Id("CARDS"));
    shape = scope->Load<RotShapeGC_K>("RotShapeGC_K", "CARDS", &header, WriteRotShapeRecord(r));
    RotShapeDataRecord d;
    // An empty pointFlags stands for no flags at all; otherwise the caller gives one word per
    // point.
    d.flags = pointFlags.empty() ? std::vector<uint16_t>(renderFlags.size(), 0) : pointFlags;
    data = scope->Load<RotShapeGCData_K>("RotShapeGCData_K", "CARDS_DATA", nullptr, WriteRotShapeDataRecord(d));
    // A failed ASSERT returns from Make at once, so UpdatePointers is not reached with a null
    // object.
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(data, nullptr);
    data->UpdatePointers(shape, 0);
  }
  void Draw() {
    // Without the clear, a test that draws twice would count the first draw's pushes again.
    rdr.Clear();
    info.factor = 1.0f;
    shape->Draw(info, data);
  }
  // The pushes that place records: levels, states, queries and draws.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, so this is a prefix test. Other pushes
    // are left out and the order is kept.
    for (const std::string& p : rdr.pushes)
      if (p.rfind("Do", 0) == 0 || p.rfind("Ds", 0) == 0 || p.rfind("Viz", 0) == 0 || p.rfind("Draw", 0) == 0 ||
          p.rfind("Linked", 0) == 0)
        out.push_back(p);
    return out;
  }

  std::unique_ptr<host::gfx::Device> device;
  std::unique_ptr<MeshScope> scope;
  RecordingRenderer rdr;
  Renderer_K* oldRenderer = nullptr;
  LightData_K light;
  DrawInfo_K info;
  RotShapeGC_K* shape = nullptr;
  RotShapeGCData_K* data = nullptr;
  std::vector<Material_K*> materials;
};

}  // namespace

TEST_F(RotShapeGC_KTest, EachPointIsPushedAtTheLevelItsMaterialAsksFor) {
  // Six points go in and five are drawn: the last one, with 0x80, leaves no record at all.
  Make({0x800000, 0x800000 | 0x20000, 0x20 | 4, 0x20 | 1, 0x20 | 0x100000, 0x80});
  Draw();
  const std::vector<std::string> expected = {
      "Do 2",  "Ds 143", "Draw -1",                          // opaque
      "Do 2",  "Ds 15",  "Draw -1",                          // opaque, not culled
      "Do 15", "Viz",    "Ds 28",   "Linked 2",              // a glow, behind its query
      "Do 12", "Ds 29",  "Draw -1",                          // blended
      "Do 11", "Ds 29",  "Draw -1",                          // blended, drawn before the others
  };
  EXPECT_EQ(Records(), expected);
  EXPECT_EQ(rdr.materials.size(), 6u);  // each material is set, the hidden one too
  ASSERT_EQ(rdr.queryPoints.size(), 1u);
  // The view is the identity, so the query sits at the centre of the third point, x = 2 and z = 5.
  EXPECT_FLOAT_EQ(rdr.queryPoints[0].x, 2.0f);
  EXPECT_FLOAT_EQ(rdr.queryPoints[0].z, 5.0f);
  EXPECT_EQ(rdr.lists.size(), 5u);
  EXPECT_EQ(rdr.lists[0], &shape->GetDisplayLists()[0]);
}

TEST_F(RotShapeGC_KTest, APointHiddenOnTheNodeIsNotDrawnAndKeepsItsArrays) {
  Make({0x800000, 0x800000}, {RotShapeData_K::EF_HIDDEN, 0});
  // Eight values are the four u, v pairs of point 0. The marks show whether drawing writes to a
  // skipped point.
  for (int i = 0; i < 8; ++i) data->GetUVs()[i] = 0x7A7A;
  data->GetColors()[0] = ByteColor{1, 2, 3, 4};
  Draw();
  EXPECT_EQ(Records(), (std::vector<std::string>{"Do 2", "Ds 143", "Draw -1"}));
  EXPECT_EQ(rdr.lists[0], &shape->GetDisplayLists()[1]);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data->GetUVs()[i], 0x7A7A);
  EXPECT_EQ(data->GetColors()[0].r, 1);
}

TEST_F(RotShapeGC_KTest, TheArraysTakeTheCornersTheTransformedCoordinatesAndTheClampedColour) {
  Make({0x800000});
  light.SetColor(Vec3f(1, 1, 1));
  // Ambient 0.5 on top of light 1 gives the factor 1.5. Green becomes 1.5 x 0.25 = 0.375, and
  // 0.375 x 255 = 95.6 is cut to 95.
  light.SetAmbiant(Vec3f(0.5f, 0.5f, 0.5f));
  Draw();
  // Identity texture matrix: corners 1, 0, 2, 3 in units of 1/1024.
  const int16_t uv[8] = {1024, 256, -512, 0, 0, 1024, 512, -512};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data->GetUVs()[i], uv[i]) << i;
  // 1.5 x 0.5 + 0.25, 1.5 x 0.25, above 1 held at 255.
  const ByteColor c = data->GetColors()[0];
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 95);
  EXPECT_EQ(c.b, 255);
  EXPECT_EQ(c.a, 255);
  // The two authored corners become four by mirroring x, so (0.5, 1) also gives (-0.5, 1).
  const Vec3f corners[4] = {{0.5f, 1, 0}, {-0.5f, 1, 0}, {-0.25f, -1, 0}, {0.25f, -1, 0}};
  for (int j = 0; j < 4; ++j) {
    Vec4f got;
    data->GetPositions()[j].Get(got);
    EXPECT_NEAR(got.x, corners[j].x, 1e-3f) << j;
    EXPECT_NEAR(got.y, corners[j].y, 1e-3f) << j;
  }
  // The upright sprite: its up axis is the world's, its centre the point.
  ASSERT_EQ(rdr.local2Cam.size(), 1u);
  const Mat4x4& s = rdr.local2Cam[0];
  EXPECT_NEAR(s[1][1], 1.0f, 1e-5f);
  EXPECT_NEAR(s[3][2], 5.0f, 1e-5f);
  EXPECT_NEAR(s[0][1], 0.0f, 1e-5f);

  // The alpha is the material's.
  materials[0]->StoreOpacity(0.5f);
  Draw();
  EXPECT_EQ(data->GetColors()[0].a, 127);
}

TEST_F(RotShapeGC_KTest, AShapeOfMoreThanSixtyFourPointsDrawsTheFirstSixtyFour) {
  Make(std::vector<uint32_t>(70, 0x800000));
  EXPECT_EQ(shape->GetDisplayLists().GetSize(), 64);
  EXPECT_EQ(data->GetColors().GetSize(), 64);
  EXPECT_TRUE(scope->ConsoleSaid("RotShape_K"));
  Draw();
  EXPECT_EQ(rdr.Pushed("Draw").size(), 64u);
  // Each point's list is one strip of four vertices indexing its entries.
  const auto* b = static_cast<const uint8_t*>(shape->GetDisplayLists()[63].GetData());
  // Three bytes of header and four vertices of three one-byte indices make 15 bytes. Vertex k
  // starts at byte 3 + 3k, so the last texture index is byte 14. Its value 4 x 63 + 3 = 255 is the
  // highest a byte can hold; another point would need 256.
  ASSERT_GE(shape->GetDisplayLists()[63].GetCurSize(), 15);
  EXPECT_EQ(b[0], 0x9B);
  EXPECT_EQ(b[2], 4);
  EXPECT_EQ(b[3], 252);  // position 4 x 63
  EXPECT_EQ(b[4], 63);   // colour
  EXPECT_EQ(b[14], 255);  // texture of the last corner
}

}  // namespace rotshapegc_ktest
