#include "host/os/Os.h"

#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/os/Options.h"

namespace host::os {
namespace {

struct Arena {
  unsigned char* base = nullptr;
  std::size_t size = 0;
};

Arena gMain, gAux;
std::function<uint32_t()> gTickSource;
const auto gStart = std::chrono::steady_clock::now();

std::atomic<ButtonCallback> gReset{nullptr};
std::atomic<ButtonCallback> gPower{nullptr};
volatile std::sig_atomic_t gPowerSignal = 0;
volatile std::sig_atomic_t gResetSignal = 0;
long gFrames = 0;
HandOver gHandOver = HandOver::None;

void OnPowerSignal(int) { gPowerSignal = 1; }
void OnResetSignal(int) { gResetSignal = 1; }

void AllocArena(Arena& a, std::size_t size) {
  if (a.base) return;
  // Arenas are 32-byte aligned like the console's.
  a.size = size & ~std::size_t{31};
  a.base = static_cast<unsigned char*>(std::aligned_alloc(32, a.size ? a.size : 32));
}

}  // namespace

void Init() {
  const Options& o = GetOptions();
  AllocArena(gMain, o.mainArenaBytes);
  AllocArena(gAux, o.auxArenaBytes);
  std::signal(SIGTERM, OnPowerSignal);
  std::signal(SIGINT, OnPowerSignal);
  std::signal(SIGHUP, OnResetSignal);
  gFrames = 0;
}

void Shut() {
  std::free(gMain.base);
  std::free(gAux.base);
  gMain = {};
  gAux = {};
}

void* GetArenaLo() { return gMain.base; }
void* GetArenaHi() { return gMain.base + gMain.size; }
void* GetAuxArenaLo() { return gAux.base; }
void* GetAuxArenaHi() { return gAux.base + gAux.size; }

uint32_t GetTick() {
  if (gTickSource) return gTickSource();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gStart).count();
  // 60.75 ticks per microsecond, kept in 64 bits and cut to the counter's 32.
  unsigned __int128 ticks = static_cast<unsigned __int128>(ns) * kTickRate / 1000000000u;
  return static_cast<uint32_t>(ticks);
}

uint32_t GetBusClock() { return kBusClock; }

void SetTickSource(std::function<uint32_t()> source) { gTickSource = std::move(source); }

void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

void SetResetCallback(ButtonCallback cb) { gReset = cb; }
void SetPowerCallback(ButtonCallback cb) { gPower = cb; }

void PressReset() {
  if (ButtonCallback cb = gReset.load()) cb();
}

void PressPower() {
  if (ButtonCallback cb = gPower.load()) cb();
}

void PollButtons() {
  if (gPowerSignal) {
    gPowerSignal = 0;
    PressPower();
  }
  if (gResetSignal) {
    gResetSignal = 0;
    PressReset();
  }
}

void NotifyFrame() {
  ++gFrames;
  const long limit = GetOptions().frames;
  if (limit >= 0 && gFrames == limit) PressPower();
  PollButtons();
}

void ShutdownSystem() { gHandOver = HandOver::Shutdown; }
void ReturnToMenu() { gHandOver = HandOver::ReturnToMenu; }
void Restart() { gHandOver = HandOver::Restart; }
void RebootSystem() { gHandOver = HandOver::Reboot; }
HandOver GetHandOver() { return gHandOver; }
void ClearHandOver() { gHandOver = HandOver::None; }

Thread::~Thread() {
  Cancel();
  Join();
}

bool Thread::Create(Entry entry, int priority) {
  if (thread_.joinable()) return false;
  priority_ = priority;
  suspended_ = true;
  cancelled_ = false;
  thread_ = std::thread([this, entry = std::move(entry)] {
    Yield();  // wait for the first Resume
    if (!cancelled_) entry(*this);
  });
  return true;
}

void Thread::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = false;
  }
  cv_.notify_all();
}

void Thread::Suspend() { suspended_ = true; }

void Thread::Cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    suspended_ = false;
  }
  cv_.notify_all();
}

void Thread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thread::Yield() {
  if (suspended_) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !suspended_ || cancelled_; });
  }
  std::this_thread::yield();
}

void Thread::SleepTicks(uint64_t ticks) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ns = std::chrono::nanoseconds(ticks * 1000000000ull / kTickRate);
  cv_.wait_for(lock, ns, [this] { return wake_.load() || cancelled_.load(); });
  wake_ = false;
}

void Thread::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
  }
  cv_.notify_all();
}

}  // namespace host::os
