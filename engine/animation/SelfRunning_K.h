#pragma once
// A record-and-replay manipulator: while recording it appends one key per
// frame holding its running clock; while playing it steps through the keys
// and starts over, clock and all, after the last one. Nothing in the program
// switches it out of its idle mode.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"

// One recorded frame: the running clock, then seven words nothing fills.
struct SelfRunningKey {
  float time = 0.0f;
  uint32_t words[7] = {0, 0, 0, 0, 0, 0, 0};
};

class SelfRunning_K : public Manipulator_K {
 public:
  enum : uint8_t { MODE_IDLE = 0, MODE_PLAYING = 1, MODE_RECORDING = 2 };

  static BaseObject_K* NewObject();

  void Reset() override;
  void Update(float dt) override;

  uint8_t GetMode() const { return mode_; }
  void SetMode(uint8_t m) { mode_ = m; }
  const DynArray_K<SelfRunningKey, 64, 0, 0, 4>& GetKeys() const { return keys_; }
  long GetPlayIndex() const { return playIndex_; }
  int32_t GetMarker() const { return marker_; }

 private:
  int32_t marker_ = -1;
  uint8_t mode_ = MODE_IDLE;
  DynArray_K<SelfRunningKey, 64, 0, 0, 4> keys_;
  int32_t playIndex_ = 0;
};
