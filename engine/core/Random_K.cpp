/*
 * Draws pseudo-random numbers by stepping a state and swapping each new value with an older one in
 * a table. Random, Alea and InitRandom go through ran1 on SEED, and the table is shared by
 * whatever state is passed.
 */
#include "engine/core/Random_K.h"

namespace {

constexpr int32_t IA = 16807;
constexpr int32_t IM = 2147483647;
constexpr int32_t IQ = 127773;
constexpr int32_t IR = 2836;
constexpr int NTAB = 32;
constexpr int32_t NDIV = 1 + (IM - 1) / NTAB;
constexpr float AM = 1.0f / 2147483648.0f;
constexpr float RNMX = 0.99999988f;

int32_t iy = 0;
int32_t iv[NTAB];

// s * IA mod IM without overflowing 32 bits.
inline int32_t Step(int32_t s) {
  // IM equals IA * IQ + IR, so the product splits: 127774 gives k = 1 and 16807 - 2836 = 13971.
  const int32_t k = s / IQ;
  s = IA * (s - k * IQ) - IR * k;
  return s < 0 ? s + IM : s;
}

}  // namespace

int32_t SEED = 0;

float ran1(int32_t* state) {
  if (*state <= 0 || !iy) {
    const int64_t magnitude = -static_cast<int64_t>(*state);
    *state = magnitude < 1 ? 1 : static_cast<int32_t>(magnitude > IM ? magnitude % IM : magnitude);
    // The first 8 of 40 steps are discarded; the rest fill the table.
    for (int j = NTAB + 7; j >= 0; --j) {
      *state = Step(*state);
      if (j < NTAB) iv[j] = *state;
    }
    iy = iv[0];
  }
  *state = Step(*state);
  const int j = iy / NDIV;
  iy = iv[j];
  iv[j] = *state;
  const float t = AM * static_cast<float>(iy);
  return t > RNMX ? RNMX : t;
}

float Random() { return ran1(&SEED); }

long Alea(long low, long high) {
  const float r = (static_cast<float>(high - low) + 0.9999f) * Random();
  return low + static_cast<long>(r);
}

float InitRandom(long seed) {
  // The state holds 31 bits; larger seeds are folded into its range.
  unsigned long magnitude = seed < 0 ? 0UL - static_cast<unsigned long>(seed) : static_cast<unsigned long>(seed);
  if (magnitude > static_cast<unsigned long>(IM)) magnitude %= static_cast<unsigned long>(IM);
  // A state that is not positive makes ran1 rebuild the table.
  SEED = -static_cast<int32_t>(magnitude);
  return ran1(&SEED);
}
