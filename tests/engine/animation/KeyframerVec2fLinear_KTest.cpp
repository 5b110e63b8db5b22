/*
 * Checks the derivative of a linear two-component track: inside an interval it is the value
 * difference over the time difference, and it is zero outside the keys or while the track is held.
 */
#include "engine/animation/KeyframerVec2fLinear_K.h"

#include <gtest/gtest.h>

namespace keyframervec2flinear_ktest {

TEST(KeyframerVec2fLinear_KTest, TheDerivativeIsTheSlopeOfTheIntervalHoldingTheTime) {
  KeyframerVec2fLinear_K track;
  track.GetKeys().Add({{0.0f}, Vec2f(0, 0)});
  track.GetKeys().Add({{2.0f}, Vec2f(1, -4)});
  track.GetKeys().Add({{3.0f}, Vec2f(1, -1)});
  struct Case {
    const char* what;
    float t;
    Vec2f rate;
  };
  const Case cases[] = {
      {"first interval", 0.5f, {0.5f, -2}},
      {"a key's time opens its interval", 2.0f, {0, 3}},
      {"before the first key: never found", -1.0f, {0, 0}},
      {"at the last key", 3.0f, {0, 0}},
      {"past the last key", 9.0f, {0, 0}},
  };
  for (const Case& c : cases) {
    // Starting at 7 makes a call that writes nothing fail, even where zero is expected.
    Vec2f d(7, 7);
    track.GetDerivate(c.t, d);
    EXPECT_FLOAT_EQ(d.x, c.rate.x) << c.what;
    EXPECT_FLOAT_EQ(d.y, c.rate.y) << c.what;
  }
  track.SetFlags(KeyframerVec2fLinear_K::kHold);
  Vec2f d(7, 7);
  track.GetDerivate(0.5f, d);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
}

}  // namespace keyframervec2flinear_ktest
