// A 60 s stereo music piece streamed as the game plays it: the stream
// manager's 32 KB reads through the disc, the copies into the arena, the
// swaps of the voices' halves and the mix of 60 s of output, against a plain
// read() of the same file into memory, its two channels laid out apart and
// mixed by two voices over the same 60 s in the same steps. Both sides mix
// the same frames; the stream's part is what the engine side adds. Both
// outputs are compared (the same tone on each side, sample for sample up to
// the mixer's level).
//
// Apart from the timed rounds, the piece plays once more at the pace of the
// game's frames with the disc throttled to a slow console drive: every half
// must have landed before its voice reaches it, so that what is heard is the
// piece itself, never a stale or empty half.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Compare.h"
#include "bench/TempDir.h"
#include "engine/core/Exception_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/GCSndStream_K.h"
#include "engine/platform/GCSoundManager_K.h"
#include "engine/program/Globals.h"
#include "host/audio/Audio.h"
#include "host/disc/Disc.h"
#include "host/os/Options.h"
#include "tools/audio/StreamWriters.h"

namespace {

namespace au = host::audio;

constexpr uint32_t kRate = 32000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSeconds = 60;
// Tones of whole periods over the piece, one a side.
constexpr double kLeftHz = 250.0, kRightHz = 375.0;
// A slow drive: a quarter of a console's (about 3 MB/s).
constexpr uint32_t kSlowDrive = 768 * 1024;

std::vector<int16_t> Tone(std::size_t n, double hz) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(9000.0 * std::sin(6.283185307 * hz * double(i) / kRate)));
  return s;
}

uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

struct Piece {
  Piece() : dir("kalvu-bench-music") {
    if (dir.Path().empty()) return;
    const std::size_t blocks = (std::size_t(kSeconds) * kRate + kVaiBlockSamples - 1) / kVaiBlockSamples;
    const std::size_t n = blocks * kVaiBlockSamples;
    bytes = WriteVai(Tone(n, kLeftHz), Tone(n, kRightHz), kRate);
    std::filesystem::create_directories(dir.Path() + "/MUSIC");
    path = dir.Path() + "/MUSIC/LONG.VAI";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ok = static_cast<bool>(out);
  }
  TempDir dir;
  std::string path;
  std::vector<uint8_t> bytes;
  bool ok = false;
};

void Append(std::vector<int16_t>& heard) {
  const std::vector<int16_t> out = au::TakeOutput();
  heard.insert(heard.end(), out.begin(), out.end());
}

// The console's sound manager over a stream manager stepped with the frames,
// an arena and the headless mix.
struct Streaming {
  Streaming() {
    storage.resize(1u << 20);
    arena.Init(storage.data(), storage.data() + storage.size());
    gData.XRamMgr = &arena;
    gData.StreamMgr = &sm;
    mgr = std::make_unique<GCSoundManager_K>();
    gData.SoundMgr = mgr.get();
    mgr->Init();
  }
  ~Streaming() {
    mgr->StopMusic(0.0f);
    for (int i = 0; i < 8; ++i) Frame(kFrame);
    mgr->Shut();
    mgr.reset();
    gData.SoundMgr = nullptr;
    gData.StreamMgr = nullptr;
    gData.XRamMgr = nullptr;
  }
  void Frame(float dt) {
    sm.Thread();
    sm.Update(dt);
    mgr->Update(dt);
  }
  // Plays the piece to its end; false when it never started or ran on. With
  // heard, the output is taken frame by frame into it: the headless buffer
  // alone keeps only the last 10 to 20 s, less than the piece.
  bool Play(bool paced, std::vector<int16_t>* heard = nullptr) {
    au::TakeOutput();
    mgr->PlayMusic("MUSIC\\LONG", 0, 0.0f, 0.0f);
    if (!mgr->IsMusicPlaying()) return false;
    const auto begun = std::chrono::steady_clock::now();
    const int limit = (kSeconds + 5) * 60;
    int f = 0;
    for (; f < limit && mgr->IsMusicPlaying(); ++f) {
      if (paced) std::this_thread::sleep_until(begun + std::chrono::duration<double>(f * double(kFrame)));
      Frame(kFrame);
      if (heard) Append(*heard);
    }
    return f < limit;
  }
  std::vector<uint8_t> storage;
  AramManager_K arena;
  StreamManager_K sm;
  std::unique_ptr<GCSoundManager_K> mgr;
};

// The same piece read whole with read(), its channels apart, mixed by two
// plain voices in the same frames. Each 16 KB block of a channel starts from
// an empty history (a voice enters it as it loops), so each voice is aimed
// at its next block as it enters one, as the stream's voices are.
struct Plain {
  explicit Plain(const Piece& p) : piece(p) {
    blocks = U32(p.bytes, 4) / 2 / kVaiBlock;
    // A silent block after the last, where the voices go once the piece ends.
    channels[0].assign((blocks + 1) * kVaiBlock, 0);
    channels[1].assign((blocks + 1) * kVaiBlock, 0);
    file.resize(p.bytes.size());
  }
  bool Read() {
    const int fd = ::open(piece.path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::size_t total = 0;
    for (ssize_t n; total < file.size() && (n = ::read(fd, file.data() + total, file.size() - total)) > 0;)
      total += static_cast<std::size_t>(n);
    ::close(fd);
    for (std::size_t b = 0; b < blocks; ++b)
      for (int c = 0; c < 2; ++c)
        std::memcpy(channels[c].data() + b * kVaiBlock, file.data() + kVaiHeaderBytes + (2 * b + c) * kVaiBlock,
                    kVaiBlock);
    return total == file.size();
  }
  uint64_t BlockNibble(int c, std::size_t b) const {
    return 2 * (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(channels[c].data())) + b * kVaiBlock);
  }
  // Aims the voice from block b: its end, and the next block to loop into
  // with that block's header and an empty history.
  void Aim(au::VoiceId v, int c, std::size_t b) {
    au::SetVoiceEndAddr(v, BlockNibble(c, b + 1) - 1);
    au::SetVoiceLoopAddr(v, BlockNibble(c, b + 1) + 2);
    au::VoiceAdpcmLoop loop;
    loop.predScale = channels[c][(b + 1) * kVaiBlock];
    au::SetVoiceAdpcmLoop(v, loop);
  }
  void Play(std::vector<int16_t>* heard = nullptr) {
    au::TakeOutput();
    au::VoiceId v[2];
    std::size_t at[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
      v[c] = au::AcquireVoice(31, nullptr);
      au::SetVoiceType(v[c], au::kVoiceStream);
      au::VoiceAdpcm a;
      for (int k = 0; k < 16; ++k) a.coefs[k] = static_cast<int16_t>(U16(file, 0x0C + 0x20 * c + 2 * k));
      a.predScale = U16(file, 0x404C + 2 * c);
      au::SetVoiceAdpcm(v[c], a);
      au::SetVoiceSrcRatio(v[c], 1.0f);
      au::VoiceAddr addr;
      addr.loopFlag = 1;
      addr.currentAddr = BlockNibble(c, 0) + 2;
      au::SetVoiceAddr(v[c], addr);
      Aim(v[c], c, 0);
      au::MixInitChannel(v[c], 0, c == 0 ? 0 : 127, 127);
      au::SetVoiceState(v[c], au::VoiceState::Running);
    }
    au::MixUpdateSettings();
    for (bool playing = true; playing;) {
      au::Advance(kFrame);
      if (heard) Append(*heard);
      playing = false;
      for (int c = 0; c < 2; ++c) {
        const std::size_t b = (au::GetVoiceCurrentAddr(v[c]) - BlockNibble(c, 0)) / (2 * kVaiBlock);
        if (b >= blocks) {
          au::SetVoiceState(v[c], au::VoiceState::Stopped);
          continue;
        }
        playing = true;
        if (b != at[c]) Aim(v[c], c, at[c] = b);
      }
    }
    for (au::VoiceId id : v) {
      au::MixReleaseChannel(id);
      au::FreeVoice(id);
    }
  }
  const Piece& piece;
  std::size_t blocks = 0;
  std::vector<uint8_t> file;
  std::vector<uint8_t> channels[2];
};

// How far one side's output strays from the tone it should carry, relative
// to the tone's level, over the span where both sides sound; and how many
// frames it holds.
struct Heard {
  double stray[2] = {1, 1};
  std::size_t frames = 0;
};

Heard Listen(const std::vector<int16_t>& out) {
  Heard h;
  std::size_t first = 0;
  while (first + 1 < out.size() && std::abs(out[first]) <= 8 && std::abs(out[first + 1]) <= 8) first += 2;
  const std::size_t frames = (out.size() - first) / 2;
  h.frames = frames;
  for (int c = 0; c < 2; ++c) {
    // Fit a * sin + b * cos of the side's frequency, then measure the rest.
    const double w = 6.283185307 * (c == 0 ? kLeftHz : kRightHz) / kRate;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0, yy = 0;
    const std::size_t n = frames > 2 * kRate ? frames - kRate : frames;  // the tail may fade
    for (std::size_t i = 0; i < n; ++i) {
      const double y = out[first + 2 * i + c], s = std::sin(w * double(i)), k = std::cos(w * double(i));
      ss += s * s, sc += s * k, cc += k * k, ys += y * s, yc += y * k, yy += y * y;
    }
    const double det = ss * cc - sc * sc;
    if (det == 0 || yy == 0) continue;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    const double fitted = a * ys + b * yc;
    h.stray[c] = std::sqrt(std::max(0.0, yy - fitted) / yy);
  }
  return h;
}

void BM_MusicStreamVsRead(benchmark::State& state) {
  static Piece piece;
  if (!piece.ok) {
    state.SkipWithError("the piece could not be written");
    return;
  }
  host::Options options = host::GetOptions();
  options.headless = true;
  host::SetOptions(options);
  ExceptionLog_K::SetEcho(false);
  host::disc::Init(piece.dir.Path().c_str());
  Heard engineHeard, plainHeard, slowHeard;
  bool played = true, read = true;
  {
    Streaming streaming;
    Plain plain(piece);
    Compare(state, {.run = [&] {
              read = plain.Read() && read;
              plain.Play();
            }},
            {.run = [&] { played = streaming.Play(false) && played; }});
    // The outputs of one more run of each, checked apart from the timing.
    std::vector<int16_t> out;
    played = streaming.Play(false, &out) && played;
    engineHeard = Listen(out);
    out.clear();
    plain.Play(&out);
    plainHeard = Listen(out);
    out.clear();
    // At the frames' pace, on a slow drive.
    host::disc::SetReadRate(kSlowDrive);
    played = streaming.Play(true, &out) && played;
    slowHeard = Listen(out);
    host::disc::SetReadRate(0);
  }
  host::disc::Shut();
  ExceptionLog_K::SetEcho(true);
  state.counters["stray_engine"] = std::max(engineHeard.stray[0], engineHeard.stray[1]);
  state.counters["stray_plain"] = std::max(plainHeard.stray[0], plainHeard.stray[1]);
  state.counters["stray_slow_drive"] = std::max(slowHeard.stray[0], slowHeard.stray[1]);
  // What each side was heard for, in output frames (the piece: 1,921,024).
  state.counters["frames_engine"] = double(engineHeard.frames);
  state.counters["frames_plain"] = double(plainHeard.frames);
  state.counters["frames_slow_drive"] = double(slowHeard.frames);
  if (!read) state.SkipWithError("the plain read did not read the whole piece");
  if (!played) state.SkipWithError("the streamed piece did not play to its end");
  const auto frameGap = [](std::size_t a, std::size_t b) { return a > b ? a - b : b - a; };
  // Both sides hold the whole piece (the stream may end up to a frame later)
  // and carry the piece's tones: what strays from them is the ADPCM's noise.
  for (const Heard* h : {&engineHeard, &slowHeard})
    if (frameGap(h->frames, plainHeard.frames) > 2 * kRate / 60 || h->stray[0] > 0.02 || h->stray[1] > 0.02)
      state.SkipWithError("the streamed piece is not the piece read whole");
  if (plainHeard.stray[0] > 0.02 || plainHeard.stray[1] > 0.02) state.SkipWithError("the plain mix is not the piece");
}
BENCHMARK(BM_MusicStreamVsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
