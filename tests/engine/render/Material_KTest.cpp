#include "engine/render/Material_K.h"

#include <gtest/gtest.h>

namespace {

TEST(Material_KTest, TheTextureMatrixFollowsAngleOffsetScaleAndCentre) {
  struct Case {
    float angle, ou, ov;
    bool centred;
    float m[3][2];  // rows 0 to 2, columns 0 and 1
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, true, {{1, 0}, {0, 1}, {0, 0}}},
      {0.0f, 0.0f, 0.0f, false, {{1, 0}, {0, 1}, {-1, -1}}},
      {1.5707964f, 0.25f, 0.0f, true, {{0, -1}, {1, 0}, {0.25f, 1.0f}}},
  };
  for (const Case& c : cases) {
    Material_K m;
    m.SetTexAngle(c.angle);
    m.SetTexOffset(Vec2f(c.ou, c.ov));
    m.SetTexScale(Vec2f(1, 1));
    m.SetTexFlags(c.centred ? Material_K::TEX_CENTRED : 0);
    m.UpdateTMatrix();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(m.GetTMatrix()[r][k], c.m[r][k], 1e-4f) << c.angle << " " << r << k;
  }
}

}  // namespace
