// The level-of-detail mover's edge clinging: which ledges are caught and
// where it hangs, the eased pull of the first 0.2 s, and the climb onto the
// top with its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/SurfaceDatas_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/Material_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/LodMoverKit.h"
#include "tests/support/MoverFixture.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

namespace lodmovecling_ktest {

namespace {

constexpr uint64_t kHanging = MoverHigh(0x10);
constexpr uint64_t kClingAllowed = MoverLow(0x200000);
constexpr uint64_t kLandAtCatch = MoverLow(0x400000);
constexpr float kTop = 2.0f;
constexpr float kHands = 1.6f;

// A level of detail that only holds a node's place in the collision grid
// for the surface the test hangs on it: a box no query meets.
MoverLodSpec Place(const std::string& name, float x0, float x1, float z0, float z1) {
  MoverLodSpec m;
  m.name = name;
  m.y = kTop;
  m.boxes = {{(x0 + x1) / 2, 0, (z0 + z1) / 2, (x1 - x0) / 2, 0.1f, (z1 - z0) / 2, 0}};
  return m;
}

MoverLodSpec Box(const std::string& name, float x, float y, float z, float hx, float hy, float hz) {
  MoverLodSpec m;
  m.name = name;
  m.x = x;
  m.y = y;
  m.z = z;
  m.boxes = {{0, 0, 0, hx, hy, hz, 0x3}};
  return m;
}

class LodMoveClingTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    RegisterLodMoverKit(cm);
    cm.RegisterClass("Points_K", "Object_K", nullptr);
    cm.RegisterClass("PointsData_K", "ObjectData_K", nullptr);
    cm.RegisterClass("Surface_K", "Points_K", Surface_K::NewObject);
    cm.RegisterClass("SurfaceDatas_K", "PointsData_K", SurfaceDatas_K::NewObject);
    cm.RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
    cm.RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
    oldCache = gData.ColSurfaceCache;
    oldTriangles = gData.ColTriangleCache;
    cache = std::make_unique<ColSurfaceCache_K>();
    triangles = std::make_unique<ColTriangleCache_K>();
    triangles->Flush();
    gData.ColSurfaceCache = cache.get();
    gData.ColTriangleCache = triangles.get();
    // The ledges' material: met by the mover's probes (bits 0x1 and 0x2).
    const BaseObject_KHdl ah = cm.NewResource(Name_K("MaterialAnim_K"), Name_K("LEDGE_MAT"));
    ObjectSystemScope::Roots().push_back(ah);
    const BaseObject_KHdl mh = cm.NewObject("Material_K");
    ObjectSystemScope::Roots().push_back(mh);
    auto* anim = dynamic_cast<MaterialAnim_K*>(cm.GetPtr(ah));
    auto* material = dynamic_cast<Material_K*>(cm.GetPtr(mh));
    ASSERT_TRUE(anim && material);
    *material->GetCollisionFlag() = 0x3;
    anim->SetMaterial(Material_KHdl(mh));
  }
  void TearDown() override {
    MoverFixture::TearDown();
    gData.ColSurfaceCache = oldCache;
    gData.ColTriangleCache = oldTriangles;
  }

  // A flat top at kTop of nx x 1 square patches of side cell from
  // (x0, z0), hung on the node in place of its object; its cling edge runs
  // along x on z = z0 over patch column px (or every column when px < 0),
  // hung from the south.
  Surface_K* Ledge(const char* node, int nx, float cell, float x0, float z0, int px, uint32_t flags) {
    PatchGridSpec spec;
    spec.nx = nx;
    spec.nz = 1;
    spec.cell = cell;
    spec.x0 = x0;
    spec.z0 = z0;
    spec.facesUp = true;
    spec.material = [](int, int) { return BigFileWriter::Id("LEDGE_MAT"); };
    SurfaceRecord r = MakePatchGrid(spec);
    if (px >= 0) r.clingEdges.push_back(MakeEdgeCol(r, GridEdgeAlongX(spec, 0, px), flags));
    ClassManager_K& cm = scope->cm();
    const BaseObject_KHdl h = cm.NewResource(Name_K("Surface_K"), Name_K((std::string(node) + "_SURF").c_str()));
    ObjectSystemScope::Roots().push_back(h);
    auto* s = dynamic_cast<Surface_K*>(cm.GetPtr(h));
    if (!s) return nullptr;
    const std::vector<uint8_t> data = WriteSurfaceRecord(r);
    void* cursor = const_cast<uint8_t*>(data.data());
    cm.SetLoadLimit(data.data() + data.size());
    s->Load(&cursor);
    cm.SetLoadLimit(nullptr);
    s->EndLoad();
    s->AfterEndLoad();
    const ObjectHeaderRecord header = SurfaceHeader(r, Name_K("LEDGE").id);
    s->SetBSphere(Sphere_K(Vec3f(header.sphere[0], header.sphere[1], header.sphere[2]), header.sphere[3]));
    const BaseObject_KHdl dh = cm.NewObject(Name_K("SurfaceDatas_K"), Name_K((std::string(node) + "_DATA").c_str()));
    ObjectSystemScope::Roots().push_back(dh);
    Node_K* n = NodeOf(node);
    n->SetObject(s);
    n->SetObjectDatas(dh);
    n->Changed(Node_K::NF_CHANGED | Node_K::NF_UPDATE_OBJECT);
    n->Update();
    return s;
  }

  // The climber "M": hands 0.4 apart at kHands above its feet, a little
  // ahead.
  TestLodMove_K* Climber() {
    auto* m = Carry<TestLodMove_K>("M", "TestLodMove_K");
    if (m)
      m->UseSkeleton(MakeTestSkeleton(scope->cm(), "HANDS", 7,
                                      {{5, Vec3f(-0.2f, kHands, 0.3f)}, {6, Vec3f(0.2f, kHands, 0.3f)}}));
    return m;
  }

  // One catching or hanging call with the mover at pos facing +z.
  bool Cling(LodMove_K* m, const Vec3f& pos, Vec3f& move, float dt = 0.05f, const Quat& rot = QUAT_NULL) {
    m->ResetPosAndRot(pos, rot);
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
    zone.SetWorld(world);
    Vec3f dir = VEC3F_FRONT, target = pos + dir;
    m->DisableCollision(world, dt, 0);
    const bool hangs = m->UpdateCollisionCling(zone, pos, move, dir, target, dt);
    m->RestoreCollision(zone, 0);
    zone.Flush();
    return hangs;
  }

  static EdgeCol& Edge(Surface_K* s) { return const_cast<EdgeCol&>(*s->GetClingEdge(0)); }
  static Vec3f Hanging(LodMove_K* m) {
    Node_K* n = m->GetSupportLink().node.GetPtr();
    return n ? n->GetWorldMatrix().TransformPoint(m->GetSupportLink().localHit) : Vec3f(-99, -99, -99);
  }

  ColSurfaceCache_K* oldCache = nullptr;
  ColTriangleCache_K* oldTriangles = nullptr;
  std::unique_ptr<ColSurfaceCache_K> cache;
  std::unique_ptr<ColTriangleCache_K> triangles;
};

TEST_F(LodMoveClingTest, ACatchNeedsAnUprightMoverAndSlidesAwayFromAFreeEnd) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0.5f), Place("LEDGE", -1.5f, 1.5f, 1, 4), Box("WALL", 0, 1, 2.5f, 1.5f, 1, 1.5f)}),
            nullptr);
  Surface_K* s = Ledge("LEDGE", 1, 3, -1.5f, 1, 0, 0x1);
  ASSERT_NE(s, nullptr);
  TestLodMove_K* m = Climber();
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* what;
    float x, tilt;  // tilt in degrees, rolled about z
    uint32_t continues;
    bool caught;
    float hangX;
  } cases[] = {
      {"upright, mid-edge", 0, 0, 0, true, 0},
      {"tilted 15 degrees", 0, 15, 0, true, 0},
      {"tilted 20 degrees", 0, 20, 0, false, 0},
      {"near the east end", 1.4f, 0, 0, true, 1.2f},
      {"near the west end", -1.4f, 0, 0, true, -1.2f},
      {"near the east end, the edge goes on", 1.4f, 0, 0x6, true, 1.4f},
      {"near the west end, the edge goes on", -1.4f, 0, 0x6, true, -1.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->EndCollisionNode(true, 0);
    m->EnableFlag(kClingAllowed);
    Edge(s).flags = 0x1 | c.continues;
    const float a = c.tilt * 3.14159265f / 180.0f;
    // The hands' mean height falls with the roll: the mover is raised so
    // that they meet the edge all the same.
    const Vec3f pos(c.x, kTop - kHands * std::cos(a), 0.5f);
    Vec3f move(0, 0, 0.1f);
    EXPECT_EQ(Cling(m, pos, move, 0.05f, Quat(0, 0, std::sin(a / 2), std::cos(a / 2))), c.caught);
    EXPECT_EQ(m->HasFlag(kHanging), c.caught);
    if (!c.caught) continue;
    EXPECT_TRUE(move == VEC3F_NULL);
    EXPECT_EQ(m->GetSupportLink().node.GetPtr(), NodeOf("LEDGE"));
    const Vec3f hang = Hanging(m);
    EXPECT_NEAR(hang.x, c.hangX, 2e-3f);
    EXPECT_NEAR(hang.y, kTop - 0.05f, 1e-3f) << "0.05 below the edge";
    EXPECT_NEAR(hang.z, 1 - 0.2f, 1e-3f) << "0.2 out from it";
  }
}

TEST_F(LodMoveClingTest, AShortIsolatedEdgeOrATopOverAnotherNodeIsNotCaught) {
  // A strip of ledge 0.2 deep whose cling edge is one patch of 0.2, with
  // another node's top beyond it.
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0.5f), Place("STRIP", -1.5f, 1.5f, 1, 1.2f),
                  Place("BEYOND", -1.5f, 1.5f, 1.2f, 4.2f)}),
            nullptr);
  Surface_K* s = Ledge("STRIP", 15, 0.2f, -1.5f, 1, 7, 0x1);
  ASSERT_NE(Ledge("BEYOND", 1, 3, -1.5f, 1.2f, -1, 0), nullptr);
  TestLodMove_K* m = Climber();
  ASSERT_TRUE(s && m);
  struct Case {
    const char* what;
    uint32_t continues;
    bool landAtCatch;
    float landDist;
    bool caught;
  } cases[] = {
      {"isolated and shorter than 0.6 R", 0, true, 0.3f, false},
      {"the same edge going on", 0x6, true, 0.3f, true},
      {"its landing over the strip's own top", 0x6, true, 0.3f, true},
      {"its landing over the other node's top", 0x6, true, 0.5f, false},
      {"landing found only at the climb", 0x6, false, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->EndCollisionNode(true, 0);
    m->EnableFlag(kClingAllowed);
    if (c.landAtCatch)
      m->EnableFlag(kLandAtCatch);
    else
      m->DisableFlag(kLandAtCatch);
    m->landDist = c.landDist;
    Edge(s).flags = 0x1 | c.continues;
    Vec3f move(0, 0, 0.1f);
    EXPECT_EQ(Cling(m, Vec3f(0, kTop - kHands, 0.5f), move), c.caught);
  }
}

TEST_F(LodMoveClingTest, HangingEasesThePullInOverTheFirstTwoTenthsAndNeedsBothHands) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0.5f), Place("LEDGE", -1.5f, 1.5f, 1, 4), Box("WALL", 0, 1, 2.5f, 1.5f, 1, 1.5f)}),
            nullptr);
  ASSERT_NE(Ledge("LEDGE", 1, 3, -1.5f, 1, 0, 0x1), nullptr);
  TestLodMove_K* m = Climber();
  const Vec3f pos(0.3f, kTop - kHands, 0.5f);
  Vec3f move(0, 0, 0.1f);
  ASSERT_TRUE(Cling(m, pos, move));
  // The pull brings the hands' midpoint (0.3, kTop, 0.8) to the hanging
  // point (0.3, kTop - 0.05, 0.8): the mover stays put between the calls.
  const Vec3f pull = Hanging(m) - Vec3f(0.3f, kTop, 0.8f);
  for (float share : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
    SCOPED_TRACE(share);
    ASSERT_TRUE(Cling(m, pos, move));
    EXPECT_NEAR((move - pull * share).GetNorm(), 0, 1e-4f);
  }
  // Without its second hand the mover cannot hang on.
  m->UseSkeleton(MakeTestSkeleton(scope->cm(), "ONEHAND", 6, {{5, Vec3f(-0.2f, kHands, 0.3f)}}));
  EXPECT_FALSE(Cling(m, pos, move));
  m->EndCollisionNode(true, 0);
  m->EnableFlag(kClingAllowed);
  EXPECT_FALSE(Cling(m, pos, move)) << "nor catch";
}

// A climber whose main sphere rides 0.1 above the ground it stands on: one
// resting on it would touch it, and no climb would find free space.
MoverLodSpec HighBody() {
  MoverLodSpec m = MoverBody("M", 0, 0, 0.5f);
  m.spheres[0].y = 0.6f;
  return m;
}

TEST_F(LodMoveClingTest, AClimbLandsOnTheTopAndTellsTheCameraOfTheJump) {
  ASSERT_NE(Load({HighBody(), Place("LEDGE", -1.5f, 1.5f, 1, 4), Box("WALL", 0, 1, 2.5f, 1.5f, 1, 1.5f)}), nullptr);
  ASSERT_NE(Ledge("LEDGE", 1, 3, -1.5f, 1, 0, 0x1), nullptr);
  TestLodMove_K* m = Climber();
  const Vec3f pos(0, kTop - kHands, 0.5f);
  Vec3f move(0, 0, 0.1f);
  ASSERT_TRUE(Cling(m, pos, move));
  ASSERT_EQ(m->EndCollisionNode(false, 0), 1);
  // The landing probes reach 0.3 past the edge: the top at (0, 2, 1.1).
  const Vec3f at = m->GetPos(0);
  EXPECT_NEAR((at - Vec3f(0, kTop, 1.1f)).GetNorm(), 0, 1e-3f);
  EXPECT_NEAR((m->GetCameraDelta() - (pos - at)).GetNorm(), 0, 1e-4f);
  EXPECT_FALSE(m->HasFlag(kHanging | kClingAllowed));
  EXPECT_EQ(m->GetSupportLink().node.GetPtr(), NodeOf("LEDGE")) << "it stands on the ledge's node";
  EXPECT_EQ(m->EndCollisionNode(false, 0), 0) << "no longer hanging";
}

TEST_F(LodMoveClingTest, AClimbIntoASpotTheMainSphereWouldTouchFailsAndKeepsHanging) {
  MoverLodSpec ball;
  ball.name = "BALL";
  ball.y = kTop + 0.6f;
  ball.z = 1.9f;
  ball.spheres = {{"", 0, 0, 0, 0.35f, 0x3}};
  ASSERT_NE(Load({HighBody(), Place("LEDGE", -1.5f, 1.5f, 1, 4), Box("WALL", 0, 1, 2.5f, 1.5f, 1, 1.5f),
                  ball}),
            nullptr);
  ASSERT_NE(Ledge("LEDGE", 1, 3, -1.5f, 1, 0, 0x1), nullptr);
  TestLodMove_K* m = Climber();
  const Vec3f pos(0, kTop - kHands, 0.5f);
  Vec3f move(0, 0, 0.1f);
  ASSERT_TRUE(Cling(m, pos, move));
  EXPECT_EQ(m->EndCollisionNode(false, 0), 0);
  EXPECT_TRUE(m->HasFlag(kHanging));
  EXPECT_TRUE(m->HasFlag(kClingAllowed));
  EXPECT_NEAR((m->GetPos(0) - pos).GetNorm(), 0, 1e-5f);
}

}  // namespace

}  // namespace lodmovecling_ktest
