#include "engine/scene/Occluder_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/Track_K.h"
#include "engine/program/Globals.h"
#include "tests/support/DrawScene.h"
#include "tools/bigfile/OccluderRecordWriter.h"

namespace occluder_ktest {

namespace {

// Two rooms seen from above (x right, z up), walls 10 high: room A is
// [0, 20] x [0, 20], room B [0, 20] x [20, 40] north of it. Their shared side
// is a wall, or a wall with an opening between x = 8 and x = 12.
enum { kRoomA, kRoomB };

OccluderRecord TwoRooms(bool opening) {
  OccluderRecord r;
  const long c0 = r.AddCorner(0, 10, 0), c1 = r.AddCorner(0, 10, 20), c2 = r.AddCorner(20, 10, 20);
  const long c3 = r.AddCorner(20, 10, 0), c4 = r.AddCorner(0, 10, 40), c5 = r.AddCorner(20, 10, 40);
  const uint8_t W = OCC_EDGE_WALL, O = OCC_EDGE_OPENING;
  if (!opening) {
    r.AddZone({c0, c1, c2, c3}, 10, {W, W, W, W}, {-1, -1, -1, -1});
    r.AddZone({c1, c4, c5, c2}, 10, {W, W, W, W}, {-1, -1, -1, -1});
  } else {
    const long d1 = r.AddCorner(8, 10, 20), d2 = r.AddCorner(12, 10, 20);
    r.AddZone({c0, c1, d1, d2, c2, c3}, 10, {W, W, O, W, W, W}, {-1, -1, kRoomB, -1, -1, -1});
    r.AddZone({c1, c4, c5, c2, d2, d1}, 10, {W, W, W, W, O, W}, {-1, -1, -1, -1, kRoomA, -1});
  }
  r.map.ListZones(-10, -10, 30, 50, 4, 6);
  return r;
}

class Occluder_KTest : public ::testing::Test {
 protected:
  void Load(const OccluderRecord& r) { LoadBytes(OccluderRecordWriter::Write(r)); }
  void LoadBytes(const std::vector<uint8_t>& bytes) {
    void* cursor = const_cast<uint8_t*>(bytes.data());
    s.scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    occ.Load(&cursor);
    s.scene.cm().SetLoadLimit(nullptr);
  }
  // The camera at eye looking level along +z, occlusion computed.
  float Occlude(const Vec3f& eye, const Vec3f& target) {
    s.Look(eye, target, 60.0f);
    cells.SetSize(occ.GetNbCells());
    return occ.Occlusion(*s.camera, frs, cells);
  }
  DrawScene s;
  Occluder_K occ;
  OccludedFrustum_K frs;
  BitArray_K cells;
};

TEST_F(Occluder_KTest, AWallCutsTheViewAndHidesTheRoomBehindIt) {
  Load(TwoRooms(false));
  EXPECT_EQ(occ.GetType(), OBJ_TYPE_OCCLUDER);
  const float d = Occlude({10, 2, 5}, {10, 2, 30});
  EXPECT_TRUE(frs.active);
  EXPECT_NEAR(d, 15.0f, 0.01f);  // the wall at z = 20, seen from z = 5
  int sector;
  EXPECT_TRUE(Occluder_K::IsPtInFrs(frs, {10, 15}, sector));
  EXPECT_FALSE(Occluder_K::IsPtInFrs(frs, {10, 25}, sector));
  EXPECT_TRUE(Occluder_K::IsOccludedRect(frs, {5, 25}, {15, 30}));
  EXPECT_FALSE(Occluder_K::IsOccludedRect(frs, {5, 15}, {15, 25}));
  EXPECT_TRUE(Occluder_K::IsOccludedSphere(frs, Sphere_K({10, 0, 30}, 2)));
  EXPECT_FALSE(Occluder_K::IsOccludedSphere(frs, Sphere_K({10, 0, 19}, 2)));
  EXPECT_TRUE(cells.GetBit(kRoomA + 2));
  EXPECT_FALSE(cells.GetBit(0));
  EXPECT_TRUE(cells.GetBit(1));
}

TEST_F(Occluder_KTest, AnOpeningLetsTheViewThroughOnlyWhereItIs) {
  Load(TwoRooms(true));
  Occlude({10, 2, 5}, {10, 2, 30});
  EXPECT_TRUE(frs.active);
  int sector;
  EXPECT_TRUE(Occluder_K::IsPtInFrs(frs, {10, 35}, sector));  // straight through the gap
  EXPECT_FALSE(Occluder_K::IsPtInFrs(frs, {2, 30}, sector));  // behind the wall beside it
  EXPECT_TRUE(Occluder_K::IsOccludedRect(frs, {1, 26}, {3, 30}));
  EXPECT_FALSE(Occluder_K::IsOccludedRect(frs, {9, 30}, {11, 32}));
  EXPECT_TRUE(cells.GetBit(kRoomB + 2));
  EXPECT_LE(frs.nbPts, OccludedFrustum_K::kMaxPts);
  // The outline stays in fan order: the parameters never go back.
  for (long i = 2; i < frs.nbPts; ++i) EXPECT_GE(frs.param[i] + 1e-5f, frs.param[i - 1]);
}

TEST_F(Occluder_KTest, TheZoneTestFollowsTheCutView) {
  Load(TwoRooms(true));
  Occlude({10, 2, 5}, {10, 2, 30});
  EXPECT_TRUE(occ.IsZoneInFrustrum(frs, kRoomA));
  EXPECT_TRUE(occ.IsZoneInFrustrum(frs, kRoomB));
  // Looking south, room B lies behind the eye.
  Occlude({10, 2, 15}, {10, 2, -30});
  EXPECT_FALSE(occ.IsZoneInFrustrum(frs, kRoomB));
  // A zone holding the eye is in view even when the eye looks past its corners.
  Occlude({10, 2, 10}, {10, 2, 11});
  EXPECT_TRUE(occ.IsZoneInFrustrum(frs, kRoomA));
}

TEST_F(Occluder_KTest, ACameraInNoZoneLeavesTheFrustumInactive) {
  Load(TwoRooms(false));
  EXPECT_FLOAT_EQ(Occlude({50, 2, 5}, {50, 2, 30}), -1.0f);
  EXPECT_FALSE(frs.active);
  gData.ProgramFlags |= PF_OCCLUSION;
  const BaseObject_KHdl h = s.scene.cm().NewObject(Name_K("Occluder_K"), Name_K("occ"));
  ObjectSystemScope::Roots().push_back(h);
  s.camera->DoOcclusion(h);
  EXPECT_TRUE(s.camera->GetOccluder().IsNull());
  EXPECT_EQ(s.camera->IsOccluded(), 0);
}

TEST_F(Occluder_KTest, DoOcclusionCutsTheCameraFarAndTakesTheOccluder) {
  const BaseObject_KHdl h = s.scene.cm().NewObject(Name_K("Occluder_K"), Name_K("occ"));
  ObjectSystemScope::Roots().push_back(h);
  Occluder_K* o = Occluder_KHdl(h).GetPtr();
  const std::vector<uint8_t> bytes = OccluderRecordWriter::Write(TwoRooms(false));
  void* cursor = const_cast<uint8_t*>(bytes.data());
  s.scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  o->Load(&cursor);
  s.scene.cm().SetLoadLimit(nullptr);
  gData.ProgramFlags |= PF_OCCLUSION;
  s.Look({10, 2, 5}, {10, 2, 30}, 60.0f);
  s.camera->DoOcclusion(h);
  EXPECT_EQ(s.camera->GetOccluder(), h);
  EXPECT_EQ(s.camera->IsOccluded(), 1);
  EXPECT_NEAR(s.camera->GetOccludedFarClip(), 15.0f, 0.01f);
  EXPECT_EQ(s.camera->GetVisibleCells().GetSize(), o->GetNbCells());
  // Looking back the far is whole again and nothing stands in the way.
  s.Look({10, 2, 15}, {10, 2, -30}, 60.0f);
  s.camera->DoOcclusion(h);
  EXPECT_NEAR(s.camera->GetOccludedFarClip(), 15.0f, 0.01f);  // the south wall at z = 0
  s.Look({10, 2, 15}, {10, 2, 40}, 60.0f);
  gData.ProgramFlags &= ~PF_OCCLUSION;
  s.camera->DoOcclusion(h);
  EXPECT_FLOAT_EQ(s.camera->GetOccludedFarClip(), 60.0f);
}

TEST_F(Occluder_KTest, PointsOnTheFanEdgesAndAroundTheEye) {
  Load(TwoRooms(false));
  Occlude({10, 2, 5}, {10, 2, 30});
  int sector = 5;
  // On the reference line's start: parameter 0, first sector.
  EXPECT_TRUE(Occluder_K::IsPtInFrs(frs, frs.refStart, sector));
  EXPECT_EQ(sector, 1);
  EXPECT_FALSE(Occluder_K::IsPtInFrs(frs, {10, 2}, sector));  // behind the eye
  EXPECT_EQ(sector, -1);
  // A rectangle round the eye, none of whose corners is in view, and a
  // circle holding the eye are visible.
  EXPECT_FALSE(Occluder_K::IsOccludedRect(frs, {9, 4}, {11, 5.5f}));
  EXPECT_FALSE(Occluder_K::IsOccludedSphere(frs, Sphere_K({10, 0, 4}, 1.5f)));
  // A circle wider than the fan just past the wall, its tangents out of the
  // fan on both sides, reaches into the view.
  EXPECT_FALSE(Occluder_K::IsOccludedSphere(frs, Sphere_K({10, 0, 27}, 21.0f)));
  // Wholly behind the eye.
  EXPECT_TRUE(Occluder_K::IsOccludedSphere(frs, Sphere_K({10, 0, -10}, 2)));
}

TEST(Occluder_KPoints, AddPtInFrsKeepsTheOutlineClean) {
  OccludedFrustum_K f;
  f.dir = {0, 1};
  float depth = 0.0f;
  ASSERT_TRUE(Occluder_K::AddPtInFrs(f, {0, 0}, depth));
  ASSERT_TRUE(Occluder_K::AddPtInFrs(f, {-5, 10}, depth));
  EXPECT_FLOAT_EQ(depth, 10.0f);
  Occluder_K::AddPtInFrs(f, {-5.0000001f, 10.0000001f}, depth);  // within 1e-6 of the last
  EXPECT_EQ(f.nbPts, 2);
  Occluder_K::AddPtInFrs(f, {0, 10}, depth);
  Occluder_K::AddPtInFrs(f, {5, 10}, depth);  // in line: the middle point goes
  EXPECT_EQ(f.nbPts, 3);
  EXPECT_FLOAT_EQ(f.pts[2].x, 5.0f);
  for (int i = 0; f.nbPts < OccludedFrustum_K::kMaxPts; ++i)
    Occluder_K::AddPtInFrs(f, {5.0f + static_cast<float>(i % 2), 11.0f + static_cast<float>(i)}, depth);
  EXPECT_FALSE(Occluder_K::AddPtInFrs(f, {50, 50}, depth));
  EXPECT_EQ(f.nbPts, OccludedFrustum_K::kMaxPts);
}

TEST(Occluder_KPoints, HalfSegInterSegRefusesParallelsAndEnds) {
  Vec2f out{7, 7};
  struct Case {
    Vec2f s0, s1, start, dir;
    bool hit;
  } cases[] = {
      {{-1, 5}, {1, 5}, {0, 0}, {0, 1}, true},
      {{-1, 5}, {1, 5}, {0, 0}, {1, 0}, false},    // parallel
      {{0, 5}, {2, 5}, {0, 0}, {0, 1}, false},     // at the segment's very end
      {{-1, -5}, {1, -5}, {0, 0}, {0, 1}, false},  // behind the half-line's start
  };
  for (const Case& c : cases) EXPECT_EQ(Occluder_K::HalfSegInterSeg(c.s0, c.s1, c.start, c.start, c.dir, out), c.hit);
  Occluder_K::HalfSegInterSeg({-1, 5}, {1, 5}, {0, 0}, {0, 0}, {0, 1}, out);
  EXPECT_FLOAT_EQ(out.y, 5.0f);
}

TEST(Occluder_KPoints, FastQSortOrdersByKey) {
  std::vector<OccludeSeg_K> segs(300);
  std::vector<OccludeSeg_K*> list;
  for (size_t i = 0; i < segs.size(); ++i) {
    segs[i].key = static_cast<float>((i * 7919) % 301) / 301.0f;
    list.push_back(&segs[i]);
  }
  for (int n : {0, 1, 5, 8, 300}) {
    std::vector<OccludeSeg_K*> l(list.begin(), list.begin() + n);
    Occluder_K::Fast_QSort(n, l.data());
    for (int i = 1; i < n; ++i) EXPECT_LE(l[i - 1]->key, l[i]->key);
  }
}

TEST_F(Occluder_KTest, BadRecordsAreReportedAndTrimmed) {
  OccluderRecord r = TwoRooms(true);
  r.occludingEdges = {0, 1, 999};
  r.map.links[2][0] = 77;  // the opening of room A leads nowhere
  Load(r);
  EXPECT_TRUE(s.scene.ConsoleSaid("occluding edges name no edge"));
  EXPECT_TRUE(s.scene.ConsoleSaid("openings lead to no zone"));
  EXPECT_EQ(occ.GetOccludingEdges().GetSize(), 2);
  EXPECT_EQ(occ.GetNeighbour(kRoomA, 2), -1);
  r = TwoRooms(false);
  r.table = {1, 2, 3};
  r.tableBytesOverride = 10;
  std::vector<uint8_t> bytes = OccluderRecordWriter::Write(r);
  LoadBytes(bytes);
  long size = 5;
  EXPECT_EQ(occ.GetVisibilityTable(size), nullptr);
  EXPECT_TRUE(s.scene.ConsoleSaid("visibility table"));
  r.tableBytesOverride = 4000;
  LoadBytes(OccluderRecordWriter::Write(r));
  EXPECT_EQ(occ.GetVisibilityTable(size), nullptr);
}

TEST_F(Occluder_KTest, OccludeTrackGoesAroundTheWallsThroughTheOpening) {
  Load(TwoRooms(true));
  Track_K t;
  t.maxDistance = 100;
  t.currentDistance = 20;
  long zoneA = kRoomA;
  // From (10, 5) in A to (10, 35) in B through the gap at (10, 20): 30 long.
  EXPECT_EQ(occ.OccludeTrack({10, 0, 5}, {10, 0, 35}, zoneA, t, 0), 1);
  EXPECT_EQ(t.zones[1], kRoomA);
  EXPECT_EQ(t.zones[2], kRoomB);
  EXPECT_FLOAT_EQ(t.factor, 1.5f);
  // Never below 1: the way round lengthens the distance, never shortens it.
  t.currentDistance = 60;
  occ.OccludeTrack({10, 0, 5}, {10, 0, 35}, zoneA, t, 0);
  EXPECT_FLOAT_EQ(t.factor, 1.0f);
  // Just behind the wall, 4 away in a straight line, 16.49 round it.
  t.currentDistance = 4;
  EXPECT_EQ(occ.OccludeTrack({2, 0, 18}, {2, 0, 22}, zoneA, t, 0), 1);
  EXPECT_NEAR(t.factor, 2.0f * std::sqrt(68.0f) / 4.0f, 1e-3f);
  // Past its reach nothing is done; out of every zone no path is known.
  t.currentDistance = 200;
  t.factor = 0.3f;
  EXPECT_EQ(occ.OccludeTrack({10, 0, 5}, {10, 0, 35}, zoneA, t, 0), 0);
  EXPECT_FLOAT_EQ(t.factor, 0.3f);
  t.currentDistance = 20;
  EXPECT_EQ(occ.OccludeTrack({10, 0, 5}, {90, 0, 35}, zoneA, t, 0), 0);
  EXPECT_EQ(t.zones[0], -1);
  EXPECT_FLOAT_EQ(t.factor, 1.0f);
  // Walls all round: no path.
  Load(TwoRooms(false));
  EXPECT_EQ(occ.OccludeTrack({10, 0, 5}, {10, 0, 35}, zoneA, t, 0), 0);
  EXPECT_EQ(t.zones[1], -1);
}

}  // namespace

}  // namespace occluder_ktest
