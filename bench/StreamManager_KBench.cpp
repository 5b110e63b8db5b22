// Stream throughput: a 256 MiB file read in 1 MiB pieces through the stream
// thread, against a plain read() loop of the same file in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/Memory_K.h"
#include "engine/core/StreamManager_K.h"
#include "host/disc/Disc.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

namespace {

constexpr std::size_t kFileSize = 256u << 20;

struct BenchDisc {
  BenchDisc() {
    root = (std::filesystem::temp_directory_path() / "kalvu-bench-disc").string();
    std::filesystem::create_directories(root);
    path = root + "/BIG.BIN";
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != kFileSize) {
      std::vector<char> chunk(1u << 20);
      for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31);
      std::ofstream out(path, std::ios::binary);
      for (std::size_t i = 0; i < kFileSize / chunk.size(); ++i) out.write(chunk.data(), chunk.size());
    }
    host::disc::Init(root.c_str());
  }
  std::string root, path;
};

BenchDisc& Disc() {
  static BenchDisc disc;
  return disc;
}

struct Client : BaseStream_K {
  void Opened(long, long, long) override { opened = true; }
  void Readed(long, long, long) override { done = true; }
  bool opened = false, done = false;
};

// Into one buffer of the whole file's size, as the stream reads.
void PlainReadOnce(const std::string& path, char* buf) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t total = 0;
  for (ssize_t n; total < kFileSize && (n = ::read(fd, buf + total, 1u << 20)) > 0;)
    total += static_cast<std::size_t>(n);
  ::close(fd);
  benchmark::DoNotOptimize(total);
}

// The main thread looks in about every 0.2 ms (a frame would be 16 ms).
void StreamReadOnce(StreamManager_K& sm, void* buf) {
  Client c;
  sm.Open("BIG.BIN", &c);
  while (!c.opened) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    sm.Update(0);
  }
  sm.Read(buf, 0, kFileSize, &c, 0);
  while (!c.done) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    sm.Update(0);
  }
  sm.Close(&c, true);
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    sm.Update(0);
  }
}

void BM_PlainRead(benchmark::State& state) {
  BenchDisc& d = Disc();
  auto* buf = static_cast<char*>(std::aligned_alloc(32, kFileSize));
  std::memset(buf, 0x0E, kFileSize);
  for (auto _ : state) PlainReadOnce(d.path, buf);
  std::free(buf);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamThread(benchmark::State& state) {
  Disc();
  StreamManager_K sm;
  sm.Init();
  // The engine's buffers live in the arena, whose pages are touched at start-up.
  void* buf = std::aligned_alloc(32, kFileSize);
  std::memset(buf, 0x0E, kFileSize);
  for (auto _ : state) StreamReadOnce(sm, buf);
  std::free(buf);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_StreamThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two reads one after the other, round after round, so that both see the
// same state of the machine and of the host's file cache; reports the median
// of the rounds' throughput ratios (stream / plain; the goal is at least 0.9).
void BM_StreamVsPlainRatio(benchmark::State& state) {
  BenchDisc& d = Disc();
  StreamManager_K sm;
  sm.Init();
  auto* plainBuf = static_cast<char*>(std::aligned_alloc(32, kFileSize));
  void* streamBuf = std::aligned_alloc(32, kFileSize);
  std::memset(plainBuf, 0x0E, kFileSize);
  std::memset(streamBuf, 0x0E, kFileSize);
  std::vector<double> ratios;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      // Alternate which goes first, so neither always reads a warmer cache.
      double plain = 0, stream = 0;
      for (int which = 0; which < 2; ++which) {
        const auto t0 = Clock::now();
        if ((which == 0) == (round == 0))
          PlainReadOnce(d.path, plainBuf);
        else
          StreamReadOnce(sm, streamBuf);
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        ((which == 0) == (round == 0) ? plain : stream) = secs;
      }
      ratios.push_back(plain / stream);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["stream_over_plain"] = ratios[ratios.size() / 2];
  std::free(plainBuf);
  std::free(streamBuf);
}
BENCHMARK(BM_StreamVsPlainRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
