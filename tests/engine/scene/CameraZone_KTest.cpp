/*
 * Checks how a camera zone loaded from record bytes picks the triggers for a position and blends
 * them into one camera. Tests describe a map and its triggers in a CameraZoneRecord, the writer
 * turns it into bytes, and a zone is loaded from them under a load limit. The camera then comes in
 * two steps: GetCameraZoneData finds the triggers of the zone under a point, and
 * GetCameraZoneInterpol turns them into a position, a target and lens values. Expected values are
 * worked out by hand from simple square and triangle layouts, with heights measured from the
 * look-at point. Other tests feed damaged records and expect an empty zone with a message on the
 * console.
 */
#include "engine/scene/CameraZone_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/CameraZoneRecordWriter.h"

namespace camerazone_ktest {

namespace {

constexpr float kWiden = 0.0872665f;  // the 5 degrees added to every field of view
// The table trigonometry is good to a few 1e-4 of a unit vector; offsets of
// up to 20 units keep within this.
constexpr float kTol = 0.02f;

void ExpectNear(const Vec3f& got, const Vec3f& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
  EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// Three 10 x 10 squares side by side along x over [0, 30) x [0, 10), plus
// free points for the rails and the targets of the triggers.
struct Strip {
  // Zone i covers x from 10i to 10i + 10, so a position with x = 15 falls in zone 1 and one with x
  // = 25 in zone 2. Tests add their triggers and zone lists to this record before writing it.
  CameraZoneRecord r;
  uint16_t railZ5, railZ10, railZ1, railShort, railAcross;
  uint16_t target;
  Strip() {
    for (int i = 0; i < 3; ++i) {
      const float x = 10.0f * i;
      r.map.AddZone({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}}, 50.0f);
    }
    r.map.ListZones(0, 0, 30, 10, 3, 1);
    railZ5 = Rail(0, 5, 30, 5);
    railZ10 = Rail(0, 10, 30, 10);
    railZ1 = Rail(0, 1, 30, 1);
    railShort = Rail(10, 5, 20, 5);
    railAcross = Rail(5, 0, 5, 10);
    target = r.AddPoint(15, 8, 20);
  }
  // Adds two new corners at height 0 and an edge between them, and returns the edge's number for
  // use as a trigger's rail. The order of the ends matters: a plain trigger takes its direction
  // from the rail, so swapping them would move the expected camera to the other side.
  uint16_t Rail(float x0, float z0, float x1, float z1) {
    const uint16_t a = r.AddPoint(x0, 0, z0);
    const uint16_t b = r.AddPoint(x1, 0, z1);
    return r.AddRail(a, b);
  }
};

// Loads a zone from a byte buffer and returns how far the cursor moved, so callers can check that
// the whole record was consumed. The limit is set to the end of the buffer before the load and
// taken away afterwards, so it cannot point into a buffer that is already gone.
long LoadBytes(ClassManager_K& cm, CameraZone_K& zone, const std::vector<uint8_t>& bytes) {
  static uint8_t nothing[1];
  // An empty vector may return a null data pointer; the static byte gives the cursor a real
  // address, with the limit equal to the start.
  uint8_t* start = bytes.empty() ? nothing : const_cast<uint8_t*>(bytes.data());
  void* cursor = start;
  cm.SetLoadLimit(start + bytes.size());
  zone.Load(&cursor);
  cm.SetLoadLimit(nullptr);
  return static_cast<uint8_t*>(cursor) - start;
}

class CameraZone_KTest : public ::testing::Test {
 protected:
  void SetUp() override { objects.cm().RegisterClass("CameraZone_K", "SplineZone_K", CameraZone_K::NewObject); }
  // Creates the zone through the class manager, as a named object with a handle, and loads the
  // record into it. Returns null if the object is not a camera zone. ASSERT macros cannot be used
  // in a function that returns a value, so callers must check the pointer themselves.
  CameraZone_K* Load(const CameraZoneRecord& r) {
    const BaseObject_KHdl h = objects.cm().NewObject(Name_K("CameraZone_K"), Name_K("ZONE"));
    ObjectSystemScope::Roots().push_back(h);
    auto* zone = dynamic_cast<CameraZone_K*>(objects.cm().GetPtr(h));
    if (!zone) return nullptr;
    const std::vector<uint8_t> bytes = CameraZoneRecordWriter::Write(r);
    EXPECT_EQ(LoadBytes(objects.cm(), *zone, bytes), static_cast<long>(bytes.size()));
    return zone;
  }
  // The camera of one zone's triggers for a point and its look-at point.
  bool Camera(CameraZone_K& zone, const Vec3f& pos, const Vec3f& lookAt, CameraZoneInterpolData_K& out) {
    CameraZoneData_K data;
    // The second step runs only if the first finds triggers. When the lookup fails, out keeps
    // whatever it held before the call.
    return zone.GetCameraZoneData(pos, data) && zone.GetCameraZoneInterpol(pos, lookAt, data, out);
  }
  ObjectSystemScope objects;
};

// ------------------------------------------------------------ zone data

TEST_F(CameraZone_KTest, ConstructionMarksTheKindAndFindsNothing) {
  CameraZone_K zone;
  EXPECT_EQ(zone.GetType(), OBJ_TYPE_CAMERAZONE);
  // Default data must be recognisable as empty: index -1 and a null handle, since 0 is a valid
  // zone number.
  CameraZoneData_K data;
  EXPECT_EQ(data.index, -1);
  EXPECT_TRUE(data.zone.IsNull());
  EXPECT_FALSE(zone.GetCameraZoneData({0, 0, 0}, data));
  CameraZoneInterpolData_K out;
  EXPECT_EQ(out.flag, 0);
}

// Zone 1 lists triggers 3, 1, 2, so the answer must keep that order and not sort by number.
// Trigger i has a field of view of 0.1 * (i + 1), so the first entry must show 0.4, then 0.2 and
// 0.3. The rail length of 30 is that of the z = 5 rail, which runs from x = 0 to 30.
TEST_F(CameraZone_KTest, DataOfTheZoneUnderThePositionComesInListOrderWithTheZonesHandle) {
  Strip s;
  CameraTriggerRecord t;
  t.rail = s.railZ5;
  for (int i = 0; i < 4; ++i) {
    t.fov = 0.1f * (i + 1);
    s.r.AddTrigger(t);
  }
  s.r.SetZoneTriggers({{0}, {3, 1, 2}, {}});
  CameraZone_K* zone = Load(s.r);
  ASSERT_NE(zone, nullptr);
  CameraZoneData_K data;
  ASSERT_TRUE(zone->GetCameraZoneData({15, 0, 5}, data));
  EXPECT_EQ(data.index, 1);
  EXPECT_EQ(data.zone.GetPtr(), zone);
  ASSERT_EQ(data.nbTriggers, 3);
  const uint16_t ids[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(data.triggerIds[i], ids[i]);
    EXPECT_FLOAT_EQ(data.triggers[i].fov, 0.1f * (ids[i] + 1));
    EXPECT_FLOAT_EQ(data.triggers[i].railLength, 30.0f);
  }
  EXPECT_FALSE(zone->GetCameraZoneData({25, 0, 5}, data)) << "a zone without triggers";
  EXPECT_FALSE(zone->GetCameraZoneData({45, 0, 5}, data)) << "outside the map";
}

// With fewer than three zones the position is not used to choose: x = 15 lies beyond the first
// triangle and (-100, 400) is far outside the map, yet both answer with zone 0. Only zone 0 has
// triggers here, so picking the other zone would fail the lookup.
TEST_F(CameraZone_KTest, MapsOfOneOrTwoZonesAnswerEveryPositionWithZoneZero) {
  for (int zones : {1, 2}) {
    CameraZoneRecord r;
    for (int i = 0; i < zones; ++i) r.map.AddZone({{10.0f * i, 0}, {10.0f * i + 10, 0}, {10.0f * i, 10}}, 0);
    r.map.ListZones(0, 0, 20, 10, 2, 1);
    r.AddTrigger({});
    std::vector<std::vector<uint16_t>> lists(zones);
    lists[0] = {0};
    r.SetZoneTriggers(lists);
    CameraZone_K* zone = Load(r);
    ASSERT_NE(zone, nullptr);
    for (const Vec3f& p : {Vec3f(5, 0, 2), Vec3f(15, 0, 2), Vec3f(-100, 0, 400)}) {
      CameraZoneData_K data;
      ASSERT_TRUE(zone->GetCameraZoneData(p, data)) << zones;
      EXPECT_EQ(data.index, 0) << zones;
    }
  }
}

TEST_F(CameraZone_KTest, AZoneListingNoneOrMoreThanFourTriggersYieldsNoData) {
  for (uint16_t count : {0, 5, 4}) {
    Strip s;
    for (int i = 0; i < 5; ++i) s.r.AddTrigger({});
    s.r.SetZoneTriggers({{0}, {0}, {0}});
    // The pair is the count, then the first place in the trigger numbers. Writing it directly,
    // with five numbers supplied below, keeps a count of 5 within range, so the record loads and
    // it is the limit of four that makes the lookup fail. A count of 4 is the largest that
    // answers.
    s.r.zoneTriggers[1] = {count, 0};
    s.r.triggerIndices = {0, 1, 2, 3, 4};
    CameraZone_K* zone = Load(s.r);
    ASSERT_NE(zone, nullptr);
    CameraZoneData_K data;
    EXPECT_EQ(zone->GetCameraZoneData({15, 0, 5}, data), count == 4) << count;
    EXPECT_TRUE(zone->GetCameraZoneData({5, 0, 5}, data)) << "its neighbour still answers";
  }
}

TEST_F(CameraZone_KTest, ResetClearsTheEngineMarksAndKeepsTheLoadedBits) {
  Strip s;
  // The third value, 0xC002, already carries the two top bits in the record. Reset must clear them
  // there too, leaving 0x0002, while the lower fourteen bits of the first value, 0x3FFF, survive
  // untouched.
  for (uint16_t flags : {0x3FFF, 0x0006, 0xC002, 0x0000}) {
    CameraTriggerRecord t;
    t.flags = flags;
    s.r.AddTrigger(t);
  }
  s.r.SetZoneTriggers({{0, 1, 2, 3}, {}, {}});
  CameraZone_K* zone = Load(s.r);
  ASSERT_NE(zone, nullptr);
  zone->EnableTriggerFlag(0, Trigger_K::TF_FIXED_OFF);
  zone->EnableTriggerFlag(1, Trigger_K::TF_MARKS);
  zone->EnableTriggerFlag(3, Trigger_K::TF_FOCUS_OFF);
  zone->EnableTriggerFlag(9, Trigger_K::TF_MARKS);  // no such trigger: ignored
  // 0x3FFF becomes 0x7FFF, so the mark is added to the loaded bits and does not replace them.
  // Likewise 0x0006 becomes 0xC006 when both marks are set.
  EXPECT_EQ(zone->GetTriggerFlag(0), 0x7FFF);
  EXPECT_EQ(zone->GetTriggerFlag(1), 0xC006);
  EXPECT_EQ(zone->GetTriggerFlag(9), 0);
  zone->Reset();
  const uint16_t after[] = {0x3FFF, 0x0006, 0x0002, 0x0000};
  for (long i = 0; i < 4; ++i) EXPECT_EQ(zone->GetTriggerFlag(i), after[i]) << i;
}

// ------------------------------------------------------------ interpolation

TEST_F(CameraZone_KTest, OneTriggerPlacesTheCameraByItsKind) {
  // The look-at point is one unit above the position, so a height of 2 puts the camera at y = 3.
  // The rail runs along +x, and a plain trigger with no angle stands the camera 5 units along +z,
  // at z = 10; a quarter turn moves it to +x. A fixed trigger uses its target point, with the
  // look-at height added: 8 + 1 = 9. Its distance is measured on the ground: from (5, 5) to (15,
  // 20) is sqrt(100 + 225).
  const Vec3f pos(5, 0, 5), lookAt(5, 1, 5);
  // Focus: the camera stands the trigger's distance from the followed point,
  // on the side away from the target point (15, 8, 20).
  const float gx = -10.0f / std::sqrt(325.0f), gz = -15.0f / std::sqrt(325.0f);
  struct Case {
    const char* what;
    uint16_t flags;
    float angle;
    Vec3f position;
    float height, distance;
  } cases[] = {
      {"plain along the rail", 0, 0.0f, {5, 3, 10}, 2, 5},
      {"plain turned a quarter", 0, 1.570796f, {10, 3, 5}, 2, 5},
      {"plain turned back", 0, -1.570796f, {0, 3, 5}, 2, 5},
      {"fixed: at the target point", Trigger_K::TF_FIXED, 0.0f, {15, 9, 20}, 8, std::sqrt(325.0f)},
      {"fixed switched off is plain", Trigger_K::TF_FIXED | Trigger_K::TF_FIXED_OFF, 0.0f, {5, 3, 10}, 2, 5},
      {"focus", Trigger_K::TF_FOCUS, 0.0f, {5 + 5 * gx, 3, 5 + 5 * gz}, 2, 5},
      {"focus switched off is plain", Trigger_K::TF_FOCUS | Trigger_K::TF_FOCUS_OFF, 0.0f, {5, 3, 10}, 2, 5},
      {"fixed wins over focus", Trigger_K::TF_FIXED | Trigger_K::TF_FOCUS, 0.0f, {15, 9, 20}, 8, std::sqrt(325.0f)},
      {"fixed off leaves focus", Trigger_K::TF_FIXED | Trigger_K::TF_FOCUS | Trigger_K::TF_FIXED_OFF, 0.0f,
       {5 + 5 * gx, 3, 5 + 5 * gz}, 2, 5},
  };
  for (const Case& c : cases) {
    Strip s;
    CameraTriggerRecord t;
    t.flags = c.flags;
    t.angle = c.angle;
    t.rail = s.railZ5;
    t.target = s.target;
    t.fov = 0.7f;
    t.farClip = 80.0f;
    // Five different values, so that a swapped or skipped entry shows up. With a single trigger
    // they must come through unblended.
    for (int i = 0; i < 5; ++i) t.extra[i] = 1.0f + i;
    s.r.AddTrigger(t);
    s.r.SetZoneTriggers({{0}, {0}, {0}});
    CameraZone_K* zone = Load(s.r);
    ASSERT_NE(zone, nullptr);
    CameraZoneInterpolData_K out;
    ASSERT_TRUE(Camera(*zone, pos, lookAt, out)) << c.what;
    EXPECT_EQ(out.flag, 1) << c.what;
    ExpectNear(out.position, c.position, c.what);
    ExpectNear(out.target, lookAt, c.what);
    EXPECT_NEAR(out.fov, 0.7f + kWiden, 1e-5f) << c.what;
    EXPECT_FLOAT_EQ(out.farClip, 80.0f) << c.what;
    EXPECT_NEAR(out.height, c.height, kTol) << c.what;
    EXPECT_NEAR(out.distance, c.distance, kTol) << c.what;
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out.extra[i], 1.0f + i) << c.what;
  }
}

// Weights follow inverse distance to the rail, scaled to add up to 1. For the three-rail case the
// point z = 7 is 2, 3 and 6 away, giving 1/2, 1/3 and 1/6. In the four-rail case the extra rail is
// 1 away, so the inverses add up to 2 and each is halved. A rail at distance 0 would divide by
// zero: rails on the point share the weight equally and the others get none.
TEST_F(CameraZone_KTest, SeveralTriggersWeighByTheirRailsDistance) {
  // Plain triggers all along +x: only the weights tell them apart. Each
  // trigger i has its own field of view, height and distance.
  const float fovs[] = {1.0f, 0.5f, 0.2f, 0.1f};
  const float heights[] = {2.0f, 4.0f, 8.0f, 1.0f};
  const float distances[] = {5.0f, 10.0f, 20.0f, 2.0f};
  struct Case {
    const char* what;
    Vec3f pos;
    std::vector<int> rails;  // 0 z = 5, 1 z = 10, 2 z = 1, 3 short at z = 5 from x 10 to 20, 4 across at x = 5
    std::vector<float> weights;
  } cases[] = {
      {"two: the nearer weighs more", {5, 0, 7}, {0, 1}, {0.6f, 0.4f}},
      {"two: a rail ends where it ends", {5, 0, 7}, {3, 1}, {3.0f / (3.0f + std::sqrt(29.0f)), 0}},
      {"two: past the far end", {25, 0, 7}, {3, 1}, {3.0f / (3.0f + std::sqrt(29.0f)), 0}},
      {"three: by inverse distance", {5, 0, 7}, {0, 1, 2}, {0.5f, 1.0f / 3, 1.0f / 6}},
      {"four: by inverse distance", {6, 0, 7}, {0, 1, 2, 4}, {0.25f, 1.0f / 6, 1.0f / 12, 0.5f}},
      {"two on the point share it", {5, 0, 5}, {0, 4}, {0.5f, 0.5f}},
      {"one on the point takes it all", {5, 0, 5}, {0, 1, 2}, {1, 0, 0}},
      {"two of three on the point", {5, 0, 5}, {0, 1, 4}, {0.5f, 0, 0.5f}},
  };
  for (Case& c : cases) {
    // A second weight of 0 in a two-rail case is a placeholder for the rest up to 1. The short
    // rail is measured to its nearest end: from (5, 7) to (10, 5) is sqrt(29), against 3 for the
    // other rail, so it weighs 3 / (3 + sqrt(29)), about 0.36. Three-rail cases keep their zeros
    // as real weights.
    if (c.weights.size() == 2 && c.weights[1] == 0) c.weights[1] = 1 - c.weights[0];
    Strip s;
    const uint16_t rails[] = {s.railZ5, s.railZ10, s.railZ1, s.railShort, s.railAcross};
    std::vector<uint16_t> list;
    for (std::size_t i = 0; i < c.rails.size(); ++i) {
      CameraTriggerRecord t;
      t.rail = rails[c.rails[i]];
      t.fov = fovs[i];
      t.height = heights[i];
      t.distance = distances[i];
      t.extra[0] = 100.0f * i;
      // The across rail runs along +z: a quarter turn points it along +x
      // with the others.
      if (c.rails[i] == 4) t.angle = 1.570796f;
      list.push_back(s.r.AddTrigger(t));
    }
    // The cases use positions in zones 0 and 2, so each zone gets the same list and the choice of
    // zone does not affect the result.
    s.r.SetZoneTriggers({list, list, list});
    CameraZone_K* zone = Load(s.r);
    ASSERT_NE(zone, nullptr);
    CameraZoneInterpolData_K out;
    const Vec3f lookAt = c.pos + Vec3f(0, 1, 0);
    ASSERT_TRUE(Camera(*zone, c.pos, lookAt, out)) << c.what;
    // The expected values are plain weighted sums. In the first case the weights 0.6 and 0.4 give
    // a field of view of 0.8, a height of 2.8 and a distance of 7.
    float fov = 0, height = 0, distance = 0, extra = 0;
    for (std::size_t i = 0; i < c.weights.size(); ++i) {
      fov += c.weights[i] * fovs[i];
      height += c.weights[i] * heights[i];
      distance += c.weights[i] * distances[i];
      extra += c.weights[i] * 100.0f * i;
    }
    EXPECT_NEAR(out.fov, fov + kWiden, 1e-4f) << c.what;
    EXPECT_NEAR(out.height, height, 1e-4f) << c.what;
    EXPECT_NEAR(out.distance, distance, 1e-4f) << c.what;
    EXPECT_NEAR(out.extra[0], extra, 1e-3f) << c.what;
    // The trigger directions agree, so the blended direction stays +z and the distance adds
    // straight to z. In the first case the camera stands at (5, 3.8, 14).
    ExpectNear(out.position, Vec3f(c.pos.x, lookAt.y + height, c.pos.z + distance), c.what);
  }
}

// z = 7.5 lies 2.5 from both rails, so the weights are equal, and half a turn makes the two
// directions opposite. Their sum is close to zero, and scaling it to unit length could yield NaN
// or infinity. The test asks only for finite coordinates, not for a particular place.
TEST_F(CameraZone_KTest, OpposedDirectionsThatCancelGiveAFiniteCamera) {
  Strip s;
  CameraTriggerRecord t;
  t.rail = s.railZ5;
  const uint16_t a = s.r.AddTrigger(t);
  t.angle = 3.141593f;
  t.rail = s.railZ10;
  const uint16_t b = s.r.AddTrigger(t);
  s.r.SetZoneTriggers({{a, b}, {a, b}, {a, b}});
  CameraZone_K* zone = Load(s.r);
  ASSERT_NE(zone, nullptr);
  CameraZoneInterpolData_K out;
  ASSERT_TRUE(Camera(*zone, {5, 0, 7.5f}, {5, 1, 7.5f}, out));
  EXPECT_TRUE(std::isfinite(out.position.x) && std::isfinite(out.position.y) && std::isfinite(out.position.z));
}

// Covers the separate rule for two-zone maps: the camera stands on a corner of the triangular zone
// that the trigger's rail names, and looks at the trigger's target point, not at the look-at point
// passed in.
TEST_F(CameraZone_KTest, TwoZoneMapsStandTheCameraOnTheTrianglesCorner) {
  CameraZoneRecord r;
  r.map.AddZone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
  r.map.AddZone({{10, 0}, {20, 0}, {10, 10}}, 0);  // corners 4, 5, 6, its edges 4 to 6
  // Lifts corner 5, at (20, 0), to y = 6, so the fixed case can be told apart by height as well: 6
  // - 1 = 5 above the look-at point, against -1 for corner 4.
  r.map.corners[5][1] = 6.0f;
  r.map.ListZones(0, 0, 20, 10, 2, 1);
  const uint16_t target = r.AddPoint(15, 1, 3);
  const uint16_t outside = r.AddPoint(40, 0, 40);
  // This edge runs from a free point to corner 0 of the square, so it is not one of the triangle's
  // edges. It is still a valid edge number, so the record loads and the refusal comes from the
  // interpolation.
  const uint16_t away = r.AddRail(outside, 0);
  CameraTriggerRecord t;
  t.fov = 0.6f;
  t.farClip = 70.0f;
  t.target = target;
  struct Case {
    const char* what;
    uint16_t rail, flags;
    bool ok;
    Vec3f position;
  } cases[] = {
      {"the rail's first corner", 4, 0, true, {10, 0, 0}},
      {"fixed: its second corner", 4, Trigger_K::TF_FIXED, true, {20, 6, 0}},
      {"a rail off the triangle", away, 0, false, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from its own copy, so that its trigger is number 0, the one both zone lists
    // name.
    CameraZoneRecord rc = r;
    t.rail = c.rail;
    t.flags = c.flags;
    rc.AddTrigger(t);
    rc.SetZoneTriggers({{0}, {0}});
    CameraZone_K* zone = Load(rc);
    ASSERT_NE(zone, nullptr);
    CameraZoneInterpolData_K out;
    // Set to 1 beforehand so that the check for 0 proves the interpolation writes the flag, even
    // when it returns false.
    out.flag = 1;
    ASSERT_EQ(Camera(*zone, {5, 0, 5}, {5, 1, 5}, out), c.ok) << c.what;
    EXPECT_EQ(out.flag, 0) << c.what;
    if (!c.ok) continue;
    ExpectNear(out.position, c.position, c.what);
    ExpectNear(out.target, {15, 1, 3}, c.what);
    EXPECT_NEAR(out.fov, 0.6f + kWiden, 1e-5f) << c.what;
    EXPECT_FLOAT_EQ(out.farClip, 70.0f) << c.what;
    EXPECT_NEAR(out.height, c.position.y - 1, 1e-4f) << c.what;
  }
  // Two squares: no triangle, no camera.
  CameraZoneRecord squares;
  squares.map.AddZone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0);
  squares.map.AddZone({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, 0);
  squares.map.ListZones(0, 0, 20, 10, 2, 1);
  squares.AddTrigger({});
  squares.SetZoneTriggers({{0}, {0}});
  CameraZone_K* zone = Load(squares);
  ASSERT_NE(zone, nullptr);
  CameraZoneInterpolData_K out;
  EXPECT_FALSE(Camera(*zone, {5, 0, 5}, {5, 1, 5}, out));
}

// ------------------------------------------------------------ records

TEST_F(CameraZone_KTest, BadRecordsAreReportedAndLeaveTheZoneEmpty) {
  // Builds a valid record with two triggers and four list entries, 0, 1, 0, 1, shared among the
  // three zones. Each bad case changes one thing in a fresh copy.
  auto good = [] {
    Strip s;
    CameraTriggerRecord t;
    t.rail = s.railZ5;
    t.target = s.target;
    s.r.AddTrigger(t);
    s.r.AddTrigger(t);
    s.r.SetZoneTriggers({{0}, {1, 0}, {1}});
    return s.r;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    CameraZoneRecord r = good();
    change(r);
    cases.push_back({what, CameraZoneRecordWriter::Write(r)});
  };
  add("trigger count past the end", [](CameraZoneRecord& r) { r.triggerCountOverride = 1000; });
  add("a rail that is no edge", [](CameraZoneRecord& r) { r.triggers[1].rail = 500; });
  add("a target that is no corner", [](CameraZoneRecord& r) { r.triggers[0].target = 500; });
  add("fewer zone lists than zones", [](CameraZoneRecord& r) { r.zoneTriggers.pop_back(); });
  add("more zone lists than zones", [](CameraZoneRecord& r) { r.zoneTriggers.push_back({0, 0}); });
  add("zone list count past the end", [](CameraZoneRecord& r) { r.zoneCountOverride = 1 << 20; });
  add("a trigger number past the triggers", [](CameraZoneRecord& r) { r.triggerIndices[2] = 2; });
  // Three numbers starting at place 2 would need places 2 to 4, but the last of the four is place
  // 3.
  add("a zone's list past the numbers", [](CameraZoneRecord& r) { r.zoneTriggers[2] = {3, 2}; });
  add("number count past the end", [](CameraZoneRecord& r) { r.indexCountOverride = 9; });
  add("a bad zone map", [](CameraZoneRecord& r) { r.map.edgeList[0] = 999; });
  {
    std::vector<uint8_t> cut = CameraZoneRecordWriter::Write(good());
    cut.resize(cut.size() - 3);
    cases.push_back({"cut short", cut});
    const std::vector<uint8_t> mapOnly = SplineZoneRecordWriter::Write(good().map);
    cases.push_back({"no camera data", mapOnly});
  }
  for (const Case& c : cases) {
    // A separate object system for each case, so that the console message must come from this
    // record and not from an earlier one. The zone is declared after it and is therefore destroyed
    // first.
    ObjectSystemScope fresh;
    CameraZone_K zone;
    // A refused record must still move the cursor to its end, so that whatever follows it in a
    // stream would be read from the right place.
    EXPECT_EQ(LoadBytes(fresh.cm(), zone, c.bytes), static_cast<long>(c.bytes.size())) << c.what;
    EXPECT_TRUE(fresh.ConsoleSaid("refused")) << c.what;
    EXPECT_EQ(zone.GetTriggers().GetSize(), 0) << c.what;
    EXPECT_EQ(zone.GetZoneTriggers().GetSize(), 0) << c.what;
    EXPECT_EQ(zone.GetTriggerIndices().GetSize(), 0) << c.what;
    // The map is emptied as well, even when only the camera part is bad, so no half-loaded zone
    // remains.
    EXPECT_EQ(zone.GetZones().GetSize(), 0) << c.what;
    CameraZoneData_K data;
    EXPECT_FALSE(zone.GetCameraZoneData({5, 0, 5}, data)) << c.what;
  }
  // The unchanged record must load without a complaint; otherwise the cases above could be refused
  // for a reason other than the change each one makes.
  CameraZone_K* zone = Load(good());
  ASSERT_NE(zone, nullptr);
  EXPECT_FALSE(objects.ConsoleSaid("refused"));
  EXPECT_EQ(zone->GetTriggers().GetSize(), 2);
}

TEST_F(CameraZone_KTest, CleanEmptiesTheTriggersAndTheMap) {
  Strip s;
  s.r.AddTrigger({});
  s.r.SetZoneTriggers({{0}, {0}, {0}});
  CameraZone_K* zone = Load(s.r);
  ASSERT_NE(zone, nullptr);
  // After cleaning, a position that zone 0 covered must find nothing, as with a newly built zone.
  zone->Clean();
  EXPECT_EQ(zone->GetTriggers().GetSize(), 0);
  EXPECT_EQ(zone->GetZones().GetSize(), 0);
  CameraZoneData_K data;
  EXPECT_FALSE(zone->GetCameraZoneData({5, 0, 5}, data));
}

}  // namespace

}  // namespace camerazone_ktest
