/*
 * Mixes a fixed table of voices into 16-bit stereo, one 5 ms frame at a time. A frame runs the
 * registered callback, then each voice in use steps through its source at its own rate,
 * interpolates between two held samples and adds to a float sum that is clamped at the end. The
 * SDL callback pulls frames from its own thread; headless, Advance makes them. Mixer setters write
 * a voice's pending channel, which is not heard until MixUpdateSettings copies it to the live one.
 */
#include "host/audio/Audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "host/audio/Adpcm.h"

namespace host::audio {

namespace {

// One slot of the voice table. The output is interpolated from s0 to s1, and frac is the position
// between them, from 0 up to but not including 1 once a step is done.
struct Voice {
  uint32_t generation = 1;
  bool used = false;
  int priority = 0;
  DropCallback drop = nullptr;
  int type = kVoiceNormal;
  VoiceState state = VoiceState::Stopped;
  VoiceAddr addr;
  // A normal voice's new end and loop wait here until it crosses its present end.
  uint64_t pendingEnd = 0, pendingLoop = 0;
  bool hasPendingEnd = false, hasPendingLoop = false;
  VoiceAdpcm adpcm;
  VoiceAdpcmLoop loop;
  // The decoder's state has to outlive a call, since a header is read only at the start of a frame
  // and the history feeds the next prediction.
  uint8_t header = 0;
  int16_t yn1 = 0, yn2 = 0;
  float ratio = 1.0f;
  float frac = 0.0f;
  int16_t s0 = 0, s1 = 0;
  bool primed = false;
  MixChannel pending, live;
};

// The whole library's state; every entry point holds its lock.
struct State {
  std::recursive_mutex lock;
  Voice voices[kNbVoices];
  FrameCallback frame = nullptr;
  OutputMode mode = OutputMode::Stereo;
  bool open = false, headless = true;
  SDL_AudioDeviceID device = 0;
  double due = 0.0;  // headless: samples of time not mixed yet
  std::vector<int16_t> output;
  std::vector<int16_t> spare;  // the device's: samples of the last frame not yet taken
  std::size_t spareAt = 0;
};

State& S() {
  static State s;
  return s;
}

// Keeps the headless buffer to about 20 s (tests read a few seconds at a
// time); older samples go. Its room is taken once at start: grown as it
// fills, it was copied and its new pages faulted in during the frames.
constexpr std::size_t kMaxOutput = static_cast<std::size_t>(kMixRate) * 2 * 20;
// Advance appends whole frames before it trims, so one second is added to the limit: 1,280,000 +
// 64,000 samples.
constexpr std::size_t kOutputRoom = kMaxOutput + static_cast<std::size_t>(kMixRate) * 2;

// A handle holds the slot number plus one in its low byte and the generation above it: slot 3 in
// generation 2 is 0x204. A low byte of 0 wraps to a huge index and is refused. The caller holds
// the lock, as the returned pointer is into the shared table.
Voice* Find(VoiceId id) {
  const uint32_t index = (id & 0xFF) - 1;
  if (id == kNoVoice || index >= static_cast<uint32_t>(kNbVoices)) return nullptr;
  Voice& v = S().voices[index];
  return v.used && v.generation == (id >> 8) ? &v : nullptr;
}

VoiceId IdOf(const Voice& v) {
  return static_cast<VoiceId>((v.generation << 8) | static_cast<uint32_t>(&v - S().voices + 1));
}

// Two nibbles share a byte, so half the nibble address is the address in this process's memory.
uint8_t ByteAt(uint64_t nibble) { return *reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(nibble / 2)); }

// The next input sample of a running voice; 0 once it has stopped.
int16_t NextSample(Voice& v) {
  if (v.state != VoiceState::Running) return 0;
  uint64_t a = v.addr.currentAddr;
  int16_t s = 0;
  if (v.addr.format == kFormatPcm16) {
    s = *reinterpret_cast<const int16_t*>(static_cast<uintptr_t>(a * 2));
  } else {
    // Nibble 32 starts a frame: byte 16 is its header and the first sample is at nibble 34, the
    // high half of byte 17.
    if (a % kFrameNibbles == 0) {
      v.header = ByteAt(a);
      a += 2;
    }
    const uint8_t byte = ByteAt(a);
    s = AdpcmSample(a & 1 ? byte & 0xF : byte >> 4, v.header, v.adpcm.coefs, v.yn1, v.yn2);
  }
  ++a;
  if (v.type == kVoiceStream) {
    // A stream voice turns at its end only when it reaches it: after a loop
    // into a later part of its buffer it plays on until it is re-aimed.
    if (a == v.addr.endAddr + 1) {
      a = v.addr.loopAddr;
      // Needed when the loop address lies inside a frame, because the fetch above reads a header
      // only at a frame's start.
      v.header = static_cast<uint8_t>(v.loop.predScale);
      v.yn1 = v.loop.yn1;
      v.yn2 = v.loop.yn2;
    }
  } else if (a > v.addr.endAddr) {
    // The new end is put in place before the second test: if it lies further on, the voice plays
    // straight through to it without looping or stopping.
    if (v.hasPendingEnd) v.addr.endAddr = v.pendingEnd;
    if (v.hasPendingLoop) v.addr.loopAddr = v.pendingLoop;
    v.hasPendingEnd = v.hasPendingLoop = false;
    if (a > v.addr.endAddr) {
      if (v.addr.loopFlag) {
        // The loop context: the header and history the loop start was
        // encoded with.
        a = v.addr.loopAddr;
        v.header = static_cast<uint8_t>(v.loop.predScale);
        v.yn1 = v.loop.yn1;
        v.yn2 = v.loop.yn2;
      } else {
        // The sample just read is still returned; zeros begin with the next call.
        v.state = VoiceState::Stopped;
      }
    }
  }
  v.addr.currentAddr = a;
  return s;
}

float Gain(const MixChannel& c) { return c.mute ? 0.0f : DbToGain(c.input); }

// A voice without a live channel does not advance, so it waits at its place until
// MixUpdateSettings brings one in. A muted voice does advance, at zero gain.
void MixVoice(Voice& v, float* mix) {
  if (v.state != VoiceState::Running || !v.live.used) return;
  if (!v.primed) {
    // Two samples are fetched ahead, so the voice's current address runs in front of what is being
    // heard.
    v.s0 = NextSample(v);
    v.s1 = NextSample(v);
    v.frac = 0.0f;
    v.primed = true;
  }
  const float g = Gain(v.live) / 32768.0f;
  float left = g, right = g;
  if (S().mode != OutputMode::Mono) {
    // Constant power across the pan; the surround span moves the image front
    // to back, which the stereo downmix keeps at the same power.
    // 0 is left, 64 the centre and 127 right.
    const int pan = std::clamp(v.live.pan, 0, 127);
    // The two halves have different step counts, 64 and 63, so each gets its own slope: 0 gives 0,
    // 64 gives a quarter of pi and 127 gives half of pi. At the centre both sides get about 0.707,
    // whose squares add up to 1.
    const float angle = pan <= 64 ? static_cast<float>(pan) / 64.0f * 0.7853982f
                                  : 0.7853982f + static_cast<float>(pan - 64) / 63.0f * 0.7853982f;
    left = g * std::cos(angle);
    right = g * std::sin(angle);
  }
  for (int i = 0; i < kAudioFrame; ++i) {
    const float s = static_cast<float>(v.s0) + static_cast<float>(v.s1 - v.s0) * v.frac;
    mix[2 * i] += s * left;
    mix[2 * i + 1] += s * right;
    v.frac += v.ratio;
    // At a ratio of 1.5 the source moves by one sample, then by two, and so on. At a ratio of 0 it
    // holds its sample.
    while (v.frac >= 1.0f) {
      v.frac -= 1.0f;
      v.s0 = v.s1;
      v.s1 = NextSample(v);
    }
    // A stopped voice is fed zeros, so once both held samples are zero the rest of the frame would
    // add nothing.
    if (v.state != VoiceState::Running && v.s0 == 0 && v.s1 == 0) break;
  }
}

// One audio frame into out (2 × kAudioFrame samples).
void MixOneFrame(int16_t* out) {
  State& s = S();
  // The callback comes before the mix, so settings it commits already count in this frame.
  if (s.frame) s.frame();
  float mix[2 * kAudioFrame] = {};
  for (Voice& v : s.voices)
    if (v.used) MixVoice(v, mix);
  // Voices may add up beyond full scale: a sum of 1.5 would be 49152 and is held to 32767 instead
  // of wrapping.
  for (int i = 0; i < 2 * kAudioFrame; ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * 32768.0f, -32768.0f, 32767.0f)));
}

// A request need not be a whole number of frames. One for 1024 samples takes three frames of 320
// and 64 samples of a fourth, whose other 256 wait in spare for the next request.
void DeviceCallback(void*, Uint8* stream, int len) {
  State& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  auto* out = reinterpret_cast<int16_t*>(stream);
  std::size_t want = static_cast<std::size_t>(len) / sizeof(int16_t);
  while (want > 0) {
    if (s.spareAt >= s.spare.size()) {
      s.spare.assign(2 * kAudioFrame, 0);
      MixOneFrame(s.spare.data());
      s.spareAt = 0;
    }
    const std::size_t n = std::min(want, s.spare.size() - s.spareAt);
    std::copy_n(s.spare.data() + s.spareAt, n, out);
    s.spareAt += n;
    out += n;
    want -= n;
  }
}

// Moving to the next generation is what makes handles already given out stale. It keeps to 24
// bits, the room it has in a handle, and skips 0 when it wraps.
void Reset(Voice& v) {
  const uint32_t generation = v.generation + 1;
  v = Voice();
  v.generation = generation & 0xFFFFFF ? generation & 0xFFFFFF : 1;
}

// ALSA's library writes each failure of its device search on the error
// output (eight lines on a machine without a sound card) before SDL gives
// up; the one line below says the same. SDL opens the library itself, by
// this name, so the handler set here is the one its calls meet; a machine
// without the library has nothing to silence.
void SayNothing(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static bool done = false;
  if (done) return;
  done = true;
  // The library is left open on purpose: the handler is kept inside it and would go if it were
  // unloaded.
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(SayNothing);
}

}  // namespace

// Returns true even when no device could be opened, so IsHeadless is the way to tell. When already
// open, it changes nothing and ignores its argument.
bool Init(bool headless) {
  State& s = S();
  std::unique_lock<std::recursive_mutex> guard(s.lock);
  if (s.open) return true;
  for (Voice& v : s.voices) Reset(v);
  s.output.clear();
  s.due = 0.0;
  s.open = true;
  s.headless = true;
  if (headless) {
    s.output.reserve(kOutputRoom);
    return true;
  }
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: no audio subsystem (%s); mixing without output\n", SDL_GetError());
    return true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = DeviceCallback;
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!s.device) {
    std::fprintf(stderr, "audio: no audio device (%s); mixing without output\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
  }
  s.headless = false;
  // SDL opens a device paused, so the callback first runs after the next call. The lock is let go
  // before that because the callback takes it too.
  guard.unlock();
  SDL_PauseAudioDevice(s.device, 0);
  return true;
}

void Quit() {
  State& s = S();
  // The device is closed before the lock is taken: closing waits for a running callback, which may
  // itself be waiting for the lock.
  if (s.device) {
    SDL_CloseAudioDevice(s.device);  // waits for the callback to end
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.device = 0;
  }
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // Owners' handles go stale here without their drop callbacks being called.
  for (Voice& v : s.voices) Reset(v);
  s.frame = nullptr;
  s.open = false;
  s.headless = true;
  s.output.clear();
  s.spare.clear();
  s.spareAt = 0;
}

bool IsHeadless() { return S().headless; }

Hold::Hold() { S().lock.lock(); }
Hold::~Hold() { S().lock.unlock(); }

void SetOutputMode(OutputMode mode) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  S().mode = mode;
}

void RegisterFrameCallback(FrameCallback cb) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  S().frame = cb;
}

// Takes the first free slot, or else the one with the lowest priority strictly below the request.
// With 5, 3 and 3 in use, a request at 4 takes the first 3 and a request at 3 gets nothing.
VoiceId AcquireVoice(int priority, DropCallback drop) {
  State& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  Voice* pick = nullptr;
  for (Voice& v : s.voices)
    if (!v.used) {
      pick = &v;
      break;
    }
  if (!pick) {
    for (Voice& v : s.voices)
      if (v.priority < priority && (!pick || v.priority < pick->priority)) pick = &v;
    if (!pick) return kNoVoice;
    // The handle and callback are saved before Reset wipes them. The owner is told the handle it
    // knows, which is stale by then.
    const VoiceId old = IdOf(*pick);
    DropCallback cb = pick->drop;
    Reset(*pick);
    if (cb) cb(old);
  }
  pick->used = true;
  pick->priority = priority;
  pick->drop = drop;
  return IdOf(*pick);
}

void SetVoiceType(VoiceId id, int type) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->type = type;
}

void FreeVoice(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) Reset(*v);
}

bool IsVoice(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  return Find(id) != nullptr;
}

// Loads the decoder from the voice's ADPCM settings, and SetVoiceAdpcm does the same, so the two
// may be called in either order. An end or loop still waiting is dropped.
void SetVoiceAddr(VoiceId id, const VoiceAddr& addr) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) {
    v->addr = addr;
    v->hasPendingEnd = v->hasPendingLoop = false;
    v->header = static_cast<uint8_t>(v->adpcm.predScale);
    v->yn1 = v->adpcm.yn1;
    v->yn2 = v->adpcm.yn2;
    v->primed = false;
  }
}

void SetVoiceEndAddr(VoiceId id, uint64_t end) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) {
    if (v->type == kVoiceStream) {
      v->addr.endAddr = end;
      return;
    }
    v->pendingEnd = end;
    v->hasPendingEnd = true;
  }
}

void SetVoiceLoopAddr(VoiceId id, uint64_t loop) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) {
    if (v->type == kVoiceStream) {
      v->addr.loopAddr = loop;
      return;
    }
    v->pendingLoop = loop;
    v->hasPendingLoop = true;
  }
}

void SetVoiceLoop(VoiceId id, bool loop) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->addr.loopFlag = loop ? 1 : 0;
}

// Gives the address of the next fetch, or 0 for a stale handle.
uint64_t GetVoiceCurrentAddr(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  const Voice* v = Find(id);
  return v ? v->addr.currentAddr : 0;
}

void SetVoiceAdpcm(VoiceId id, const VoiceAdpcm& adpcm) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) {
    v->adpcm = adpcm;
    v->header = static_cast<uint8_t>(adpcm.predScale);
    v->yn1 = adpcm.yn1;
    v->yn2 = adpcm.yn2;
    v->primed = false;
  }
}

void SetVoiceAdpcmLoop(VoiceId id, const VoiceAdpcmLoop& loop) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->loop = loop;
}

void SetVoiceSrcRatio(VoiceId id, float ratio) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  // Up to four input samples per output sample, as the console's converter.
  if (Voice* v = Find(id)) v->ratio = std::clamp(ratio, 0.0f, 4.0f);
}

// The position and the held samples are kept, so a voice stopped and started again goes on where
// it was.
void SetVoiceState(VoiceId id, VoiceState state) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->state = state;
}

VoiceState GetVoiceState(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  const Voice* v = Find(id);
  return v ? v->state : VoiceState::Stopped;
}

void MixInitChannel(VoiceId id, int input, int pan, int span) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) {
    v->pending = MixChannel{true, std::clamp(input, kMinDb, kMaxDb), std::clamp(pan, 0, 127), std::clamp(span, 0, 127),
                            false};
  }
}

// Clears the live channel as well, so the voice falls silent without waiting for
// MixUpdateSettings.
void MixReleaseChannel(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->pending = v->live = MixChannel();
}

void MixSetInput(VoiceId id, int db) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->pending.input = std::clamp(db, kMinDb, kMaxDb);
}

void MixMute(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->pending.mute = true;
}

void MixUnMute(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->pending.mute = false;
}

bool MixIsMute(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  const Voice* v = Find(id);
  return v && v->pending.mute;
}

void MixSetPan(VoiceId id, int pan) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->pending.pan = std::clamp(pan, 0, 127);
}

void MixSetSPan(VoiceId id, int span) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  if (Voice* v = Find(id)) v->pending.span = std::clamp(span, 0, 127);
}

void MixUpdateSettings() {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  for (Voice& v : S().voices)
    if (v.used) v.live = v.pending;
}

MixChannel GetMixChannel(VoiceId id) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  const Voice* v = Find(id);
  return v ? v->pending : MixChannel();
}

// Tenths of a decibel over 200 is decibels over 20: -60 gives about 0.5 and 60 about 2. The lowest
// level is true silence.
float DbToGain(int db) {
  if (db <= kMinDb) return 0.0f;
  return std::pow(10.0f, static_cast<float>(std::min(db, kMaxDb)) / 200.0f);
}

void Advance(double seconds) {
  State& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.open || !s.headless || seconds <= 0.0) return;
  // Time short of a frame is carried over: 0.016 s is 512 samples, which makes three frames of 160
  // and leaves 32.
  s.due += seconds * kMixRate;
  while (s.due >= kAudioFrame) {
    s.due -= kAudioFrame;
    const std::size_t at = s.output.size();
    s.output.resize(at + 2 * kAudioFrame);
    MixOneFrame(s.output.data() + at);
  }
  // Trims to half the limit, so the costly shift comes only now and then. What remains is 2000
  // whole frames, which keeps left and right in step.
  if (s.output.size() > kMaxOutput) s.output.erase(s.output.begin(), s.output.end() - kMaxOutput / 2);
}

std::vector<int16_t> TakeOutput() {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  std::vector<int16_t> out;
  out.swap(S().output);
  return out;
}

// Moves the voices on just as playing does, and can be used with or without a device.
void MixFrames(int16_t* out, int n) {
  std::lock_guard<std::recursive_mutex> guard(S().lock);
  for (int i = 0; i < n; ++i) MixOneFrame(out + 2 * i * kAudioFrame);
}

}  // namespace host::audio
