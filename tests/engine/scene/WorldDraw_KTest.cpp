// The world's drawing, recorded by the renderer per viewport.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "tests/support/DrawScene.h"
#include "tools/bigfile/OccluderRecordWriter.h"

namespace worlddraw_ktest {

namespace {

// Builds a box centred on its own origin: unit axes on the diagonal, the half extent h three times
// in row 3, and in the last cell h times the square root of three, which is the length of (h, h,
// h). For h = 0.5 that is about 0.866.
Box_K SmallBox(float h) {
  Box_K b{};
  for (int i = 0; i < 3; ++i) {
    b.m[i][i] = 1.0f;
    b.m[3][i] = h;
  }
  b.m[3][3] = h * 1.7320508f;
  return b;
}

// GoogleTest builds a new fixture for each test, so nodes and viewport changes made in s do not
// carry over. SetUp puts the camera at z = 0 looking along +z, so a positive z is ahead of it and
// a negative z is behind.
class WorldDraw_KTest : public ::testing::Test {
 protected:
  void SetUp() override { s.Look({0, 2, 0}, {0, 2, 50}); }
  // Draws viewport vp through the world alone, with an exclusion bit.
  void DrawWith(long vp, long exclusionBit) {
    s.renderer->Clear();
    DrawInfo_K info;
    info.viewportIndex = vp;
    info.exclusionBit = exclusionBit;
    info.camera = s.camera;
    info.cameraNode = s.cameraNode;
    info.viewMatrix = s.camera->GetInverseViewMatrix(0);
    s.world->Draw(info);
    s.world->EndDraw();
  }
  // A room around the camera with a wall at z = 20 and, with an opening,
  // a gap between x = -2 and x = 2; the world's first occluder.
  void Walls(bool opening) {
    // Zone 0 is the near room and zone 1 the one beyond the wall. The lists given to AddZone run
    // in parallel: entry i describes the edge from corner i to corner i + 1, the last edge closing
    // the loop, and the neighbour list holds the zone across that edge or -1.
    OccluderRecord r;
    const long c0 = r.AddCorner(-20, 10, -20), c1 = r.AddCorner(-20, 10, 20), c2 = r.AddCorner(20, 10, 20);
    const long c3 = r.AddCorner(20, 10, -20), c4 = r.AddCorner(-20, 10, 60), c5 = r.AddCorner(20, 10, 60);
    const long d1 = r.AddCorner(-2, 10, 20), d2 = r.AddCorner(2, 10, 20);
    const uint8_t W = OCC_EDGE_WALL, gap = opening ? OCC_EDGE_OPENING : OCC_EDGE_WALL;
    // The edge from d1 to d2 names zone 1 as its neighbour in both variants; only its kind, wall
    // or opening, changes. Zone 1 lists the same edge as d2 to d1 with zone 0 as its neighbour,
    // and the two sides must agree.
    r.AddZone({c0, c1, d1, d2, c2, c3}, 10, {W, W, gap, W, W, W}, {-1, -1, 1, -1, -1, -1});
    r.AddZone({c1, c4, c5, c2, d2, d1}, 10, {W, W, W, W, gap, W}, {-1, -1, -1, -1, 0, -1});
    r.map.ListZones(-30, -30, 30, 70, 6, 10);
    const BaseObject_KHdl h = s.scene.cm().NewObject(Name_K("Occluder_K"), Name_K(opening ? "gap" : "wall"));
    ObjectSystemScope::Roots().push_back(h);
    const std::vector<uint8_t> bytes = OccluderRecordWriter::Write(r);
    void* cursor = const_cast<uint8_t*>(bytes.data());
    // The limit is one past the last byte of a local vector. It has to be cleared again after
    // Load, or it would point into freed memory once this method returns.
    s.scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    Occluder_KHdl(h).GetPtr()->Load(&cursor);
    s.scene.cm().SetLoadLimit(nullptr);
    gData.ProgramFlags |= PF_OCCLUSION;
    s.camera->DoOcclusion(h);
  }
  // Room A round the camera, room B north of it through a narrow gap, room C
  // east of B through a gap far up its east wall: from A looking north, C is
  // reached through B but cannot be seen. Returns the visibility entries of
  // a node listing zone C alone and of one listing B and C.
  std::pair<int32_t, int32_t> ThreeRooms() {
    // The camera stands at x = 0, z = 0 and the gap to B spans x = -2 to 2 at z = 20, so a line of
    // sight drifts sideways by at most 2 in 20. At z = 55, the far end of the gap to C, it has
    // reached x = 5.5, well short of the east wall at x = 20. Widening the first gap or moving the
    // second could bring C into view.
    OccluderRecord r;
    const long a0 = r.AddCorner(-20, 10, -20), a1 = r.AddCorner(-20, 10, 20), a2 = r.AddCorner(20, 10, 20);
    const long a3 = r.AddCorner(20, 10, -20), b1 = r.AddCorner(-20, 10, 60), b2 = r.AddCorner(20, 10, 60);
    const long d1 = r.AddCorner(-2, 10, 20), d2 = r.AddCorner(2, 10, 20);
    const long e1 = r.AddCorner(20, 10, 50), e2 = r.AddCorner(20, 10, 55);
    const long c2 = r.AddCorner(60, 10, 60), c3 = r.AddCorner(60, 10, 20);
    const uint8_t W = OCC_EDGE_WALL, O = OCC_EDGE_OPENING;
    r.AddZone({a0, a1, d1, d2, a2, a3}, 10, {W, W, O, W, W, W}, {-1, -1, 1, -1, -1, -1});
    // B has both openings: edge 3, from e2 to e1, leads to C, and edge 6, from d2 to d1, leads
    // back to A.
    r.AddZone({a1, b1, b2, e2, e1, a2, d2, d1}, 10, {W, W, W, O, W, W, O, W}, {-1, -1, -1, 2, -1, -1, 0, -1});
    r.AddZone({a2, e1, e2, b2, c2, c3}, 10, {W, O, W, W, W, W}, {-1, 1, -1, -1, -1, -1});
    // The entries must be added before Load, which turns the record into bytes; a later one would
    // not reach the occluder.
    const std::pair<int32_t, int32_t> entries(r.AddVisibility({2}), r.AddVisibility({1, 2}));
    r.map.ListZones(-30, -30, 70, 70, 10, 10);
    Load(r, "three");
    return entries;
  }
  // Writes the record to bytes, reads them back into a new Occluder_K and makes that the camera's
  // occluder, so a test also depends on the writer and the loader agreeing. The bytes must stay
  // alive until Load has returned and the limit is cleared.
  void Load(const OccluderRecord& r, const char* name) {
    const BaseObject_KHdl h = s.scene.cm().NewObject(Name_K("Occluder_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    const std::vector<uint8_t> bytes = OccluderRecordWriter::Write(r);
    void* cursor = const_cast<uint8_t*>(bytes.data());
    s.scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    Occluder_KHdl(h).GetPtr()->Load(&cursor);
    s.scene.cm().SetLoadLimit(nullptr);
    gData.ProgramFlags |= PF_OCCLUSION;
    s.camera->DoOcclusion(h);
  }
  DrawScene s;
};

TEST_F(WorldDraw_KTest, ANodeWhoseListedZonesAreAllHiddenIsNotDrawnEvenInView) {
  // All three boxes stand in room A, close in front of the camera, so neither the frustum nor a
  // wall hides them. What differs is the list of zones in their marks.
  Node_K* onlyC = s.AddBox("onlyC", {0, 0, 10});
  Node_K* bAndC = s.AddBox("bAndC", {1, 0, 10});
  Node_K* unlisted = s.AddBox("unlisted", {-1, 0, 10});
  const auto entries = ThreeRooms();
  // The mark holds the entry returned by AddVisibility. The third box keeps the mark it was
  // created with and must still be drawn.
  onlyC->GetGridMark() = static_cast<uint32_t>(entries.first);
  bAndC->GetGridMark() = static_cast<uint32_t>(entries.second);
  // A zone's bit lies two above its index: zone 2 is bit 4 and zone 1 is bit 3. These asserts make
  // sure that C is hidden and B visible before the drawing is judged by it.
  ASSERT_FALSE(s.camera->GetVisibleCells().GetBit(2 + 2));
  ASSERT_TRUE(s.camera->GetVisibleCells().GetBit(1 + 2));
  s.DrawViewport(0);
  EXPECT_FALSE(s.Drawn(0, onlyC));
  EXPECT_TRUE(s.Drawn(0, bAndC));
  EXPECT_TRUE(s.Drawn(0, unlisted));
}

TEST_F(WorldDraw_KTest, NodesInViewAreDrawnAndTheOthersAreNot) {
  Node_K* front = s.AddBox("front", {0, 0, 30});
  Node_K* behind = s.AddBox("behind", {0, 0, -30});
  Node_K* beside = s.AddBox("beside", {80, 0, 5});
  // Straight ahead like the first box, so only its distance can keep it from being drawn.
  Node_K* farAway = s.AddBox("far", {0, 0, 150});
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, front));
  for (Node_K* n : {behind, beside, farAway}) EXPECT_FALSE(s.Drawn(0, n)) << n;
  EXPECT_TRUE(front->GetFlag() & 0x2000000);
  EXPECT_EQ(s.renderer->sortStreams, (std::vector<int>{0, 1}));
}

TEST_F(WorldDraw_KTest, AWallHidesWhatLiesBehindItAndAnOpeningShowsWhatLiesBeyondIt) {
  Node_K* near = s.AddBox("near", {0, 0, 10});
  Node_K* through = s.AddBox("through", {0, 0, 40});
  // The line from the camera to x = -12, z = 40 crosses the wall at x = -6, outside the gap from
  // -2 to 2. This box therefore stays hidden even with the opening, while the one at x = 0 shows
  // through it.
  Node_K* aside = s.AddBox("aside", {-12, 0, 40});
  Walls(false);
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, near));
  EXPECT_FALSE(s.Drawn(0, through));
  EXPECT_FALSE(s.Drawn(0, aside));
  Walls(true);
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, near));
  EXPECT_TRUE(s.Drawn(0, through));
  EXPECT_FALSE(s.Drawn(0, aside));
  // Without occlusion the frustum alone decides.
  s.camera->NoOcclusion();
  // The same view as in SetUp, so the lack of occlusion is what brings the box back.
  s.Look({0, 2, 0}, {0, 2, 50});
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, aside));
}

TEST_F(WorldDraw_KTest, HiddenExcludedAndViewportHiddenNodesAreNotDrawn) {
  Node_K* plain = s.AddBox("plain", {0, 0, 30});
  Node_K* hidden = s.AddBox("hidden", {2, 0, 30});
  hidden->Hide(false);
  Node_K* excluded = s.AddBox("excluded", {-2, 0, 30});
  excluded->EnableFlag(0x200000);  // exclusion bit 2
  Node_K* notInVp1 = s.AddBox("notInVp1", {4, 0, 30});
  TestDatas_K* d = s.scene.NewDatas("notInVp1Data");
  // The flag is shifted by the viewport's index, so a shift of one hides the node in viewport 1
  // and leaves it visible in viewport 0.
  d->SetFlags(ObjectDatas_K::DF_HIDDEN_IN_VIEWPORT << 1);
  notInVp1->SetObjectDatas(d->GetHandle());
  // The last argument gives the object no flags, so OF_DRAW is missing although the node is in
  // view.
  Node_K* nothing = s.AddBox("drawsNothing", {-4, 0, 30}, 1.0f, 0);
  DrawWith(0, 2);
  EXPECT_TRUE(s.Drawn(0, plain));
  EXPECT_TRUE(s.Drawn(0, notInVp1));
  for (Node_K* n : {hidden, excluded, nothing}) EXPECT_FALSE(s.Drawn(0, n));
  // With no exclusion bit, the node left out of the previous pass is drawn, which shows that its
  // flag counts only against a matching bit.
  DrawWith(1, 0);
  EXPECT_TRUE(s.Drawn(1, excluded));
  EXPECT_FALSE(s.Drawn(1, notInVp1));
}

TEST_F(WorldDraw_KTest, NoClippingNodesAreDrawnOutsideTheViewAndPastTheOccludedFar) {
  Node_K* noFrustum = s.AddBox("noFrustum", {0, 0, -500});
  s.world->NoFrustrumClipping(noFrustum->GetNodeHdl(), true);
  Node_K* noOccluder = s.AddBox("noOccluder", {0, 0, 45});
  Node_K* cut = s.AddBox("cut", {1, 0, 45});
  s.world->NoOccluderClipping(noOccluder->GetNodeHdl(), true);
  Walls(false);
  // The wall must have pulled the far distance in front of the boxes at z = 45. Otherwise the last
  // check on the unmarked box would not be testing the occluder's cut.
  ASSERT_LT(s.camera->GetOccludedFarClip(), 40.0f);
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, noFrustum));
  EXPECT_TRUE(s.Drawn(0, noOccluder));
  EXPECT_FALSE(s.Drawn(0, cut));
  // Each is drawn where it stands, not where the node drawn before it stood:
  // the view keeps the distances between the drawn nodes.
  const auto& drawn = s.renderer->drawn;
  // The comparison needs at least one pair; with fewer nodes the loops below would check nothing.
  ASSERT_GE(drawn.size(), 2u);
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      // GetNorm2 gives the squared length, hence the roots below. The boxes at z = -500 and z = 45
      // are 545 apart in the world and must be 545 apart in view space too.
      const float world = (drawn[i].node->GetWorldTranslation() - drawn[j].node->GetWorldTranslation()).GetNorm2();
      const float view = (drawn[i].viewOrigin - drawn[j].viewOrigin).GetNorm2();
      EXPECT_NEAR(std::sqrt(view), std::sqrt(world), 1e-2f) << i << " " << j;
    }
  EXPECT_LT(s.camera->GetOccludedFarClip(), 40.0f);  // given back after the pass
}

TEST_F(WorldDraw_KTest, ABoxWhollyInsideClearsTheClipFlagsOfASphereThatCrosses) {
  // A sphere of radius 8 at z = 5 crosses the near and side planes.
  Node_K* boxed = s.AddBox("boxed", {0, 2, 5}, 8.0f, Object_K::OF_DRAW | Object_K::OF_TEST_BOX);
  // The sphere reaches from z = -3 to z = 13, but this box only from 4.5 to 5.5, so it lies wholly
  // inside the view.
  static_cast<TestObject_K*>(boxed->GetObject())->SetBBox(SmallBox(0.5f));
  Node_K* plain = s.AddBox("plain", {0, 2, 6}, 8.0f);
  // At x = -9 the sphere reaches in to x = -1 and so crosses the view, while the small box ends at
  // x = -8.5 and stays outside. Only the box test can reject this node.
  Node_K* outsideBox = s.AddBox("outsideBox", {-9, 2, 5}, 8.0f, Object_K::OF_DRAW | Object_K::OF_TEST_BOX);
  static_cast<TestObject_K*>(outsideBox->GetObject())->SetBBox(SmallBox(0.5f));
  s.DrawViewport(0);
  // Each starting value is one that fails its check below, so a node that was never drawn cannot
  // pass.
  unsigned long boxedFlags = 99, plainFlags = 0;
  for (const auto& d : s.renderer->drawn) {
    if (d.node == boxed) boxedFlags = d.clipFlags;
    if (d.node == plain) plainFlags = d.clipFlags;
  }
  EXPECT_EQ(boxedFlags, 0u);
  EXPECT_NE(plainFlags, 0u);
  EXPECT_FALSE(s.Drawn(0, outsideBox));
}

TEST_F(WorldDraw_KTest, AnObjectGetsTheFirst64OfSeventyOverlappingOmnis) {
  std::vector<Node_K*> omnis;
  for (int i = 0; i < 70; ++i) {
    const std::string name = "omni" + std::to_string(i);
    // The remainder spreads the lights over x = -5 to 4, and the integer division puts each ten of
    // them one step deeper, from z = 20 to 26: light 37 stands at x = 2, z = 23. With a radius of
    // 30 all seventy reach both boxes, which are at most about 8 away.
    omnis.push_back(s.AddBox(name.c_str(), {static_cast<float>(i % 10) - 5, 1, 20 + static_cast<float>(i / 10)},
                             30.0f, Object_K::OF_KIND_ON, OBJ_TYPE_OMNI));
  }
  Node_K* lit = s.AddBox("lit", {0, 1, 25});
  Node_K* unlit = s.AddBox("unlit", {1, 1, 25});
  // A node with this flag must be drawn with an empty list of omnis, though it stands among the
  // same lights.
  unlit->EnableFlag(0x400);
  s.DrawViewport(0);
  const RecordingRenderer::Drawn* litDraw = nullptr;
  for (const auto& d : s.renderer->drawn) {
    if (d.node == lit) litDraw = &d;
    if (d.node == unlit) {
      EXPECT_TRUE(d.omnis.empty());
    }
    for (Node_K* o : omnis) EXPECT_NE(d.node, o);  // omnis draw nothing
  }
  ASSERT_NE(litDraw, nullptr);
  ASSERT_EQ(litDraw->omnis.size(), 64u);
  for (size_t i = 1; i < litDraw->omnis.size(); ++i) EXPECT_NE(litDraw->omnis[i], litDraw->omnis[i - 1]);
}

TEST_F(WorldDraw_KTest, AWorldNotDrawnStillShowsItsDebugTexts) {
  Node_K* n = s.AddBox("n", {0, 0, 30});
  s.world->SetFlags(World_K::WF_NOT_DRAWN);
  gData.ProgramFlags |= PF_SHOW_NO_OCCLUSION;
  s.world->AddDebugLine({0, 0, 0}, {1, 1, 1}, Color(0.5f, 0, 0, 1));
  s.world->AddDebugTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color(0, 0.5f, 0, 1));
  s.world->AddDebugLabel({0, 0, 5}, "here", Color(0.5f, 0.5f, 0.5f, 1));
  s.world->AddDebugLabel2D({10, 10}, "flat", Color(0.5f, 0.5f, 0.5f, 1));
  s.renderer->Clear();
  s.renderer->Draw(0, 0.0f);
  EXPECT_FALSE(s.Drawn(0, n));
  EXPECT_TRUE(s.renderer->sortStreams.empty());
  // An assert rather than an expectation, because the next line dereferences the result.
  ASSERT_NE(s.renderer->FindText("No Occlusion"), nullptr);
  EXPECT_EQ(s.renderer->FindText("No Occlusion")->pos.x, 160.0f);  // a quarter of 640
  EXPECT_NE(s.renderer->FindText("flat"), nullptr);
  EXPECT_EQ(s.renderer->texts3D, (std::vector<std::string>{"here"}));
  EXPECT_EQ(s.renderer->lines3D, 1);
  // The debug triangle arrives as a single strip of three vertices.
  EXPECT_EQ(s.renderer->strips, (std::vector<unsigned long>{3}));
  s.world->EndDraw();
  // The primitives last until EndDraw, which empties the list.
  EXPECT_EQ(s.world->GetNbDebugPrimitives(), 0);
  // The texts switch off as a whole.
  gData.ProgramFlags |= PF_HIDE_DEBUG_TEXTS;
  s.renderer->Clear();
  s.renderer->Draw(0, 0.0f);
  EXPECT_EQ(s.renderer->FindText("No Occlusion"), nullptr);
}

TEST_F(WorldDraw_KTest, TheRendererDrawsEachViewportAndTheFramesEndEndsTheirWorlds) {
  Node_K* n = s.AddBox("n", {0, 0, 30});
  s.world->AddDebugLine({0, 0, 0}, {1, 1, 1}, Color(0.5f, 0, 0, 1));
  s.renderer->Clear();
  // This overload draws the whole frame. It does not end the world's draw, so the debug line is
  // still there for the EndRender calls below.
  s.renderer->Draw(0.02f);
  EXPECT_TRUE(s.renderer->WasDrawn(0, n));
  EXPECT_TRUE(s.renderer->WasDrawn(1, n));
  EXPECT_EQ(s.renderer->lines3D, 2);  // in both viewports
  // A frame without a time step ends no world's draw.
  s.renderer->EndRender(0.0f);
  EXPECT_EQ(s.world->GetNbDebugPrimitives(), 1);
  s.renderer->EndRender(0.02f);
  EXPECT_EQ(s.world->GetNbDebugPrimitives(), 0);
}

TEST_F(WorldDraw_KTest, FrozenCullingKeepsDrawingWhatTheCameraSawWhenFrozen) {
  Node_K* front = s.AddBox("front", {0, 0, 30});
  Node_K* back = s.AddBox("back", {0, 0, -30});
  // Set before the first pass, so that pass is the one whose view is kept.
  gData.ProgramFlags |= PF_FREEZE_CULLING;
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, front));
  s.Look({0, 2, 0}, {0, 2, -50});
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, front));
  EXPECT_FALSE(s.Drawn(0, back));
  // The camera has already been turned round, so clearing the flag is enough for the next pass to
  // follow it.
  gData.ProgramFlags &= ~PF_FREEZE_CULLING;
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, back));
  EXPECT_FALSE(s.Drawn(0, front));
}

TEST_F(WorldDraw_KTest, TheSubWorldMapLabelsEachSubLevelByItsState) {
  gData.ProgramFlags |= PF_SUBWORLD_MAP;
  auto& table = s.world->GetSubWorlds();
  table.SetSize(3);
  table[0].kind = 1;
  table[0].id = 10;
  table[0].state = SubWorldData_K::STATE_LOADED;
  // Entry 0 refers to entry 1 by its id, 11, not by its index. The second half of the test relies
  // on this link.
  table[0].related.Add(11);
  table[1].kind = 1;
  table[1].id = 11;
  table[1].state = SubWorldData_K::STATE_LOADING;
  table[2].kind = 2;
  SubWorld_K::SubWorldDisplayID = 7;  // clamped to the last entry
  s.renderer->Clear();
  s.renderer->Draw(0, 0.0f);
  EXPECT_EQ(SubWorld_K::SubWorldDisplayID, 2);
  EXPECT_NE(s.renderer->FindText("Loaded    "), nullptr);
  EXPECT_NE(s.renderer->FindText("Loading   "), nullptr);
  // With entry 0 selected, its own label gains a star and that of its related entry an arrow. The
  // selection is static and outlives the test, which leaves it at 0.
  SubWorld_K::SubWorldDisplayID = 0;
  s.world->EndDraw();
  s.renderer->Clear();
  s.renderer->Draw(0, 0.0f);
  EXPECT_NE(s.renderer->FindText("Loaded  * "), nullptr);
  EXPECT_NE(s.renderer->FindText("Loading  >"), nullptr);
  s.world->EndDraw();
  table.SetSize(0);
}

TEST_F(WorldDraw_KTest, AViewportWithoutACameraOrAWorldDrawsNoScene) {
  Node_K* ahead = s.AddBox("ahead", {0, 0, 30});
  s.renderer->viewports[1].SetCamera(BaseObject_KHdl());
  s.DrawViewport(1);
  EXPECT_TRUE(s.renderer->drawn.empty());
  // The camera is put back first, so the missing world is the only reason left for an empty
  // viewport.
  s.renderer->viewports[1].SetCamera(s.cameraNode->GetNodeHdl());
  s.renderer->viewports[1].SetWorld(BaseObject_KHdl());
  s.DrawViewport(1);
  EXPECT_TRUE(s.renderer->drawn.empty());
  s.DrawViewport(0);
  EXPECT_TRUE(s.Drawn(0, ahead));
  // The pass over viewport 0 left its nodes in the record; they must go before the checks for
  // emptiness.
  s.renderer->Clear();
  // An index past the last viewport or below zero must record neither a node nor a pass.
  s.renderer->Draw(7, 0.0f);
  s.renderer->Draw(-1, 0.0f);
  EXPECT_TRUE(s.renderer->drawn.empty());
  EXPECT_TRUE(s.renderer->passes.empty());
}

}  // namespace

}  // namespace worlddraw_ktest
