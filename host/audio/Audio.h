#pragma once
// Our stand-in for the console's audio library and mixer: 64 voices that play
// ADPCM samples from memory with linear rate conversion into a 32 kHz mix,
// one mixer channel per voice (input in tenths of a decibel, mute, pan and
// surround span), and an output: an SDL2 audio device, or, headless, a buffer
// that the program's own time step fills and tests read.
//
// The mixing runs on the device's thread (on the caller's when headless) in
// audio frames of 5 ms; before each frame it calls the registered frame
// callback, where the mixer settings given since the last frame take effect.
// Every call takes the library's lock, so the callbacks (which run with it
// held) may call back in.
#include <cstdint>
#include <vector>

namespace host::audio {

constexpr int kMixRate = 32000;
constexpr int kAudioFrame = kMixRate / 200;  // samples of one 5 ms frame
constexpr int kNbVoices = 64;
// Mixer levels in tenths of a decibel.
constexpr int kMinDb = -904;
constexpr int kMaxDb = 60;

// A voice handle: stale once the voice is freed or taken away, and every
// call with a stale handle does nothing.
using VoiceId = uint32_t;
constexpr VoiceId kNoVoice = 0;

// Called when a voice is taken from its owner for a voice of higher priority.
using DropCallback = void (*)(VoiceId);
using FrameCallback = void (*)();

// Where a voice plays, in nibbles of memory (twice a byte address) for
// ADPCM and in 16-bit samples (half a byte address) for PCM16: the end is
// the last nibble or sample played; on reaching it a looping voice goes on
// at the loop address (ADPCM with the loop's header and history), another
// stops.
constexpr uint16_t kFormatAdpcm = 0;
constexpr uint16_t kFormatPcm16 = 0xA;  // host-order 16-bit samples
struct VoiceAddr {
  uint16_t loopFlag = 0;
  uint16_t format = kFormatAdpcm;
  uint64_t loopAddr = 0, endAddr = 0, currentAddr = 0;
};
struct VoiceAdpcm {
  int16_t coefs[16] = {};
  uint16_t gain = 0;
  uint16_t predScale = 0;
  int16_t yn1 = 0, yn2 = 0;
};
struct VoiceAdpcmLoop {
  uint16_t predScale = 0;
  int16_t yn1 = 0, yn2 = 0;
};
enum class VoiceState { Stopped, Running };

// How the mix reaches the speakers: one channel, two, or two carrying the
// surround image (mixed down to stereo with constant power).
enum class OutputMode { Mono, Stereo, Surround };

// Opens the output (headless: the buffer) and starts the mixing; a device
// that cannot be opened leaves the library headless, with a report.
bool Init(bool headless);
void Quit();
bool IsHeadless();
void SetOutputMode(OutputMode mode);
void RegisterFrameCallback(FrameCallback cb);

// Holds the library for a run of calls (they then take the lock again at no
// cost), so that the mixer sees all of the run's settings or none of them.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

// A free voice, or else one of lower priority taken from its owner (whose
// drop callback runs first); kNoVoice when none.
VoiceId AcquireVoice(int priority, DropCallback drop);
void FreeVoice(VoiceId v);
// A stream voice (type 1) loops over a buffer that is refilled while it
// plays: its end and loop change at once, and it turns at its end only on
// reaching it. Others (type 0) keep the end within the sample.
constexpr int kVoiceNormal = 0;
constexpr int kVoiceStream = 1;
void SetVoiceType(VoiceId v, int type);
bool IsVoice(VoiceId v);
void SetVoiceAddr(VoiceId v, const VoiceAddr& addr);
// Changed while running, the new end and loop take effect when the voice
// next crosses its end.
void SetVoiceEndAddr(VoiceId v, uint64_t end);
void SetVoiceLoopAddr(VoiceId v, uint64_t loop);
void SetVoiceLoop(VoiceId v, bool loop);
uint64_t GetVoiceCurrentAddr(VoiceId v);
void SetVoiceAdpcm(VoiceId v, const VoiceAdpcm& adpcm);
void SetVoiceAdpcmLoop(VoiceId v, const VoiceAdpcmLoop& loop);
// Input samples per output sample (the sample's rate over 32 kHz).
void SetVoiceSrcRatio(VoiceId v, float ratio);
void SetVoiceState(VoiceId v, VoiceState state);
VoiceState GetVoiceState(VoiceId v);

// Mixer channels, one per voice. Settings take effect at the next audio frame.
void MixInitChannel(VoiceId v, int input, int pan, int span);
void MixReleaseChannel(VoiceId v);
void MixSetInput(VoiceId v, int db);
void MixMute(VoiceId v);
void MixUnMute(VoiceId v);
bool MixIsMute(VoiceId v);
void MixSetPan(VoiceId v, int pan);
void MixSetSPan(VoiceId v, int span);
// Makes the settings given since the last frame the ones that mix.
void MixUpdateSettings();
// The settings given last (for tests and the debug display).
struct MixChannel {
  bool used = false;
  int input = 0, pan = 64, span = 64;
  bool mute = false;
};
MixChannel GetMixChannel(VoiceId v);
// The linear gain of a level.
float DbToGain(int db);

// Headless: mixes the audio frames of that much more time into the buffer
// (the device's thread does it otherwise, and this does nothing).
void Advance(double seconds);
// The stereo samples mixed so far (interleaved left, right), emptied.
std::vector<int16_t> TakeOutput();

// Mixes n frames of all running voices into out (2 × n × kAudioFrame
// samples), as the output does; for the benchmark.
void MixFrames(int16_t* out, int n);

}  // namespace host::audio
