// The lines of --exec in the real program, run as a process on the demo disc:
// they wait for the start-up script to show the level, then run one after the
// other, so that a screen shot shows the level and a split screen set from
// the command line stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/homemenu/HomeMenu.h"

extern char** environ;

namespace kalvumainexectest {

namespace {

namespace fs = std::filesystem;

// Runs kalvu with the given options, its output into files of folder; the
// exit code, or -1 when it died of a signal or ran past the time.
int RunKalvu(const std::string& folder, std::vector<std::string> options) {
  options.insert(options.begin(), {KALVU_PROGRAM, "--flash", folder + "/flash"});
  std::vector<char*> argv;
  for (std::string& o : options) argv.push_back(o.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (folder + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A 640×480 screen shot, as its rows from the top.
class Shot {
 public:
  explicit Shot(const std::string& path) : bytes_(ReadText(path)) {}
  bool Whole() const { return bytes_.size() == 18u + 640u * 480u * 3u; }
  // The number of colours of rows [top, bottom).
  std::size_t Colours(long top, long bottom) const {
    std::set<uint32_t> seen;
    for (long y = top; y < bottom; ++y)
      for (long x = 0; x < 640; ++x) seen.insert(Pixel(x, y));
    return seen.size();
  }
  uint32_t Pixel(long x, long y) const {
    // Bottom row first unless the descriptor says otherwise.
    const long row = (static_cast<uint8_t>(bytes_[17]) & 0x20) ? y : 479 - y;
    const auto* p = reinterpret_cast<const uint8_t*>(&bytes_[18 + static_cast<std::size_t>((row * 640 + x) * 3)]);
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  }

 private:
  std::string bytes_;
};

// Powered off soon after INTRO, while the level's first mission is won and
// its save menu asked for (the player is still registered then), the program
// closes cleanly: nothing outlives the memory it came from.
TEST(KalvuMainExec, PoweredOffJustAfterTheCutSceneItShutsDownCleanly) {
  std::string folder = (fs::temp_directory_path() / "kalvu-exec-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const int code = RunKalvu(folder, {"--headless", "--frames", "640", "--fixed-frame"});
  const std::string said = ReadText(folder + "/stdout") + ReadText(folder + "/stderr");
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("RtcScript: 7 End"), std::string::npos) << "the cut-scene had ended";
  EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
}

// The lines wait for the queue, which the caution video, the strap and then
// the cut-scene INTRO hold while they play (2 s, 1 s and 7 s of frames).
TEST(KalvuMainExec, TheLinesRunInTurnOnTheLevelTheStartUpScriptShowed) {
  std::string folder = (fs::temp_directory_path() / "kalvu-exec-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const int code = RunKalvu(folder, {"--headless", "--frames", "760", "--fixed-frame", "--shots", folder, "--exec",
                                     "ScreenShot", "--exec", "SetSplitType 2", "--exec", "ScreenShot"});
  const std::string said = ReadText(folder + "/stdout") + ReadText(folder + "/stderr");
  ASSERT_EQ(code, 0) << said;
  const Shot single(folder + "/KALVU_000.TGA"), split(folder + "/KALVU_001.TGA");
  ASSERT_TRUE(single.Whole() && split.Whole()) << said;
  // The level fills the frame: its ground, boxes and sky in both halves.
  EXPECT_GT(single.Colours(0, 240), 50u);
  EXPECT_GT(single.Colours(240, 480), 50u);
  // Two viewports, one above the other, with the band between them black:
  // the game's activation did not lay out its single viewport over them.
  EXPECT_GT(split.Colours(0, 238), 50u);
  EXPECT_EQ(split.Colours(239, 241), 1u);
  EXPECT_EQ(split.Pixel(320, 240), 0u);
  EXPECT_GT(single.Colours(239, 241), 1u);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// HOME in the program: refused from start-up (the caution video plays), it
// opens the Home Button Menu once the start-up's strap has unlocked it, and
// the menu's system-menu button hands the console back to the system (3).
TEST(KalvuMainExec, HomeOpensTheMenuOnceTheStrapHasUnlockedIt) {
  std::string folder = (fs::temp_directory_path() / "kalvu-exec-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  float x = 0.0f, y = 0.0f;
  host::homemenu::ButtonCentre(host::homemenu::kSystemMenuButton, &x, &y);
  // HOME, then A with the pointer on the system menu's button: at frame 60
  // (1.2 s, the caution video) and at frame 400 (the level's cut-scene).
  std::string input;
  for (int f = 0; f < 500; ++f) {
    const bool home = (f >= 60 && f < 64) || (f >= 400 && f < 404);
    const bool a = (f >= 70 && f < 74) || (f >= 420 && f < 424);
    input += std::to_string(f) + " 0 " + std::to_string((home ? 0x8000 : 0) | (a ? 0x0800 : 0)) + " 0 0 " +
             std::to_string(x) + " " + std::to_string(y) + " 0 0 1\n";
  }
  std::ofstream(folder + "/HOME.INP") << input;
  const int code = RunKalvu(folder, {"--headless", "--frames", "700", "--fixed-frame", "--input", folder + "/HOME.INP"});
  const std::string said = ReadText(folder + "/stdout") + ReadText(folder + "/stderr");
  EXPECT_EQ(code, 3) << said;
  EXPECT_NE(said.find("ActivateGame: game DEMO shown"), std::string::npos) << "the first HOME opened nothing";
  EXPECT_NE(said.find("RtcScript: 4 WaitGoto"), std::string::npos) << said;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

}  // namespace kalvumainexectest
