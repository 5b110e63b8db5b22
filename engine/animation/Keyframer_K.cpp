/*
 * Encodes a float as 16-bit fixed point, saturating at the ends.
 */
#include "engine/animation/Keyframer_K.h"

int16_t KeyComp(float value) {
  const float f = value * 4096.0f;
  // Only NaN differs from itself; converting it to an integer would be undefined.
  if (f != f) return 0;
  if (f <= -32768.0f) return -32768;
  if (f >= 32767.0f) return 32767;
  return static_cast<int16_t>(static_cast<int32_t>(f));
}
