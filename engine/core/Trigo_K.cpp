/*
 * Holds the cosine and arc-cosine tables and the functions built on them. The inverse functions
 * all end in O_ACos, the only reader of the arc-cosine table: each turns its argument into a
 * cosine first, and the arc tangents put the sign back afterwards.
 */
#include "engine/core/Trigo_K.h"

#include <bit>
#include <limits>

namespace {

constexpr double kHalfPi = 1.5707963705062866;        // the float pi/2, widened
constexpr float kPiF = 3.1415927f;
constexpr float kSmallestSample = 1.0f / 32768.0f;  // 2^-15

constexpr std::array<float, 33> kCosTable = trigo_k_detail::MakeCosTable();
constexpr std::array<float, 64> kAcosTable = trigo_k_detail::MakeAcosTable();

}  // namespace

constinit std::array<float, 33> gTableCos = kCosTable;
constinit std::array<float, 64> gTableAcos = kAcosTable;

void MathInitTables() {
  gTableCos = kCosTable;
  gTableAcos = kAcosTable;
}

float O_Tan(float angle) { return O_Sin(angle) / O_Cos(angle); }

float O_ACos(float value) {
  if (std::isnan(value)) return value;
  const float c = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
  const float d = 1.0f - std::fabs(c);
  const float s2 = 2.0f * d - d * d;
  // s2 equals 1 - c * c, so r is the slope of acos(1 - d) at d, used below to step from the sample
  // to d.
  const float r = s2 > 0.0f ? 1.0f / std::sqrt(s2) : 0.0f;
  float result;
  if (d < kSmallestSample) {
    // acos(1 - d) is close to sqrt(2d) = 2d / sqrt(2d - d^2) here.
    result = 2.0f * d * r;
  } else {
    // The exponent and top two mantissa bits of d pick the sample at or below it. For d = 0.3 =
    // 1.2 * 2^-2, k is 13, m is 0 and the sample 0.25, entry 52. As d is at most 1, the entry
    // never passes 60.
    const uint32_t bits = std::bit_cast<uint32_t>(d);
    const int k = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    const int m = static_cast<int>((bits >> 21) & 3);
    const float sample = std::bit_cast<float>(bits & 0xFFE00000u);
    result = gTableAcos[4 * k + m] + r * (d - sample);
  }
  // acos(-x) = pi - acos(x), so the table only serves cosines from 0 to 1.
  return c < 0.0f ? kPiF - result : result;
}

float O_ASin(float value) { return static_cast<float>(O_ACos(-value) - kHalfPi); }

float O_ATan(float value) {
  // w is the cosine of the angle; squaring in double keeps large floats from overflowing.
  const float w = static_cast<float>(1.0 / std::sqrt(1.0 + static_cast<double>(value) * value));
  const float result = O_ACos(w);
  return value * w < 0.0f ? -result : result;
}

float O_Atan2(float a, float b) {
  const double s = static_cast<double>(a) * a + static_cast<double>(b) * b;
  const float r = s > 0.0 ? static_cast<float>(1.0 / std::sqrt(s)) : 0.0f;
  const float result = O_ACos(b * r);
  return a * r < 0.0f ? -result : result;
}
