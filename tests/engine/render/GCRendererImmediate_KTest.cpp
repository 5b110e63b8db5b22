// Immediate drawing of the console renderer: camera-space strips become
// deferred records of strip display lists; screen quads are batched by the
// 2D drawer and reach the device when the batches are flushed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/Material_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/ProgramFixture.h"

namespace gcrendererimmediate_ktest {

namespace {

using Vertex2D = Draw2D_K::Vertex2D;

// Gives the float's bytes high byte first, whatever the host's byte order: 1.0f becomes 3F 80 00
// 00. Copying the bits with memcpy avoids an aliasing cast.
std::vector<uint8_t> F(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
          static_cast<uint8_t>(u)};
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }

// Gives the tests a renderer that has begun its frame on a recording device. rec comes from that
// device, so it must not be used once r is gone.
class GCRendererImmediateTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    r = std::make_unique<GCRenderer_K>();
    gData.MainRdr = r.get();
    ASSERT_TRUE(r->Init(64, 64));
    rec = r->GetDevice()->Recording();
    ASSERT_NE(rec, nullptr);
    r->BeginRender();
  }
  void TearDown() override {
    gData.MainRdr = nullptr;
    r.reset();
    HostFixture::TearDown();
  }
  // A strip of n triangles needs n + 2 vertices. The x position is the index, so the vertices
  // differ and a test can tell where a piece begins.
  std::vector<Vertex3D> Strip(unsigned long triangles, float alpha = 1.0f) {
    std::vector<Vertex3D> v(triangles + 2);
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i].pos = Vec3f(static_cast<float>(i), 1.0f, 2.0f);
      v[i].color = Color(1, 0.5f, 0, alpha);
    }
    return v;
  }
  std::unique_ptr<GCRenderer_K> r;
  host::gfx::RecordingBackend* rec = nullptr;
};

// A vertex takes 24 bytes: 12 of position, 4 of colour and 8 of texture coordinates. The z is
// negated on the way, and colours are scaled by 255 and cut, so 0.5 gives 127 and 0.25 gives 63.
// Header and vertices make 75 bytes, and the next multiple of 32 is 96.
TEST_F(GCRendererImmediateTest, AStripListHoldsItsVerticesAsTheDeviceReadsThem) {
  std::vector<Vertex3D> v(3);
  v[0].pos = Vec3f(1, 2, 3), v[0].color = Color(1, 0.5f, 0.25f, 1), v[0].u = 0.5f, v[0].v = 1;
  v[1].pos = Vec3f(-1, 0, 4), v[1].color = Color(0, 0, 0, 1);
  v[2].pos = Vec3f(0, 1, 5), v[2].color = Color(2, -1, 1, 1);  // out of range: clamped
  r->DrawStrip(v.data(), 1, false);
  ASSERT_EQ(r->GetNbRecords(), 1);
  const BaseDisplayList_K* list = r->GetRecord(0).displayList;
  std::vector<uint8_t> want = {0x9C, 0, 3};
  const uint8_t colors[3][4] = {{255, 127, 63, 255}, {0, 0, 0, 255}, {255, 0, 255, 255}};
  for (int i = 0; i < 3; ++i) {
    Append(want, F(v[i].pos.x)), Append(want, F(v[i].pos.y)), Append(want, F(-v[i].pos.z));
    want.insert(want.end(), colors[i], colors[i] + 4);
    Append(want, F(v[i].u)), Append(want, F(v[i].v));
  }
  want.resize(96, 0);  // 3 + 72 bytes padded to 32
  ASSERT_EQ(list->GetCurSize(), 96);
  EXPECT_EQ(std::vector<uint8_t>(list->GetData(), list->GetData() + 96), want);
  EXPECT_EQ(r->GetRecord(0).renderContext, 0x2000u);
  // The strip sorts as a whole by one depth, here (3 + 4 + 5) / 3 = 4.
  EXPECT_FLOAT_EQ(r->GetRecord(0).depthKey, GCRenderer_K::DepthKey(4.0f));  // the mean z
}

// The first 126 triangles take 128 vertices and the other 74 take 76. That is 204, two more than
// the strip's 202, because the shared pair is stored twice. 126 is even, so the second piece
// starts on the same winding as the strip.
TEST_F(GCRendererImmediateTest, LongStripsSplitInPiecesOf126TrianglesSharingTwoVertices) {
  std::vector<Vertex3D> v = Strip(200);
  r->DrawStrip(v.data(), 200, false);
  ASSERT_EQ(r->GetNbRecords(), 2);
  const uint8_t* a = r->GetRecord(0).displayList->GetData();
  const uint8_t* b = r->GetRecord(1).displayList->GetData();
  EXPECT_EQ((a[1] << 8) | a[2], 128);
  EXPECT_EQ((b[1] << 8) | b[2], 76);
  // The second piece starts with the first piece's last two vertices.
  EXPECT_EQ(0, std::memcmp(b + 3, a + 3 + 24 * 126, 48));
}

// A vertex alpha below 1 or the material flag 0x20 makes a strip translucent, which moves it from
// level 10 and state 15 to level 12 and state 29. Adding 0x100000 brings it down to level 11 and
// leaves the state alone.
TEST_F(GCRendererImmediateTest, StripLevelsAndDrawStates) {
  Material_K glass, late;
  glass.SetRenderFlags(0x20);
  late.SetRenderFlags(0x20 | 0x100000);
  struct Case {
    Material_K* material;
    float alpha;
    uint8_t level;
    uint16_t state;
  } cases[] = {
      {nullptr, 1.0f, 10, 15},
      {nullptr, 0.5f, 12, 29},
      {&glass, 1.0f, 12, 29},
      {&late, 1.0f, 11, 29},
  };
  for (const Case& c : cases) {
    r->SetActiveMaterial(c.material);
    std::vector<Vertex3D> v = Strip(2);
    // One faded vertex is enough to make the strip translucent; the other three stay opaque.
    if (c.alpha < 1.0f) v[1].color.a = c.alpha;
    r->DrawStrip(v.data(), 2, false);
    const ExtPrimitiveInfo_K& rec0 = r->GetRecord(r->GetNbRecords() - 1);
    EXPECT_EQ(rec0.orderLevel, c.level);
    EXPECT_EQ(rec0.drawState, c.state);
  }
}

// A quad is 4 vertices, and two more join it to the one before: two quads make 4 + 2 + 4 = 10 and
// five make 28. A sixth would need 34, more than a list takes, so it opens a new batch even with
// the same material.
TEST_F(GCRendererImmediateTest, QuadsOfOneMaterialShareABatchOfAtMostFiveQuads) {
  Material_K a, b;
  r->SetActiveMaterial(&a);
  for (int i = 0; i < 2; ++i) r->DrawQuad(Vec2f(0, 0), Vec2f(8, 8), Vec2f(0, 0), Vec2f(1, 1), Vec3f(1, 1, 1), 0.1f);
  Draw2D_K& d2 = r->GetDraw2D();
  ASSERT_EQ(d2.GetNbBatches(), 1);
  EXPECT_EQ(d2.GetList(d2.GetBatch(0).list)->count, 10);
  r->SetActiveMaterial(&b);
  r->DrawQuad(Vec2f(0, 0), Vec2f(8, 8), Vec2f(0, 0), Vec2f(1, 1), Vec3f(1, 1, 1), 0.1f);
  EXPECT_EQ(d2.GetNbBatches(), 2);
  for (int i = 0; i < 4; ++i) r->DrawQuad(Vec2f(0, 0), Vec2f(8, 8), Vec2f(0, 0), Vec2f(1, 1), Vec3f(1, 1, 1), 0.1f);
  EXPECT_EQ(d2.GetNbBatches(), 2);  // five quads of b
  r->DrawQuad(Vec2f(0, 0), Vec2f(8, 8), Vec2f(0, 0), Vec2f(1, 1), Vec3f(1, 1, 1), 0.1f);
  EXPECT_EQ(d2.GetNbBatches(), 3);
  EXPECT_EQ(d2.GetBatch(2).material, &b);
}

TEST_F(GCRendererImmediateTest, JoinedQuadsReachTheDeviceAsOneStrip) {
  r->DrawQuad(Vec2f(1, 2), Vec2f(5, 6), Color(1, 0, 0, 1), 0.0f);
  r->DrawQuad(Vec2f(10, 20), Vec2f(30, 40), Color(0, 1, 0, 1), 0.5f);
  // The list is examined before the flush, because the flush empties the batches.
  Draw2D_K::GCListVertex2D* list = r->GetDraw2D().GetList(0);
  ASSERT_NE(list, nullptr);
  const Vertex2D* v = list->vtx;
  // The degenerate pair repeats the first quad's last vertex and the
  // second's first.
  EXPECT_EQ(v[4].x, 5);
  EXPECT_EQ(v[4].y, 6);
  EXPECT_EQ(v[5].x, 10);
  EXPECT_EQ(v[5].y, 20);
  // 143 is the opaque strip state 15 with 0x80 added, just as the translucent quads' 0x9D is 29
  // with 0x80 added.
  EXPECT_EQ(r->GetDraw2D().GetBatch(0).drawState, 143);
  r->FlushActiveViewport();
  ASSERT_EQ(rec->draws.size(), 1u);
  const auto& draw = rec->draws[0];
  ASSERT_EQ(draw.vertices.size(), 10u);
  EXPECT_EQ(draw.prim, host::gfx::Prim::TriangleStrip);
  EXPECT_FLOAT_EQ(draw.vertices[0].pos[2], -Renderer_K::GetDefaultNear());  // depth 0: at the near distance
  EXPECT_FLOAT_EQ(draw.vertices[9].pos[2], -0.5f);
  EXPECT_EQ(draw.vertices[0].clr[0][0], 255);
  EXPECT_EQ(draw.vertices[9].clr[0][1], 255);
  EXPECT_EQ(r->GetDraw2D().GetNbBatches(), 0);
}

// The draw state belongs to the batch, not to the quad, so two quads without a material still
// cannot share one when their opacity differs.
TEST_F(GCRendererImmediateTest, TranslucentQuadsBatchApartWithTheirDrawState) {
  r->DrawQuad(Vec2f(0, 0), Vec2f(4, 4), Color(1, 1, 1, 1), 0.1f);
  r->DrawQuad(Vec2f(0, 0), Vec2f(4, 4), Color(1, 1, 1, 0.5f), 0.1f);
  Draw2D_K& d2 = r->GetDraw2D();
  ASSERT_EQ(d2.GetNbBatches(), 2);
  EXPECT_EQ(d2.GetBatch(1).drawState, 0x9D);
  EXPECT_EQ(d2.GetBatch(1).flags, 0x20u);
}

TEST_F(GCRendererImmediateTest, AnOversizedRequestIsRefusedAndAnEmptyBatchDoesNotEndTheFlush) {
  Draw2D_K& d2 = r->GetDraw2D();
  // The log is shared, so it is emptied first; the count of 1 then stands for this refusal.
  ExceptionLog_K::Clear();
  // A refused request returns null and leaves no batch behind: the two counted below are the empty
  // one and the quad's.
  EXPECT_EQ(d2.Request(nullptr, false, 31), nullptr);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  ASSERT_NE(d2.Request(nullptr, true, 0), nullptr);  // a batch with no vertices
  r->DrawQuad(Vec2f(0, 0), Vec2f(4, 4), Color(1, 1, 1, 1), 0.1f);
  ASSERT_EQ(d2.GetNbBatches(), 2);
  r->FlushActiveViewport();
  // Two batches give one draw: the flush steps over the empty first batch and goes on to the quad.
  EXPECT_EQ(rec->draws.size(), 1u);
}

// The header's 3 bytes and one vertex of 24 make 27, padded to 32. Unlike in a camera-space strip,
// z is written with its sign unchanged, and the colours are bytes already.
TEST_F(GCRendererImmediateTest, AScreenListHoldsItsVerticesAsTheDeviceReadsThem) {
  Draw2D_K::GCListVertex2D list;
  list.count = 1;
  list.vtx[0] = Vertex2D{1.5f, -2.0f, -0.25f, 1, 2, 3, 4, 0.5f, 0.75f};
  ASSERT_EQ(list.Encode(), 32u);
  std::vector<uint8_t> want = {0x9C, 0, 1};
  Append(want, F(1.5f)), Append(want, F(-2.0f)), Append(want, F(-0.25f));
  want.insert(want.end(), {1, 2, 3, 4});
  Append(want, F(0.5f)), Append(want, F(0.75f));
  want.resize(32, 0);
  EXPECT_EQ(std::vector<uint8_t>(list.data, list.data + 32), want);
}

}  // namespace

namespace {

// The viewport's corner (100, 50) is added to the points, so (10, 20) becomes (110, 70). Vertex 0
// takes the first colour and vertex 2 the second, both at half their alpha: 255 becomes 127 and
// 127.5 becomes 63.
TEST_F(GCRendererImmediateTest, ViewportQuadsAreOffsetByTheViewportAndFadedByTheirAlpha) {
  r->GetViewport(1)->SetPosAndSize(100, 50, 200, 100);
  r->SetActiveViewport(1);
  r->Draw2DQuad(Vec2f(0, 0), Vec2f(10, 20), Vec2f(0, 0), Vec2f(1, 1), Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f), 0.1f);
  Draw2D_K& d2 = r->GetDraw2D();
  ASSERT_EQ(d2.GetNbBatches(), 1);
  EXPECT_EQ(d2.GetBatch(0).flags & 0x20u, 0x20u);  // a = 0.5: translucent
  const Vertex2D* v = d2.GetList(0)->vtx;
  EXPECT_EQ(v[0].x, 100);
  EXPECT_EQ(v[0].y, 50);
  EXPECT_EQ(v[3].x, 110);
  EXPECT_EQ(v[3].y, 70);
  EXPECT_EQ(v[0].r, 255);
  EXPECT_EQ(v[0].a, 127);  // 255 x 1 x 0.5
  EXPECT_EQ(v[2].b, 255);
  EXPECT_EQ(v[2].a, 63);  // 255 x 0.5 x 0.5
  const Vec2f pts[4] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
  const Vec3f rgb[4] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  const Vec2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  r->Draw2DQuad(pts, rgb, uv, 0.1f, 1.0f);
  ASSERT_EQ(d2.GetNbBatches(), 2);  // opaque: another batch
  EXPECT_EQ(d2.GetList(1)->vtx[3].x, 104);
  EXPECT_EQ(d2.GetList(1)->vtx[3].a, 255);
}

TEST_F(GCRendererImmediateTest, ReplayReloadsMatricesOnlyWhenTheirGenerationChanges) {
  r->EndRender(0.0f);  // past the first frame
  Mat4x4 m;
  m.SetIdentity();
  // The x translation sits at [3][0] here and at [0][3] in the record's matrix, so the record
  // holds it with rows and columns exchanged.
  m.m[3][0] = 2.0f;
  DisplayList_K a, b, c;
  for (DisplayList_K* l : {&a, &b, &c}) l->Alloc(32);
  r->SetLocal2Cam(m, 0);
  r->PushDo(10);
  r->PushADraw(nullptr, &a, 0x2000);
  r->PushADraw(nullptr, &b, 0x2000);
  m.m[3][0] = 3.0f;
  r->SetLocal2Cam(m, 0);
  r->PushADraw(nullptr, &c, 0x2000);
  EXPECT_FLOAT_EQ(r->GetRecord(2).posMtx[0][3], 3.0f);
  // Emptied here so that matrix loads made before the replay do not count.
  rec->log.clear();
  DrawInfo_K info;
  info.viewport = r->GetViewport(0);
  info.flags = DrawInfo_K::DI_SCENE;
  r->DrawTransparent(info);
  // Three draws need two loads: a loads the first matrix, b was pushed under the same one and
  // reuses it, and c follows a new SetLocal2Cam and must load again.
  EXPECT_EQ(rec->Calls("LoadPosMtx 0").size(), 2u);
}

}  // namespace

}  // namespace gcrendererimmediate_ktest
