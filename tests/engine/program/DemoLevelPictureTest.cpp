// The demo level as a player sees it: the program itself, played headless on
// the disc's scripted input, shoots its first view after the cut-scene and
// two later moments, and each reads as a level (no glaring test patterns, no
// one colour everywhere, ground across the bottom of the frame); in-process
// on the GL device, straight after the load and the cut-scene with no set-up
// of the test's own, the hero shows and the level's sun shades a box's faces
// apart (put out, it darkens the frame).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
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
#include "tests/support/DemoDiscCopy.h"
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

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// What a player would call a level: at most 3 % of the pixels glare (a
// channel at 255), no one colour covers a quarter of the frame, and the
// bottom fifth is ground (nothing of the sky's blue). Rows from the top.
void ExpectALevel(const std::vector<uint8_t>& tga, const std::string& what) {
  ASSERT_EQ(tga.size(), 18u + kW * kH * 3u) << what;
  const bool topFirst = (tga[17] & 0x20) != 0;
  long glaring = 0, skyBelow = 0, most = 0;
  std::map<uint32_t, long> colours;
  for (long y = 0; y < kH; ++y)
    for (long x = 0; x < kW; ++x) {
      const uint8_t* p = &tga[18 + 3 * ((topFirst ? y : kH - 1 - y) * kW + x)];
      const int b = p[0], g = p[1], r = p[2];
      glaring += r == 255 || g == 255 || b == 255;
      most = std::max(most, ++colours[static_cast<uint32_t>(r << 16 | g << 8 | b)]);
      // The sky runs from a pale to a deep blue; nothing of the level is as blue.
      if (y >= kH * 4 / 5) skyBelow += b > g + 8 && b > r + 25;
    }
  EXPECT_LE(glaring, kW * kH * 3 / 100) << what;
  EXPECT_LE(most, kW * kH / 4) << what;
  EXPECT_EQ(skyBelow, 0) << what;
}

TEST(DemoLevelPictureRunTest, TheProgramsFirstViewAndTwoLaterMomentsReadAsALevel) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "kalvu-level-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(folder + "/disc", std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC", error))
      << error;
  std::vector<std::string> args = {KALVU_PROGRAM, "--disc", folder + "/disc", "--flash", folder + "/flash",
                                   "--shots", folder, "--headless", "--fixed-frame", "--frames", "960",
                                   "--input", folder + "/disc/DEMO.INP", "--exec", "ScreenShot",
                                   "--shot-at", "800", "--shot-at", "950"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      FAIL() << "the run did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileBytes(folder + "/err").size() << " bytes of errors";
  // The first view after the cut-scene, then frames 800 and 950.
  for (const char* shot : {"KALVU_000.TGA", "KALVU_001.TGA", "KALVU_002.TGA"})
    ExpectALevel(FileBytes(folder + "/" + shot), shot);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST_F(DemoLevelPictureTest, StraightAfterTheLoadTheSkyShowsAboveAndTheHeroShows) {
  const std::vector<uint8_t> rgb = ShotRgb();
  ASSERT_FALSE(rgb.empty());
  long sky = 0;
  for (long i = 0; i < kW * kH; ++i) sky += rgb[3 * i + 2] > rgb[3 * i + 1] + 8 && rgb[3 * i + 2] > rgb[3 * i] + 25;
  EXPECT_GT(sky, 0);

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
