// The level-of-detail mover and the vehicle mover: their flags, the turn
// toward the motion, the ground placement, the line-hit hook and what a
// carried mover does with the step's new position.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/agents/VehiculeMove_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/MoverFixture.h"

namespace lodmove_ktest {

namespace {

// Drives the movers by hand, with no game loop: Load builds a small world of nodes, Carry puts a
// mover on a named node, and a test then calls one entry point such as Reset, Update,
// SetAtGroundAndRot or UpdateCollisionLineFlag. Load has to come before Carry and NodeOf, which
// look nodes up by name. Where a test reads the world transform after a move step, it updates the
// node first. Table cases share one mover, so each puts back the state it depends on before it
// acts.
constexpr uint64_t kLodFlags = MoverLow(0x30400004);

// A derived mover that chooses its own bones, as the game's movers do.
class BonesMove_K : public LodMove_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<BonesMove_K>(); }
  void Init() override {
    // The base Init runs first, so nothing it writes can replace the bone numbers chosen below.
    LodMove_K::Init();
    spareBoneId = 17;
    clingBoneA = 80;
    clingBoneB = 76;
  }
};

class LodMoveTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    cm.RegisterClass("VehiculeMove_K", "LodMove_K", VehiculeMove_K::NewObject);
    cm.RegisterClass("BonesMove_K", "LodMove_K", BonesMove_K::NewObject);
  }
  // Turns the front vector by q and measures its horizontal part from +z toward +x, so a vector
  // along +x gives about 1.57. Height is left out.
  static float YawOf(const Quat& q) {
    const Vec3f f = q * VEC3F_FRONT;
    return std::atan2(f.x, f.z);
  }
};

TEST_F(LodMoveTest, InitAndResetSetTheMoversFlagsAndResetKeepsTheBones) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0)}), nullptr);
  auto* m = Carry<LodMove_K>("M", "BonesMove_K");
  ASSERT_NE(m, nullptr);
  // Every camera vector starts at zero, and a reset brings it back there.
  const auto cameraVectorsAreZero = [](LodMove_K* mv) {
    return mv->GetCameraFocus() == VEC3F_NULL && mv->GetCameraDistance() == VEC3F_NULL &&
           mv->GetVehiculeDelta() == VEC3F_NULL && mv->GetCameraDelta() == VEC3F_NULL;
  };
  EXPECT_TRUE(cameraVectorsAreZero(m)) << "after Init";
  // Comparing with the whole mask demands all four bits; a plain non-zero test would pass with
  // only one of them set.
  EXPECT_EQ(m->GetFlag(0) & kLodFlags, kLodFlags);
  EXPECT_EQ(m->GetClingBoneA(), 80);
  // The flags, the camera vectors and the fixed camera are all spoiled before Reset, so a field it
  // skipped would show. Bone A goes to 81, not the 80 from Init, to tell a kept value from one
  // that was chosen again.
  m->DisableFlag(kLodFlags);
  m->clingBoneA = 81;
  m->GetCameraFocus() = Vec3f(0, 1, 1);
  m->GetCameraDistance() = Vec3f(0, 2, -4);
  m->GetVehiculeDelta() = Vec3f(1, 0, 0);
  m->GetCameraDelta() = Vec3f(1, 2, 3);
  m->SetFixCameraEnable(false);
  m->Reset();
  EXPECT_EQ(m->GetFlag(0) & kLodFlags, kLodFlags);
  EXPECT_EQ(m->GetClingBoneA(), 81) << "a reset keeps the bones a derived class chose";
  EXPECT_EQ(m->GetClingBoneB(), 76);
  EXPECT_TRUE(cameraVectorsAreZero(m)) << "after Reset";
  EXPECT_TRUE(m->IsFixCameraEnable());
  EXPECT_TRUE(m->GetDownVec() == Vec3f(0, -1, 0));
  EXPECT_FLOAT_EQ(m->GetObject_Ray_Add_Down(), 0.1f);
}

TEST_F(LodMoveTest, TheMoveStepTurnsTowardTheAimUnlessTheNodeKeepsItsRotation) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0)}), nullptr);
  auto* m = Carry<LodMove_K>("M", "LodMove_K");
  Node_K* n = NodeOf("M");
  struct Case {
    const char* what;
    uint32_t nodeFlags;
    Vec3f aim;  // relative to the new position
    bool turns;
    float yaw;
  } cases[] = {
      {"toward +x", 0, {1, 0, 0}, true, O_Atan2(1, 0)},
      {"backward, height ignored", 0, {-1, 5, -2}, true, O_Atan2(-1, -2)},
      {"aim on the position", 0, {0, 0, 0}, true, O_Atan2(0, 0)},
      {"node flag 0x2000 keeps it", 0x2000, {1, 0, 0}, false, 0},
      {"unless 0x10000000 too", 0x2000 | 0x10000000, {1, 0, 0}, true, O_Atan2(1, 0)},
  };
  const Vec3f newPos(2, 0, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The node is shared by the cases, so both bits are cleared before the case sets its own.
    n->DisableFlag(0x2000 | 0x10000000);
    n->EnableFlag(c.nodeFlags);
    // The quaternion holds half angles: 0.35 here is a yaw of 0.7, the value expected when the
    // node keeps its rotation.
    m->ResetPosAndRot(VEC3F_NULL, Quat(0, std::sin(0.35f), 0, std::cos(0.35f)));
    // The new position is away from the origin to show where the aim is measured from. For aim (1,
    // 0, 0) the target is (3, 0, 3): seen from the new position the yaw is 1.57, from the old one
    // it would be 0.79.
    m->Update(VEC3F_NULL, newPos, newPos + c.aim, 1.0f / 30, 0);
    n->Update();
    EXPECT_NEAR((m->GetPos(0) - newPos).GetNorm(), 0, 1e-5f);
    const float yaw = YawOf(n->GetRotInWorld());
    EXPECT_NEAR(yaw, c.turns ? c.yaw : 0.7f, 2e-3f);
  }
}

// The heights bracket both ends of a search that starts 0.15 above the point and runs 10 down, to
// 0.15 - 10 = -9.85. So 0.1 and -9.8 are found, while 0.2 lies above the start and -9.9 beyond the
// end.
TEST_F(LodMoveTest, GroundPlacementSearchesFromUpAboveToDownBelowAndNeverFindsItself) {
  struct Case {
    float groundTop;  // relative to the point
    bool found;
  } cases[] = {{0.1f, true}, {0.2f, false}, {-9.8f, true}, {-9.9f, false}};
  // Thin grounds side by side, so that a ray starting below one does not
  // start inside it; and a mover whose own node is the only ground there.
  std::vector<MoverLodSpec> lods = {MoverBody("M", 80, 0, 0)};
  for (const Case& c : cases) {
    MoverLodSpec g;
    // The mover is already in the list, so the grounds become G1 to G4 at x = 20 to 80. Each
    // reaches 5 to either side, which leaves a gap of 10 between neighbours.
    g.name = "G" + std::to_string(lods.size());
    g.x = 20.0f * static_cast<float>(lods.size());
    // The box is 0.01 high on each side of its centre, so the centre sits that much under the
    // wanted top: for 0.1 it is at 5.09 and the top at 5.1.
    g.y = 5 + c.groundTop - 0.01f;
    g.boxes = {{0, 0, 0, 5, 0.01f, 5, 0x3}};
    lods.push_back(g);
  }
  MoverLodSpec self = Slab("SELF", 0, 5);
  self.x = -40;
  self.spheres = {{"DURL", 0, 0.5f, 0, 0.5f}};
  lods.push_back(self);
  ASSERT_NE(Load(lods), nullptr);
  auto* m = Carry<LodMove_K>("M", "LodMove_K");
  const Quat rot(0, std::sin(0.2f), 0, std::cos(0.2f));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.groundTop);
    // i + 1 matches the list size when that ground was added. The point is off the ground's centre
    // but still over it, so x must stay as given while y comes from the surface.
    const Vec3f point(20.0f * static_cast<float>(i + 1) + 1, 5, 2);
    const uint64_t flags = m->SetAtGroundAndRot(World_KHdl(world->GetHandle()), point, rot, 0.15f, 10.0f);
    EXPECT_EQ(flags != 0, c.found);
    const Vec3f at = m->GetPos(0);
    // A miss still places the mover, at the point's own height of 5, and the rotation below is
    // applied either way.
    EXPECT_NEAR(at.y, c.found ? 5 + c.groundTop : 5.0f, 1e-3f);
    EXPECT_NEAR(at.x, point.x, 1e-5f);
    EXPECT_NEAR(YawOf(NodeOf("M")->GetRotInWorld()), 0.4f, 1e-3f);
    EXPECT_TRUE(NodeOf("M")->GetFlag() & Node_K::NF_COLLIDABLE) << "the node is collidable again";
  }
  auto* own = Carry<LodMove_K>("SELF", "LodMove_K");
  ASSERT_NE(own, nullptr);
  // The mover's own slab has its top at 0, only 0.1 under the point and well within reach, so a
  // result of 0 means its own node was left out of the search.
  EXPECT_EQ(own->SetAtGroundAndRot(World_KHdl(world->GetHandle()), Vec3f(-40, 0.1f, 0), QUAT_NULL, 0.15f, 10.0f), 0u);
  EXPECT_NEAR(own->GetPos(0).y, 0.1f, 1e-5f);
  // No world: nothing moves.
  EXPECT_EQ(own->SetAtGroundAndRot(World_KHdl(), Vec3f(7, 7, 7), QUAT_NULL, 0.15f, 10.0f), 0u);
  EXPECT_NEAR(own->GetPos(0).x, -40, 1e-5f);
}

TEST_F(LodMoveTest, AHitOnASurfaceWithBit8TellsTheAgentWithMessage77) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), MoverBody("PAD", 3, 0, 0)}), nullptr);
  auto* m = Carry<LodMove_K>("M", "LodMove_K");
  // Carry changes toy, so this pointer must be saved before the second Carry.
  MoverToy_K* agent = toy;
  Carry("PAD");
  MoverToy_K* pad = toy;
  struct Case {
    uint32_t surface;
    std::vector<int> heard;
    bool flagged;
  } cases[] = {{0x8 | 0x20, {0, 77}, true}, {0x3, {70}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    // Messages and the flag from the previous case would otherwise count for this one.
    agent->FlushAllMessages(true);
    m->DisableFlag(MoverHigh(0x800000));
    ColLineResult_K r;
    r.normal = Vec4f(0.6f, 0.8f, 0, 1);
    r.flags = ColMask(0x200, c.surface);
    r.node = NodeOf("PAD");
    m->UpdateCollisionLineFlag(r, VEC3F_NULL, 0);
    EXPECT_EQ(Heard(agent), c.heard);
    // The last message must name the agent on the node that was hit as its sender, not the mover's
    // own agent.
    EXPECT_EQ(Senders(agent).back(), pad->GetHandle());
    EXPECT_EQ(m->HasFlag(MoverHigh(0x800000)), c.flagged);
    // A flagged hit stores straight up in place of the slanted surface normal; an ordinary hit
    // stores the normal as it came.
    EXPECT_TRUE(m->GetLastHitNormal() == (c.flagged ? Vec3f(0, 1, 0) : Vec3f(0.6f, 0.8f, 0)));
  }
}

TEST_F(LodMoveTest, AVehicleCollidesWithNothingAndACarriedOneStaysPut) {
  ASSERT_NE(Load({MoverBody("CAR", 0, 0, 0), MoverBody("CARRIER", 5, 0, 0)}), nullptr);
  auto* v = Carry<VehiculeMove_K>("CAR", "VehiculeMove_K");
  ASSERT_NE(v, nullptr);
  const uint64_t off = MoverLow(0x800 | 0x2000);
  // The first pass checks the state after Init. It then sets both bits and resets, so the second
  // pass checks that Reset clears them too.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(v->HasFlag(MoverLow(0x800)));
    EXPECT_FALSE(v->HasFlag(MoverLow(0x2000)));
    EXPECT_EQ(v->GetFlag(0) & kLodFlags, kLodFlags);
    v->EnableFlag(off);
    v->Reset();
  }
  // It keeps its rotation while it moves, and carried it ignores the step.
  Node_K* n = NodeOf("CAR");
  const Quat rot(0, std::sin(0.3f), 0, std::cos(0.3f));
  v->ResetPosAndRot(VEC3F_NULL, rot);
  // The target lies straight behind the new position, so a mover that turned toward its aim would
  // end up facing -z.
  v->Update(VEC3F_NULL, Vec3f(1, 0, 0), Vec3f(1, 0, -5), 0.1f, 0);
  n->Update();
  EXPECT_NEAR(n->GetWorldTranslation().x, 1, 1e-5f);
  EXPECT_NEAR(n->GetRotInWorld().y, rot.y, 1e-5f);
  auto* carrier = Carry<LodMove_K>("CARRIER", "LodMove_K");
  carrier->SetCarrying(ObjectThrow_KHdl(v->GetHandle()));
  // The step asks for x = 4, but the vehicle must stay at 1, where the previous step left it.
  v->Update(Vec3f(1, 0, 0), Vec3f(4, 0, 0), Vec3f(4, 0, 1), 0.1f, 0);
  n->Update();
  EXPECT_NEAR(n->GetWorldTranslation().x, 1, 1e-5f);
}

}  // namespace

}  // namespace lodmove_ktest
