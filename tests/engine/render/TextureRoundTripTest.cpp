// Every bitmap format the graphics processor takes, from a linear picture to
// the frame: tiled (by SetUniversal where it converts, else by the tools'
// tiler in a loaded record), bound through the texture manager on the GL
// device, drawn as a nearest-filtered quad and read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/TextureManager_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tools/demodisc/DemoTextures.h"

namespace textureroundtriptest {

namespace {

class TextureRoundTripTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<ObjectSystemScope>();
    device = gfxtest::OpenDevice(host::gfx::Kind::Headless, 64, 64);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    tm.reset();
    device.reset();
    scope.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<ObjectSystemScope> scope;
  std::unique_ptr<host::gfx::Device> device;
  std::unique_ptr<TextureManager_K> tm = std::make_unique<TextureManager_K>();
};

TEST_F(TextureRoundTripTest, EveryFormatReadsBackAsItsPicture) {
  const long n = DemoTextures::kSize;
  for (const DemoTextures::Texture& t : DemoTextures::kTextures) {
    SCOPED_TRACE(t.name);
    Bitmap_K b;
    const std::vector<uint8_t> linear = DemoTextures::Linear(t.format);
    const std::vector<uint8_t> palette = DemoTextures::Palette(t.format);
    if (t.format == 7 || t.format == 14 || t.format == 15) {
      std::vector<uint8_t> rec = DemoTextures::Record(t.format);
      scope->cm().SetLoadLimit(rec.data() + rec.size());
      void* cursor = rec.data();
      b.Load(&cursor);
      scope->cm().SetLoadLimit(nullptr);
    } else {
      ASSERT_TRUE(b.InitBmap(n, n, t.format, linear.data(), palette.empty() ? nullptr : palette.data()));
      b.DisableFlag(Bitmap_K::kFilterLinear);
    }
    ASSERT_NE(b.GetDatas(), nullptr);
    tm->LoadTexture(&b, host::gfx::kClamp, host::gfx::kClamp, 0);
    device->ClearFrame();
    gfxtest::ScreenProjection(*device);
    gfxtest::TexturedQuad(*device, 8, 8, static_cast<float>(n), static_cast<float>(n));
    EXPECT_EQ(gfxtest::FirstDifference(gfxtest::Read(*device, 8, 8, n, n), DemoTextures::Rgba(t.format), n), "");
    tm->RemoveTexture(static_cast<unsigned long>(b.GetTextureId()));
  }
}

}  // namespace

}  // namespace textureroundtriptest
