#pragma once
// Comparisons of an engine side against a reference side doing the same work.
//
// On this shared machine a single timing swings by 2x or more; only ratios
// taken in one run, with the two sides alternating, mean anything. Every
// comparison goes through Compare(), so that all of them report alike:
//
//   void BM_UnpackVsLz4(benchmark::State& state) {
//     ... the inputs both sides share, made once ...
//     Compare(state, {.run = [&] { LZ4_decompress_safe(...); }},   // reference
//                    {.run = [&] { UnPack_K un(...); }});           // engine
//     ... check that both gave the same output ...
//   }
//   BENCHMARK(BM_UnpackVsLz4)->Iterations(15)->Unit(benchmark::kMillisecond);
//
// Each iteration of the benchmark is one round, in which both sides run once;
// the side that goes first alternates from round to round, so that both meet
// the same load and neither always finds the caches the other left. Before
// the first round each side runs once untimed, so that both start with their
// memory touched, their files in the page cache and their code warm.
//
// A side is:
//   run      the work, timed whole;
//   prepare  (optional) untimed, before each run: lay a heap out anew, drop
//            what the last run loaded, let a closed file settle;
//   timed    instead of run: the work, returning its own time in seconds read
//            with CompareSeconds() on the comparison's clock (for a side that
//            has to leave an untimed step out of its run);
//   units    how many times one run does the work both sides share (1 if
//            not given): a side that is much faster than the other repeats
//            it, so that its runs outlast the clock's and the scheduler's
//            noise. Times and speedups are per unit of work.
//
// The clock: by default the processor time of the benchmark's thread (user
// and system), which a run loses no time to when the scheduler hands the
// processor to another program; pass CompareClock::Wall when a side's work
// runs on other threads (the stream thread, the disc drive's thread), and
// register such a benchmark with ->UseRealTime().
//
// Counters set on the benchmark:
//   speedup                   median over the rounds of reference time /
//                             engine time; above 1 the engine is faster
//   speedup_min, speedup_max  the range over the rounds
//   engine_ms, reference_ms   median time of one unit of work on each side
//   rounds                    the number of rounds
//   wall_clock                1 when timed on the wall clock
//
// Register with ->Iterations(rounds) (odd, for a true median). To give a
// comparison a goal, add a line naming the benchmark to bench/goals.txt;
// scripts/bench prints it.
//
// BusyThreads adds a known load for the length of a benchmark, for goals that
// must hold on a loaded machine as well (on the thread's processor time, what
// the load costs a side is the caches and the memory bus it shares).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

enum class CompareClock { ThreadCpu, Wall };

// Now, in seconds, on the given clock.
inline double CompareSeconds(CompareClock clock) {
  if (clock == CompareClock::Wall)
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct CompareSide {
  std::function<void()> run = nullptr;
  std::function<void()> prepare = nullptr;
  std::function<double()> timed = nullptr;
  int units = 1;
};

struct Comparison {
  double speedup = 0, speedupMin = 0, speedupMax = 0;
  double engineSeconds = 0, referenceSeconds = 0;  // medians of one unit of work
};

namespace compare_detail {

// The time of one unit of the side's work.
inline double RunSide(const CompareSide& side, CompareClock clock) {
  if (side.prepare) side.prepare();
  const double units = side.units > 0 ? side.units : 1;
  if (side.timed) return side.timed() / units;
  const double start = CompareSeconds(clock);
  side.run();
  return (CompareSeconds(clock) - start) / units;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace compare_detail

inline Comparison Compare(benchmark::State& state, const CompareSide& reference, const CompareSide& engine,
                          CompareClock clock = CompareClock::ThreadCpu) {
  using compare_detail::Median;
  using compare_detail::RunSide;
  RunSide(reference, clock);
  RunSide(engine, clock);
  std::vector<double> ref, eng, ratio;
  for (auto _ : state) {
    double r, e;
    if (ref.size() % 2 == 0) {
      r = RunSide(reference, clock);
      e = RunSide(engine, clock);
    } else {
      e = RunSide(engine, clock);
      r = RunSide(reference, clock);
    }
    ref.push_back(r);
    eng.push_back(e);
    ratio.push_back(e > 0 ? r / e : 0);
  }
  Comparison c;
  if (ratio.empty()) return c;
  c.speedup = Median(ratio);
  c.speedupMin = *std::min_element(ratio.begin(), ratio.end());
  c.speedupMax = *std::max_element(ratio.begin(), ratio.end());
  c.engineSeconds = Median(eng);
  c.referenceSeconds = Median(ref);
  state.counters["speedup"] = c.speedup;
  state.counters["speedup_min"] = c.speedupMin;
  state.counters["speedup_max"] = c.speedupMax;
  state.counters["engine_ms"] = c.engineSeconds * 1e3;
  state.counters["reference_ms"] = c.referenceSeconds * 1e3;
  state.counters["rounds"] = static_cast<double>(ratio.size());
  state.counters["wall_clock"] = clock == CompareClock::Wall ? 1 : 0;
  return c;
}

// Threads that walk a 32 MiB buffer at random for as long as the object
// lives: they take processor time and evict the caches, as other programs do.
class BusyThreads {
 public:
  explicit BusyThreads(int count) {
    for (int i = 0; i < count; ++i)
      threads_.emplace_back([this, i] {
        std::vector<uint32_t> buffer(8u << 20, 1);
        uint32_t x = 2463534242u + static_cast<uint32_t>(i), sum = 0;
        while (!stop_.load(std::memory_order_relaxed)) {
          for (int k = 0; k < 4096; ++k) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            sum += buffer[x & (buffer.size() - 1)]++;
          }
        }
        benchmark::DoNotOptimize(sum);
      });
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};
