#include "engine/geometry/Vec3f_S16_K.h"

#include <gtest/gtest.h>

namespace vec3f_s16_ktest {

namespace {

TEST(Vec3f_S16_KTest, SetRoundsByAddingAHalfAndTruncating) {
  struct Case {
    float v;
    int16_t stored;
  };
  const Case cases[] = {
      {0.0f, 0},       {0.0004f, 0},     {-0.0004f, 0},     {1.0f, 1024},      {0.00049f, 1},
      {-1.0f, -1023},  // the half moves negative values towards zero
      {31.999f, 32767}, {-32.0f, -32767}, {40.0f, -24576},  // wraps in 16 bits
      {-40.0f, 24577},
  };
  for (const Case& c : cases) {
    Vec3f_S16_K q;
    q.Set(Vec3f(c.v, 0, c.v));
    EXPECT_EQ(q.x, c.stored) << c.v;
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, c.stored) << c.v;
  }
}

TEST(Vec3f_S16_KTest, OutOfRangeValuesDoNotFault) {
  Vec3f_S16_K q;
  q.Set(Vec3f(1e30f, -1e30f, 1e7f));
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0);
}

TEST(Vec3f_S16_KTest, GetScalesBackByAUnitOf1024th) {
  const Vec3f_S16_K a{1024, -512, 1}, b{0, 32767, -32768}, c{3, 2, 1};
  Vec4f oa, ob, oc;
  Vec3f_S16_K::Get(a, b, c, oa, ob, oc);
  EXPECT_EQ(oa.x, 1.0f);
  EXPECT_EQ(oa.y, -0.5f);
  EXPECT_EQ(oa.z, 0.0009765625f);
  EXPECT_EQ(ob.y, 32767.0f / 1024.0f);
  EXPECT_EQ(ob.z, -32.0f);
  EXPECT_EQ(oc.x, 3.0f / 1024.0f);
  // A round trip stays within half a unit above zero; below zero the
  // truncation may add one more.
  for (float v = -31.9f; v < 31.9f; v += 0.37f) {
    Vec3f_S16_K q;
    q.Set(Vec3f(v, v, v));
    Vec4f back;
    q.Get(back);
    EXPECT_NEAR(back.x, v, (v >= 0.0f ? 0.5f : 1.5f) / 1024.0f) << v;
  }
}

}  // namespace

}  // namespace vec3f_s16_ktest
