#pragma once
// Table trigonometry: sines and cosines from a quarter-turn cosine table of
// 33 entries with linear interpolation, the inverse functions from a 64-entry
// arc-cosine table. Angles in radians, values in single precision.
//
// The tables are filled at compile time, so they hold their values before any
// static initialiser runs; MathInitTables fills them again at start-up.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace trigo_k_detail {

inline constexpr double kPi = 3.14159265358979323846;

// The tables' cosines and arc cosines by series, so that every compiler can
// make them at compile time; the floats they give are those of std::cos and
// std::acos.
constexpr double CosSeries(double x) {
  double term = 1.0, sum = 1.0;
  for (int n = 1; n < 24; ++n) {
    term *= -x * x / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}
constexpr double SinSeries(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 24; ++n) {
    term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}
// Past pi/4 the cosine is the sine of what is left to pi/2, with pi/2 held in
// two parts so that the cosine of the double nearest pi/2 keeps its tiny value.
constexpr double TableCos(double x) {
  constexpr double kHalfPiHi = 1.5707963267948966, kHalfPiLo = 6.123233995736766e-17;
  return x > kPi / 4 ? SinSeries((kHalfPiHi - x) + kHalfPiLo) : CosSeries(x);
}
// By halving [0, pi] until the double settles.
constexpr double TableAcos(double c) {
  double lo = 0.0, hi = kPi;
  for (int i = 0; i < 80; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (TableCos(mid) > c)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

constexpr std::array<float, 33> MakeCosTable() {
  std::array<float, 33> table{};
  for (int i = 0; i <= 32; ++i) table[i] = static_cast<float>(TableCos(i * kPi / 64.0));
  return table;
}

// Sample i = 4k + m lies at d = 2^(k - 15) * (1 + m / 4): four per octave of d.
constexpr double AcosSample(int i) {
  double x = 1.0 + (i & 3) / 4.0;
  for (int k = i >> 2; k < 15; ++k) x /= 2.0;
  for (int k = 15; k < (i >> 2); ++k) x *= 2.0;
  return x;
}

constexpr std::array<float, 64> MakeAcosTable() {
  std::array<float, 64> table{};
  for (int i = 0; i < 64; ++i) table[i] = static_cast<float>(TableAcos(1.0 - AcosSample(i)));
  return table;
}

}  // namespace trigo_k_detail

// cos(i * pi / 64) for i = 0 .. 32.
extern std::array<float, 33> gTableCos;
// acos(1 - d) at the samples d = 2^(k - 15) * (1 + m / 4), entry 4k + m.
extern std::array<float, 64> gTableAcos;

void MathInitTables();

// Inline: the particle walk calls them per particle, and a call there costs
// more than the table look-up.
inline float O_Cos(float angle) {
  constexpr float kStepsPerRadian = 20.3718318939209f;  // 64 / pi
  float t = std::fabs(angle) * kStepsPerRadian;
  if (!(t < 2147483648.0f)) {
    // Past the step counter's range only the low bits of the step count
    // matter; they are all zero there. Infinities and NaN have no cosine.
    if (!std::isfinite(t)) return std::numeric_limits<float>::quiet_NaN();
    t = std::fmod(t, 128.0f);
  }
  const int32_t n = static_cast<int32_t>(t);
  const float f = t - static_cast<float>(n);
  const int k = n & 31;
  float value;
  if (n & 32)
    value = f * gTableCos[31 - k] + (1.0f - f) * gTableCos[32 - k];
  else
    value = f * gTableCos[k + 1] + (1.0f - f) * gTableCos[k];
  if (((n >> 5) ^ (n >> 6)) & 1) value = -value;
  return value;
}
inline float O_Sin(float angle) {
  constexpr double kHalfPi = 1.5707963705062866;  // the float pi/2, widened
  return O_Cos(static_cast<float>(angle - kHalfPi));
}
float O_Tan(float angle);
// Arc cosine in [0, pi]; the value is clamped to [-1, 1].
float O_ACos(float value);
// Arc sine in [-pi/2, pi/2].
float O_ASin(float value);
float O_ATan(float value);
// Angle of the point (b, a), like atan2(a, b); pi/2 for (0, 0).
float O_Atan2(float a, float b);

// out.x := sine, out.y := cosine.
template <class V>
inline void O_SinCos(V& out, float angle) {
  out.x = O_Sin(angle);
  out.y = O_Cos(angle);
}
