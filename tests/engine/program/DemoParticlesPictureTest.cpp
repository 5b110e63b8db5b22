// The demo's fountain on the GL device: after a second of play, viewport 0
// drawn facing the fountain shows its drops as pale blue sprites above the
// fountain's foot, and "ScreenShot" writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoParticles.h"

namespace demoparticlespicturetest {

namespace {

class DemoParticlesPictureTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("particles", false);
    if (HasFatalFailure()) return;
    RunUntilShown();
    if (HasFatalFailure()) return;
    fountain = NodeOf(DemoParticles::kFountainNode);
    ASSERT_NE(fountain, nullptr);
    for (int f = 0; f < 60; ++f) _CoreMainLoop();
    // The level stays out of the pictures: the sprites are found against the
    // black frame.
    world->GetRoot().GetPtr()->Hide(true);
  }
  // The pixels that differ between two pictures, and where they are.
  struct Diff {
    long pixels = 0;
    double x = 0, y = 0;
    double red = 0, blue = 0;  // summed over the differing pixels
  };
  Diff Compare(const std::vector<uint8_t>& off, const std::vector<uint8_t>& on) const {
    Diff d;
    for (long i = 0; i < vw * vh; ++i) {
      const uint8_t* a = &off[static_cast<std::size_t>(i * 4)];
      const uint8_t* b = &on[static_cast<std::size_t>(i * 4)];
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 24) continue;
      ++d.pixels;
      d.x += static_cast<double>(i % vw);
      d.y += static_cast<double>(i / vw);
      d.red += b[0];
      d.blue += b[2];
    }
    if (d.pixels > 0) d.x /= static_cast<double>(d.pixels), d.y /= static_cast<double>(d.pixels);
    return d;
  }

  Node_K* fountain = nullptr;
};

TEST_F(DemoParticlesPictureTest, TheFountainsDropsAreDrawnAboveItsFootAndReachTheScreenShot) {
  const Vec3f foot(DemoParticles::kFountainAt[0], DemoParticles::kFountainAt[1], DemoParticles::kFountainAt[2]);
  const Vec3f target = foot + Vec3f(0, DemoParticles::kFountainReach / 2, 0);
  const Vec3f eye = target + Vec3f(0, 0, -12);
  const std::vector<uint8_t> off = DrawFrom(eye, target);
  fountain->UnHide(false);
  const std::vector<uint8_t> on = DrawFrom(eye, target);
  ASSERT_EQ(off.size(), on.size());
  ASSERT_FALSE(on.empty());
  const Diff d = Compare(off, on);
  EXPECT_GT(d.pixels, 200) << "the drops' sprites";
  EXPECT_GT(d.blue, 1.05 * d.red) << "pale blue, as the emitter's colours";
  // Around the jet: near the middle across, the fountain's foot in the lower
  // half of the picture (y grows downward).
  EXPECT_NEAR(d.x, vw / 2.0, vw / 8.0);
  EXPECT_LT(d.y, vh * 0.75);

  // The frame ends as it was drawn, and the shot holds the sprites.
  if (auto* r = dynamic_cast<GCRenderer_K*>(gData.MainRdr)) r->EndRender(0.0f);
  const std::vector<uint8_t> bytes = ReadFile(Shot());
  ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
  long same = 0, sprites = 0;
  for (long y = 0; y < vh; ++y)
    for (long x = 0; x < vw; ++x) {
      const uint8_t* p = &bytes[18 + static_cast<std::size_t>(((vy + y) * 640 + vx + x) * 3)];
      const uint8_t* q = &on[static_cast<std::size_t>((y * vw + x) * 4)];
      const uint8_t* o = &off[static_cast<std::size_t>((y * vw + x) * 4)];
      const bool likeOn = std::abs(p[2] - q[0]) <= 2 && std::abs(p[1] - q[1]) <= 2 && std::abs(p[0] - q[2]) <= 2;
      if (likeOn) ++same;
      if (likeOn && std::abs(p[2] - o[0]) + std::abs(p[1] - o[1]) + std::abs(p[0] - o[2]) > 24) ++sprites;
    }
  EXPECT_GT(same, vw * vh * 99 / 100) << "the shot is the frame drawn";
  EXPECT_GT(sprites, d.pixels * 9 / 10) << "sprites and all";
}

}  // namespace

}  // namespace demoparticlespicturetest
