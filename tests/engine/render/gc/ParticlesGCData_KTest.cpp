// The console's particle drawing: the distance fade of the per-node data, the
// bytes of each emitter's display list, the quads' axes, when a list is
// called at once or deferred, and the display-list cache's entries and lists.
#include "engine/render/gc/ParticlesGCData_K.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/GCParticlesManager_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/LoggingGCRenderer.h"
#include "tests/support/ParticlesScope.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/BigFileWriter.h"

namespace particlesgcdata_ktest {

namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

float F32At(const uint8_t* p) {
  uint32_t u = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return std::bit_cast<float>(u);
}

// One particle placed by hand: where it is shown, its size, angle and colour.
struct Spot {
  Vec3f at;
  float width = 1.0f, height = 1.0f, angle = 0.0f;
  Vec4f color{1, 1, 1, 1};
  Vec3f velocity{0, 0, 0};
};

class ParticlesGCData_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    oldCache = gData.GCParticlesMgr;
    cache = std::make_unique<GCParticlesManager_K>();
    gData.GCParticlesMgr = cache.get();
    scope = std::make_unique<ParticlesScope>(ParticlesGCData_K::NewObject);
    material = scope->AddMaterialAnim("FX_ANIM", 0)->GetMaterial().GetPtr();
    material->SetDiffuse(Vec3f(1, 1, 1));
    material->SetEmissive(Vec3f(0, 0, 0));
    material->StoreOpacity(1.0f);
    // Blended unless a test says otherwise: its lists wait in the records.
    material->SetRenderFlags(0x20);
    rdr = std::make_unique<LoggingGCRenderer>();
    gData.MainRdr = rdr.get();
    ASSERT_TRUE(rdr->Init(64, 64));
    rdr->BeginRender();
    info.viewMatrix.SetIdentity();
    info.InvDTang = 1.0f;
    info.particlesFadeDist = 1.0f;
  }
  void TearDown() override {
    gData.MainRdr = nullptr;
    rdr.reset();
    ObjectSystemScope::Roots().clear();
    scope.reset();
    gData.GCParticlesMgr = oldCache;
    cache.reset();
    HostFixture::TearDown();
  }

  // An effect of one emitter per flag word, each with the given pool, at the
  // origin. With fade distances its node carries the data as read (a clone
  // takes its far distance from the object's header).
  ParticlesEffect Make(const std::vector<uint32_t>& flags, int16_t pool = 16, float fadeFar = 0, float fadeNear = 0) {
    ParticlesRecord r;
    for (uint32_t f : flags) {
      ParticlesEmitterRecord e = PlainEmitter(f, pool, 10, 1.0f);
      e.materialAnim = Id("FX_ANIM");
      r.emitters.push_back(e);
    }
    ParticlesDataRecord d = DataFor(r);
    d.fadeFar = fadeFar;
    d.fadeNear = fadeNear;
    const std::string name = "FX" + std::to_string(++made);
    const bool loaded = fadeFar != 0 || fadeNear != 0;
    ParticlesEffect fx = scope->NewEffect(name.c_str(), r, d, Vec3f(0, 0, 0), loaded, false);
    EXPECT_NE(fx.data, nullptr);
    return fx;
  }
  // Puts the particles in the emitter's pool entry as one cluster.
  void Place(ParticlesEffect& fx, long emitter, const std::vector<Spot>& spots) {
    ParticlesDataEle_K& ele = fx.data->GetElements()[emitter];
    if (ele.GetDataHdl() < 0) fx.data->Reset();  // loaded data reserves at its reset
    ParticlesManager_K::Entry* e = scope->pool().UpdateObjectEntry(ele.GetDataHdl());
    ASSERT_NE(e, nullptr);
    short first = -1;
    for (const Spot& s : spots) {
      const short i = e->AddEle();
      ASSERT_GE(i, 0);
      if (first < 0) first = i;
      _ParticleElement_K& p = e->GetArrayPtr()[i].data;
      p.displayPos = s.at;
      p.width = s.width;
      p.height = s.height;
      p.angle = s.angle;
      p.color = s.color;
      p.velocity = Vec4f(s.velocity.x, s.velocity.y, s.velocity.z, 0);
    }
    ele.GetSphList()[0] = ParticlesSphere_K{Vec3f(0, 0, 5), 100.0f, first, static_cast<int16_t>(spots.size())};
    ele.GetSphList()[1].first = -1;
  }
  void Draw(ParticlesEffect& fx, float factor = 1.0f) {
    rdr->Clear();
    rdr->GetDevice()->Recording()->draws.clear();
    info.node = fx.node;
    info.factor = factor;
    fx.data->Draw(info);
  }
  DisplayList_K* List(ParticlesEffect& fx, long emitter) {
    auto* data = dynamic_cast<ParticlesGCData_K*>(fx.data);
    if (!data || emitter >= data->GetListHandles().GetSize()) return nullptr;
    GCParticlesManager_K::Entry* e = cache->GetEntry(data->GetListHandles()[emitter]);
    if (!e || e->GetFirst() < 0) return nullptr;
    return cache->GetItems()[e->GetFirst()].data.list;
  }
  // The list's bytes of one emitter after a draw.
  std::vector<uint8_t> Bytes(ParticlesEffect& fx, long emitter) {
    DisplayList_K* l = List(fx, emitter);
    if (!l) return {};
    return std::vector<uint8_t>(l->GetData(), l->GetData() + l->GetCurSize());
  }

  std::unique_ptr<GCParticlesManager_K> cache;
  GCParticlesManager_K* oldCache = nullptr;
  std::unique_ptr<ParticlesScope> scope;
  std::unique_ptr<LoggingGCRenderer> rdr;
  Material_K* material = nullptr;
  DrawInfo_K info;
  int made = 0;
};

TEST_F(ParticlesGCData_KTest, TheDistanceFadeFollowsFarAndNearDistances) {
  struct Case {
    float fadeFar, fadeNear, alpha, dist, expected;
  };
  const Case cases[] = {
      {10, 0, 1, 9.0f, 1.0f},  {10, 0, 1, 10.0f, 1.0f}, {10, 0, 1, 10.5f, 0.5f}, {10, 0, 1, 11.0f, 0.0f},
      {10, 0, 1, 30.0f, 0.0f}, {0, 2, 1, 1.0f, 0.0f},   {0, 2, 1, 2.0f, 0.0f},   {0, 2, 1, 2.5f, 0.5f},
      {0, 2, 1, 3.0f, 1.0f},   {0, 2, 1, 8.0f, 1.0f},   {10, 2, 1, 10.5f, 0.5f}, {0, 0, 0.5f, 50.0f, 0.5f},
      {10, 0, 0.5f, 10.5f, 0.25f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.fadeFar << " " << k.fadeNear << " " << k.alpha << " " << k.dist);
    ParticlesEffect fx = Make({0}, 4, k.fadeFar, k.fadeNear);
    fx.data->SetDfltColorAlpha(k.alpha);
    info.node = fx.node;
    info.cameraPos = Vec4f(0, 0, -k.dist, 1);
    info.factor = 1.0f;
    fx.data->ParticlesData_K::Draw(info);
    EXPECT_NEAR(info.factor, k.expected, 1e-5f);
  }
  // No fade and a full alpha leave the factor as the draw had it.
  ParticlesEffect plain = Make({0});
  info.node = plain.node;
  info.factor = 0.7f;
  plain.data->ParticlesData_K::Draw(info);
  EXPECT_FLOAT_EQ(info.factor, 0.7f);
  // The scales: the view's and the node's, and the renderer's distance for
  // the far fade only.
  ParticlesEffect far = Make({0}, 4, 10, 0);
  info.node = far.node;
  info.cameraPos = Vec4f(0, 0, -20.5f, 1);
  info.particlesFadeDist = 2.0f;
  far.data->ParticlesData_K::Draw(info);
  EXPECT_NEAR(info.factor, 0.5f, 1e-5f);
}

TEST_F(ParticlesGCData_KTest, AFadedOutEffectDrawsNothing) {
  ParticlesEffect fx = Make({0}, 4, 10, 0);
  Place(fx, 0, {{Vec3f(0, 0, 5)}});
  info.cameraPos = Vec4f(0, 0, -6.0f, 1);  // nearer than the fade
  Draw(fx);
  EXPECT_EQ(rdr->Only({"Draw"}).size(), 1u);
  info.cameraPos = Vec4f(0, 0, -10.995f, 1);  // opacity 0.005
  Draw(fx);
  EXPECT_TRUE(rdr->Only({"Draw", "Material"}).empty());
}

TEST_F(ParticlesGCData_KTest, TheListHoldsTheHeaderAndTwentyFourByteVerticesInCameraSpace) {
  ParticlesEffect fx = Make({0});
  material->SetDiffuse(Vec3f(0.5f, 0.25f, 1.0f));
  material->SetEmissive(Vec3f(0.25f, 0.25f, 0.0f));
  material->StoreOpacity(0.5f);
  Spot s;
  s.at = Vec3f(1, 2, 5);
  s.width = 2.0f;
  s.height = 4.0f;
  s.color = Vec4f(1.0f, 2.0f, -0.5f, 1.0f);
  Place(fx, 0, {s});
  Draw(fx);
  const std::vector<uint8_t> b = Bytes(fx, 0);
  ASSERT_EQ(b.size(), 128u) << "3 + 96 bytes padded to 32";
  EXPECT_EQ(b[0], 0x84);
  EXPECT_EQ(b[1], 0x00);
  EXPECT_EQ(b[2], 0x04);
  // Facing the screen: corners from the table, scaled by width and height,
  // around (1, 2, -5); colour (0.75, 0.5, 1) × particle colour, clamped to
  // 0..255; alpha 0.5 × 1.
  const float xy[4][2] = {{-1, 2}, {1, 2}, {1, -2}, {-1, -2}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    const uint8_t* p = &b[3 + 24 * v];
    // The sine table gives sin 0 within a hair of 0.
    EXPECT_NEAR(F32At(p), 1 + xy[v][0], 1e-6f);
    EXPECT_NEAR(F32At(p + 4), 2 + xy[v][1], 1e-6f);
    EXPECT_FLOAT_EQ(F32At(p + 8), -5.0f);
    EXPECT_EQ(p[12], 191);  // 255 × 0.75, truncated
    EXPECT_EQ(p[13], 255);  // 255 × 0.5 × 2.0, at most 255
    EXPECT_EQ(p[14], 0);    // a negative colour gives 0
    EXPECT_EQ(p[15], 127);  // 255 × 0.5
    EXPECT_FLOAT_EQ(F32At(p + 16), uv[v][0]);
    EXPECT_FLOAT_EQ(F32At(p + 20), uv[v][1]);
  }
  for (std::size_t i = 99; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(ParticlesGCData_KTest, TwoHundredFiftySixParticlesFillTheirListExactly) {
  ParticlesEffect fx = Make({0}, 256);
  std::vector<Spot> spots(256);
  for (int i = 0; i < 256; ++i) spots[static_cast<std::size_t>(i)].at = Vec3f(0.01f * i, 0, 5);
  Place(fx, 0, spots);
  Draw(fx);
  DisplayList_K* l = List(fx, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetCurSize(), 24608);
  EXPECT_EQ(l->GetSize(), 24640);
  EXPECT_EQ(l->GetData()[1] * 256 + l->GetData()[2], 1024);
  EXPECT_EQ(ParticlesGCData_K::ListSize(256), 24608);
  EXPECT_EQ(ParticlesGCData_K::ListBufferSize(256), 24640);
}

TEST_F(ParticlesGCData_KTest, ParticlesInOrBehindTheCameraPlaneAreSkipped) {
  ParticlesEffect fx = Make({0});
  Place(fx, 0, {{Vec3f(0, 0, 0)}, {Vec3f(0, 0, -1)}, {Vec3f(0, 0, 2)}});
  Draw(fx);
  EXPECT_EQ(Bytes(fx, 0).size(), 128u) << "only the particle in front";
  // None in front: no list is drawn for the emitter.
  ParticlesEffect behind = Make({0});
  Place(behind, 0, {{Vec3f(0, 0, 0)}, {Vec3f(0, 0, -3)}});
  Draw(behind);
  EXPECT_TRUE(rdr->Only({"Draw", "Do"}).empty());
  EXPECT_TRUE(rdr->GetDevice()->Recording()->draws.empty());
}

TEST_F(ParticlesGCData_KTest, OpaqueListsAtFullOpacityAreCalledAndTheOthersDeferred) {
  struct Case {
    uint32_t renderFlags;
    float alpha;
    std::vector<std::string> records;
    std::size_t calls;
  };
  const Case cases[] = {
      {0, 1.0f, {}, 1},
      {0, 0.5f, {"Do 12", "Ds 29", "Draw -1"}, 0},
      {0x20, 1.0f, {"Do 12", "Ds 29", "Draw -1"}, 0},
      {0x20 | 0x100000, 1.0f, {"Do 11", "Ds 29", "Draw -1"}, 0},
      {0x100000, 0.5f, {"Do 11", "Ds 29", "Draw -1"}, 0},
      {10, 1.0f, {}, 0},  // a kind particles do not draw
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.renderFlags);
    material->SetRenderFlags(k.renderFlags);
    ParticlesEffect fx = Make({0});
    fx.data->SetDfltColorAlpha(k.alpha);
    Place(fx, 0, {{Vec3f(0, 0, 5)}});
    Draw(fx);
    EXPECT_EQ(rdr->Only({"Do", "Ds", "Draw"}), k.records);
    EXPECT_EQ(rdr->GetDevice()->Recording()->draws.size(), k.calls);
    if (!k.records.empty()) {
      ASSERT_EQ(rdr->lists.size(), 1u);
      EXPECT_EQ(rdr->lists[0], List(fx, 0));
    }
  }
}

TEST_F(ParticlesGCData_KTest, TheQuadAxesFollowTheEmitterFlags) {
  // A camera turned a quarter about x: world up is seen along the view.
  const float c = 0.0f, s = 1.0f;
  info.viewMatrix.SetIdentity();
  info.viewMatrix.SetRow(1, 0, c, s, 0);
  info.viewMatrix.SetRow(2, 0, -s, c, 0);
  Spot p;
  p.at = Vec3f(0, 5, 0);  // seen at (0, 0, 5): the camera looks up
  p.width = 2.0f;
  p.height = 2.0f;
  p.velocity = Vec3f(0, 0, 3);
  auto corners = [&](uint32_t flags) {
    ParticlesEffect fx = Make({flags});
    Place(fx, 0, {p});
    Draw(fx);
    const std::vector<uint8_t> b = Bytes(fx, 0);
    std::vector<Vec3f> out;
    if (b.size() < 99) return out;
    for (int v = 0; v < 4; ++v) out.push_back(Vec3f(F32At(&b[3 + 24 * v]), F32At(&b[7 + 24 * v]), F32At(&b[11 + 24 * v])));
    return out;
  };
  auto expect = [](const std::vector<Vec3f>& got, const std::vector<Vec3f>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << i;
      EXPECT_NEAR(got[i].z, want[i].z, 1e-5f) << i;
    }
  };
  // Facing the screen: X and Y of the screen around (0, 0, -5).
  expect(corners(0), {{-1, 1, -5}, {1, 1, -5}, {1, -1, -5}, {-1, -1, -5}});
  // Upright: Y is world up as the camera sees it, here along the view.
  expect(corners(0x4), {{-1, 0, -6}, {1, 0, -6}, {1, 0, -4}, {-1, 0, -4}});
  // Horizontal: X along world Z, Y along world X; 0x4 with it changes nothing.
  const std::vector<Vec3f> flat = {{1, 1, -5}, {1, -1, -5}, {-1, -1, -5}, {-1, 1, -5}};
  expect(corners(0x2), flat);
  expect(corners(0x2 | 0x4), flat);
  // Along the velocity (world +z): X = world -x, Y = world +z as seen.
  expect(corners(0x2 | 0x20), {{1, -1, -5}, {-1, -1, -5}, {-1, 1, -5}, {1, 1, -5}});
  // Alignment needs the horizontal flag.
  expect(corners(0x20), corners(0));
}

TEST_F(ParticlesGCData_KTest, EachElementHoldsOneCacheEntryForItsLife) {
  const long before = cache->GetNbEntries();
  {
    ParticlesEffect fx = Make({0, 0x2, 0x4});
    auto* data = dynamic_cast<ParticlesGCData_K*>(fx.data);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetListHandles().GetSize(), 3);
    for (long i = 0; i < 3; ++i) {
      GCParticlesManager_K::Entry* e = cache->GetEntry(data->GetListHandles()[i]);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->state, GCParticlesManager_K::kWaiting);
      EXPECT_EQ(e->freeCount, 1);
    }
    // A second clone of the same data gives its first entries back.
    data->CloneEle(fx.object->GetEmitters(), data->GetBSphere());
    long waiting = 0;
    for (long i = 0; i < cache->GetNbEntries(); ++i) waiting += cache->GetEntry(i)->state == GCParticlesManager_K::kWaiting;
    EXPECT_EQ(waiting, 3 + 3) << "the loaded template's and the clone's";
  }
  // Gone with the scope's objects: every entry a free slot again.
  ObjectSystemScope::Roots().clear();
  scope.reset();
  for (long i = before; i < cache->GetNbEntries(); ++i)
    EXPECT_EQ(cache->GetEntry(i)->state, GCParticlesManager_K::kFreeSlot) << i;
}

TEST_F(ParticlesGCData_KTest, AnItemReusedByALargerPoolGetsAListThatHoldsIt) {
  ParticlesEffect small = Make({0}, 4);
  Place(small, 0, {{Vec3f(0, 0, 5)}});
  Draw(small);
  DisplayList_K* first = List(small, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSize(), ParticlesGCData_K::ListBufferSize(4));
  // Its entry released (its list kept by the item), a 256 pool takes it.
  auto* data = dynamic_cast<ParticlesGCData_K*>(small.data);
  cache->ReleaseEntry(data->GetListHandles()[0]);
  // Another emitter takes the free item that had no list yet.
  ParticlesEffect filler = Make({0}, 4);
  Place(filler, 0, {{Vec3f(0, 0, 5)}});
  Draw(filler);
  ASSERT_NE(List(filler, 0), first);
  ParticlesEffect big = Make({0}, 256);
  std::vector<Spot> spots(256);
  for (int i = 0; i < 256; ++i) spots[static_cast<std::size_t>(i)].at = Vec3f(0, 0.01f * i, 5);
  Place(big, 0, spots);
  Draw(big);
  DisplayList_K* l = List(big, 0);
  ASSERT_EQ(l, first) << "the item's list, kept";
  EXPECT_GE(l->GetSize(), ParticlesGCData_K::ListBufferSize(256));
  EXPECT_EQ(l->GetCurSize(), ParticlesGCData_K::ListSize(256)) << "every live particle is written";
}

TEST_F(ParticlesGCData_KTest, ADrawnListIsStampedAndMinimizeFreesItTwoFramesLater) {
  ParticlesEffect fx = Make({0});
  Place(fx, 0, {{Vec3f(0, 0, 5)}});
  gData.FrameCount = 40;
  Draw(fx);
  ASSERT_NE(List(fx, 0), nullptr);
  gData.FrameCount = 42;
  cache->Minimize();
  EXPECT_NE(List(fx, 0), nullptr);
  gData.FrameCount = 43;
  cache->Minimize();
  EXPECT_EQ(List(fx, 0), nullptr);
  // Drawn again, the item gets a new list.
  Draw(fx);
  EXPECT_EQ(Bytes(fx, 0).size(), 128u);
  gData.FrameCount = 0;
}

}  // namespace

}  // namespace particlesgcdata_ktest
