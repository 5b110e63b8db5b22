#pragma once
// The console's input manager: reads up to four Remotes, each with its
// Nunchuk, into the device records; debounces a Remote that stops answering
// or loses its Nunchuk; pulses the rumble; switches the pointer camera on
// only while a screen asks for the pointer; opens the Home Button Menu on
// HOME. Device index = Remote channel.
#include <cstdint>

#include "engine/platform/InputPlatForm_K.h"

// What was read from one channel this frame.
struct WiiPaddle_K {
  enum : int32_t { kNoError = 0, kNoRemote = 1, kNoNunchuk = 2 };
  int32_t Error = kNoError;
  uint32_t held = 0;
  float acc[3] = {0.0f, 0.0f, 0.0f};
  float pointer[2] = {0.0f, 0.0f};  // -100000 on both axes when no sample saw it
  float horizon[2] = {0.0f, 0.0f};
  float distance = 0.0f;
  float stick[2] = {0.0f, 0.0f};
  float nunchukAcc[3] = {0.0f, 0.0f, 0.0f};
  float stateTimer = 0.0f;  // how long a lost Remote or Nunchuk has lasted
};

class RVInput_K : public InputPlatForm_K {
 public:
  static constexpr int kChannels = 4;
  // The debug shortcut's switch in the program flags ("EnableL2R2").
  static constexpr uint32_t kDebugChordFlag = 0x2000;

  RVInput_K();
  ~RVInput_K() override;
  bool Init() override;
  void Shut() override;
  void AddDevice() override;
  void RemoveDevice(long) override {}
  void ResetPads() override;
  virtual void ResetPad(short channel);
  void UpdateInput(float dt) override;
  void UpdateWiiPaddle(short channel);
  float GetControl(InputDevice_K* device, long control, void* data, bool mode) override;
  void Vibration(long channel, unsigned char first, unsigned char second) override;
  void UpdateVibration(long channel);
  bool IsButtonPressed(unsigned char index) override;
  long GetDeviceStatus(long channel, long) override;

  const WiiPaddle_K& GetPaddle(int channel) const { return kPaddles[channel]; }
  uint8_t GetRumbleLevel(int channel) const { return rumble_[channel].level; }
  float GetPointerTimer() const { return pointerTimer_; }

  // How the debug shortcut runs its console line; the program sets it.
  using LineRunner = bool (*)(const char* line);
  static void SetLineRunner(LineRunner runner);

 private:
  struct Rumble {
    uint8_t level = 0;
    uint8_t on = 0;
    uint8_t off = 0;
  };
  void MotorOff(int channel);
  void FillPadRecord(int channel);

  uint8_t homeArmed_ = 1;
  WiiPaddle_K kPaddles[kChannels];
  Rumble rumble_[kChannels];
  uint8_t debugLatch_ = 0;
  float pointerTimer_ = -1.0f;
  bool shut_ = true;
};
