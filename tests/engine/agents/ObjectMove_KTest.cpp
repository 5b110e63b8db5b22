#include "engine/agents/ObjectMove_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/agents/VolumeAgent_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/SplineZone_K.h"
#include "engine/scene/Spline_K.h"
#include "tests/support/ToyAgents.h"
#include "tests/support/VolumeWorld.h"
#include "tests/support/WorldLoading.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoPaths.h"

namespace {

// A loaded world, the script manager, and a mover carrying a node with a
// toy agent whose incoming messages the tests read.
class ObjectMoveTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("CollisionVol_K", "Object_K", CollisionVol_K::NewObject);
    cm.RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
    cm.RegisterClass("SplineZone_K", "Object_K", SplineZone_K::NewObject);
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("LodMove_K", "Manipulator_K", LodMove_K::NewObject);
    cm.RegisterClass("Game_K", "Object_K", Game_K::NewObject);
    agents = std::make_unique<AgentScope>();
  }
  void TearDown() override {
    agents.reset();
    WorldLoadingFixture::TearDown();
  }

  World_K* Load(const std::vector<PlacedVolume>& volumes, const std::vector<PlainNode>& plain) {
    BigFileWriter w;
    AddVolumeWorld(w, volumes, plain);
    LoadFile("VW.DRV", w.Build());
    World_K* world = WorldNamed(kVolumeWorld);
    if (world) world->Update(0.0f);
    return world;
  }

  // Puts a toy agent and a mover on the node.
  LodMove_K* Carry(Node_K* node) {
    toy = agents->NewToy();
    Node_KHdl h = node->GetNodeHdl();
    toy->UseNode(h);
    auto* mover = dynamic_cast<LodMove_K*>(scope->cm().GetPtr(scope->cm().NewObject("LodMove_K")));
    ObjectSystemScope::Roots().push_back(mover->GetHandle());
    mover->SetNodeObject(h, 0);
    return mover;
  }

  // Moves the node to each x in turn (at y and z) and updates the mover;
  // returns the messages the agent received, in order.
  std::vector<int> Walk(LodMove_K* mover, const std::vector<float>& xs, float y, float z) {
    for (float x : xs) {
      mover->ResetPosAndRot(Vec3f(x, y, z), Quat{0, 0, 0, 1});
      mover->Update(1.0f / 30);
    }
    return Received();
  }
  std::vector<int> Received() const {
    std::vector<int> ids;
    for (const ABC_Message* m = toy->GetIncomingMessages(); m; m = m->next) ids.push_back(m->id);
    return ids;
  }

  std::unique_ptr<AgentScope> agents;
  ToyAgent_K* toy = nullptr;
};

PlacedVolume Volume(const char* name, float x, uint32_t in, uint32_t out) {
  PlacedVolume v;
  v.name = name;
  v.x = x;
  v.record.boxes = {CollisionVolBoxRecord::Aligned(0, 0, 0, 4, 4, 4)};
  v.record.inMessage = in;
  v.record.outMessage = out;
  return v;
}

TEST_F(ObjectMoveTest, ANodeCrossingVolumesHearsEachEnterAndLeaveOnce) {
  // A over x in [-2, 2], B over [2, 6] with no enter message, C apart over
  // [18, 22] with no leave message.
  World_K* world = Load({Volume("A", 0, 501, 502), Volume("B", 4, 0, 602), Volume("C", 20, 701, 0)},
                        {{"WALKER", -10, 0, 0}});
  ASSERT_NE(world, nullptr);
  LodMove_K* mover = Carry(world->GetNodeByName(Name_K("WALKER")).GetPtr());
  struct Case {
    const char* what;
    std::vector<float> xs;
    std::vector<int> heard;
  } cases[] = {
      {"staying outside", {-10, -8, -6}, {}},
      {"into A and standing in it", {-1, 0, 1}, {501}},
      {"from A straight into B (the leave comes first)", {3, 5}, {502}},
      {"out of B", {10}, {602}},
      {"through C, which has no leave message", {19, 20, 21, 25}, {701}},
      {"jumping over A in one step", {-10, 10}, {}},
      {"back into A and out, twice", {0, -10, 0, -10}, {501, 502, 501, 502}},
  };
  // One walk, case after case: each goes on from where the last stopped.
  for (const Case& c : cases) {
    toy->FlushAllMessages(true);
    EXPECT_EQ(Walk(mover, c.xs, 0, 0), c.heard) << c.what;
  }
}

TEST_F(ObjectMoveTest, ANodeWithoutAnAgentIsFollowedButTellsNoOne) {
  World_K* world = Load({Volume("A", 0, 501, 502)}, {{"WALKER", -10, 0, 0}, {"LONER", -10, 0, 0}});
  ASSERT_NE(world, nullptr);
  Node_K* loner = world->GetNodeByName(Name_K("LONER")).GetPtr();
  LodMove_K mover;
  mover.UpdateVolume(world, loner);
  EXPECT_EQ(mover.GetVolumesIn().GetSize(), 0);
  loner->SetFromWorldTrans(Vec3f(0, 0, 0));
  loner->Update();
  mover.UpdateVolume(world, loner);
  ASSERT_EQ(mover.GetVolumesIn().GetSize(), 1);
  EXPECT_EQ(mover.GetVolumesIn()[0].GetPtr(), world->GetNodeByName(Name_K("A")).GetPtr());
  // A null node or a node of no world changes nothing.
  mover.UpdateVolume(world, nullptr);
  mover.UpdateVolume(nullptr, nullptr);
  EXPECT_EQ(mover.GetVolumesIn().GetSize(), 1);
}

TEST_F(ObjectMoveTest, AVolumeNodeIsNotInsideItself) {
  World_K* world = Load({Volume("A", 0, 501, 502)}, {});
  ASSERT_NE(world, nullptr);
  Node_K* a = world->GetNodeByName(Name_K("A")).GetPtr();
  LodMove_K mover;
  mover.UpdateVolume(world, a);
  EXPECT_EQ(mover.GetVolumesIn().GetSize(), 0);
}

TEST_F(ObjectMoveTest, AGameGivesAVolumeTheAgentClassItNamesOrTheVolumeAgent) {
  PlacedVolume own = Volume("OWN", 0, 501, 502);
  own.record.agentClass = Name_K("ToyAgent_K").id;
  PlacedVolume unknown = Volume("UNKNOWN", 20, 0, 0);
  unknown.record.agentClass = Name_K("NoSuchAgent_K").id;
  PlacedVolume plain = Volume("PLAIN", 40, 0, 0);
  plain.record.floatParams[3] = 4.5f;
  plain.record.nodeParams[1] = BigFileWriter::Id("WALKER");
  World_K* world = Load({own, unknown, plain}, {{"WALKER", -10, 0, 0}});
  ASSERT_NE(world, nullptr);
  auto* game = dynamic_cast<Game_K*>(scope->cm().GetPtr(scope->cm().NewObject("Game_K")));
  ASSERT_NE(game, nullptr);
  ObjectSystemScope::Roots().push_back(game->GetHandle());
  struct Case {
    const char* node;
    const char* cls;
  } cases[] = {{"OWN", "ToyAgent_K"}, {"UNKNOWN", "VolumeAgent_K"}, {"PLAIN", "VolumeAgent_K"}};
  for (const Case& c : cases) {
    Node_K* n = world->GetNodeByName(Name_K(c.node)).GetPtr();
    ASSERT_TRUE(game->CreateAgentForNode(n, Name_K())) << c.node;
    EXPECT_EQ(scope->cm().GetClassName(n->GetAgent()).id, Name_K(c.cls).id) << c.node;
  }
  auto* agent = dynamic_cast<VolumeAgent_K*>(
      ABC_AgentHdl(world->GetNodeByName(Name_K("PLAIN")).GetPtr()->GetAgent()).GetPtr());
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->GetFloatParam(3), 4.5f);
  EXPECT_EQ(agent->GetNodeParam(1).GetPtr(), world->GetNodeByName(Name_K("WALKER")).GetPtr());
  EXPECT_EQ(agent->GetNbNodeAnim(), 0);
  agent->StartAnims();
  agent->ResetAnims();
}

// The demo disc's trigger: found by a volume query, and a node walked
// through it by its mover hears the enter and then the leave message.
TEST_F(ObjectMoveTest, TheDemoTriggerIsFoundAndANodeWalkedThroughItHearsEnterThenLeave) {
  LoadFile(DemoLevel::kBigFile, DemoLevel::BuildBigFile());
  World_K* world = WorldNamed(DemoLevel::kWorld);
  ASSERT_NE(world, nullptr);
  world->Update(0.0f);
  Node_K* trigger = world->GetNodeByName(Name_K(DemoPaths::kTrigger)).GetPtr();
  ASSERT_NE(trigger, nullptr);
  ASSERT_NE(world->GetNodeByName(Name_K(DemoPaths::kPath)).GetPtr(), nullptr);
  ASSERT_NE(world->GetNodeByName(Name_K(DemoPaths::kZones)).GetPtr(), nullptr);

  const Vec3f at(DemoPaths::kTriggerAt[0], DemoPaths::kTriggerAt[1], DemoPaths::kTriggerAt[2]);
  ColLineResult_K hit[4];
  ASSERT_EQ(world->GetCollisions(Sphere_K(at, 0.5f), Vec3f(0, 1, 0), 0, hit, 4, ColMask(COLHI_COLVOLUME, 0), 0), 1);
  EXPECT_EQ(hit[0].node, trigger);

  // The zone map knows the trigger's ground; the path runs 160 units.
  auto* zones = dynamic_cast<SplineZone_K*>(world->GetNodeByName(Name_K(DemoPaths::kZones)).GetPtr()->GetObject());
  ASSERT_NE(zones, nullptr);
  long zone = -1;
  EXPECT_TRUE(zones->GetZone(at, zone));
  auto* path = dynamic_cast<Spline_K*>(world->GetNodeByName(Name_K(DemoPaths::kPath)).GetPtr()->GetObject());
  ASSERT_NE(path, nullptr);
  EXPECT_GT(path->GetTotalLength(), 159.0f);

  Node_K* walker = world->GetNodeByName(Name_K("Plot1")).GetPtr();
  ASSERT_NE(walker, nullptr);
  LodMove_K* mover = Carry(walker);
  std::vector<float> xs;
  for (float x = -40; x <= 0; x += 0.5f) xs.push_back(x);
  const std::vector<int> heard = Walk(mover, xs, at.y, at.z);
  EXPECT_EQ(heard, (std::vector<int>{static_cast<int>(DemoPaths::kTriggerIn), static_cast<int>(DemoPaths::kTriggerOut)}));
}

}  // namespace
