// The power signals of the real program, run as a process on the demo disc:
// a second press ends it at once, and a press that arrives before the
// handlers exist is held for them rather than lost or fatal.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFlash.h"

extern char** environ;

namespace kalvumainsignalstest {

namespace {

class Program {
 public:
  // Starts kalvu headless with the given signals blocked in its mask.
  explicit Program(const sigset_t& blocked) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &blocked);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    char program[] = KALVU_PROGRAM;
    char headless[] = "--headless";
    char flashOption[] = "--flash";
    std::string folder = flash_.Root();
    char* argv[] = {program, headless, flashOption, folder.data(), nullptr};
    if (posix_spawn(&pid_, program, &actions, &attr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(out[1]);
    out_ = out[0];
  }
  ~Program() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  bool Started() const { return pid_ > 0; }
  void Signal(int s) const { kill(pid_, s); }
  // Reads what it says until the text appears; false after the time.
  bool WaitFor(const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (said_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      said_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // The exit code, or -1 when it did not end in time or died of a signal.
  int Exit(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Said() const { return said_; }

 private:
  TempFlash flash_;  // not the user's save folder
  pid_t pid_ = -1;
  int out_ = -1;
  bool ended_ = false;
  std::string said_;
};

sigset_t None() {
  sigset_t s;
  sigemptyset(&s);
  return s;
}

TEST(KalvuMain, ASecondPowerSignalEndsTheProcessAtOnceWithCode130) {
  Program kalvu(None());
  ASSERT_TRUE(kalvu.Started());
  ASSERT_TRUE(kalvu.WaitFor("ActivateGame: game DEMO shown", std::chrono::seconds(60))) << kalvu.Said();
  kalvu.Signal(SIGTERM);
  kalvu.Signal(SIGINT);
  EXPECT_EQ(kalvu.Exit(std::chrono::seconds(30)), 130) << kalvu.Said();
}

TEST(KalvuMain, APowerSignalHeldBeforeTheHandlersExistShutsTheProgramDown) {
  sigset_t blocked = None();
  sigaddset(&blocked, SIGTERM);
  Program kalvu(blocked);
  ASSERT_TRUE(kalvu.Started());
  kalvu.Signal(SIGTERM);  // pending: the program starts with it blocked
  EXPECT_EQ(kalvu.Exit(std::chrono::seconds(60)), 0) << kalvu.Said();
}

// Presses that come before the handlers exist wait for them, however many
// come: the same signal held several times is one press.
TEST(KalvuMain, RepeatedPowerSignalsHeldBeforeTheHandlersExistPressTheButtonOnce) {
  const struct {
    const char* what;
    std::vector<int> signals;
  } cases[] = {{"three SIGTERMs", {SIGTERM, SIGTERM, SIGTERM}}, {"two SIGINTs", {SIGINT, SIGINT}}};
  for (const auto& c : cases) {
    sigset_t blocked = None();
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    Program kalvu(blocked);
    ASSERT_TRUE(kalvu.Started());
    for (const int s : c.signals) kalvu.Signal(s);  // pending: the program starts with them blocked
    EXPECT_EQ(kalvu.Exit(std::chrono::seconds(60)), 0) << c.what << "\n" << kalvu.Said();
  }
}

}  // namespace

}  // namespace kalvumainsignalstest
