#include "host/os/Os.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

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
bool gFramesPressed = false;
HandOver gHandOver = HandOver::None;

// Counted with one atomic step: two power signals may be handled at once on
// two threads (the audio and stream threads take signals too), and each must
// see the other's press.
std::atomic<int> gPowerSignals{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

// The first press asks the program to shut down; a second one means the user
// will not wait for that, as a shell's habit has it.
void OnPowerSignal(int) {
  if (gPowerSignals.fetch_add(1) > 0) _exit(kExitInterrupted);
  gPowerSignal = 1;
}
void OnResetSignal(int) { gResetSignal = 1; }

void SetButtonSignals(int how) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(how, &set, nullptr);
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // The button handlers do not interrupt one another on a thread.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

bool AllocArena(Arena& a, std::size_t size, const char* name) {
  if (a.base) return true;
  // Arenas are 32-byte aligned like the console's.
  const std::size_t rounded = size & ~std::size_t{31};
  a.base = static_cast<unsigned char*>(std::aligned_alloc(32, rounded ? rounded : 32));
  // A failed allocation leaves an empty arena rather than a size without memory.
  a.size = a.base ? rounded : 0;
  if (!a.base) std::fprintf(stderr, "os: the %s arena of %zu bytes cannot be allocated\n", name, rounded);
  return a.base != nullptr;
}

}  // namespace

bool Init() {
  const Options& o = GetOptions();
  const bool main = AllocArena(gMain, o.mainArenaBytes, "main");
  const bool aux = AllocArena(gAux, o.auxArenaBytes, "second");
  gPowerSignals.store(0);
  Install(SIGTERM, OnPowerSignal);
  Install(SIGINT, OnPowerSignal);
  Install(SIGHUP, OnResetSignal);
  // Presses held until now (or blocked by whoever started us) arrive here.
  SetButtonSignals(SIG_UNBLOCK);
  gFrames = 0;
  gFramesPressed = false;
  return main && aux;
}

void Shut() {
  std::free(gMain.base);
  std::free(gAux.base);
  gMain = {};
  gAux = {};
}

void HoldButtonSignals() { SetButtonSignals(SIG_BLOCK); }

namespace {
std::atomic<OutsideMemoryGauge> gOutsideGauge{nullptr};
}
void SetOutsideMemoryGauge(OutsideMemoryGauge gauge) { gOutsideGauge.store(gauge); }
OutsideMemoryGauge GetOutsideMemoryGauge() { return gOutsideGauge.load(); }

void* GetArenaLo() { return gMain.base; }
void* GetArenaHi() { return gMain.base + gMain.size; }
void* GetAuxArenaLo() { return gAux.base; }
void* GetAuxArenaHi() { return gAux.base + gAux.size; }

uint32_t TickAt(uint64_t nanoseconds) {
  // The product needs more than 64 bits after about five minutes; the count is
  // then cut to the counter's 32.
  const unsigned __int128 ticks = static_cast<unsigned __int128>(nanoseconds) * kTickRate / 1000000000u;
  return static_cast<uint32_t>(ticks);
}

uint32_t GetTick() {
  if (gTickSource) return gTickSource();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gStart).count();
  return TickAt(static_cast<uint64_t>(ns));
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

bool PowerSignalPending() { return gPowerSignal != 0; }

long FramesShown() { return gFrames; }

void NotifyFrame() {
  ++gFrames;
  // With --frames 0 the button is pressed at the end of the first frame.
  const long limit = GetOptions().frames;
  if (limit >= 0 && gFrames >= limit && !gFramesPressed) {
    gFramesPressed = true;
    PressPower();
  }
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
  if (thread_.joinable() || !entry) return false;
  priority_ = priority;
  suspended_ = true;
  cancelled_ = false;
  wake_ = false;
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
  if (!thread_.joinable()) return;
  // A thread cannot wait for itself; it is let go so that its record can die.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

void Thread::Yield() {
  ParkIfSuspended();
  std::this_thread::yield();
}

void Thread::ParkIfSuspended() {
  if (suspended_) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !suspended_ || cancelled_; });
  }
}

void Thread::SleepTicks(uint64_t ticks) {
  std::unique_lock<std::mutex> lock(mutex_);
  // In 128 bits: ticks times 10^9 overflows 64 bits after about five minutes.
  const auto ns64 = static_cast<unsigned __int128>(ticks) * 1000000000u / kTickRate;
  const auto ns = std::chrono::nanoseconds(static_cast<int64_t>(std::min<unsigned __int128>(ns64, INT64_MAX / 2)));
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
