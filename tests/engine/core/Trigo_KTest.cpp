/*
 * Compares table-driven trigonometric functions with the standard library. The tables are checked
 * first at their own samples, then the functions between them, with tolerances that follow from
 * linear interpolation. Further tests look at the places where such code tends to break:
 * quarter-turn borders, huge or non-finite angles, arguments close to 1 and the exact results at
 * the edges.
 */
#include "engine/core/Trigo_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trigo_ktest {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Linear interpolation over steps of pi/64 is off by at most h^2/8.
constexpr double kTableError = (kPi / 64) * (kPi / 64) / 8 + 2e-6;
// The inverse functions interpolate with the slope at the argument; their
// coarsest step (1 - |c| from 0.625 to 0.75) costs up to 0.0044.
constexpr double kInverseError = 0.005;

// O_SinCos fills this with the sine in x and the cosine in y.
struct Vec2 {
  float x, y;
};

// Filled by a static initialiser of this file, before main and before any
// call of MathInitTables.
const float gEarlyCos = O_Cos(1.0f);
const float gEarlyAcos = O_ACos(0.5f);

TEST(Trigo_KTest, TablesAreUsableBeforeStartUpAndInitKeepsThem) {
  EXPECT_NEAR(gEarlyCos, std::cos(1.0), kTableError);
  EXPECT_NEAR(gEarlyAcos, std::acos(0.5), kInverseError);
  const auto cosTable = gTableCos;
  const auto acosTable = gTableAcos;
  MathInitTables();
  EXPECT_EQ(cosTable, gTableCos);
  EXPECT_EQ(acosTable, gTableAcos);
}

TEST(Trigo_KTest, TablesHoldTheLibraryValuesAtTheirSamples) {
  // 33 samples at steps of pi/64 cover a quarter turn with both ends: 32 * pi/64 = pi/2.
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(gTableCos[i], static_cast<float>(std::cos(i * kPi / 64))) << i;
  for (int k = 0; k < 16; ++k)
    for (int m = 0; m < 4; ++m) {
      // Samples stand at 1 - x, four to each power of two, so they crowd together near an argument
      // of 1, where acos is steepest. k = 0, m = 0 gives x = 2^-15; k = 15, m = 0 gives x = 1 at
      // index 60, which is acos(0).
      const double x = std::ldexp(1.0 + m / 4.0, k - 15);
      EXPECT_EQ(gTableAcos[4 * k + m], static_cast<float>(std::acos(1.0 - x))) << k << " " << m;
    }
  EXPECT_EQ(gTableAcos[60], static_cast<float>(kPi / 2));
}

TEST(Trigo_KTest, SineAndCosineFollowTheLibraryOverSeveralTurns) {
  // The step is over a hundred times finer than the table's pi/64, and the range spans four and a
  // half turns on either side of zero.
  for (double x = -9 * kPi; x <= 9 * kPi; x += 0.00037) {
    const float a = static_cast<float>(x);
    ASSERT_NEAR(O_Cos(a), std::cos(a), kTableError) << a;
    ASSERT_NEAR(O_Sin(a), std::sin(a), kTableError) << a;
  }
}

TEST(Trigo_KTest, QuarterTurnBoundaries) {
  for (int q = -12; q <= 12; ++q) {
    const float at = static_cast<float>(q * kPi / 2);
    // Takes the border and the nearest float on each side, where a rounding slip would pick the
    // wrong quarter or sample.
    for (float a : {std::nextafter(at, -1e9f), at, std::nextafter(at, 1e9f)}) {
      EXPECT_NEAR(O_Cos(a), std::cos(a), kTableError) << q;
      EXPECT_NEAR(O_Sin(a), std::sin(a), kTableError) << q;
    }
  }
  EXPECT_EQ(O_Cos(0.0f), 1.0f);
  EXPECT_NE(O_Cos(static_cast<float>(kPi / 2)), 0.0f) << "interpolated, not exact";
  EXPECT_NEAR(O_Sin(static_cast<float>(kPi / 2)), 1.0f, 1e-6);
}

TEST(Trigo_KTest, CosineIsEvenAndWrapsEvery128Steps) {
  const float turn = static_cast<float>(2 * kPi);
  for (float a : {0.1f, 0.7f, 1.6f, 2.9f, 4.4f, 6.0f}) {
    EXPECT_EQ(O_Cos(-a), O_Cos(a));
    // Adding five turns rounds the argument, so equality cannot be asked here as it is for the
    // change of sign above.
    EXPECT_NEAR(O_Cos(a + 5 * turn), O_Cos(a), 1e-4) << a;
  }
}

TEST(Trigo_KTest, SinCosAndTanAreMadeOfSinAndCos) {
  for (float a : {-2.5f, -0.3f, 0.0f, 0.9f, 2.0f, 5.5f}) {
    Vec2 v{};
    O_SinCos(v, a);
    EXPECT_EQ(v.x, O_Sin(a));
    EXPECT_EQ(v.y, O_Cos(a));
    EXPECT_EQ(O_Tan(a), O_Sin(a) / O_Cos(a));
  }
}

TEST(Trigo_KTest, HugeAndNonFiniteAnglesAreSafe) {
  EXPECT_EQ(O_Cos(1e30f), 1.0f) << "every step bit below 128 is zero that far";
  // 3e9 is about 6.1e10 steps of pi/64, more than 32 bits can hold, so only the lower bound is
  // asked for.
  EXPECT_GE(O_Sin(3e9f), -1.0f);
  EXPECT_TRUE(std::isnan(O_Cos(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(O_Sin(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(O_ACos(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Trigo_KTest, InverseFunctionsFollowTheLibrary) {
  // 1/4096 is exact in binary, so the loop hits -1, 0 and 1 without drift.
  for (double c = -1.0; c <= 1.0; c += 1.0 / 4096) {
    const float v = static_cast<float>(c);
    ASSERT_NEAR(O_ACos(v), std::acos(v), kInverseError) << v;
    ASSERT_NEAR(O_ASin(v), std::asin(v), kInverseError) << v;
  }
  for (double t = -200; t <= 200; t += 0.013) ASSERT_NEAR(O_ATan(static_cast<float>(t)), std::atan(t), kInverseError);
  for (double a = -2; a <= 2; a += 0.05)
    for (double b = -2; b <= 2; b += 0.05)
      ASSERT_NEAR(O_Atan2(static_cast<float>(a), static_cast<float>(b)), std::atan2(a, b), kInverseError)
          << a << " " << b;
  // The square of 3e30 is 9e60, far above the largest float of about 3.4e38. The point lies at 135
  // degrees.
  EXPECT_NEAR(O_Atan2(3e30f, -3e30f), 3 * kPi / 4, kInverseError) << "no overflow of a^2 + b^2";
}

TEST(Trigo_KTest, ArcCosineCloseToOneFollowsTheSquareRoot) {
  // Below the smallest sample acos(1 - d) ~ sqrt(2d).
  for (float c = 1.0f - 1.0f / 32768; c <= 1.0f; c = std::nextafter(c, 2.0f)) {
    // The loop visits each float from 1 - 2^-15 to 1, 512 steps of 2^-24, and ends when nextafter
    // goes beyond 1.
    ASSERT_NEAR(O_ACos(c), std::acos(static_cast<double>(c)), 1e-4) << c;
    // The negative side is the mirror image: acos(-c) = pi - acos(c).
    ASSERT_NEAR(O_ACos(-c), kPi - std::acos(static_cast<double>(c)), 1e-4) << c;
  }
}

TEST(Trigo_KTest, InverseFunctionEdgeValues) {
  // These are compared for equality, without tolerance. Note atan2(0, 0), which gives pi/2 here
  // where the standard library gives 0.
  const struct {
    const char* what;
    float value, expected;
  } cases[] = {
      {"acos 1", O_ACos(1.0f), 0.0f},
      {"acos 0", O_ACos(0.0f), static_cast<float>(kPi / 2)},
      {"acos -1", O_ACos(-1.0f), 3.1415927f},
      {"acos clamps above", O_ACos(1.5f), 0.0f},
      {"acos clamps below", O_ACos(-7.0f), 3.1415927f},
      {"atan2 0 0", O_Atan2(0.0f, 0.0f), static_cast<float>(kPi / 2)},
      {"atan2 -1 0", O_Atan2(-1.0f, 0.0f), -static_cast<float>(kPi / 2)},
      {"atan 0", O_ATan(0.0f), 0.0f},
      {"asin 0", O_ASin(0.0f), 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

}  // namespace

}  // namespace trigo_ktest
