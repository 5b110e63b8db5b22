#include "engine/geometry/RootSolvers_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Math3D_K.h"

namespace rootsolvers_ktest {

namespace {

std::vector<double> Sorted(const double* s, int n) {
  std::vector<double> v(s, s + n);
  std::sort(v.begin(), v.end());
  return v;
}

TEST(SolveQuadricTest, RootsInTheFormulasOrder) {
  double s[2];
  const double doubleRoot[3] = {1, -2, 1};
  ASSERT_EQ(SolveQuadric(doubleRoot, s), 1);
  EXPECT_DOUBLE_EQ(s[0], 1.0);
  const double two[3] = {2, -3, 1};
  ASSERT_EQ(SolveQuadric(two, s), 2);
  EXPECT_DOUBLE_EQ(s[0], 2.0);  // sqrt(D) - p first
  EXPECT_DOUBLE_EQ(s[1], 1.0);
  const double none[3] = {1, 0, 1};
  EXPECT_EQ(SolveQuadric(none, s), 0);
  // A discriminant within 1e-9 of zero counts as a double root.
  const double near[3] = {1.0 - 1e-10, -2, 1};
  EXPECT_EQ(SolveQuadric(near, s), 1);
  // No leading term: the linear equation, not a division by zero.
  const double linear[3] = {-6, 3, 0};
  ASSERT_EQ(SolveQuadric(linear, s), 1);
  EXPECT_DOUBLE_EQ(s[0], 2.0);
}

TEST(SolveCubicTest, OneTwoAndThreeRealRoots) {
  double s[3];
  const double three[4] = {-6, 11, -6, 1};  // (x-1)(x-2)(x-3)
  ASSERT_EQ(SolveCubic(three, s), 3);
  const std::vector<double> r = Sorted(s, 3);
  EXPECT_NEAR(r[0], 1.0, 1e-7);
  EXPECT_NEAR(r[1], 2.0, 1e-7);
  EXPECT_NEAR(r[2], 3.0, 1e-7);
  const double one[4] = {-1, 0, 0, 1};  // x^3 - 1
  ASSERT_EQ(SolveCubic(one, s), 1);
  EXPECT_NEAR(s[0], 1.0, 1e-6);
  const double twice[4] = {2, -3, 0, 1};  // (x-1)^2 (x+2): 2u, then -u
  ASSERT_EQ(SolveCubic(twice, s), 2);
  EXPECT_NEAR(s[0], -2.0, 1e-6);
  EXPECT_NEAR(s[1], 1.0, 1e-6);
  const double triple[4] = {-8, 12, -6, 1};  // (x-2)^3
  ASSERT_EQ(SolveCubic(triple, s), 1);
  EXPECT_NEAR(s[0], 2.0, 1e-6);
}

TEST(SolveQuarticTest, FourRootsUnsortedAndTheSpecialCases) {
  double s[4];
  const double four[5] = {24, -50, 35, -10, 1};  // (x-1)(x-2)(x-3)(x-4)
  ASSERT_EQ(SolveQuartic(four, s), 4);
  // In the formulas' order: the two quadrics' roots, larger first in each.
  const double order[4] = {2, 1, 4, 3};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i], order[i], 1e-7) << i;
  const double noConstant[5] = {0, -1, 0, 0, 1};  // x^4 - x: the cubic's root, then 0
  ASSERT_EQ(SolveQuartic(noConstant, s), 2);
  EXPECT_NEAR(s[0], 1.0, 1e-6);
  EXPECT_EQ(s[1], 0.0);
  const double none[5] = {1, 0, 0, 0, 1};
  EXPECT_EQ(SolveQuartic(none, s), 0);
  const double cubic[5] = {-6, 11, -6, 1, 0};
  EXPECT_EQ(SolveQuartic(cubic, s), 3);
}

TEST(inttorTest, RayThroughACircularTorus) {
  const double unset = std::numeric_limits<double>::quiet_NaN();
  double roots[4] = {unset, unset, unset, unset};
  int n = -1;
  // Along x through the centre: the tube is crossed at |x| = 1.5 and 2.5.
  ASSERT_TRUE(inttor(Vec3f(-5, 0, 0), Vec3f(1, 0, 0), 2, 0.5f, 0.5f, &n, roots));
  ASSERT_EQ(n, 4);
  const std::vector<double> r = Sorted(roots, 4);
  const double want[4] = {2.5, 3.5, 6.5, 7.5};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], want[i], 1e-5);
  for (double x : roots) EXPECT_EQ(x, double(float(x)));  // single precision

  // Vertically through the tube once: two roots; the other slots stay untouched.
  double two[4] = {unset, unset, unset, unset};
  ASSERT_TRUE(inttor(Vec3f(2, -5, 0), Vec3f(0, 1, 0), 2, 0.5f, 0.5f, &n, two));
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(std::min(two[0], two[1]), 4.5, 1e-3);
  EXPECT_NEAR(std::max(two[0], two[1]), 5.5, 1e-3);
  EXPECT_TRUE(std::isnan(two[2]));
  EXPECT_TRUE(std::isnan(two[3]));

  double miss[4];
  EXPECT_FALSE(inttor(Vec3f(-5, 3, 0), Vec3f(1, 0, 0), 2, 0.5f, 0.5f, &n, miss));
  EXPECT_EQ(n, 0);
  // A flat tube has no equation.
  EXPECT_FALSE(inttor(Vec3f(-5, 0, 0), Vec3f(1, 0, 0), 2, 0.5f, 0.0f, &n, miss));
  EXPECT_EQ(n, 0);
}

}  // namespace

}  // namespace rootsolvers_ktest
