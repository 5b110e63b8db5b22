#pragma once
// The Remotes with their Nunchuks as the engine reads them: per channel, the
// samples of one frame (held buttons, accelerations, pointer, stick), the
// rumble motor and the pointer camera. Behind it stand the SDL2 game
// controllers with keyboard and mouse in a window, or the scripted input
// file of --input; tests put a source of their own in.
#include <cstddef>
#include <cstdint>

namespace host::input {

constexpr int kChannels = 4;
// The most samples one read hands back.
constexpr int kMaxSamples = 16;

// Error codes of a sample.
enum : int32_t {
  kErrNone = 0,
  kErrNoController = -1,
  kErrBusy = -2,
  kErrNotFound = -5,
  kErrNoMemory = -6,
  kErrCorrupted = -7,
};

// Held-button bits.
enum : uint32_t {
  kLeft = 0x0001,
  kRight = 0x0002,
  kDown = 0x0004,
  kUp = 0x0008,
  kPlus = 0x0010,
  kTwo = 0x0100,
  kOne = 0x0200,
  kB = 0x0400,
  kA = 0x0800,
  kMinus = 0x1000,
  kZ = 0x2000,
  kC = 0x4000,
  kHome = 0x8000,
};

// Extension kinds.
enum : uint8_t { kExtNone = 0, kExtNunchuk = 1, kExtClassic = 2 };

struct Sample {
  int32_t error = kErrNone;
  uint32_t held = 0;
  float acc[3] = {0.0f, 0.0f, 0.0f};  // in g
  float pointer[2] = {0.0f, 0.0f};    // -1..1 over the screen, y down
  bool pointerValid = false;
  float horizon[2] = {1.0f, 0.0f};
  float distance = 0.0f;
  uint8_t extension = kExtNunchuk;
  float stick[2] = {0.0f, 0.0f};  // -1..1, y up
  float nunchukAcc[3] = {0.0f, 0.0f, 0.0f};
};

// Where the samples come from.
class Source {
 public:
  virtual ~Source() = default;
  // Once a frame, before the channels are read.
  virtual void BeginFrame() {}
  // Up to max samples of this frame, oldest first; 0 when no controller
  // answers on the channel.
  virtual int Read(int channel, Sample* out, int max) = 0;
  virtual void Motor(int /*channel*/, bool /*on*/) {}
};

// Opens the source the options ask for: the script of --input, the live
// controllers in a window, or, headless, one idle controller on channel 0.
// False, with the reason on the error output, when the script cannot be read.
bool Init();
void Shut();
// How many lines of the --input script Init reported and skipped (kept after
// Shut, for the exit code).
std::size_t ScriptBadLines();
// Tests put a source in front of the one Init chose; null takes it away.
void SetSource(Source* source);

void BeginFrame();
// The samples of a channel; while the channel's pointer camera is off no
// sample sees the pointer.
int Read(int channel, Sample* out, int max);
void ControlMotor(int channel, bool on);
bool IsMotorOn(int channel);
void EnableDpd(int channel, bool on);
bool IsDpdEnabled(int channel);

}  // namespace host::input
