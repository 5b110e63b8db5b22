// The demo disc's textures in the real program on the GL device: the level's
// big file loads one bitmap per format, each drawn through the texture
// manager reaches the frame as its picture, and "ScreenShot" writes that
// frame, read back from the GPU, as a TGA that ImageMagick reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/TextureManager_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoTextures.h"

namespace demotexturestest {

namespace fs = std::filesystem;

namespace {

class DemoTexturesTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("gfx", false);
    if (HasFatalFailure()) return;
    for (int f = 0; f < 300 && !Texture(DemoTextures::kTextures[0].name); ++f) _CoreMainLoop();
    EndCapture();
  }
  static Bitmap_K* Texture(const char* name) {
    return Bitmap_KHdl(gData.ClassMgr->GetObjectByName(Name_K(name), Name_K("Bitmap_K"))).GetPtr();
  }
};

TEST_F(DemoTexturesTest, TheLevelsTexturesReachTheFrameAndTheScreenShot) {
  auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
  ASSERT_NE(renderer, nullptr);
  host::gfx::Device* device = renderer->GetDevice();
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->GetKind(), host::gfx::Kind::Headless);
  ASSERT_NE(gData.TextureMgr, nullptr);

  // One quad per texture along the top of the frame.
  const long n = DemoTextures::kSize;
  gfxtest::ScreenProjection(*device);
  device->SetCullMode(host::gfx::kCullNone);
  // The frame left its blank material's grey as the colour of uncoloured
  // quads, its copy's state (no alpha writes, alpha test) and whatever blend
  // its last draw chose: texels are written as they are.
  device->SetChanMatColor(host::gfx::Rgba8{255, 255, 255, 255});
  device->SetBlendMode(host::gfx::kBlendNone, host::gfx::kBlOne, host::gfx::kBlZero, 3);
  renderer->DrawState(0x82C);
  long x = 8;
  for (const DemoTextures::Texture& t : DemoTextures::kTextures) {
    Bitmap_K* b = Texture(t.name);
    ASSERT_NE(b, nullptr) << t.name << "\n" << said;
    EXPECT_EQ(b->GetFormat(), t.format) << t.name;
    EXPECT_EQ(b->GetWidth(), n) << t.name;
    gData.TextureMgr->LoadTexture(b, host::gfx::kClamp, host::gfx::kClamp, 0);
    gfxtest::TexturedQuad(*device, static_cast<float>(x), 8, static_cast<float>(n), static_cast<float>(n));
    EXPECT_EQ(gfxtest::FirstDifference(gfxtest::Read(*device, x, 8, n, n), DemoTextures::Rgba(t.format), n), "")
        << t.name;
    x += n + 8;
  }

  // The frame ends (copied to the displayed frame), then the shot reads it.
  _CoreMainLoop();
  ScreenShotCounter = 0;
  ASSERT_TRUE(gData.Cons->InterpCommand("ScreenShot"));
  const std::string tga = shots + "/KALVU_000.TGA";
  std::ifstream in(tga, std::ios::binary);
  ASSERT_TRUE(in.good()) << tga;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
  x = 8;
  for (const DemoTextures::Texture& t : DemoTextures::kTextures) {
    const std::vector<uint8_t> want = DemoTextures::Rgba(t.format);
    long wrong = 0;
    for (long py = 0; py < n; ++py)
      for (long px = 0; px < n; ++px) {
        const uint8_t* p = &bytes[18 + static_cast<std::size_t>(((8 + py) * 640 + x + px) * 3)];
        const uint8_t* w = &want[static_cast<std::size_t>((py * n + px) * 4)];
        wrong += p[0] != w[2] || p[1] != w[1] || p[2] != w[0];
      }
    EXPECT_EQ(wrong, 0) << t.name;
    x += n + 8;
  }
  // Below the quads the frame is black.
  EXPECT_EQ(bytes[18 + (300 * 640 + 300) * 3], 0);
  EXPECT_EQ(Capture("identify -format '%m %wx%h' '" + tga + "' 2>&1"), "TGA 640x480");
  const std::vector<uint8_t> rgba = DemoTextures::Rgba(DemoTextures::kTextures[0].format);
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgba[0], rgba[1], rgba[2]);
  EXPECT_NE(Capture("convert '" + tga + "' -crop 1x1+8+8 txt:- 2>&1").find(hex), std::string::npos) << hex;
}

}  // namespace

}  // namespace demotexturestest
