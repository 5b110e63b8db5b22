#pragma once
// The operating-system services the engine stands on: memory arenas, the
// 32-bit tick counter at the console's rate, threads, recursive mutexes, the
// reset and power buttons and the hand-over calls that end the program.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host::os {

// Bus clock of the console; the tick counter runs at a quarter of it.
constexpr uint32_t kBusClock = 243000000u;
constexpr uint32_t kTickRate = kBusClock / 4;  // 60.75 MHz

// Sets up the arenas (sizes from the options) and the signal handlers, then
// lets the button signals in (those held meanwhile arrive then). Safe to call
// more than once; later calls keep the arenas. False when an arena could not
// be allocated (it is then empty).
bool Init();
// Holds the button signals (SIGTERM, SIGINT, SIGHUP) of the calling thread
// until Init: the program calls it first, so that a press before the handlers
// exist waits for them instead of killing the process.
void HoldButtonSignals();
// The exit code of a second power signal, which ends the process at once.
constexpr int kExitInterrupted = 130;
// Frees the arenas; the engine heap must not be used afterwards.
void Shut();

// The main arena (the engine heap lives here) and the second arena.
void* GetArenaLo();
void* GetArenaHi();
void* GetAuxArenaLo();
void* GetAuxArenaHi();

// What the program allocates outside the arenas through the standard
// allocator, in bytes: now and at most. Only a program that counts its
// allocations (kalvu does; tests and benchmarks do not) sets the gauge.
struct OutsideMemory {
  std::size_t now = 0, peak = 0;
};
using OutsideMemoryGauge = OutsideMemory (*)();
void SetOutsideMemoryGauge(OutsideMemoryGauge gauge);
// Null when nothing counts.
OutsideMemoryGauge GetOutsideMemoryGauge();

// The free-running 32-bit tick counter; it wraps about every 70.7 s.
uint32_t GetTick();
// The counter's value that many nanoseconds after the start.
uint32_t TickAt(uint64_t nanoseconds);
uint32_t GetBusClock();
// Tests replace the clock to drive time; nullptr restores the real one. Set it
// while no other thread reads the clock.
void SetTickSource(std::function<uint32_t()> source);

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Button callbacks: each only sets a flag in the engine.
using ButtonCallback = void (*)();
void SetResetCallback(ButtonCallback cb);
void SetPowerCallback(ButtonCallback cb);
// The buttons, pressed by signals, the window, --frames, or tests.
void PressReset();
void PressPower();
// Called once per frame by the platform layer; presses the power button
// after the number of frames given by --frames.
void NotifyFrame();
// The frames shown since the program started (NotifyFrame's count).
long FramesShown();
// Signals are polled on the main thread (a handler only sets a flag).
void PollButtons();
// True while a power signal has come and not been polled yet.
bool PowerSignalPending();

// Hand-over to the system. The engine has shut itself down before; the call
// records the exit code the process ends with.
enum class HandOver : int { None = -1, Shutdown = 0, ReturnToMenu = 3, Restart = 4, Reboot = 5 };
void ShutdownSystem();
void ReturnToMenu();
void Restart();
void RebootSystem();
HandOver GetHandOver();
void ClearHandOver();

// A thread with the console's cooperative controls: suspend and resume park
// the thread at its next yield; cancel asks it to end at its next check.
class Thread {
 public:
  using Entry = std::function<void(Thread&)>;
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Creates the thread suspended (as the console does); Resume starts it.
  bool Create(Entry entry, int priority);
  void Resume();
  void Suspend();
  void Cancel();
  // Waits for the thread to end. Cancel first if it loops.
  void Join();
  bool IsCancelled() const { return cancelled_.load(); }
  int Priority() const { return priority_; }

  // Called by the thread itself: parks while suspended, then lets others run.
  void Yield();
  // Called by the thread itself: parks while suspended, keeping the processor
  // otherwise (for a thread with more work at hand).
  void ParkIfSuspended();
  // Sleeps until Wake, a cancel, or the time-out (in ticks).
  void SleepTicks(uint64_t ticks);
  void Wake();

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable_any cv_;
  std::atomic<bool> suspended_{true};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> wake_{false};
  int priority_ = 16;
};

// A recursive mutex, as the console's.
class Mutex {
 public:
  void Lock() { m_.lock(); }
  void Unlock() { m_.unlock(); }
  bool TryLock() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

}  // namespace host::os
