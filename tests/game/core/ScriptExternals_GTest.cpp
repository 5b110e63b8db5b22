// The script support functions that need no game: a text cut at its "*"
// marks, and a spline's tangent.
#include "game/core/ScriptExternals_G.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Spline_K.h"
#include "tests/support/ObjectSystemScope.h"

namespace scriptexternals_gtest {

namespace {

std::vector<std::string> Pieces(const char* text) {
  const char* starts[8] = {};
  long lengths[8] = {};
  long count = 0;
  PrecalcDecoupage(text, count, starts, lengths);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.emplace_back(starts[i], static_cast<size_t>(lengths[i]));
  return out;
}

SplinePointArray_K Points(std::initializer_list<Vec3f> list) {
  SplinePointArray_K points;
  for (const Vec3f& p : list) points.Add(p);
  return points;
}

}  // namespace

TEST(ScriptExternals_GTest, TextsAreCutAtTheirStarsIntoEightPiecesAtMost) {
  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"no star", {"no star"}},
      {"a*b", {"a", "b"}},
      {"ends*", {"ends", ""}},
      {"", {""}},
      {"1*2*3*4*5*6*7*8*9*10", {"1", "2", "3", "4", "5", "6", "7", "8*9*10"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
}

TEST(ScriptExternals_GTest, TheTangentIsTheUnitChordAroundTheRatioHeldInsideTheSpline) {
  ObjectSystemScope objects;
  Spline_K corner, tiny;
  // 8 along x, then 8 along z.
  corner.BuildSpline(Points({{0, 0, 0}, {8, 0, 0}, {8, 0, 8}}));
  // Samples closer than a thousandth: the chord stays as it is.
  tiny.BuildSpline(Points({{0, 0, 0}, {0.00002f, 0, 0}}));
  // The unit chord between two ratios of the spline.
  const auto chord = [](const Spline_K& s, float from, float to) {
    Vec3f a, b;
    s.GetValueOnTrack(from, a);
    s.GetValueOnTrack(to, b);
    const Vec3f d = b - a;
    return d * (1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  };
  const struct {
    const char* what;
    Spline_K* spline;
    float ratio;
    Vec3f want;
    float tolerance;
  } cases[] = {
      {"at the start: 0 to 0.01", &corner, 0.0f, chord(corner, 0.0f, 0.01f), 1e-4f},
      {"at the end: 0.99 to 1", &corner, 1.0f, chord(corner, 0.99f, 1.0f), 1e-4f},
      {"between: 0.01 either side", &corner, 0.6f, chord(corner, 0.59f, 0.61f), 1e-4f},
      {"coinciding samples", &tiny, 0.5f, {0.00002f * 0.02f, 0, 0}, 1e-6f},
  };
  for (const auto& c : cases) {
    Vec3f t{9, 9, 9}, inWorld{9, 9, 9};
    EXT_GetTangentFromSpline(c.spline, c.ratio, t);
    // A node that does not resolve carries the spline as it is.
    EXT_GetTangentFromSpline(c.spline, Node_KHdl(), c.ratio, inWorld);
    for (const Vec3f& v : {t, inWorld}) {
      EXPECT_NEAR(v.x, c.want.x, c.tolerance) << c.what;
      EXPECT_NEAR(v.y, c.want.y, c.tolerance) << c.what;
      EXPECT_NEAR(v.z, c.want.z, c.tolerance) << c.what;
    }
  }
}

}  // namespace scriptexternals_gtest
