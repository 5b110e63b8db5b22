// A slot save through the save manager (the 67,584-byte slot written to a
// temporary file, flushed, renamed over the old one and the folder flushed)
// against a plain write(2) and fsync of the same bytes to one file, in
// alternating rounds (bench/Compare.h), on the wall clock: the flushes wait
// for the disk. The banner is written once, by the first save, as in play;
// with banner:1 every save finds it missing and writes its 61,600 bytes too
// (and the reference writes both pictures' bytes and the slot's).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/Heap.h"
#include "bench/TempDir.h"
#include "engine/platform/RVMcManager_K.h"
#include "host/flash/Flash.h"
#include "host/os/Options.h"

namespace {

constexpr long kSlot = 67584;

bool PlainWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void BM_SlotSaveVsWriteFsync(benchmark::State& state) {
  UseHeapOfAtLeast(24u << 20);
  TempDir dir("kalvu-bench-flash");
  const std::string flashDir = dir.Path() + "/flash";
  host::Options o = host::GetOptions();
  o.flash = flashDir;
  host::SetOptions(o);
  RVMcManager_K mc;
  mc.Init();

  std::vector<uint8_t> slot(kSlot);
  for (long i = 0; i < kSlot; ++i) slot[i] = static_cast<uint8_t>(i * 7 + i / 251);
  const bool everyBanner = state.range(0) != 0;
  // The reference writes what the save writes.
  std::vector<uint8_t> both;
  if (everyBanner) {
    both.resize(RVMcManager_K::kBannerBytes);
    RVMcManager_K::BuildBanner(both.data());
  }
  both.insert(both.end(), slot.begin(), slot.end());
  const std::string plain = dir.Path() + "/plain.bin";
  const std::string banner = flashDir + "/banner.bin";
  char name[] = "Save Game 1";
  bool ok = true;
  Compare(state, {.run = [&] { ok = PlainWrite(plain, both) && ok; }},
          {.run = [&] { ok = mc.SaveFile(name, slot.data(), kSlot) == 0 && ok; },
           .prepare =
               [&] {
                 if (everyBanner) std::filesystem::remove(banner);
               }},
          CompareClock::Wall);
  if (!ok) state.SkipWithError("a save failed");
  host::flash::Shut();
}

}  // namespace

BENCHMARK(BM_SlotSaveVsWriteFsync)
    ->ArgName("banner")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
