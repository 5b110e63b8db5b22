// The demo level as a player first sees it, in the real program on the GL
// device, straight after the load and the cut-scene with no set-up of the
// test's own: a picture that reads as a level (no glaring test patterns, a
// ground that fills the bottom of the frame, a hero that shows), lit by the
// level's sun (a box's faces differ, the sun put out darkens the frame).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/agents/Agent_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoLights.h"

namespace demolevelpicturetest {

namespace {

constexpr long kW = 640, kH = 480;

class DemoLevelPictureTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("level", true);  // as the program draws it: with its bloom
    if (HasFatalFailure()) return;
    RunUntilShown();
    if (HasFatalFailure()) return;
    // The cut-scene holds the console; the first frame the console is free
    // again is the one a player sees first.
    for (int f = 0; f < 1200 && !ConsoleFree(); ++f) _CoreMainLoop();
    ASSERT_TRUE(ConsoleFree());
    _CoreMainLoop();
  }
  static bool ConsoleFree() {
    const Console_K* cons = gData.Cons;
    const ConsoleInterp_K* interp = cons->GetInterp();
    return !(interp && interp->NbFiles() > 0) && cons->NbPushedCommand() == 0 &&
           !(cons->Flag & (CONSOLE_WAIT | CONSOLE_PAUSED));
  }
  // The last frame's shot as R, G, B rows from the top.
  std::vector<uint8_t> ShotRgb() {
    const std::vector<uint8_t> tga = ReadFile(Shot());
    EXPECT_EQ(tga.size(), 18u + kW * kH * 3u);
    if (tga.size() != 18u + kW * kH * 3u) return {};
    std::vector<uint8_t> rgb(kW * kH * 3);
    for (long i = 0; i < kW * kH; ++i)
      for (int c = 0; c < 3; ++c) rgb[3 * i + c] = tga[18 + 3 * i + (2 - c)];
    return rgb;
  }
  // The camera's eye and look-at point of the program's last frame.
  void CameraNow(Vec3f& eye, Vec3f& target) {
    auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
    ASSERT_NE(renderer, nullptr);
    Node_K* camNode = Node_KHdl(renderer->viewports[0].GetCamera()).GetPtr();
    ASSERT_NE(camNode, nullptr);
    auto* camera = dynamic_cast<Camera_K*>(camNode->GetObject());
    ASSERT_NE(camera, nullptr);
    eye = camNode->GetWorldTranslation();
    target = eye + camera->GetDir() * 10.0f;
  }
};

// Sums of the channels over a square of side 2r + 1 of a viewport's pixels
// (R, G, B, A rows from the top, width w).
int Around(const std::vector<uint8_t>& px, long w, long x, long y, long r) {
  long sum = 0, n = 0;
  for (long j = y - r; j <= y + r; ++j)
    for (long i = x - r; i <= x + r; ++i) {
      const uint8_t* p = &px[static_cast<std::size_t>(4 * (j * w + i))];
      sum += p[0] + p[1] + p[2];
      ++n;
    }
  return static_cast<int>(sum / n);
}

TEST_F(DemoLevelPictureTest, TheFirstViewReadsAsALevelGroundBelowNoGlareAndTheHeroShows) {
  const std::vector<uint8_t> rgb = ShotRgb();
  ASSERT_FALSE(rgb.empty());
  long glaring = 0, sky = 0, skyBelow = 0;
  std::map<uint32_t, long> colours;
  for (long y = 0; y < kH; ++y)
    for (long x = 0; x < kW; ++x) {
      const uint8_t* p = &rgb[3 * (y * kW + x)];
      glaring += p[0] == 255 || p[1] == 255 || p[2] == 255;
      ++colours[(p[0] << 16) | (p[1] << 8) | p[2]];
      // The sky runs from a pale to a deep blue; nothing of the level is as blue.
      const bool isSky = p[2] > p[1] + 8 && p[2] > p[0] + 25;
      sky += isSky;
      if (y >= kH * 4 / 5) skyBelow += isSky;
    }
  EXPECT_LE(glaring, kW * kH * 3 / 100);
  long most = 0;
  for (const auto& [colour, count] : colours) most = std::max(most, count);
  EXPECT_LE(most, kW * kH / 4);
  EXPECT_EQ(skyBelow, 0);
  EXPECT_GT(sky, 0);  // and the sky shows above the level

  // The same view drawn again with the hero hidden differs where it stood.
  Vec3f eye, target;
  CameraNow(eye, target);
  const Game_K* game = gData.GameMgr->GetGame(0);
  Agent_K* player = game->GetPlayer(0).GetPtr();
  ASSERT_NE(player, nullptr);
  Node_K* hero = player->GetNode().GetPtr();
  ASSERT_NE(hero, nullptr);
  const std::vector<uint8_t> with = DrawFrom(eye, target);
  hero->Hide(true);
  const std::vector<uint8_t> without = DrawFrom(eye, target);
  hero->UnHide(true);
  ASSERT_EQ(with.size(), without.size());
  long differ = 0;
  for (std::size_t i = 0; i + 3 < with.size(); i += 4)
    differ += with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2];
  // The hero stands some way ahead of the view's camera: a few hundred pixels.
  EXPECT_GT(differ, 150);
}

TEST_F(DemoLevelPictureTest, TheSunShadesABoxsFacesApartAndPutOutDarkensTheFrame) {
  // Box3 seen from above its south-east corner: its top, south and east
  // faces meet at the middle of the view.
  const Vec3f box(0, 2, 40), eye = box + Vec3f(7, 7, -7);
  const std::vector<uint8_t> lit = DrawFrom(eye, box);
  ASSERT_FALSE(lit.empty());
  const long cx = vw / 2, cy = vh / 2, d = 25;
  const int top = Around(lit, vw, cx, cy - d, 3);
  const int left = Around(lit, vw, cx - d, cy + d, 3);
  const int right = Around(lit, vw, cx + d, cy + d, 3);
  EXPECT_GT(std::abs(left - right), 30) << top << " " << left << " " << right;
  EXPECT_GT(std::abs(top - right) + std::abs(top - left), 30) << top << " " << left << " " << right;

  auto* sun = dynamic_cast<LightData_K*>(NodeOf(DemoLights::kSun)->GetObjectDatas());
  ASSERT_NE(sun, nullptr);
  sun->values.color = Color{0, 0, 0, sun->values.color.a};
  const std::vector<uint8_t> dark = DrawFrom(eye, box);
  ASSERT_EQ(dark.size(), lit.size());
  long litSum = 0, darkSum = 0;
  for (std::size_t i = 0; i < lit.size(); i += 4) {
    litSum += lit[i] + lit[i + 1] + lit[i + 2];
    darkSum += dark[i] + dark[i + 1] + dark[i + 2];
  }
  EXPECT_LT(darkSum, litSum * 9 / 10);
}

}  // namespace

}  // namespace demolevelpicturetest
