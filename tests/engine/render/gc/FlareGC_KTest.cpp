/*
 * Tests flare drawing by what it records rather than by pixels. The fixture installs a recording
 * renderer as the global main renderer; a drawing test then builds a flare, places a light node,
 * draws, and reads back the pushed commands, the query points and the vertices written into the
 * flare data's display lists. MakeFlare has to run before Draw because it sets the data object
 * that Draw passes on, and PlaceLight because it sets the node in the shared draw info. The view
 * matrix is identity, so world positions are also view positions, with depth along +Z.
 */
#include "engine/render/gc/FlareGC_K.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/FlareDataGC_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/FlareRecordWriter.h"

namespace flaregc_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// One vertex of a recorded flare square.
struct FlareVertex {
  float x, y, z;
  uint8_t rgba[4];
  float u, v;
};

// Builds the word from single bytes, so it works on any host byte order and at unaligned
// addresses: 3F 80 00 00 gives 1.0.
float BigF32(const uint8_t* p) {
  const uint32_t u = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The four vertices of a list holding one strip of vertex format 6.
std::vector<FlareVertex> Square(const BaseDisplayList_K& list) {
  std::vector<FlareVertex> out;
  const auto* b = static_cast<const uint8_t*>(list.GetData());
  // The header is one opcode byte and a 16-bit big-endian count of 4, followed by four 24-byte
  // vertices, 99 bytes in all. Anything else gives an empty vector, so callers check for size 4
  // before they index.
  if (!b || list.GetCurSize() < 3 + 4 * 24 || b[0] != 0x9E || b[1] != 0 || b[2] != 4) return out;
  for (int i = 0; i < 4; ++i) {
    // Within a vertex the position is at byte 0, the colour at 12 and the texture coordinates at
    // 16. With the 3-byte header, vertex 1 starts at byte 27, so its floats are not aligned.
    const uint8_t* p = b + 3 + 24 * i;
    out.push_back({BigF32(p), BigF32(p + 4), BigF32(p + 8), {p[12], p[13], p[14], p[15]}, BigF32(p + 16),
                   BigF32(p + 20)});
  }
  return out;
}

class FlareGC_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    device = gfxtest::OpenDevice(host::gfx::Kind::Recording);
    scope = std::make_unique<MeshScope>();
    cm().RegisterClass("Flare_K", "Object_K", FlareGC_K::NewObject);
    cm().RegisterClass("FlareData_K", "ObjectData_K", FlareDataGC_K::NewObject);
    cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    camera = Camera_KHdl(cm().NewObject(Name_K("Camera_K"), Name_K("CAM"))).GetPtr();
    camera->SetFarClip(100.0f);
    // Kept so that TearDown can put it back: rdr is a member of the fixture, and the global would
    // otherwise point to it after the fixture is gone.
    oldRenderer = gData.MainRdr;
    gData.MainRdr = &rdr;
    info.viewMatrix.SetIdentity();
    info.cameraDir = Vec4f(0, 0, 1, 1);
    info.camera = camera;
  }
  void TearDown() override {
    gData.MainRdr = oldRenderer;
    ObjectSystemScope::Roots().clear();
    // The scope goes before the device, the reverse of the order in SetUp.
    scope.reset();
    device.reset();
    HostFixture::TearDown();
  }
  ClassManager_K& cm() { return scope->cm(); }

  // Three elements, at the centre, halfway and on the light, on materials
  // of their own; the data's lists made for them.
  FlareGC_K* MakeFlare(uint32_t objectFlags = 0xFFE30 | 0x4C, uint32_t dataFlags = 0) {
    FlareRecord r;
    // The serial keeps names apart between calls: the first flare uses GLOW1, RING1 and SPOT1, the
    // second GLOW2 and so on, so they do not share materials.
    const std::string serial = std::to_string(++made);
    const std::string anims[3] = {"GLOW" + serial, "RING" + serial, "SPOT" + serial};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
      MaterialAnim_K* a = scope->AddMaterialAnim(anims[i].c_str(), 0);
      Material_K* m = a->GetMaterial().GetPtr();
      // Chosen with the element colour below to cover fractions and the upper limit. Red is 0.5 *
      // (0.5 + 0.5) = 0.5, stored as 127; green is 1 * (0.25 + 0), stored as 63; blue is 1 * (1 +
      // 1) = 2, held at 255.
      m->SetDiffuse(Vec3f(0.5f, 0.25f, 1.0f));
      m->SetEmissive(Vec3f(0.5f, 0.0f, 1.0f));
      materials.push_back(m);
      FlareElementRecord e;
      e.color[0] = 0.5f, e.color[1] = 1.0f, e.color[2] = 1.0f, e.color[3] = 1.0f;
      e.size = 0.25f;
      e.position = positions[i];
      e.materialAnim = Id(anims[i].c_str());
      r.elements.push_back(e);
    }
    const std::string name = "FLARE" + serial;
    const ObjectHeaderRecord header = FlareHeader(r, Id(name.c_str()), objectFlags);
    FlareGC_K* f = scope->Load<FlareGC_K>("Flare_K", name.c_str(), &header, WriteFlareRecord(r));
    data = dynamic_cast<FlareDataGC_K*>(cm().GetPtr(cm().NewObject(Name_K("FlareData_K"), Name_K("FLARE_DATA"))));
    data->SetFlags(dataFlags);
    data->UpdatePointers(f, 0);
    return f;
  }
  // The light's node at pos, its Z axis along z, at the world scale.
  void PlaceLight(const Vec3f& pos, const Vec3f& z, float scale = 1.0f) {
    // One node serves the whole test; later calls move it.
    if (!node) node = scope->NewNode("LIGHT");
    Mat4x4 m;
    m.SetIdentity();
    Vec3f n = z;
    n.Normalize();
    Vec3f x = Vec3f(0, 1, 0) ^ n;
    // When z is parallel to the Y axis the cross product vanishes, so X is taken instead. Crossing
    // n with x then completes a right-handed basis, which a quaternion needs because it cannot
    // hold a mirroring.
    if (x.GetNorm2() < 1e-6f) x = Vec3f(1, 0, 0);
    x.Normalize();
    const Vec3f y = n ^ x;
    m.SetRow(0, x.x, x.y, x.z, 0);
    m.SetRow(1, y.x, y.y, y.z, 0);
    m.SetRow(2, n.x, n.y, n.z, 0);
    m.SetRow(3, 0, 0, 0, 1);
    node->SetTranslation(pos);
    node->SetRotation(Quat(m));
    node->SetScale(scale);
    node->Changed();
    node->Update(&scope->World(0), nullptr);
    info.node = node;
  }
  void Draw(FlareGC_K* f) {
    // Recordings cover one draw only, so expectations never include pushes from an earlier one.
    rdr.Clear();
    f->Draw(info, data);
  }

  std::unique_ptr<host::gfx::Device> device;
  std::unique_ptr<MeshScope> scope;
  RecordingRenderer rdr;
  Renderer_K* oldRenderer = nullptr;
  Camera_K* camera = nullptr;
  Node_K* node = nullptr;
  FlareDataGC_K* data = nullptr;
  std::vector<Material_K*> materials;
  int made = 0;
  DrawInfo_K info;
};

}  // namespace

TEST_F(FlareGC_KTest, AFlareReadsItsElementsAndTakesTheMaterialsOfTheirAnimations) {
  FlareGC_K* f = MakeFlare();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetType(), OBJ_TYPE_FLARE);
  EXPECT_TRUE(f->IsEnabled());
  ASSERT_EQ(f->GetElements().GetSize(), 3);
  EXPECT_FLOAT_EQ(f->GetElements()[1].position, 0.5f);
  EXPECT_FLOAT_EQ(f->GetElements()[2].uv[3].x, 1.0f);
  EXPECT_EQ(f->GetElements()[2].Material.GetPtr(), materials[2]);
  EXPECT_EQ(data->GetNbLists(), 3);
  EXPECT_EQ(data->GetList(0).GetSize(), 160);

  // A count beyond the record leaves no elements, reported.
  FlareRecord bad;
  bad.countOverride = 1000;
  FlareGC_K* b = scope->Load<FlareGC_K>("Flare_K", "BAD", nullptr, WriteFlareRecord(bad));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetElements().GetSize(), 0);
  EXPECT_TRUE(scope->ConsoleSaid("Flare_K"));
}

TEST_F(FlareGC_KTest, ALightBehindOrTooNearOrSeenFromBehindDrawsNothingAndPushesNoQuery) {
  FlareGC_K* f = MakeFlare();
  // Each row fails on one ground. The first two lights face the camera fully but have a bad depth;
  // the last two are at a good depth of 10 but have a facing of -1 and 0, so a facing of exactly 0
  // is already rejected.
  const struct Row {
    Vec3f pos, z;
    const char* what;
  } rows[] = {
      {{0, 0, -10}, {0, 0, -1}, "behind the camera"},
      {{0, 0, 0.5f}, {0, 0, -1}, "nearer than 1"},
      {{0, 0, 10}, {0, 0, 1}, "turned away"},
      {{0, 0, 10}, {1, 0, 0}, "exactly edge-on"},
  };
  for (const Row& r : rows) {
    PlaceLight(r.pos, r.z);
    Draw(f);
    EXPECT_TRUE(rdr.pushes.empty()) << r.what;
    Vec4f p, d;
    float facing = 0, scale = 0, inv = 0;
    EXPECT_EQ(f->GetFlareParams(info, p, d, facing, scale, inv), 0) << r.what;
  }
  // Disabled, nothing either.
  PlaceLight({0, 0, 10}, {0, 0, -1});
  // The light now stands where an enabled flare would draw, so only the flag can stop it.
  f->SetEnabled(false);
  Draw(f);
  EXPECT_TRUE(rdr.pushes.empty());
}

TEST_F(FlareGC_KTest, TheSquaresLieOnTheLineFromTheCentreToTheLightLinkedBehindTheQuery) {
  FlareGC_K* f = MakeFlare();
  PlaceLight({3, 4, 20}, {0, 0, -1}, 2.0f);
  Draw(f);
  // The number after Linked is the index of the predecessor in the chain. The query is link 0, so
  // the first square follows 0 and becomes link 1, which the second square follows.
  const std::vector<std::string> expected = {"Order 10", "Do 15", "Viz",  "Ds 28",     "Material", "Context 0x10000",
                                             "Linked 0", "Material", "Context 0x10000", "Linked 1", "Material",
                                             "Context 0x10000", "Linked 2"};
  EXPECT_EQ(rdr.pushes, expected);
  // The query is at the light, no farther than 0.9 of the far plane.
  ASSERT_EQ(rdr.queryPoints.size(), 1u);
  EXPECT_NEAR(rdr.queryPoints[0].z, 20.0f, 1e-4f);

  const Vec3f light(3, 4, 20);
  const Vec3f d = light * (1.0f / light.GetNorm());
  // Half the side of a square: node scale 2 times element size 0.25 gives 0.5.
  const float h = 2.0f * 0.25f;
  for (int i = 0; i < 3; ++i) {
    const std::vector<FlareVertex> v = Square(data->GetList(i));
    ASSERT_EQ(v.size(), 4u) << i;
    const float pos = f->GetElements()[i].position;
    // Centres are points along the unit direction to the light, not projected positions. The
    // length is sqrt(425), about 20.62, so the middle element's centre is near (0.073, 0.097).
    const float cx = d.x * pos, cy = d.y * pos;
    EXPECT_FLOAT_EQ(v[0].x, cx + h);
    EXPECT_FLOAT_EQ(v[0].y, cy + h);
    EXPECT_FLOAT_EQ(v[3].x, cx - h);
    EXPECT_FLOAT_EQ(v[3].y, cy - h);
    EXPECT_FLOAT_EQ(v[1].z, -1.0f);
    EXPECT_FLOAT_EQ(v[3].u, 1.0f);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f);
    // Colour factors times colour plus second colour, held at 255; full alpha facing the camera.
    EXPECT_EQ(v[2].rgba[0], 127);
    EXPECT_EQ(v[2].rgba[1], 63);
    EXPECT_EQ(v[2].rgba[2], 255);
    EXPECT_EQ(v[2].rgba[3], 255);
  }
  // Position 0 is the screen centre; 1 is about on the light (seen at depth 1).
  EXPECT_FLOAT_EQ(Square(data->GetList(0))[0].x, h);
  // The unit direction gives x = 3 / 20.62, about 0.1455, while true projection at depth 1 gives
  // 0.15; the tolerance of 0.01 admits that difference.
  EXPECT_NEAR(Square(data->GetList(2))[0].x - h, 3.0f / 20.0f, 0.01f);
}

TEST_F(FlareGC_KTest, AFlareSeenAtAnAngleFadesWithTheFacingAndAFarLightIsQueriedAtTheFarPlane) {
  FlareGC_K* f = MakeFlare();
  // The axis has unit length and its component towards the camera is 0.6, which becomes both the
  // facing and the alpha, about 153 of 255.
  PlaceLight({0, 0, 500}, {0.8f, 0, -0.6f});
  Draw(f);
  ASSERT_EQ(rdr.queryPoints.size(), 1u);
  // The far clip is 100, so a light at depth 500 is queried at 0.9 * 100 = 90.
  EXPECT_NEAR(rdr.queryPoints[0].z, 90.0f, 1e-3f);
  const std::vector<FlareVertex> v = Square(data->GetList(1));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0].rgba[3], 255 * 0.6f, 1.0f);
  Vec4f p, d;
  float facing = 0, scale = 0, inv = 0;
  ASSERT_EQ(f->GetFlareParams(info, p, d, facing, scale, inv), 1);
  EXPECT_NEAR(facing, 0.6f, 1e-5f);
  // The reciprocal uses the light's real distance of 500, not the depth of 90 used for the query.
  EXPECT_FLOAT_EQ(inv, 1.0f / 500.0f);
  EXPECT_FLOAT_EQ(scale, 1.0f);
}

TEST_F(FlareGC_KTest, GetFarPosKeepsANearPointAndBringsAFarOneToTheFarPlane) {
  // The limit applies to depth, and the whole point is scaled to keep its direction: (100, 0, 100)
  // with far 50 is halved to (50, 0, 50). Limiting the length instead would give about 35.4 on
  // both axes.
  const struct Row {
    Vec3f point;
    float far;
    Vec3f expected;
  } rows[] = {
      {{1, 2, 5}, 90, {1, 2, 5}},
      {{0, 0, 200}, 90, {0, 0, 90}},
      {{100, 0, 100}, 50, {50, 0, 50}},
  };
  for (const Row& r : rows) {
    Vec3f out;
    Flare_K::GetFarPos(r.point, r.far, out);
    EXPECT_NEAR(out.x, r.expected.x, 1e-3f);
    EXPECT_NEAR(out.y, r.expected.y, 1e-3f);
    EXPECT_NEAR(out.z, r.expected.z, 1e-3f);
  }
}

TEST_F(FlareGC_KTest, TheScreenPassDrawsTheScreenListAndTurnsTheElementsAdditiveForGood) {
  FlareGC_K* plain = MakeFlare();
  for (Material_K* m : materials) m->SetRenderFlags(0x800000 | 0x1000 | 0x4000);
  PlaceLight({0, 0, 10}, {0, 0, -1});
  Draw(plain);
  EXPECT_EQ(rdr.Pushed("Ds"), std::vector<std::string>{"Ds 28"});
  for (Material_K* m : materials) EXPECT_EQ(m->GetRenderFlags() & 0x5000u, 0x5000u);

  // Drops the first flare's materials so that the indices below refer to the screen flare.
  materials.clear();
  FlareGC_K* screen = MakeFlare(0xFFE30 | 0x4C | 0x100000, FlareDataGC_K::DF_SCREEN_PASS);
  EXPECT_GT(data->GetScreenList().GetCurSize(), 0);
  Draw(screen);
  EXPECT_EQ(rdr.Pushed("Ds"), (std::vector<std::string>{"Ds 40", "Ds 56", "Ds 20", "Ds 20"}));
  // The screen list is the first link behind the query, so the three elements move down by one and
  // there are four links instead of three.
  EXPECT_EQ(rdr.Pushed("Linked"), (std::vector<std::string>{"Linked 0", "Linked 1", "Linked 2", "Linked 3"}));
  ASSERT_FALSE(rdr.lists.empty());
  EXPECT_EQ(rdr.lists[0], &data->GetScreenList());
  EXPECT_EQ(materials[0]->GetRenderFlags() & 0x5000u, 0u);
  EXPECT_EQ(materials[1]->GetRenderFlags() & 0x5000u, 0x1000u);
  EXPECT_EQ(materials[2]->GetRenderFlags() & 0x5000u, 0x4000u);
  // The change stays on the materials: a second draw finds them as left.
  Draw(screen);
  EXPECT_EQ(materials[1]->GetRenderFlags() & 0x5000u, 0x1000u);
}

TEST_F(FlareGC_KTest, WithoutAFreeQueryTheChainStartsWithoutAPredecessor) {
  FlareGC_K* f = MakeFlare();
  PlaceLight({0, 0, 10}, {0, 0, -1});
  rdr.queryRoom = 0;
  Draw(f);
  // With no query pushed, the first square has no predecessor, shown as -1, and the squares
  // themselves take links 0 to 2. The flare is still drawn in full.
  EXPECT_EQ(rdr.Pushed("Linked"), (std::vector<std::string>{"Linked -1", "Linked 0", "Linked 1"}));
}

}  // namespace flaregc_ktest
