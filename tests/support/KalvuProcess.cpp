/*
 * Spawns the program with its standard streams tied to files, polls until it ends or the deadline
 * passes, then reads both files back. Files rather than pipes mean the child cannot block on a
 * full pipe while the parent waits.
 */
#include "tests/support/KalvuProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

KalvuRun RunKalvuProcess(const std::string& folder, const std::vector<std::string>& options) {
  std::vector<std::string> args = {KALVU_PROGRAM, "--flash", folder + "/flash"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must stay unchanged until the spawn;
  // the closing null marks the end of the list.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  KalvuRun run;
  if (spawned != 0) return run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // The killed child is still reaped, so it does not linger as a zombie. The -1 stored next
      // makes the exit code below -1 too.
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(folder + "/stdout");
  run.err = ReadAll(folder + "/stderr");
  return run;
}

std::string BuiltDemoDisc() {
  return (std::filesystem::path(KALVU_PROGRAM).parent_path() / "demo" / "disc").string();
}
