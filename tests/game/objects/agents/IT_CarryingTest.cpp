// The carriable objects as the creatures meet them: the grab that reaches
// every side but never what the creature stands on, what another carries or
// what is out of play; the keyword lines; taking up and letting go, a
// glider always lost.
#include "game/objects/agents/IT_Carrying.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "game/objects/ObjectsForCreatures_G.h"
#include "tests/support/GroundStateKit.h"

namespace it_carryingtest {

namespace {

// Grab probes this far and World stores the same value as the tunable. Measured along the ground,
// an object at 0.7 with its 0.3 sphere begins at 0.4, inside 0.6, while the one at 1.2 begins at
// 0.9, outside it.
constexpr float kReach = 0.6f;  // tunable 41

// One sphere of radius 0.3 stands for the object, and lines is its keyword text, one keyword line
// per newline; left empty, every setting stays at its default.
MoverLodSpec Object(const std::string& name, float x, float z, const std::string& lines = "") {
  MoverLodSpec o;
  o.name = name;
  o.x = x;
  o.y = 0.5f;
  o.z = z;
  o.spheres = {{"", 0, 0, 0, 0.3f, 0x8000}};
  o.lines = lines;
  return o;
}

class IT_CarryingTest : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    // A negative index means the class is not registered yet; the base fixture's set-up has
    // already run and may have registered it.
    if (cm.GetClassIndex(Name_K("ObjectThrow_K")) < 0)
      cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    if (cm.GetClassIndex(Name_K("UserDefine_K")) < 0)
      cm.RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
    IT_Carrying::InitClass();
    cm.RegisterClass("IT_Carrying", "Throwable_K", IT_Carrying::NewObject);
    ObjectsForCreatures_G::Install();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, while the base fixture's class manager still stands.
    ObjectsForCreatures_G::Uninstall();
    GroundStateFixture::TearDown();
  }
  // Loads the ground and the objects, then gives each object's node an agent in the order passed,
  // so items[i] belongs to objects[i]. A failed ASSERT leaves only this function, so a test must
  // check HasFatalFailure before it uses items.
  void World(const std::vector<MoverLodSpec>& objects) {
    std::vector<MoverLodSpec> lods = {GroundBox("GROUND", 0, -0.5f, 0, GroundFlags(0))};
    lods.insert(lods.end(), objects.begin(), objects.end());
    LoadWith(lods);
    if (HasFatalFailure()) return;
    tunables.Set(41, kReach);
    Place(Vec3f(0, 0, 0));
    m->framePos = Vec3f(0, 0, 0);
    for (const MoverLodSpec& o : objects) {
      Node_K* n = NodeOf(o.name.c_str());
      ASSERT_NE(n, nullptr);
      auto* a = dynamic_cast<IT_Carrying*>(agents->sm().NewAgent("IT_Carrying").GetPtr());
      ASSERT_NE(a, nullptr);
      Node_KHdl h = n->GetNodeHdl();
      a->UseNode(h);
      Game_KHdl none;
      a->RegisterWithGame(none);
      ASSERT_NE(a->GetObjectMove().GetPtr(), nullptr);
      items.push_back(a);
    }
  }
  long Grab() {
    // Cleared first, so that after a grab that finds nothing Caught gives null and not the catch
    // of an earlier call.
    m->pendingCarryObject = BaseObject_KHdl();
    return IT_Carrying::CollisionWithPlayer(VEC3F_FRONT * kReach, m);
  }
  IT_Carrying* Caught() const { return dynamic_cast<IT_Carrying*>(ResolveHandle_K(m->pendingCarryObject)); }

  std::vector<IT_Carrying*> items;
};

TEST_F(IT_CarryingTest, TheGrabReachesEverySideButNotWhatIsOutOfPlayCarriedOrStoodOn) {
  World({Object("AHEAD", 0, 0.7f), Object("BEHIND", 0, -0.7f), Object("BESIDE", 0.7f, 0), Object("FAR", 0, 1.2f)});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(IT_Carrying::GetAgentCount(), 4);
  // With all of them hidden and one shown at a time, an answer can only come from the object under
  // test.
  for (IT_Carrying* a : items) a->GetNode().GetPtr()->Hide(false);
  struct Case {
    int item;
    // 0 means an object was caught and left in pendingCarryObject, 2 that none was.
    long answer;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}};
  for (const Case& c : cases) {
    Node_K* n = items[c.item]->GetNode().GetPtr();
    n->UnHide(false);
    EXPECT_EQ(Grab(), c.answer) << n->GetDebugName();
    EXPECT_EQ(Caught(), c.answer == 0 ? items[c.item] : nullptr) << n->GetDebugName();
    n->Hide(false);
  }
  // The loop left everything hidden, so BEHIND is now the only candidate. Each condition below is
  // set and then put back, so each 2 has a single cause.
  Node_K* behind = items[1]->GetNode().GetPtr();
  behind->UnHide(false);
  behind->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);
  EXPECT_EQ(Grab(), 2) << "not collidable";
  behind->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
  m->groundHitNode = behind->GetNodeHdl();
  EXPECT_EQ(Grab(), 2) << "stood on";
  m->groundHitNode = Node_KHdl();

  // Taken up, it cannot be grabbed again; let go, it can.
  ASSERT_EQ(Grab(), 0);
  // Caught still resolves the handle left by the grab just above; the next Grab clears it, so the
  // lines after this go through items[1].
  Caught()->CarryObject(m);
  // The creature holds the object's mover, not its agent.
  EXPECT_EQ(m->GetCarrying().GetPtr(), items[1]->GetObjectMove().GetPtr());
  EXPECT_TRUE(items[1]->IsCarried());
  EXPECT_EQ(Grab(), 2) << "carried";
  items[1]->StopCarryObject(false, false, -1.0f);
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  EXPECT_FALSE(items[1]->IsCarried());
  EXPECT_FALSE(behind->GetFlag() & Node_K::NF_HIDDEN) << "dropped, not lost";
}

TEST_F(IT_CarryingTest, KeywordLinesGiveTheKindTheStickAndTheGlidesGravityAndABadNumberKeepsTheDefault) {
  // The order gives the indices used below: 0 STICK, 1 BADSTICK, 2 LEAF, 3 PLAIN, 4 SHIELD. They
  // stand at least 3 away from the creature and from one another.
  World({Object("STICK", 3, 0, "BATON 0.8\nSMALL\n"), Object("BADSTICK", -3, 0, "BATON -1\n"),
         Object("LEAF", 0, 3, "FLY\nFLYCOEFGRAVITY 0.4\n"), Object("PLAIN", 0, -3, "FLY\nFLYCOEFGRAVITY much\n"),
         Object("SHIELD", 3, 3, "HIDE\nSHIELD\n")});
  ASSERT_FALSE(HasFatalFailure());
  const ObjectsForCreatures_G objects;
  // The services take the mover, so the index goes from item to agent to its ObjectThrow_K.
  const auto mover = [&](int i) -> ObjectThrow_K& {
    return *dynamic_cast<ObjectThrow_K*>(items[static_cast<size_t>(i)]->GetObjectMove().GetPtr());
  };
  EXPECT_EQ(objects.GetCarriedKindFlags(mover(0)), IT_Carrying::BATON | IT_Carrying::SMALL);
  EXPECT_FLOAT_EQ(objects.GetCarriedStickLength(mover(0)), 0.8f);
  EXPECT_LE(objects.GetCarriedStickLength(mover(1)), 0.0f) << "no reach";
  EXPECT_FLOAT_EQ(objects.GetCarriedFlyGravity(mover(0)), 1.0f) << "not given";
  EXPECT_FLOAT_EQ(objects.GetCarriedFlyGravity(mover(2)), 0.4f);
  // "much" is no number, so the gravity stays at the 1.0 that STICK has without the keyword.
  EXPECT_FLOAT_EQ(objects.GetCarriedFlyGravity(mover(3)), 1.0f);
  EXPECT_EQ(objects.GetCarriedKindFlags(mover(4)), IT_Carrying::HIDE | IT_Carrying::SHIELD);
  EXPECT_NEAR(objects.GetCarriedRadius(mover(4)), 0.3f, 0.01f);

  // A glider let go is always lost, even with the plain release.
  items[2]->CarryObject(m);
  // The same arguments left BEHIND visible in the test above; here the FLY line alone makes the
  // release hide the node.
  items[2]->StopCarryObject(false, false, -1.0f);
  EXPECT_TRUE(items[2]->GetNode().GetPtr()->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
}

}  // namespace

}  // namespace it_carryingtest
