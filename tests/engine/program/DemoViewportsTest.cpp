// The demo disc in the real program with its renderer: the level's materials
// load on the level's textures, and "SetSplitType 2" lays out two viewports
// that each frame draws in order before the overlay viewport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/MaterialGC_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMaterials.h"

namespace demoviewportstest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

// Viewport indices in the order the probes were drawn. The probes share this one list, so it has
// to be emptied just before the frame whose order is checked.
std::vector<long> gDrawn;

// Notes the viewport of each of its draws.
struct ViewportProbe_K : ManipulatorDraw_K {
  void Update(float) override {}
  void Draw(const DrawInfo_K& info) override { gDrawn.push_back(info.viewportIndex); }
};

class DemoViewportsTest : public ProgramFixture {
 protected:
  // The disc has to be written before Start, and the script then gets at most 300 frames to bring
  // up an active game.
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !Shown(); ++f) _CoreMainLoop();
    // The capture ends before the assertion, because a failing ASSERT leaves SetUp at once; the
    // text is then at hand for its message and for the tests.
    said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(Shown()) << said;
  }
  // The count is checked first, so game 0 is not asked for while there is none.
  static bool Shown() {
    Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    return g && g->IsActive();
  }
  static Material_K* Material(const char* name) {
    return Material_KHdl(gData.ClassMgr->GetObjectByName(Name_K(name), Name_K("Material_K"))).GetPtr();
  }
  TempDisc disc;
  std::string said;
};

// As one {x, y, w, h} vector, a rectangle is compared whole and a mismatch prints all four
// numbers.
std::vector<long> RectOf(const Viewport_K& v) {
  long x, y, w, h;
  v.GetPosAndSize(x, y, w, h);
  return {x, y, w, h};
}

TEST_F(DemoViewportsTest, TheLevelsMaterialsLoadOnItsTexturesWithTheirFlagsDerived) {
  for (const DemoMaterials::Material& m : DemoMaterials::kMaterials) {
    SCOPED_TRACE(m.name);
    Material_K* mat = Material(m.name);
    ASSERT_NE(mat, nullptr) << said;
    EXPECT_NE(dynamic_cast<MaterialGC_K*>(mat), nullptr);
    const Bitmap_K* texture = mat->GetBitmap(0).GetPtr();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetHandle(), gData.ClassMgr->GetObjectByName(Name_K(m.texture), Name_K("Bitmap_K")));
    EXPECT_EQ(mat->GetTexFlags() & 0x0F, 1);
    // Any one of the three is enough: an alpha below 1, either bit of 0x3000, or a texture whose
    // transparency is 2. Bit 0x20 must then be set, and must be clear otherwise.
    const bool blended = m.alpha < 1.0f || (m.flags & 0x3000) || texture->GetTransparency() == 2;
    EXPECT_EQ((mat->GetRenderFlags() & 0x20) != 0, blended);
    // 0x60 is masked off since 0x20 was checked above and 0x40 is left open; the other bits must
    // be the source flags plus 0x800000, with nothing lost or added.
    EXPECT_EQ(mat->GetRenderFlags() & ~0x60u, 0x800000u | m.flags);
  }
  EXPECT_NEAR(Material("MAT_BGRA")->GetTMatrix(2, 1), 0.5f, 1e-5f) << "the loaded matrix stands";
}

TEST_F(DemoViewportsTest, SplitTypeTwoDrawsTwoViewportsThenTheOverlay) {
  Renderer_K* r = gData.MainRdr;
  ASSERT_TRUE(gData.Cons->PushCommand("SetSplitType 2"));
  _CoreMainLoop();
  ASSERT_EQ(r->GetNbViewport(), 2);
  // Two bands of 239 lines with 2 lines between them fill the height: 239 + 2 + 239 = 480, so the
  // second starts at 241.
  EXPECT_EQ(RectOf(r->viewports[0]), (std::vector<long>{0, 0, 640, 239}));
  EXPECT_EQ(RectOf(r->viewports[1]), (std::vector<long>{0, 241, 640, 239}));
  EXPECT_EQ(RectOf(r->viewports[6]), (std::vector<long>{0, 0, 640, 480}));

  std::vector<BaseObject_KHdl> probes;
  // Registered in the reverse of the expected order, so that 0, 1, 6 cannot come out merely by
  // following registration.
  for (long vp : {6, 1, 0}) {
    auto* p = static_cast<ViewportProbe_K*>(NewObjectOf<ViewportProbe_K>());
    probes.push_back(gData.ClassMgr->CreateNewHandle(p, Name_K(), -1, 0));
    p->VpRegister(vp);
  }
  gDrawn.clear();
  _CoreMainLoop();
  // Comparing the whole list also shows that each probe is drawn exactly once in the frame.
  EXPECT_EQ(gDrawn, (std::vector<long>{0, 1, 6}));
  // The game's own viewport still shows its world, from its camera.
  EXPECT_NE(r->viewports[0].GetCameraObject(), nullptr);
  EXPECT_GT(r->viewports[0].Tang, 0.0f);
  // Each probe is looked up again through its handle, and one that is no longer found is skipped.
  for (const BaseObject_KHdl& h : probes)
    if (auto* p = dynamic_cast<ViewportProbe_K*>(gData.ClassMgr->GetPtr(h))) p->VpUnRegister();
}

}  // namespace

}  // namespace demoviewportstest
