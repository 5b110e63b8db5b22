#include "engine/scene/Spline_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Node_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/SplineRecordWriter.h"

namespace spline_ktest {

namespace {

void ExpectVec(const Vec3f& got, const Vec3f& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

SplinePointArray_K Points(std::initializer_list<Vec3f> list) {
  SplinePointArray_K points;
  for (const Vec3f& p : list) points.Add(p);
  return points;
}

// A straight segment from a to b whose control points sit at the thirds, so
// that the curve runs at constant speed.
void AddStraight(SplineRecord& r, uint16_t a, uint16_t b) {
  const auto& A = r.points[a];
  const auto& B = r.points[b];
  std::array<float, 3> c1, c2;
  for (int i = 0; i < 3; ++i) {
    c1[i] = A[i] + (B[i] - A[i]) / 3.0f;
    c2[i] = A[i] + 2.0f * (B[i] - A[i]) / 3.0f;
  }
  r.AddSegment(a, b, c1, c2);
}

// An L of two straight segments: 12 along x, then 36 along z; 48 in all
// (lengths whose thirds are exact, so that shared ends meet exactly).
SplineRecord LRecord() {
  SplineRecord r;
  r.points = {{0, 0, 0}, {12, 0, 0}, {12, 0, 36}};
  AddStraight(r, 0, 1);
  AddStraight(r, 1, 2);
  r.words[0] = 0x11;
  r.words[3] = 0x44;
  return r;
}

// Loads the record's bytes, bounded by their end; returns the bytes read.
long LoadBytes(ClassManager_K& cm, Spline_K& spline, const std::vector<uint8_t>& bytes) {
  // An empty record still lies somewhere: a null limit would mean no limit.
  static uint8_t nothing[1];
  uint8_t* start = bytes.empty() ? nothing : const_cast<uint8_t*>(bytes.data());
  void* cursor = start;
  cm.SetLoadLimit(start + bytes.size());
  spline.Load(&cursor);
  cm.SetLoadLimit(nullptr);
  return static_cast<uint8_t*>(cursor) - start;
}

class Spline_KTest : public ::testing::Test {
 protected:
  ObjectSystemScope objects;
  Spline_K spline;
  // The L spline, loaded.
  void LoadL() { ASSERT_EQ(LoadBytes(objects.cm(), spline, SplineRecordWriter::Write(LRecord())), 592); }
};

TEST_F(Spline_KTest, ConstructionMarksTheKindAndKeepsItOutOfTheCollisionGrid) {
  EXPECT_EQ(spline.GetType(), OBJ_TYPE_SPLINE);
  EXPECT_TRUE(spline.GetFlags() & Object_K::OF_NO_COLLISION_GRID);
  EXPECT_EQ(spline.GetTotalLength(), 0.0f);
  EXPECT_EQ(spline.GetNbSpline(), 0);
}

TEST_F(Spline_KTest, TwoPointsEightApartMeasureEightWithTheirMiddleAtHalf) {
  spline.BuildSpline(Points({{0, 0, 0}, {8, 0, 0}}));
  EXPECT_NEAR(spline.GetTotalLength(), 8.0f, 1e-4f);
  Vec3f p;
  spline.GetValueOnTrack(0.5f, p);
  ExpectVec(p, {4, 0, 0});
  // One segment: the ratio is the curve parameter, which for these control
  // points (a sixth of the way in from each end) is not a quarter of the arc.
  spline.GetValueOnTrack(0.25f, p);
  ExpectVec(p, {1.625f, 0, 0});
}

TEST_F(Spline_KTest, BuildPlacesControlPointsAfterTheInputPoints) {
  spline.BuildSpline(Points({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}));
  const SplinePointArray_K& p = spline.GetPoints();
  ASSERT_EQ(p.GetSize(), 7);
  ASSERT_EQ(spline.GetNbSpline(), 2);
  // One sixth in from each end; the middle point's tangent is as long as the
  // shorter chord, two thirds of it behind and one third ahead.
  const float want[7] = {0, 4, 8, 4.0f / 6, 4 - 8.0f / 3, 4 + 4.0f / 3, 8 - 4.0f / 6};
  for (int i = 0; i < 7; ++i) ExpectVec(p[i], {want[i], 0, 0});
  const Spline& s1 = spline.GetSplines()[1];
  EXPECT_EQ(s1.start, 1);
  EXPECT_EQ(s1.end, 2);
  EXPECT_EQ(s1.control1, 5);
  EXPECT_EQ(s1.control2, 6);
  EXPECT_NEAR(spline.GetTotalLength(), 8.0f, 1e-4f);
  float sum = 0;
  for (const SplineStep& step : s1.steps) sum += step.length;
  EXPECT_FLOAT_EQ(s1.length, sum);
}

TEST_F(Spline_KTest, RebuildingFromItsOwnPointsKeepsThem) {
  spline.BuildSpline(Points({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}));
  SplinePointArray_K own = spline.GetPoints();
  own.SetSize(3);
  spline.BuildSpline(own);
  ExpectVec(spline.GetPoints()[2], {8, 0, 0});
  EXPECT_EQ(spline.GetPoints().GetSize(), 7);
}

TEST_F(Spline_KTest, TooFewPointsLeaveTheSplineAsItWas) {
  spline.BuildSpline(Points({{0, 0, 0}, {8, 0, 0}}));
  spline.BuildSpline(Points({{1, 1, 1}}));
  EXPECT_EQ(spline.GetNbSpline(), 1);
  EXPECT_NEAR(spline.GetTotalLength(), 8.0f, 1e-4f);
}

TEST_F(Spline_KTest, OnTrackValuesWalkSegmentsByArcLength) {
  LoadL();
  struct Case {
    float ratio;
    Vec3f point;
    float distance;  // from the start of the segment used
  };
  const Case cases[] = {
      {0.0f, {0, 0, 0}, 0},     {0.125f, {6, 0, 0}, 6},      {0.25f, {12, 0, 0}, 0},
      {0.5f, {12, 0, 12}, 12},  {0.9f, {12, 0, 31.2f}, 31.2f}, {1.0f, {12, 0, 36}, 36},
      {1.5f, {12, 0, 36}, 60},  // past the end: the last segment's end point
  };
  for (const Case& c : cases) {
    Vec3f p;
    EXPECT_NEAR(spline.GetValueOnTrack(c.ratio, p), c.distance, 1e-3f) << c.ratio;
    ExpectVec(p, c.point, 1e-3f);
  }
}

TEST_F(Spline_KTest, OutOfTrackValuesLieTheAskedDistanceBeyondTheEnds) {
  LoadL();
  struct Case {
    float ratio;
    Vec3f point;
    float distance;
  };
  const Case cases[] = {
      {-0.25f, {-12, 0, 0}, 12},  // back along the first control's direction
      {-1.0f, {-48, 0, 0}, 48},   {1.0f, {12, 0, 36}, 0},
      {1.5f, {12, 0, 60}, 24},    {1.05f, {12, 0, 38.4f}, 2.4f},
  };
  for (const Case& c : cases) {
    Vec3f p;
    EXPECT_NEAR(spline.GetValueOutTrack(c.ratio, p), c.distance, 1e-3f) << c.ratio;
    ExpectVec(p, c.point, 1e-3f);
  }
}

TEST_F(Spline_KTest, OutOfTrackWithoutDirectionStaysAtTheEnd) {
  SplineRecord r;
  r.points = {{0, 0, 0}, {10, 0, 0}};
  r.AddSegment(0, 1, {3, 0, 0}, {10, 0, 0});  // second control on the end point
  LoadBytes(objects.cm(), spline, SplineRecordWriter::Write(r));
  Vec3f p{7, 7, 7};
  EXPECT_EQ(spline.GetValueOutTrack(2.0f, p), 0.0f);
  ExpectVec(p, {10, 0, 0});
}

TEST_F(Spline_KTest, SplineIdsFollowTheRatio) {
  Vec3f unused;
  EXPECT_EQ(spline.GetSplineId(0.5f), -1);  // no segment yet
  EXPECT_EQ(spline.GetValueOnTrack(0.5f, unused), 0.0f);
  EXPECT_EQ(spline.GetValueOutTrack(2.0f, unused), 0.0f);
  LoadL();
  const std::pair<float, long> cases[] = {{-0.1f, -1}, {0.0f, 0}, {0.2f, 0}, {0.25f, 1},
                                          {0.6f, 1},   {1.0f, 1}, {3.0f, 1}};
  for (const auto& [ratio, id] : cases) EXPECT_EQ(spline.GetSplineId(ratio), id) << ratio;
}

TEST_F(Spline_KTest, NearestPointsAcrossSegmentsAndRatioWindows) {
  LoadL();
  struct Case {
    Vec3f position;
    long first, last;
    float minRatio, maxRatio;
    float ratio;
    unsigned long segment;
    Vec3f nearest;
    float distance;
  };
  const Case cases[] = {
      {{5, 3, 0}, 0, 1, 0, 1, 5.0f / 48, 0, {5, 0, 0}, 3},
      {{14, 0, 20}, 0, 1, 0, 1, 32.0f / 48, 1, {12, 0, 20}, 2},
      // Equally near the end of one segment and the start of the next: the later wins.
      {{13, 0, -1}, 0, 1, 0, 1, 0.25f, 1, {12, 0, 0}, std::sqrt(2.0f)},
      // Windows that leave out the nearest part of the path: candidates
      // outside are skipped, not moved to the window's edge.
      {{5, 3, 0}, 0, 1, 0.5f, 1, 0.625f, 1, {12, 0, 18}, std::sqrt(382.0f)},
      {{14, 0, 20}, 0, 1, 0, 0.5f, 0.4375f, 1, {12, 0, 9}, std::sqrt(125.0f)},
      // Only the second segment: its arc starts after the first one.
      {{5, 3, 0}, 1, 1, 0, 1, 0.25f, 1, {12, 0, 0}, std::sqrt(58.0f)},
      // Out-of-range segment bounds are brought inside the spline.
      {{14, 0, 20}, -5, 99, 0, 1, 32.0f / 48, 1, {12, 0, 20}, 2},
  };
  for (const Case& c : cases) {
    float best = -1;
    unsigned long segment = 99;
    Vec3f nearest{0, 0, 0};
    const float ratio = spline.GetTrackRatioFromNearestPoint(c.position, best, segment, nearest, c.first, c.last, 4,
                                                             c.minRatio, c.maxRatio);
    SCOPED_TRACE(testing::Message() << "position " << c.position.x << "," << c.position.z << " window "
                                    << c.minRatio << ".." << c.maxRatio);
    EXPECT_NEAR(ratio, c.ratio, 1e-4f);
    EXPECT_EQ(segment, c.segment);
    ExpectVec(nearest, c.nearest, 1e-3f);
    EXPECT_NEAR(best, c.distance, 1e-3f);
  }
}

TEST_F(Spline_KTest, ZeroLengthsDivideByNothing) {
  // A first segment of no length: a ratio before the start lands on its
  // zero-length chords.
  spline.BuildSpline(Points({{1, 2, 3}, {1, 2, 3}, {11, 2, 3}}));
  Vec3f p;
  spline.GetValueOnTrack(-0.1f, p);
  EXPECT_TRUE(Finite(p));
  ExpectVec(p, {1, 2, 3});
  spline.GetValueOnTrack(0.5f, p);
  ExpectVec(p, {6, 2, 3}, 0.5f);

  // All points on one spot: nothing to measure along.
  spline.BuildSpline(Points({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
  EXPECT_EQ(spline.GetTotalLength(), 0.0f);
  for (float ratio : {-0.5f, 0.0f, 0.5f, 2.0f}) {
    spline.GetValueOnTrack(ratio, p);
    ExpectVec(p, {1, 2, 3});
    EXPECT_TRUE(std::isfinite(spline.GetValueOutTrack(ratio, p)));
    EXPECT_TRUE(Finite(p));
  }
  float best = -1;
  unsigned long segment = 7;
  Vec3f nearest{9, 9, 9};
  EXPECT_EQ(spline.GetTrackRatioFromNearestPoint({0, 0, 0}, best, segment, nearest, 0, -1, 0, 0, 1), 0.0f);
  EXPECT_EQ(segment, 0u);
  Vec3f a, b;
  EXPECT_FALSE(spline.GetSplineExtremity(Node_KHdl(), a, b));
}

TEST_F(Spline_KTest, NearestPointWithoutStepsStillSamplesTheSegment) {
  LoadL();
  float best = -1;
  unsigned long segment = 0;
  Vec3f nearest;
  const float ratio = spline.GetTrackRatioFromNearestPoint({5, 3, 0}, best, segment, nearest, 0, 0, 0, 0, 1);
  EXPECT_NEAR(ratio, 5.0f / 48, 1e-4f);
  ExpectVec(nearest, {5, 0, 0});
}

TEST_F(Spline_KTest, CurveLengthInPowerFormMatchesTheChordTable) {
  spline.BuildSpline(Points({{0, 0, 0}, {4, 3, 0}, {8, 0, 5}}));
  const SplinePointArray_K& p = spline.GetPoints();
  const Spline& s = spline.GetSplines()[0];
  const Vec3f S = p[s.start], C1 = p[s.control1], C2 = p[s.control2], E = p[s.end];
  Vec3f c = C1 * 3 - S * 3, b = S * 3 - C1 * 6 + C2 * 3, a = E - S + C1 * 3 - C2 * 3, d = S;
  EXPECT_NEAR(Spline_K::CalcSplineLen(a, b, c, d, 1.0f), s.length, 1e-4f);
  Vec3f zero{0, 0, 0}, line{8, 0, 0}, origin{1, 2, 3};
  EXPECT_NEAR(Spline_K::CalcSplineLen(zero, zero, line, origin, 0.5f), 4.0f, 1e-5f);
}

TEST_F(Spline_KTest, CalcLengthIgnoresSegmentsOutsideTheSpline) {
  spline.BuildSpline(Points({{0, 0, 0}, {8, 0, 0}}));
  spline.CalcLength(1);
  spline.CalcLength(-1);
  EXPECT_NEAR(spline.GetSplines()[0].length, 8.0f, 1e-4f);
}

TEST(Spline_KNodeTest, WorldFormsGoThroughTheCarryingNode) {
  SceneScope scene;
  Spline_K spline;
  LoadBytes(scene.cm(), spline, SplineRecordWriter::Write(LRecord()));
  Node_K* node = scene.NewNode("carrier");
  node->SetTranslation(Vec3f(100, 0, 0));
  node->SetScale(2.0f);
  node->Changed();
  node->Update(nullptr, nullptr);
  const Node_KHdl h(node->GetHandle());

  Vec3f p;
  EXPECT_NEAR(spline.GetValueOnTrack(h, 0.5f, p), 24.0f, 1e-3f);
  ExpectVec(p, {124, 0, 24}, 1e-3f);
  EXPECT_NEAR(spline.GetBestLength(h), 96.0f, 1e-3f);
  EXPECT_NEAR(spline.GetBestLength(Node_KHdl()), 48.0f, 1e-3f);
  Vec3f first, last;
  ASSERT_TRUE(spline.GetSplineExtremity(h, first, last));
  ExpectVec(first, {100, 0, 0}, 1e-3f);
  ExpectVec(last, {124, 0, 72}, 1e-3f);

  Spline_K empty;
  Vec3f kept{1, 2, 3};
  EXPECT_EQ(empty.GetValueOnTrack(h, 0.5f, kept), 0.0f);
  ExpectVec(kept, {1, 2, 3});
}

TEST_F(Spline_KTest, RecordLoadsEveryField) {
  SplineRecord r = LRecord();
  r.totalLength = 41.5f;  // kept as written, not summed again
  r.segments[1].unused = 0xDEAD;
  const std::vector<uint8_t> bytes = SplineRecordWriter::Write(r);
  EXPECT_EQ(LoadBytes(objects.cm(), spline, bytes), static_cast<long>(bytes.size()));
  EXPECT_EQ(spline.GetPoints().GetSize(), 7);
  ASSERT_EQ(spline.GetNbSpline(), 2);
  EXPECT_EQ(spline.GetTotalLength(), 41.5f);
  EXPECT_EQ(spline.GetWords()[0], 0x11u);
  EXPECT_EQ(spline.GetWords()[3], 0x44u);
  const Spline& s = spline.GetSplines()[1];
  EXPECT_EQ(s.start, 1);
  EXPECT_EQ(s.control2, 6);
  EXPECT_EQ(s.unused, 0xDEADu);
  EXPECT_NEAR(s.length, 36.0f, 1e-4f);
  ExpectVec(s.steps[7].end, {12, 0, 36});
  ExpectVec(s.steps[2].start, {12, 0, 9});
  EXPECT_NEAR(s.steps[2].length, 4.5f, 1e-4f);
}

TEST_F(Spline_KTest, BadRecordsAreReportedAndLeaveTheSplineEmpty) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  const std::vector<uint8_t> good = SplineRecordWriter::Write(LRecord());
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{40}, std::size_t{90}, good.size() - 1}) {
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  }
  SplineRecord r = LRecord();
  r.pointCountOverride = 0x10000000;
  cases.push_back({"huge point count", SplineRecordWriter::Write(r)});
  r = LRecord();
  r.segmentCountOverride = 3;
  cases.push_back({"segment count beyond the record", SplineRecordWriter::Write(r)});
  for (int field = 0; field < 4; ++field) {
    r = LRecord();
    uint16_t* index[4] = {&r.segments[1].start, &r.segments[1].end, &r.segments[1].control1,
                          &r.segments[1].control2};
    *index[field] = 7;  // one past the points
    cases.push_back({"segment point index outside", SplineRecordWriter::Write(r)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadL();
    ObjectSystemScope fresh;  // a console of its own for this case's report
    EXPECT_EQ(LoadBytes(fresh.cm(), spline, c.bytes), static_cast<long>(c.bytes.size()));
    EXPECT_TRUE(fresh.ConsoleSaid("spline record refused"));
    EXPECT_EQ(spline.GetNbSpline(), 0);
    EXPECT_EQ(spline.GetPoints().GetSize(), 0);
    EXPECT_EQ(spline.GetTotalLength(), 0.0f);
    Vec3f p{1, 1, 1};
    EXPECT_EQ(spline.GetValueOnTrack(0.5f, p), 0.0f);
    EXPECT_EQ(spline.GetSplineId(0.5f), -1);
  }
}

TEST_F(Spline_KTest, CleanEmptiesAndClearsItsFlag) {
  LoadL();
  spline.EnableFlags(Spline_K::OF_SPLINE_STATE);
  spline.Clean();
  EXPECT_EQ(spline.GetNbSpline(), 0);
  EXPECT_EQ(spline.GetPoints().GetSize(), 0);
  EXPECT_FALSE(spline.GetFlags() & Spline_K::OF_SPLINE_STATE);
  EXPECT_TRUE(spline.GetFlags() & Object_K::OF_NO_COLLISION_GRID);
}

}  // namespace

}  // namespace spline_ktest
