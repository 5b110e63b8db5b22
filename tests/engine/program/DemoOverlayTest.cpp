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
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace fs = std::filesystem;

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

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

class DemoOverlayTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "kalvu-overlay-XXXXXX").string();
    shots = mkdtemp(tmpl.data());
    host::Options o = host::GetOptions();
    o.shots = shots;
    host::SetOptions(o);
    UseGlDevice();
    std::string error;
    ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  }
  void TearDown() override {
    testing::internal::GetCapturedStdout();
    ProgramFixture::TearDown();
    std::error_code ec;
    fs::remove_all(shots, ec);
  }
  std::string Shot() {
    ScreenShotCounter = 0;
    EXPECT_TRUE(gData.Cons->InterpCommand("ScreenShot"));
    return shots + "/KALVU_000.TGA";
  }
  TempDisc disc;
  std::string shots;
};

TEST_F(DemoOverlayTest, TheStatisticsPanelAndThePopupBackgroundReachTheShot) {
  ASSERT_NE(dynamic_cast<GCRenderer_K*>(gData.MainRdr), nullptr);
  // The level's picture is kept out of the shot, so that the panel blends
  // over the black frame.
  for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
    _CoreMainLoop();
  ASSERT_GT(gData.GameMgr->GetGameCount(), 0);
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  ASSERT_NE(world, nullptr);
  world->GetRoot().GetPtr()->Hide(true);
  ASSERT_TRUE(gData.Cons->InterpCommand("DisplayFPS"));
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  int rgb[3] = {0, 0, 0};
  std::string tga = Shot();
  ASSERT_TRUE(Pixel(tga, 540, 460, rgb)) << tga;
  // 2 x (0.1, 0.2, 0.2) at 0.6 over black.
  EXPECT_NEAR(rgb[0], 30, 2);
  EXPECT_NEAR(rgb[1], 61, 2);
  EXPECT_NEAR(rgb[2], 61, 2);
  ASSERT_TRUE(Pixel(tga, 300, 200, rgb));
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);  // nothing else over the black frame

  // The popup shows while a pad holds the menu button.
  ASSERT_TRUE(gData.Cons->InterpCommand("EnablePopupMenu"));
  ASSERT_NE(gData.InputMgr, nullptr);
  ASSERT_GT(gData.InputMgr->GetNbPads(), 0);
  gData.InputMgr->GetPad(0)->menu = 1;
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  tga = Shot();
  ASSERT_TRUE(Pixel(tga, 20, 36, rgb));
  for (int c : rgb) EXPECT_NEAR(c, 102, 2);  // grey 0.2 doubled, opaque
}

}  // namespace
