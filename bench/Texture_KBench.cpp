// Textures: preparing a 512 × 512 texture of each format for the GL as the
// device does (I8 untiled into rows of bytes, block-compressed tiles
// reordered into S3TC blocks, the other formats decoded to RGBA8 texels)
// against a memcpy of as many bytes as the GL upload then receives; and the CPU decode of block-compressed textures against libsquish's.
// Each benchmark alternates the two sides in every round, and its counter
// "speedup" is the reference's time over the engine's (goals: 0.3 for the
// preparation, 1.0 for the CPU decode).
#include <benchmark/benchmark.h>
#include <squish.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "host/gfx/Gfx.h"
#include "host/gfx/TexCodec.h"
#include "tools/bigfile/BitmapRecordWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace host::gfx;

constexpr long kSide = 512;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Tiled data of a format: random texels, or for CMPR a photograph-like
// gradient block-compressed by the tools' encoder.
std::vector<uint8_t> Tiled(uint8_t format) {
  std::mt19937 rng(17);
  if (format == kTexCMPR) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(kSide * kSide) * 4);
    for (long y = 0; y < kSide; ++y)
      for (long x = 0; x < kSide; ++x) {
        uint8_t* p = &rgba[static_cast<std::size_t>((y * kSide + x) * 4)];
        p[0] = static_cast<uint8_t>(x / 2), p[1] = static_cast<uint8_t>(y / 2), p[2] = static_cast<uint8_t>((x ^ y) & 255);
        p[3] = 255;
      }
    return BitmapRecordWriter::EncodeCMPR(rgba.data(), kSide, kSide);
  }
  std::vector<uint8_t> data(TexBufferSize(format, kSide, kSide));
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  return data;
}

// One side of a round, timed.
template <class F>
double Time(F&& f) {
  const auto t0 = Clock::now();
  f();
  return Seconds(t0, Clock::now());
}

// format: the console's texture format; s3tc: block-compressed tiles become
// S3TC blocks (else they are decoded on the CPU).
void BM_TexturePrepareVsMemcpy(benchmark::State& state, uint8_t format, bool s3tc) {
  const std::vector<uint8_t> tiled = Tiled(format);
  std::vector<uint8_t> out(static_cast<std::size_t>(kSide * kSide) * 4);
  uint8_t palette[256][4];
  std::vector<uint8_t> tlut(256 * 2);
  for (std::size_t i = 0; i < tlut.size(); ++i) tlut[i] = static_cast<uint8_t>(i * 13);
  const bool ci = format == kTexC4 || format == kTexC8;
  // What the upload receives: the reference copies as many bytes.
  const std::size_t uploaded = format == kTexCMPR && s3tc ? Dxt1Size(kSide, kSide)
                               : format == kTexI8         ? static_cast<std::size_t>(kSide * kSide)
                                                          : out.size();
  const std::vector<uint8_t> source(uploaded, 7);
  std::vector<uint8_t> copy(uploaded);
  double engine = 0, reference = 0;
  long round = 0;
  for (auto _ : state) {
    auto prepare = [&] {
      if (format == kTexCMPR && s3tc) {
        CmprToDxt1(tiled.data(), tiled.size(), kSide, kSide, out.data());
      } else if (format == kTexI8) {
        UntileI8(tiled.data(), tiled.size(), kSide, kSide, out.data());
      } else {
        // The palette is decoded at each upload, with the texture.
        if (ci) DecodeTlut(tlut.data(), tlut.size(), kTlutRGB5A3, format == kTexC4 ? 16 : 256, palette);
        DecodeToRgba8(format, tiled.data(), tiled.size(), kSide, kSide, ci ? palette : nullptr, out.data());
      }
      benchmark::DoNotOptimize(out.data());
    };
    auto memcpyRef = [&] {
      std::memcpy(copy.data(), source.data(), uploaded);
      benchmark::DoNotOptimize(copy.data());
    };
    if (round++ % 2) {
      engine += Time(prepare);
      reference += Time(memcpyRef);
    } else {
      reference += Time(memcpyRef);
      engine += Time(prepare);
    }
    benchmark::ClobberMemory();
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engine / it * 1e6;
  state.counters["reference_us"] = reference / it * 1e6;
  state.counters["speedup"] = reference / engine;
}
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, I8, kTexI8, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, RGB565, kTexRGB565, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, RGB5A3, kTexRGB5A3, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, RGBA8, kTexRGBA8, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, C4, kTexC4, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, C8, kTexC8, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, CMPR, kTexCMPR, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TexturePrepareVsMemcpy, CMPR_CPU, kTexCMPR, false)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CmprDecodeVsSquish(benchmark::State& state) {
  const std::vector<uint8_t> tiled = Tiled(kTexCMPR);
  std::vector<uint8_t> dxt(Dxt1Size(kSide, kSide));
  CmprToDxt1(tiled.data(), tiled.size(), kSide, kSide, dxt.data());
  std::vector<uint8_t> mine(static_cast<std::size_t>(kSide * kSide) * 4), theirs(mine.size());
  double engine = 0, reference = 0;
  long round = 0;
  for (auto _ : state) {
    auto ours = [&] {
      DecodeToRgba8(kTexCMPR, tiled.data(), tiled.size(), kSide, kSide, nullptr, mine.data());
      benchmark::DoNotOptimize(mine.data());
    };
    auto squishSide = [&] {
      squish::DecompressImage(theirs.data(), static_cast<int>(kSide), static_cast<int>(kSide), dxt.data(), squish::kDxt1);
      benchmark::DoNotOptimize(theirs.data());
    };
    if (round++ % 2) {
      engine += Time(ours);
      reference += Time(squishSide);
    } else {
      reference += Time(squishSide);
      engine += Time(ours);
    }
    benchmark::ClobberMemory();
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engine / it * 1e6;
  state.counters["reference_us"] = reference / it * 1e6;
  state.counters["speedup"] = reference / engine;
  state.counters["same"] = mine == theirs ? 1 : 0;
}
BENCHMARK(BM_CmprDecodeVsSquish)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
