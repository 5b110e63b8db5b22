/*
 * Turns the host's tick count into seconds, taking a quarter of the bus clock as the tick rate.
 */
#include "engine/core/Timer_K.h"

#include "host/os/Os.h"

float GetAbsoluteTime() {
  const float rate = static_cast<float>(host::os::GetBusClock() / 4);
  return static_cast<float>(host::os::GetTick()) / (rate / 1000.0f) / 1000.0f;
}

void CalibrateTimer() {}
