#include "engine/geometry/PointInNPoly_K.h"

#include <gtest/gtest.h>

namespace pointinnpoly_ktest {

namespace {

TEST(PointInNPoly, CountsCrossingsOfARayTowardMinusX) {
  // A triangle and a bow-tie whose two lobes cross at (5, 5).
  const Vec2f tri[] = {{0, 0}, {10, 0}, {0, 10}};
  const Vec2f bow[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  // A vertex pointing at -x: of its two edges only the one whose upper end
  // it is counts for a point level with it.
  const Vec2f arrow[] = {{0, 0}, {10, -5}, {10, 5}};
  const struct {
    const char* what;
    const Vec2f* poly;
    long n;
    Vec2f p;
    bool inside;
  } cases[] = {
      {"inside the triangle", tri, 3, {2, 2}, true},
      {"past the slanted edge", tri, 3, {6, 6}, false},
      {"level with a vertex, left of it", tri, 3, {-1, 10}, false},
      {"level with the apex inside", tri, 3, {0.5f, 9}, true},
      {"in a lobe of the bow-tie", bow, 4, {2, 5}, true},
      {"above the crossing, between the lobes", bow, 4, {5, 8}, false},
      {"level with a side vertex, inside", arrow, 3, {3, 0}, true},
      {"level with a side vertex, left of it", arrow, 3, {-1, 0}, false},
      {"level with the apex, right of it: both edges end up there", tri, 3, {1, 10}, false},
      {"too few corners", tri, 2, {1, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPointInNPoly(c.p, c.poly, c.n), c.inside) << c.what;
  EXPECT_FALSE(IsPointInNPoly(Vec2f(1, 1), nullptr, 3));
}

}  // namespace

}  // namespace pointinnpoly_ktest
