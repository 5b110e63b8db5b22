// The second memory bank and the host mixer against plain references:
//  - 2,048 blocks of mixed sizes taken, half of them freed and taken anew
//    three times, then all freed, with the ageing walk every 256 operations,
//    against glibc malloc and free of the same sizes in the same order;
//  - one 5 ms audio frame of 35 ADPCM voices at mixed rates (16 to 48 kHz)
//    mixed to 32 kHz stereo, against a plain loop that decodes the same
//    frames and resamples them with SDL_AudioStream before mixing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/Exception_K.h"
#include "engine/platform/AramManager_K.h"
#include "host/audio/Adpcm.h"
#include "host/audio/Audio.h"
#include "tools/audio/AdpcmEncoder.h"

namespace {

// Slot i takes a block of size, or (size 0) gives its block back.
struct BlockOp {
  int slot;
  long size;
};

// 2,048 blocks taken, then three rounds of half of them freed at random and
// taken anew (which leaves holes for the first fit), then all freed.
std::vector<BlockOp> MakeBlockTrace() {
  std::mt19937 rng(2048);
  const auto size = [&rng]() -> long {
    const unsigned r = rng() % 100;
    return r < 60 ? 1 + rng() % 1024 : (r < 95 ? 1024 + rng() % 16384 : 16384 + rng() % 65536);
  };
  std::vector<BlockOp> ops;
  std::vector<int> slots(2048);
  for (int i = 0; i < 2048; ++i) {
    slots[static_cast<std::size_t>(i)] = i;
    ops.push_back({i, size()});
  }
  for (int round = 0; round < 3; ++round) {
    std::shuffle(slots.begin(), slots.end(), rng);
    for (int i = 0; i < 1024; ++i) ops.push_back({slots[static_cast<std::size_t>(i)], 0});
    for (int i = 0; i < 1024; ++i) ops.push_back({slots[static_cast<std::size_t>(i)], size()});
  }
  std::shuffle(slots.begin(), slots.end(), rng);
  for (int s : slots) ops.push_back({s, 0});
  return ops;
}

void BM_AramBlocksVsMalloc(benchmark::State& state) {
  ExceptionLog_K::SetEcho(false);
  const std::vector<BlockOp> ops = MakeBlockTrace();
  std::vector<uint8_t> bank(256u << 20);
  auto* arena = new AramManager_K;
  arena->Init(bank.data(), bank.data() + bank.size());
  std::vector<short> handles(2048);
  std::vector<void*> pointers(2048);
  long refused = 0;
  Compare(state,
          {.run =
               [&] {
                 for (const BlockOp& op : ops) {
                   void*& p = pointers[static_cast<std::size_t>(op.slot)];
                   if (op.size)
                     p = std::malloc(static_cast<std::size_t>(op.size));
                   else
                     std::free(p);
                   benchmark::DoNotOptimize(p);
                 }
               }},
          {.run = [&] {
            long n = 0;
            for (const BlockOp& op : ops) {
              short& h = handles[static_cast<std::size_t>(op.slot)];
              if (op.size) {
                h = arena->AllocBlock(op.size, -1, -1);
                refused += h < 0;
              } else {
                arena->FreeBlock(h);
              }
              // The ageing walk once a frame, a frame being 256 operations.
              if (++n % 256 == 0) arena->Update(0.016f);
            }
          }});
  state.counters["refused"] = static_cast<double>(refused);
  delete arena;
  ExceptionLog_K::SetEcho(true);
}
BENCHMARK(BM_AramBlocksVsMalloc)->Iterations(15)->Unit(benchmark::kMicrosecond);

constexpr int kVoices = 35;
const uint32_t kRates[] = {16000, 22050, 24000, 32000, 44100, 48000, 11025};

struct Voiced {
  std::vector<AdpcmSound> sounds;
  std::vector<host::audio::VoiceId> voices;
};

// Two seconds of a tone per voice, looping, on voices of the host library.
Voiced StartVoices() {
  Voiced v;
  for (int i = 0; i < kVoices; ++i) {
    const uint32_t rate = kRates[i % 7];
    std::vector<int16_t> pcm(rate * 2);
    for (std::size_t n = 0; n < pcm.size(); ++n)
      pcm[n] = static_cast<int16_t>(3000 * std::sin(6.2831853 * (110.0 + 20.0 * i) * double(n) / rate));
    v.sounds.push_back(EncodeAdpcm(pcm, rate, true, 0));
  }
  for (int i = 0; i < kVoices; ++i) {
    const AdpcmSound& s = v.sounds[static_cast<std::size_t>(i)];
    const host::audio::VoiceId id = host::audio::AcquireVoice(30, nullptr);
    const uint64_t base = 2 * reinterpret_cast<uintptr_t>(s.data.data());
    host::audio::VoiceAdpcm adpcm;
    std::copy(s.coefs, s.coefs + 16, adpcm.coefs);
    adpcm.predScale = s.predScale;
    host::audio::SetVoiceAdpcm(id, adpcm);
    host::audio::VoiceAddr addr;
    addr.loopFlag = 1;
    addr.loopAddr = base + s.loopStart;
    addr.endAddr = base + s.loopEnd;
    addr.currentAddr = base + s.initial;
    host::audio::SetVoiceAddr(id, addr);
    host::audio::SetVoiceAdpcmLoop(id, {s.loopPredScale, s.loopYn1, s.loopYn2});
    host::audio::SetVoiceSrcRatio(id, static_cast<float>(s.rate) / host::audio::kMixRate);
    host::audio::MixInitChannel(id, -60, (i * 37) % 128, 64);
    host::audio::SetVoiceState(id, host::audio::VoiceState::Running);
    v.voices.push_back(id);
  }
  return v;
}

void BM_MixerVsAudioStream(benchmark::State& state) {
  host::audio::Init(true);
  host::audio::RegisterFrameCallback(host::audio::MixUpdateSettings);
  const Voiced v = StartVoices();
  int16_t out[2 * host::audio::kAudioFrame];
  // The reference: per voice a decoder cursor and a converter to 32 kHz.
  struct Plain {
    SDL_AudioStream* stream;
    std::size_t at = 0;  // next sample to decode
    int16_t yn1 = 0, yn2 = 0;
    float left, right;
  };
  std::vector<Plain> plain;
  for (int i = 0; i < kVoices; ++i) {
    const float angle = static_cast<float>((i * 37) % 128) / 127.0f * 1.5707964f;
    const float g = std::pow(10.0f, -60.0f / 200.0f);
    plain.push_back({SDL_NewAudioStream(AUDIO_S16SYS, 1, static_cast<int>(v.sounds[static_cast<std::size_t>(i)].rate),
                                        AUDIO_S16SYS, 1, host::audio::kMixRate),
                     0, 0, 0, g * std::cos(angle), g * std::sin(angle)});
  }
  float mix[2 * host::audio::kAudioFrame];
  int16_t decoded[host::audio::kFrameSamples * 8];
  int16_t converted[host::audio::kAudioFrame];
  constexpr int kFramesPerRun = 20;  // a run outlasts the clock's noise
  const auto plainFrame = [&] {
                 std::fill(std::begin(mix), std::end(mix), 0.0f);
                 for (int i = 0; i < kVoices; ++i) {
                   Plain& p = plain[static_cast<std::size_t>(i)];
                   const AdpcmSound& s = v.sounds[static_cast<std::size_t>(i)];
                   // Enough input for one output frame, in whole ADPCM frames.
                   while (SDL_AudioStreamAvailable(p.stream) < static_cast<int>(sizeof converted)) {
                     const std::size_t frames = 4;
                     if ((p.at / 14 + frames) * 8 > s.data.size()) p.at = 0;
                     host::audio::DecodeAdpcm(s.data.data() + p.at / 14 * 8, frames * 14, s.coefs, p.yn1, p.yn2, decoded);
                     p.yn1 = decoded[frames * 14 - 1];
                     p.yn2 = decoded[frames * 14 - 2];
                     p.at += frames * 14;
                     SDL_AudioStreamPut(p.stream, decoded, static_cast<int>(frames * 14 * sizeof(int16_t)));
                   }
                   SDL_AudioStreamGet(p.stream, converted, sizeof converted);
                   for (int n = 0; n < host::audio::kAudioFrame; ++n) {
                     mix[2 * n] += converted[n] * p.left;
                     mix[2 * n + 1] += converted[n] * p.right;
                   }
                 }
                 for (int n = 0; n < 2 * host::audio::kAudioFrame; ++n)
                   out[n] = static_cast<int16_t>(std::clamp(mix[n], -32768.0f, 32767.0f));
                 benchmark::DoNotOptimize(out);
  };
  Compare(state,
          {.run =
               [&] {
                 for (int f = 0; f < kFramesPerRun; ++f) plainFrame();
               },
           .units = kFramesPerRun},
          {.run =
               [&] {
                 for (int f = 0; f < kFramesPerRun; ++f) {
                   host::audio::MixFrames(out, 1);
                   benchmark::DoNotOptimize(out);
                 }
               },
           .units = kFramesPerRun});
  for (Plain& p : plain) SDL_FreeAudioStream(p.stream);
  host::audio::Quit();
}
BENCHMARK(BM_MixerVsAudioStream)->Iterations(51)->Unit(benchmark::kMicrosecond);

}  // namespace
