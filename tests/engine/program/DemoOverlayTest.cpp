// The demo disc in the real program on the GL device: "DisplayFPS" draws the
// statistics panel (0.1, 0.2, 0.2 at 0.6 over black) and the debug popup
// menu its background, both batched screen quads, and "ScreenShot" writes
// the frame that ImageMagick reads back. The screen quads draw in the render
// context of vertex colour times texture, doubled, over the blank material's
// white texture: their colours reach the frame twice as bright.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/FakeInput.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoLevel.h"

namespace demooverlaytest {

namespace fs = std::filesystem;

namespace {

// The pixel ImageMagick reads at (x, y) of the shot, as "srgb(r,g,b)".
bool Pixel(const std::string& tga, int x, int y, int rgb[3]) {
  const std::string cmd = "convert '" + tga + "' -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) +
                          "}]' info: 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return std::sscanf(out.c_str(), "srgb(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]) == 3;
}

class DemoOverlayTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("overlay", true);
  }
};

TEST_F(DemoOverlayTest, TheStatisticsPanelAndThePopupBackgroundReachTheShot) {
  ASSERT_NE(dynamic_cast<GCRenderer_K*>(gData.MainRdr), nullptr);
  // The level's picture, its tree and its sky, is kept out of the shot, so
  // that the panel blends over the black frame.
  for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
    _CoreMainLoop();
  ASSERT_GT(gData.GameMgr->GetGameCount(), 0);
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  ASSERT_NE(world, nullptr);
  world->GetRoot().GetPtr()->Hide(true);
  if (Warp_K* sky = world->GetWarp().GetPtr()) sky->GetBlock().flags |= WarpBlock_K::WF_HIDE_ALL_FACES;
  ASSERT_TRUE(gData.Cons->InterpCommand("DisplayFPS"));
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  int rgb[3] = {0, 0, 0};
  std::string tga = Shot();
  // Between the lines of the text, the panel: 2 x (0.1, 0.2, 0.2) at 0.6
  // over black.
  ASSERT_TRUE(Pixel(tga, 540, 418, rgb)) << tga;
  EXPECT_NEAR(rgb[0], 30, 2);
  EXPECT_NEAR(rgb[1], 61, 2);
  EXPECT_NEAR(rgb[2], 61, 2);
  ASSERT_TRUE(Pixel(tga, 300, 200, rgb));
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);  // nothing else over the black frame

  // The popup shows while a pad holds the menu button.
  ASSERT_TRUE(gData.Cons->InterpCommand("EnablePopupMenu"));
  ASSERT_NE(gData.InputMgr, nullptr);
  ASSERT_GT(gData.InputMgr->GetNbPads(), 0);
  FakeRemotes remotes;
  remotes.One(0).held = host::input::kOne;  // the popup menu's button
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  tga = Shot();
  ASSERT_TRUE(Pixel(tga, 20, 36, rgb));
  for (int c : rgb) EXPECT_NEAR(c, 102, 2);  // grey 0.2 doubled, opaque
}

// The largest red, green or blue value ImageMagick finds in a rectangle of
// the shot.
int MaxIn(const std::string& tga, int x, int y, int w, int h) {
  const std::string cmd = "convert '" + tga + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                          std::to_string(x) + "+" + std::to_string(y) + " +repage -format '%[fx:int(255*maxima)]' info: 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  int v = -1;
  return std::sscanf(out.c_str(), "%d", &v) == 1 ? v : -1;
}

TEST_F(DemoOverlayTest, TheDemoFontLoadsAndTheStatisticsTextIsDrawnInThePanel) {
  ASSERT_TRUE(gData.Cons->InterpCommand("DisplayFPS"));
  // "LoadFOnt DEMO" of the start-up script runs before the game shows.
  for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
    _CoreMainLoop();
  for (int fr = 0; fr < 30; ++fr) _CoreMainLoop();
  ASSERT_NE(gData.SystemDatas, nullptr);
  const long font = gData.SystemDatas->GetFontId(Name_K("DB:>DEMO.TFONT"));
  ASSERT_GE(font, 0);
  const Fonts_K* f = gData.SystemDatas->GetFonts()[font].GetPtr();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetSizeStr("Kalvu"), 40);
  EXPECT_EQ(f->GetSizeChar("\xC3\xA9"), 8);
  ASSERT_NE(f->GetPage(0).GetPtr(), nullptr);

  const std::string tga = Shot();
  // The panel's first lines ("Time:", "Fps:"): white glyphs over the
  // translucent panel, which lies behind them.
  EXPECT_GE(MaxIn(tga, 430, 440, 200, 20), 250);
  int rgb[3] = {0, 0, 0};
  ASSERT_TRUE(Pixel(tga, 425, 400, rgb));
  EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 3 * 100);  // the panel's edge, left of the text
}

}  // namespace

}  // namespace demooverlaytest
