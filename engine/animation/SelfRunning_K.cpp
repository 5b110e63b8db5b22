/*
 * Adds a key per update while recording and moves an index through the keys while playing; Reset
 * idles it but keeps the keys.
 */
#include "engine/animation/SelfRunning_K.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* SelfRunning_K::NewObject() { return NewObjectOf<SelfRunning_K>(); }

void SelfRunning_K::Reset() {
  mode_ = MODE_IDLE;
  marker_ = -1;
}

void SelfRunning_K::Update(float) {
  switch (mode_) {
    case MODE_RECORDING: {
      SelfRunningKey key;
      key.time = GetTime();
      keys_.Add(key);
      break;
    }
    case MODE_PLAYING:
      // Advances before comparing: three keys give 1, 2, 0.
      if (++playIndex_ >= keys_.GetSize()) {
        playIndex_ = 0;
        SetTime(0.0f);
      }
      break;
    default:
      break;
  }
}
