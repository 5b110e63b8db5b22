// Stream throughput: a 256 MiB file read in 1 MiB pieces through the stream
// thread, against a plain read() loop of the same file in the same pieces,
// both into the same touched buffer, in alternating rounds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Compare.h"
#include "bench/TempDir.h"
#include "engine/core/Memory_K.h"
#include "engine/core/StreamManager_K.h"
#include "host/disc/Disc.h"

namespace {

constexpr std::size_t kFileSize = 256u << 20;
constexpr std::size_t kPiece = StreamManager_K::kPiece;

struct BenchDisc {
  BenchDisc() : dir("kalvu-bench-stream") {
    if (dir.Path().empty()) return;
    path = dir.Path() + "/BIG.BIN";
    std::vector<char> chunk(1u << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < kFileSize / chunk.size(); ++i) out.write(chunk.data(), chunk.size());
    ok = static_cast<bool>(out);
  }
  TempDir dir;
  std::string path;
  bool ok = false;
};

struct Client : BaseStream_K {
  void Opened(long, long, long) override { opened = true; }
  void Readed(long, long, long) override { done = true; }
  bool opened = false, done = false;
};

std::size_t PlainReadOnce(const std::string& path, char* buf) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::size_t total = 0;
  for (ssize_t n; total < kFileSize && (n = ::read(fd, buf + total, kPiece)) > 0;) total += static_cast<std::size_t>(n);
  ::close(fd);
  return total;
}

// The main thread looks in about every 0.2 ms (a frame would be 16 ms).
void Pump(StreamManager_K& sm) {
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  sm.Update(0);
}

bool StreamReadOnce(StreamManager_K& sm, void* buf) {
  Client c;
  if (!sm.Open("BIG.BIN", &c)) return false;
  while (!c.opened) Pump(sm);
  if (!sm.Read(buf, 0, kFileSize, &c, 0)) return false;
  while (!c.done) Pump(sm);
  sm.Close(&c, true);
  return true;
}

void BM_StreamThreadVsRead(benchmark::State& state) {
  static BenchDisc disc;
  if (!disc.ok) {
    state.SkipWithError("the stream file could not be written");
    return;
  }
  host::disc::Init(disc.dir.Path().c_str());
  StreamManager_K sm;
  sm.Init();
  std::unique_ptr<char, decltype(&std::free)> buf(static_cast<char*>(std::aligned_alloc(32, kFileSize)), std::free);
  std::memset(buf.get(), 0x0E, kFileSize);
  std::size_t plainBytes = kFileSize;
  bool streamed = true;
  Compare(state, {.run = [&] { plainBytes = std::min(plainBytes, PlainReadOnce(disc.path, buf.get())); }},
          {.run = [&] { streamed = StreamReadOnce(sm, buf.get()) && streamed; },
           // The last run's close is served before the file is opened again.
           .prepare =
               [&] {
                 while (sm.HasWork()) Pump(sm);
                 Pump(sm);
               }},
          CompareClock::Wall);
  // The stream gave the file's bytes (checked apart from the timed runs).
  while (sm.HasWork()) Pump(sm);
  Pump(sm);
  std::memset(buf.get(), 0, kFileSize);
  streamed = StreamReadOnce(sm, buf.get()) && streamed;
  for (std::size_t i = 0; streamed && i < kFileSize; i += 4099)
    streamed = buf.get()[i] == static_cast<char>((i % (1u << 20)) * 31);
  while (sm.HasWork()) Pump(sm);
  Pump(sm);
  host::disc::Shut();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kFileSize);
  if (plainBytes != kFileSize) state.SkipWithError("the plain read did not read the whole file");
  if (!streamed) state.SkipWithError("the stream manager refused the file or read it wrong");
}
BENCHMARK(BM_StreamThreadVsRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);

}  // namespace
