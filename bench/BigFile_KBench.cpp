// Big files: the engine's unpacker against LZ4's decompressor on the same
// data, and the loading of a 64 MiB big file of 20,000 small text resources
// against a plain read() of its bytes into a touched buffer, each pair in
// alternating rounds (bench/Compare.h).
//
// The loading run steps the stream manager by hand on the main thread, so it
// measures the disc reads and the loading work, not the thread's wake-ups.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/Heap.h"
#include "bench/TempDir.h"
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

// The heap must hold 64 MiB of loaded texts besides the file's buffers.
void BigHeap() { UseHeapOfAtLeast(512u << 20); }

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
  // One output buffer for both, so that both write to the same touched pages.
  std::vector<unsigned char> out(kSize);
  int lzOut = 0;
  bool unpacked = true;
  const auto lz4 = [&] {
    lzOut = LZ4_decompress_safe(lz.data(), reinterpret_cast<char*>(out.data()), lzSize, static_cast<int>(kSize));
  };
  const auto unpack = [&] {
    UnPack_K un(packed.data(), packed.size(), out.data(), out.size());
    unpacked = unpacked && un.IsValid() && un.GetUnPackedSize() == kSize;
  };
  Compare(state, {.run = lz4}, {.run = unpack});
  // Both gave the whole data back (checked apart from the timed runs).
  lz4();
  const bool lzRight = lzOut == static_cast<int>(kSize) && out == data;
  std::fill(out.begin(), out.end(), 0);
  unpack();
  const bool ourRight = unpacked && out == data;
  state.counters["packed_pct"] = 100.0 * static_cast<double>(packed.size()) / kSize;
  state.counters["lz4_pct"] = 100.0 * lzSize / kSize;
  if (!lzRight || !ourRight) state.SkipWithError("an unpacked output differs from the data");
}
BENCHMARK(BM_UnpackVsLz4)->Unit(benchmark::kMillisecond)->Iterations(31);

// The big file, written once into a folder of its own.
struct LoadDisc {
  static constexpr std::size_t kResources = 20000;
  LoadDisc() : dir("kalvu-bench-load") {
    root = dir.Path();
    if (root.empty()) return;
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
    if (!w.Save(path)) return;
    size = std::filesystem::file_size(path);
  }
  TempDir dir;
  std::string root, path;
  std::size_t size = 0;
};

// The reference reads the file's bytes in 1 MiB pieces into one buffer of its
// size; the engine side opens the big file and loads every resource in it.
// Between engine runs (untimed) a handle check drops the loaded texts. On the
// wall clock: the engine's reads are served by the disc drive's thread.
void BM_LoadVsPlainRead(benchmark::State& state) {
  BigHeap();
  static LoadDisc disc;
  if (disc.size == 0) {
    state.SkipWithError("the big file could not be written");
    return;
  }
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
  const std::size_t bufferSize = (disc.size + 31) & ~std::size_t{31};
  std::unique_ptr<char, decltype(&std::free)> plain(static_cast<char*>(std::aligned_alloc(32, bufferSize)), std::free);
  std::memset(plain.get(), 0x0E, bufferSize);
  const long before = static_cast<long>(cm.GetRecCount() - cm.GetFreeCount());
  long fewest = -1;
  std::size_t readBytes = 0;
  Compare(state,
          {.run =
               [&] {
                 const int fd = ::open(disc.path.c_str(), O_RDONLY);
                 std::size_t total = 0;
                 for (ssize_t n; fd >= 0 && total < disc.size && (n = ::read(fd, plain.get() + total, 1u << 20)) > 0;)
                   total += static_cast<std::size_t>(n);
                 if (fd >= 0) ::close(fd);
                 readBytes = total;
               }},
          {.run =
               [&] {
                 auto* r = static_cast<StreamFile_K*>(cm.GetPtr(cm.NewObject(Name_K("StreamFile_K"), Name_K("BENCH"))));
                 r->Start("BENCH.DRV", BaseObject_KHdl());
                 while (r->GetStep() != StreamFile_K::IDLE) {
                   sm->Thread();
                   while (sm->HasWork() && r->GetStep() >= StreamFile_K::BLOCK) sm->Thread();
                   sm->Update(1.0f);
                   r->Update(1.0f);
                 }
                 const long loaded = static_cast<long>(cm.GetRecCount() - cm.GetFreeCount()) - before;
                 if (fewest < 0 || loaded < fewest) fewest = loaded;
               },
           .prepare = [&] { cm.CheckHandles(); }},  // nothing holds the texts: they all go
          CompareClock::Wall);
  cm.CheckHandles();
  state.counters["resources"] = static_cast<double>(fewest);
  state.counters["file_MiB"] = static_cast<double>(disc.size) / (1 << 20);
  if (fewest < static_cast<long>(LoadDisc::kResources))
    state.SkipWithError("a load did not bring in every resource of the big file");
  if (readBytes != disc.size) state.SkipWithError("the plain read did not read the whole file");
  delete gData.ManipulatorMgr;
  gData.ManipulatorMgr = nullptr;
  delete gData.ClassMgr;
  gData.ClassMgr = nullptr;
  delete sm;
  gData.StreamMgr = nullptr;
  delete cons;
  gData.Cons = nullptr;
  host::disc::Shut();
}
BENCHMARK(BM_LoadVsPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace
