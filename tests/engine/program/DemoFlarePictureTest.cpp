// The demo's lens flare on the GL device: viewport 0 drawn facing the lamp
// puts the flare's three squares on the line from the screen centre toward
// the lamp, farther and larger in element order, on the lamp's side of the
// screen, and "ScreenShot" writes them; with Box3 in front of the lamp the
// visibility query hides them all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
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
#include "engine/render/Flare_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMeshes.h"

namespace demoflarepicturetest {

namespace fs = std::filesystem;

namespace {

struct Blob {
  double x = 0, y = 0;
  long pixels = 0;
};

class DemoFlarePictureTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("flare", false);
    if (HasFatalFailure()) return;
    RunUntilShown();
    if (HasFatalFailure()) return;
    renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetDevice(), nullptr);
    Node_K* node = world->GetNodeByName(Name_K(DemoMeshes::kFlareNode)).GetPtr();
    ASSERT_NE(node, nullptr);
    flare = dynamic_cast<Flare_K*>(node->GetObject());
    ASSERT_NE(flare, nullptr);
    // The level's meshes stay out of the pictures: the squares are found
    // against the sky wherever they fall.
    world->GetRoot().GetPtr()->Hide(true);
    node->UnHide(false);
  }

  // The groups of pixels (4-connected) that differ between two pictures.
  std::vector<Blob> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    std::vector<char> seen(static_cast<std::size_t>(vw * vh), 0);
    auto differs = [&](long i) {
      for (int c = 0; c < 3; ++c)
        if (std::abs(a[static_cast<std::size_t>(i * 4 + c)] - b[static_cast<std::size_t>(i * 4 + c)]) > 8) return true;
      return false;
    };
    std::vector<Blob> blobs;
    for (long start = 0; start < vw * vh; ++start) {
      if (seen[static_cast<std::size_t>(start)] || !differs(start)) continue;
      Blob blob;
      std::vector<long> stack{start};
      seen[static_cast<std::size_t>(start)] = 1;
      while (!stack.empty()) {
        const long i = stack.back();
        stack.pop_back();
        blob.x += static_cast<double>(i % vw);
        blob.y += static_cast<double>(i / vw);
        ++blob.pixels;
        const long px = i % vw, py = i / vw;
        const long next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= vw || n[1] >= vh) continue;
          const long j = n[1] * vw + n[0];
          if (!seen[static_cast<std::size_t>(j)] && differs(j)) {
            seen[static_cast<std::size_t>(j)] = 1;
            stack.push_back(j);
          }
        }
      }
      blob.x /= static_cast<double>(blob.pixels);
      blob.y /= static_cast<double>(blob.pixels);
      blobs.push_back(blob);
    }
    return blobs;
  }

  // The flare's squares seen from eye looking at target: the picture with
  // the flare against the same picture without it.
  std::vector<Blob> Squares(const Vec3f& eye, const Vec3f& target, std::vector<uint8_t>* with = nullptr) {
    flare->SetEnabled(false);
    const std::vector<uint8_t> off = DrawFrom(eye, target);
    flare->SetEnabled(true);
    const std::vector<uint8_t> on = DrawFrom(eye, target);
    if (with) *with = on;
    if (off.size() != on.size() || on.empty()) return {};
    return Differences(off, on);
  }

  GCRenderer_K* renderer = nullptr;
  Flare_K* flare = nullptr;
};

TEST_F(DemoFlarePictureTest, TheSquaresLieOnTheLineFromTheCentreTowardTheLampAndReachTheScreenShot) {
  const Vec3f lamp(DemoMeshes::kFlareAt[0], DemoMeshes::kFlareAt[1], DemoMeshes::kFlareAt[2]);
  const Vec3f eye(0, 4, -20);
  const float dist = std::sqrt((lamp.x - eye.x) * (lamp.x - eye.x) + (lamp.y - eye.y) * (lamp.y - eye.y) +
                               (lamp.z - eye.z) * (lamp.z - eye.z));
  const Vec3f side(0.3f * dist, -0.15f * dist, 0);
  // Looking to the right of and below the lamp puts it up and to the left.
  std::vector<uint8_t> picture;
  const std::vector<Blob> left = Squares(eye, lamp + side, &picture);
  ASSERT_EQ(left.size(), static_cast<std::size_t>(DemoMeshes::kFlareElements));
  const double cx = static_cast<double>(vw) / 2, cy = static_cast<double>(vh) / 2;
  // Element order: along the line at 0.25, 0.6 and 1.0 of the last one's
  // distance from the centre, each square larger than the one before.
  std::vector<Blob> sorted = left;
  std::sort(sorted.begin(), sorted.end(), [&](const Blob& a, const Blob& b) {
    return std::hypot(a.x - cx, a.y - cy) < std::hypot(b.x - cx, b.y - cy);
  });
  const double ux = sorted.back().x - cx, uy = sorted.back().y - cy, far = std::hypot(ux, uy);
  ASSERT_GT(far, 20.0);
  const double at[3] = {0.25, 0.6, 1.0};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const double dx = sorted[i].x - cx, dy = sorted[i].y - cy;
    EXPECT_NEAR(std::hypot(dx, dy) / far, at[i], 0.05) << i;
    EXPECT_LT(std::abs(dx * uy - dy * ux) / far, 3.0) << i;  // on the line through the centre
    if (i > 0) {
      EXPECT_GT(sorted[i].pixels, sorted[i - 1].pixels) << i;
    }
  }
  // The lamp is up and to the left: so is the far square (y grows downward).
  EXPECT_LT(ux, 0.0);
  EXPECT_LT(uy, 0.0);

  // Looking the other way round mirrors the squares through the centre.
  const std::vector<Blob> right = Squares(eye, lamp - side);
  ASSERT_EQ(right.size(), static_cast<std::size_t>(DemoMeshes::kFlareElements));
  double rx = 0, ry = 0, best = 0;
  for (const Blob& b : right) {
    if (std::hypot(b.x - cx, b.y - cy) > best) best = std::hypot(b.x - cx, b.y - cy), rx = b.x - cx, ry = b.y - cy;
  }
  EXPECT_GT(rx, 0.0);
  EXPECT_GT(ry, 0.0);

  // The frame ends, as the program ends it, and "ScreenShot" writes the
  // squares as drawn (a frame of the program's own would draw the sky over
  // them from its own camera).
  const long sx = vx + static_cast<long>(std::lround(sorted.back().x));
  const long sy = vy + static_cast<long>(std::lround(sorted.back().y));
  (void)Squares(eye, lamp + side, &picture);
  const std::size_t at0 = static_cast<std::size_t>((std::lround(sorted.back().y) * vw + std::lround(sorted.back().x)) * 4);
  const std::vector<int> want{picture[at0], picture[at0 + 1], picture[at0 + 2]};
  renderer->EndRender(0.0f);
  ScreenShotCounter = 0;
  ASSERT_TRUE(gData.Cons->InterpCommand("ScreenShot"));
  const std::vector<uint8_t> bytes = ReadFile(shots + "/KALVU_000.TGA");
  ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
  const uint8_t* p = &bytes[18 + static_cast<std::size_t>((sy * 640 + sx) * 3)];
  EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), want);
}

TEST_F(DemoFlarePictureTest, WithBox3BetweenTheCameraAndTheLampNoSquareIsDrawn) {
  const Vec3f lamp(DemoMeshes::kFlareAt[0], DemoMeshes::kFlareAt[1], DemoMeshes::kFlareAt[2]);
  // Low in front of Box3, looking up at the lamp over it: the line of sight
  // crosses the box's front face.
  const Vec3f eye(0, 0.3f, 36.5f);
  EXPECT_FALSE(Squares(eye, lamp).empty());  // the box hidden: the lamp is seen
  Node_K* box = world->GetNodeByName(Name_K("Box3")).GetPtr();
  ASSERT_NE(box, nullptr);
  box->UnHide(false);
  // The first frame that draws the box differs from the next one beyond the
  // flare (large areas, not squares): the pair compared starts after it.
  (void)DrawFrom(eye, lamp);
  EXPECT_TRUE(Squares(eye, lamp).empty());
}

}  // namespace

}  // namespace demoflarepicturetest
