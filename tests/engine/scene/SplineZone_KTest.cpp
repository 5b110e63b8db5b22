/*
 * Checks the zone map: polygons on the x-z plane, each with a height, found through a grid whose
 * cells list the zones to try. Map builds a standard record of known shapes, the writer turns it
 * into bytes, and LoadBytes feeds them to a map under a load limit and reports how far the reader
 * got. Tests then look up points, compare the loaded fields with the written ones, or spoil a
 * record and expect the map to end up empty.
 */
#include "engine/scene/SplineZone_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/Bitmap_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/SplineZoneRecordWriter.h"

namespace splinezone_ktest {

namespace {

// Zone indices in the order Map adds them. The order argument changes only how the cells list the
// zones, not these numbers.
enum { kLow, kHigh, kTriangle, kNotched };

// Over a grid of 6 x 2 cells covering [0, 60) x [0, 12):
// a 10 x 10 square at height 10 and the same square at height 20, a
// triangle, and a square with a notch cut out of its top right.
SplineZoneRecord Map(const std::vector<uint16_t>& order = {}) {
  SplineZoneRecord r;
  r.AddZone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 10.0f);
  r.AddZone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 20.0f);
  r.AddZone({{20, 0}, {30, 0}, {20, 10}}, 5.0f);
  r.AddZone({{40, 0}, {50, 0}, {50, 4}, {44, 4}, {44, 10}, {40, 10}}, 0.0f);
  r.ListZones(0, 0, 60, 12, 6, 2, order);
  return r;
}

long LoadBytes(ClassManager_K& cm, SplineZone_K& map, const std::vector<uint8_t>& bytes) {
  // An empty record still lies somewhere: a null limit would mean no limit.
  static uint8_t nothing[1];
  uint8_t* start = bytes.empty() ? nothing : const_cast<uint8_t*>(bytes.data());
  void* cursor = start;
  cm.SetLoadLimit(start + bytes.size());
  map.Load(&cursor);
  cm.SetLoadLimit(nullptr);
  return static_cast<uint8_t*>(cursor) - start;
}

class SplineZone_KTest : public ::testing::Test {
 protected:
  ObjectSystemScope objects;
  SplineZone_K map;
  void Load(const SplineZoneRecord& r) {
    const std::vector<uint8_t> bytes = SplineZoneRecordWriter::Write(r);
    ASSERT_EQ(LoadBytes(objects.cm(), map, bytes), static_cast<long>(bytes.size()));
    ASSERT_FALSE(objects.ConsoleSaid("refused"));
  }
};

TEST_F(SplineZone_KTest, ConstructionMarksTheKind) {
  EXPECT_EQ(map.GetType(), OBJ_TYPE_SPLINEZONE);
  long index = 5;
  EXPECT_FALSE(map.GetZone({1, 1, 1}, index));
  EXPECT_EQ(index, -1);
}

TEST_F(SplineZone_KTest, LookupsFindTheEnclosingZone) {
  Load(Map());
  struct Case {
    Vec3f position;
    long zone;  // -1: none
  };
  // Only x and z decide whether a polygon encloses the point. The triangle's slanted side is x + z
  // = 30, so at x 25 it is met at z 5: 4.9 is inside and 5.1 outside. Hits in the stacked squares
  // have y 5, below both heights, so the lower square wins.
  const Case cases[] = {
      {{5, 5, 5}, kLow},
      {{5, 5, 0}, -1},       // on the lower-z row: outside
      {{5, 5, 10}, kLow},    // on the upper-z row: inside
      {{0, 5, 5}, -1},       // on the left column: no crossing to its left
      {{10, 5, 5}, kLow},
      {{22, 0, 2}, kTriangle},
      {{28, 0, 8}, -1},      // past the slanted side
      {{25, 0, 4.9f}, kTriangle},
      {{25, 0, 5.1f}, -1},
      {{42, 0, 7}, kNotched},
      {{47, 0, 7}, -1},      // in the notch
      {{47, 0, 2}, kNotched},
      {{15, 0, 5}, -1},      // a cell that lists zones but none encloses it
      {{-5, 0, 5}, -1},      // outside the grid on every side
      {{5, 0, -5}, -1},
      {{65, 0, 5}, -1},
      {{5, 0, 13}, -1},
  };
  for (const Case& c : cases) {
    long index = 99;
    EXPECT_EQ(map.GetZone(c.position, index), c.zone >= 0) << c.position.x << "," << c.position.z;
    EXPECT_EQ(index, c.zone) << c.position.x << "," << c.position.z;
  }
}

TEST_F(SplineZone_KTest, StackedZonesPreferTheOneLeastAbove) {
  struct Case {
    float y;
    // The zone whose height is least above y wins, whatever the listing: y 5 gives height 10, y 15
    // gives 20. Only y 25, above both, lets the listing order decide, so the two columns differ
    // there alone.
    long listedFirstLow, listedFirstHigh;
  };
  const Case cases[] = {
      {5, kLow, kLow},     {15, kHigh, kHigh},  {10, kHigh, kHigh},  // 10 is not above 10
      {-100, kLow, kLow},  {25, kLow, kHigh},  // none above: the first listed
  };
  for (bool lowFirst : {true, false}) {
    SplineZone_K stacked;
    const std::vector<uint8_t> bytes = SplineZoneRecordWriter::Write(
        Map(lowFirst ? std::vector<uint16_t>{kLow, kHigh, kTriangle, kNotched}
                     : std::vector<uint16_t>{kHigh, kLow, kTriangle, kNotched}));
    LoadBytes(objects.cm(), stacked, bytes);
    for (const Case& c : cases) {
      long index = -1;
      EXPECT_TRUE(stacked.GetZone({5, c.y, 5}, index));
      EXPECT_EQ(index, lowFirst ? c.listedFirstLow : c.listedFirstHigh) << "y " << c.y << " low first " << lowFirst;
    }
  }
}

TEST_F(SplineZone_KTest, OnlyTheGridDecidesWhichZonesAreTried) {
  // The zone reaches left of the grid's origin, where the grid has no cell.
  SplineZoneRecord r;
  r.AddZone({{-10, 0}, {5, 0}, {5, 10}, {-10, 10}}, 1.0f);
  r.ListZones(0, 0, 10, 10, 2, 2);
  Load(r);
  long index = 7;
  EXPECT_FALSE(map.GetZone({-7, 0, 5}, index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(map.GetZone({2, 0, 5}, index));
  unsigned short* zones = nullptr;
  // IsRef returns how many zones the point's cell lists and points zones at the first of them;
  // outside the grid the count is 0.
  EXPECT_EQ(map.GetSead().IsRef(Vec2f(-7, 5), &zones), 0);
  EXPECT_EQ(map.GetSead().IsRef(Vec2f(2, 5), &zones), 1);
  ASSERT_NE(zones, nullptr);
  EXPECT_EQ(zones[0], 0);
}

TEST_F(SplineZone_KTest, EdgesPastTheSixteenthReachTheirFirstCorner) {
  // A 20-sided zone, its last four edges stored against the walk.
  std::vector<std::array<float, 2>> polygon;
  for (int k = 0; k < 20; ++k) {
    const float a = 6.2831853f * k / 20;
    polygon.push_back({10 + 8 * std::cos(a), 10 + 8 * std::sin(a)});
  }
  SplineZoneRecord r;
  r.AddZone(polygon, 1.0f);
  r.ListZones(0, 0, 20, 20, 1, 1);
  Load(r);
  long index = -1;
  // The polygon has its centre at (10, 10) and its corners 8 away, with sides no closer than about
  // 7.9. Points inside are at most 7.1 from the centre; the nearest outside, (18.5, 10), is 8.5
  // away.
  const Vec3f inside[] = {{10, 0, 10}, {17, 0, 11}, {15, 0, 5}, {4, 0, 12}};
  for (const Vec3f& p : inside) EXPECT_TRUE(map.GetZone(p, index)) << p.x << "," << p.z;
  const Vec3f outside[] = {{1, 0, 1}, {19, 0, 19}, {18.5f, 0, 10}, {10, 0, 1}};
  for (const Vec3f& p : outside) EXPECT_FALSE(map.GetZone(p, index)) << p.x << "," << p.z;
}

TEST_F(SplineZone_KTest, ResetArmsOnlyZonesCarryingTheFirstState) {
  SplineZoneRecord r = Map();
  const uint16_t before[4] = {0x0, 0x1, 0x2, 0x3};
  for (int i = 0; i < 4; ++i) r.zones[i].state = before[i];
  Load(r);
  map.Reset();
  // Reset adds bit 1 where bit 0 is set: 0x1 becomes 0x3, while 0x0 and 0x2 stay as they are and
  // 0x3 already has both.
  const uint16_t after[4] = {0x0, 0x3, 0x2, 0x3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(map.GetZones()[i].state, after[i]) << i;
}

// Keeps the lines in call order in place of drawing them, so that a test can match each one to its
// edge.
class RecordingBitmap : public Bitmap_K {
 public:
  struct Line {
    Vec2f from, to;
    Color color;
  };
  void DrawLine(const Vec2f& from, const Vec2f& to, const Color& color) override {
    lines.push_back({from, to, color});
  }
  std::vector<Line> lines;
};

TEST_F(SplineZone_KTest, MapViewDrawsEveryEdgeInBlack) {
  SplineZoneRecord r;
  r.AddZone({{0, 0}, {10, 0}, {10, 10}}, 1.0f);
  r.ListZones(0, 0, 10, 10, 1, 1);
  Load(r);
  RecordingBitmap bitmap;
  // The sphere's centre minus its radius, -5 on both axes, falls on pixel 0, and the last argument
  // is the scale: world x 10 gives (10 + 5) x 2 = 30 and world z 10 gives (10 + 5) x 3 = 45.
  map.DrawBitmap(&bitmap, Sphere_K({5, 0, 5}, 10), Vec2f(2, 3));
  ASSERT_EQ(bitmap.lines.size(), 3u);
  // Edge 0 runs (0,0) -> (10,0); edge 1 is stored as (10,10) -> (10,0).
  EXPECT_FLOAT_EQ(bitmap.lines[0].from.x, 10);
  EXPECT_FLOAT_EQ(bitmap.lines[0].from.y, 15);
  EXPECT_FLOAT_EQ(bitmap.lines[0].to.x, 30);
  EXPECT_FLOAT_EQ(bitmap.lines[0].to.y, 15);
  EXPECT_FLOAT_EQ(bitmap.lines[1].from.x, 30);
  EXPECT_FLOAT_EQ(bitmap.lines[1].from.y, 45);
  for (const auto& line : bitmap.lines) {
    EXPECT_EQ(line.color.r, 0.0f);
    EXPECT_EQ(line.color.g, 0.0f);
    EXPECT_EQ(line.color.b, 0.0f);
    EXPECT_EQ(line.color.a, 1.0f);
  }
  map.DrawBitmap(nullptr, Sphere_K({5, 0, 5}, 10), Vec2f(2, 3));
}

TEST_F(SplineZone_KTest, RecordLoadsEveryField) {
  SplineZoneRecord r = Map();
  r.words[1] = 0xCAFE;
  r.zones[2].spare0 = 0x1234;
  r.zones[2].spare1 = 0x5678;
  r.links = {{1, 2, 3}, {4, 5, 6}};
  r.spare[1] = 2.5f;
  r.word = 0xBEEF;
  Load(r);
  EXPECT_EQ(map.GetWords()[1], 0xCAFEu);
  EXPECT_EQ(map.GetCorners().GetSize(), static_cast<long>(r.corners.size()));
  EXPECT_EQ(map.GetEdges().GetSize(), static_cast<long>(r.edges.size()));
  EXPECT_EQ(map.GetEdgeList().GetSize(), static_cast<long>(r.edgeList.size()));
  ASSERT_EQ(map.GetZones().GetSize(), 4);
  const SplineZone& z = map.GetZones()[kNotched];
  EXPECT_EQ(z.height, 0.0f);
  EXPECT_EQ(z.nbEdges, 6);
  // The three zones before it have 4 + 4 + 3 = 11 edges, so this one starts at 11.
  EXPECT_EQ(z.firstEdge, 11);
  // 0x15 sets bits 0, 2 and 4, one for every other edge of the six. The map view test shows the
  // matching pattern: edge 0 is stored along the walk, edge 1 against it.
  EXPECT_EQ(z.direction, 0x15);
  EXPECT_EQ(map.GetZones()[2].spare0, 0x1234);
  EXPECT_EQ(map.GetZones()[2].spare1, 0x5678);
  ASSERT_EQ(map.GetZoneLinks().GetSize(), 2);
  EXPECT_EQ(map.GetZoneLinks()[1].words[2], 6u);
  SplineZoneSead_K& g = map.GetSead();
  EXPECT_EQ(g.width, 6);
  EXPECT_EQ(g.height, 2);
  EXPECT_EQ(g.spare[1], 2.5f);
  EXPECT_EQ(g.word, 0xBEEFu);
  EXPECT_FLOAT_EQ(g.invExtentX, 1.0f / 60);
  EXPECT_EQ(g.cells.GetSize(), 12);
  EXPECT_EQ(g.zoneList.GetSize(), static_cast<long>(r.zoneList.size()));
}

TEST_F(SplineZone_KTest, BadRecordsAreReportedAndLeaveTheMapEmpty) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  const std::vector<uint8_t> good = SplineZoneRecordWriter::Write(Map());
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{30}, std::size_t{200}, good.size() - 40,
                          good.size() - 1}) {
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  }
  // Each bad record starts from a fresh good one and differs only by its own change, so a refusal
  // can be traced to it.
  auto bad = [&](const char* what, auto change) {
    SplineZoneRecord r = Map();
    change(r);
    cases.push_back({what, SplineZoneRecordWriter::Write(r)});
  };
  bad("huge corner count", [](SplineZoneRecord& r) { r.cornerCountOverride = 0x40000000; });
  bad("edge names a missing corner", [](SplineZoneRecord& r) { r.edges[3][1] = 200; });
  bad("edge list names a missing edge", [](SplineZoneRecord& r) { r.edgeList[5] = 300; });
  // The zone starts at entry 11 of a list of 17, so 7 edges would run one entry past the end.
  bad("zone border past the edge list", [](SplineZoneRecord& r) { r.zones[3].nbEdges = 7; });
  bad("zone with a negative edge count", [](SplineZoneRecord& r) { r.zones[0].nbEdges = -2; });
  bad("cell past the zone list", [](SplineZoneRecord& r) { r.cells[11].first = 60000; });
  bad("cell with a negative count", [](SplineZoneRecord& r) { r.cells[0].count = -1; });
  bad("grid names a missing zone", [](SplineZoneRecord& r) { r.zoneList[0] = 4; });
  bad("negative width", [](SplineZoneRecord& r) { r.width = -6; });
  bad("more cells than written", [](SplineZoneRecord& r) { r.height = 3; });
  // 0x10000 x 0x10000 is 2 to the 32nd, which wraps to 0 in 32 bits; a product that wrapped would
  // pass for an empty grid.
  bad("huge grid", [](SplineZoneRecord& r) { r.width = r.height = 0x10000; });
  bad("extent not a number", [](SplineZoneRecord& r) { r.invExtentX = std::numeric_limits<float>::quiet_NaN(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled first, so that the emptiness checked below comes from the refusal. This runs before
    // fresh exists, and the refusal goes to fresh's console, so the check for "refused" inside
    // Load keeps holding in later rounds.
    Load(Map());
    ObjectSystemScope fresh;  // a console of its own for this case's report
    // A refused record is expected to use up its bytes as well: the cursor ends at the limit.
    EXPECT_EQ(LoadBytes(fresh.cm(), map, c.bytes), static_cast<long>(c.bytes.size()));
    EXPECT_TRUE(fresh.ConsoleSaid("zone map record refused"));
    EXPECT_EQ(map.GetZones().GetSize(), 0);
    EXPECT_EQ(map.GetCorners().GetSize(), 0);
    EXPECT_EQ(map.GetSead().cells.GetSize(), 0);
    EXPECT_EQ(map.GetSead().width, 0);
    long index = 3;
    EXPECT_FALSE(map.GetZone({5, 5, 5}, index));
    EXPECT_EQ(index, -1);
  }
}

TEST_F(SplineZone_KTest, CleanEmptiesTheMapAndItsGrid) {
  Load(Map());
  map.Clean();
  EXPECT_EQ(map.GetZones().GetSize(), 0);
  EXPECT_EQ(map.GetEdges().GetSize(), 0);
  EXPECT_EQ(map.GetSead().zoneList.GetSize(), 0);
  EXPECT_EQ(map.GetSead().height, 0);
  long index;
  EXPECT_FALSE(map.GetZone({5, 5, 5}, index));
}

// The kinds built on the zone map construct it and set their own type.
class TestZoneKind_K : public SplineZone_K {
 public:
  // The base constructor runs first and sets its own type, so the kind's type has to be assigned
  // here, in the body.
  TestZoneKind_K() { type_ = OBJ_TYPE_CAMERAZONE; }
  void Reset() override {
    SplineZone_K::Reset();
    ++resets;
  }
  int resets = 0;
};

TEST_F(SplineZone_KTest, KindsBuiltOnTheMapKeepItsLookups) {
  TestZoneKind_K kind;
  const std::vector<uint8_t> bytes = SplineZoneRecordWriter::Write(Map());
  LoadBytes(objects.cm(), kind, bytes);
  SplineZone_K& base = kind;
  base.Reset();
  EXPECT_EQ(kind.resets, 1);
  EXPECT_EQ(kind.GetType(), OBJ_TYPE_CAMERAZONE);
  long index = -1;
  EXPECT_TRUE(base.GetZone({42, 0, 7}, index));
  EXPECT_EQ(index, kNotched);
}

}  // namespace

}  // namespace splinezone_ktest
