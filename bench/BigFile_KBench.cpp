// Big files: the engine's unpacker against LZ4's decompressor on the same
// data, and the loading of a 64 MiB big file of 20,000 small text resources
// against a plain read() of its bytes, each pair timed in the same run. The
// counter "ratio" is the engine's speed over the reference's (goals: 0.5 for
// unpacking, 0.25 for loading).
//
// The loading run steps the stream manager by hand on the main thread, so it
// measures the disc reads and the loading work, not the thread's wake-ups.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Pack_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/Txt_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "host/disc/Disc.h"
#include "host/os/Options.h"
#include "host/os/Os.h"
#include "tools/bigfile/BigFileWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The heap must hold 64 MiB of loaded texts besides the file's buffers.
void BigHeap() {
  static bool done = false;
  if (done) return;
  done = true;
  host::Options o = host::GetOptions();
  if (o.mainArenaBytes < (512u << 20)) {
    o.mainArenaBytes = 512u << 20;
    host::SetOptions(o);
    host::os::Shut();
    host::os::Init();
    MemManager.Init();
  }
}

// Game-like data: words, numbers and runs, as scripts and tables look.
std::vector<unsigned char> SampleData(std::size_t n) {
  static const char* words[] = {"node", "matrix", "0.000000", "1.000000", "Material", "DB:>WORLD>", "texture",
                                "{", "}", "\n\t", "float", "link", "SetPos", "-12.5", "name", "    "};
  std::mt19937 rng(7);
  std::vector<unsigned char> out;
  out.reserve(n);
  while (out.size() < n) {
    const unsigned r = rng() % 100;
    if (r < 80) {
      const char* w = words[rng() % 16];
      out.insert(out.end(), w, w + std::strlen(w));
    } else if (r < 95) {
      out.push_back(static_cast<unsigned char>(rng()));
    } else {
      out.insert(out.end(), 8 + rng() % 40, static_cast<unsigned char>(rng()));
    }
  }
  out.resize(n);
  return out;
}

void BM_UnpackVsLz4(benchmark::State& state) {
  BigHeap();
  constexpr std::size_t kSize = 4u << 20;
  const std::vector<unsigned char> data = SampleData(kSize);
  std::vector<unsigned char> packed;
  {
    Pack_K packer(kSize);
    packer.Pack(data.data(), static_cast<long>(kSize), 0);
    packed.assign(packer.GetPackedData(), packer.GetPackedData() + packer.GetPackedSize());
  }
  std::vector<char> lz(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(kSize))));
  const int lzSize = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), lz.data(),
                                          static_cast<int>(kSize), static_cast<int>(lz.size()));
  std::vector<unsigned char> out(kSize);
  double engine = 0, reference = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    UnPack_K un(packed.data(), packed.size(), out.data(), out.size());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(un.IsValid());
    const int n = LZ4_decompress_safe(lz.data(), reinterpret_cast<char*>(out.data()), lzSize, static_cast<int>(kSize));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(n);
    engine += Seconds(t0, t1);
    reference += Seconds(t1, t2);
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["unpack_MiBps"] = kSize / (engine / it) / (1 << 20);
  state.counters["lz4_MiBps"] = kSize / (reference / it) / (1 << 20);
  state.counters["ratio"] = reference / engine;
  state.counters["packed_pct"] = 100.0 * static_cast<double>(packed.size()) / kSize;
  state.counters["lz4_pct"] = 100.0 * lzSize / kSize;
}
BENCHMARK(BM_UnpackVsLz4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same disc folder as the stream benchmark, so that both may run in one process.
struct LoadDisc {
  static constexpr std::size_t kResources = 20000;
  LoadDisc() {
    root = (std::filesystem::temp_directory_path() / "kalvu-bench-disc").string();
    std::filesystem::create_directories(root);
    path = root + "/BENCH.DRV";
    BigFileWriter w;
    w.SetMaxBlockSize(1u << 20);
    // 64 MiB in all: each record is its 24-byte header, 8 bytes of links and a text.
    const std::size_t each = (64u << 20) / kResources - 24 - 8 - 4;
    const std::vector<unsigned char> sample = SampleData(each + kResources);
    for (std::size_t i = 0; i < kResources; ++i) {
      const std::string text(sample.begin() + static_cast<long>(i), sample.begin() + static_cast<long>(i + each));
      w.AddRecord("Txt_K", "DB:>BENCH>R" + std::to_string(i), {}, BigFileWriter::TextData(text));
    }
    w.Save(path);
    size = std::filesystem::file_size(path);
    host::disc::Init(root.c_str());
  }
  std::string root, path;
  std::size_t size = 0;
};

void BM_LoadVsPlainRead(benchmark::State& state) {
  BigHeap();
  static LoadDisc disc;
  host::disc::Init(disc.root.c_str());
  Console_K* cons = new Console_K();
  gData.Cons = cons;
  cons->Init();
  gData.ClassMgr = new ClassManager_K();
  gData.ManipulatorMgr = new ManipulatorManager_K();
  StreamManager_K* sm = new StreamManager_K();
  gData.StreamMgr = sm;
  ClassManager_K& cm = *gData.ClassMgr;
  cm.RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  cm.RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
  cm.RegisterClass("StreamFile_K", "Manipulator_K", StreamFile_K::NewObject);
  auto* plain = static_cast<char*>(std::aligned_alloc(32, (disc.size + 31) & ~std::size_t{31}));
  double engine = 0, reference = 0;
  long loaded = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int fd = ::open(disc.path.c_str(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t n; total < disc.size && (n = ::read(fd, plain + total, 1u << 20)) > 0;)
      total += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(total);
    const auto t1 = Clock::now();
    auto* r = static_cast<StreamFile_K*>(cm.GetPtr(cm.NewObject(Name_K("StreamFile_K"), Name_K("BENCH"))));
    r->Start("BENCH.DRV", BaseObject_KHdl());
    while (r->GetStep() != StreamFile_K::IDLE) {
      sm->Thread();
      while (sm->HasWork() && r->GetStep() >= StreamFile_K::BLOCK) sm->Thread();
      sm->Update(1.0f);
      r->Update(1.0f);
    }
    const auto t2 = Clock::now();
    engine += Seconds(t1, t2);
    reference += Seconds(t0, t1);
    state.PauseTiming();
    loaded = static_cast<long>(cm.GetRecCount() - cm.GetFreeCount());
    cm.CheckHandles();  // nothing holds the texts: they all go
    state.ResumeTiming();
  }
  std::free(plain);
  state.counters["resources"] = static_cast<double>(loaded);
  state.counters["load_MiBps"] = disc.size / (engine / state.iterations()) / (1 << 20);
  state.counters["read_MiBps"] = disc.size / (reference / state.iterations()) / (1 << 20);
  state.counters["ratio"] = reference / engine;
  delete gData.ManipulatorMgr;
  gData.ManipulatorMgr = nullptr;
  delete gData.ClassMgr;
  gData.ClassMgr = nullptr;
  delete sm;
  gData.StreamMgr = nullptr;
  delete cons;
  gData.Cons = nullptr;
}
BENCHMARK(BM_LoadVsPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
