/*
 * Drives volume agents with real movers and checks what they ask of the animations listed in their
 * volume. The fixture loads a small world of three volumes and two movers, with logging classes
 * registered in place of the engine's animations, so each start or reset lands in the shared
 * gAnimLog. Tests then move a mover in or out, or send the agent a message and update the state
 * machine, and compare the log. The last test has a Game_K create the agents instead and checks
 * which class each volume gets.
 */
#include "engine/agents/VolumeAgent_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/program/Game_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "tests/support/MoverFixture.h"

namespace volumeagent_ktest {

namespace {

// Global because the class manager creates the animations through plain factories, which leaves
// them no pointer to the fixture. Tests clear it between steps, so each comparison covers one
// step.
std::vector<std::string> gAnimLog;

// Compares ids, the form in which names are stored in the records, and turns the two known ones
// back into text. A log line beginning with "?" means that some other animation was called.
std::string Tag(const Name_K& name) {
  for (const char* n : {"DOOR_OPEN", "GLOW"})
    if (name.id == BigFileWriter::Id(n)) return n;
  return "?";
}

// Animations that log what their volume asks of them.
class LoggingAnim_K : public AnimFrame_K {
 public:
  void DoStart(float, float, float) override { gAnimLog.push_back(Tag(GetName()) + " start"); }
  void ResetAnim() override { gAnimLog.push_back(Tag(GetName()) + " reset"); }
};

// Records starts alone, under the same wording as the node animations, so one expected list can
// cover both kinds in order.
class LoggingMatAnim_K : public MaterialAnim_K {
 public:
  void DoStart() override { gAnimLog.push_back(Tag(GetName()) + " start"); }
};

class VolumeAgentTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    gAnimLog.clear();
    ClassManager_K& cm = scope->cm();
    // Registered under the engine's class names, so the records loaded below become logging
    // objects. This has to come before Load, which creates them.
    cm.RegisterClass("AnimFrame_K", "ResourceObject_K", NewObjectOf<LoggingAnim_K>);
    cm.RegisterClass("MaterialAnim_K", "ResourceObject_K", NewObjectOf<LoggingMatAnim_K>);
    cm.RegisterClass("Game_K", "Object_K", Game_K::NewObject);
    // The door stands at the origin, the other two volumes at x 40 and 60, and the movers begin at
    // x -20, so a step to the origin concerns the door alone.
    PlacedVolume door = BoxVolume("DOOR", 0, 0, 0, 4);
    door.record.nodeAnims = {BigFileWriter::Id("DOOR_OPEN")};
    door.record.matAnims = {BigFileWriter::Id("GLOW")};
    door.record.floatParams[3] = 4.5f;
    door.record.nodeParams[1] = BigFileWriter::Id("A");
    PlacedVolume own = BoxVolume("OWN", 40, 0, 0, 4);
    own.record.agentClass = Name_K("MoverToy_K").id;
    PlacedVolume unknown = BoxVolume("UNKNOWN", 60, 0, 0, 4);
    unknown.record.agentClass = Name_K("NoSuchAgent_K").id;
    ASSERT_NE(Load({MoverBody("A", -20, 0, 0), MoverBody("B", -20, 0, 5)}, {door, own, unknown},
                   [](BigFileWriter& w) {
                     w.AddRecord("AnimFrame_K", "DOOR_OPEN", {}, {});
                     w.AddRecord("MaterialAnim_K", "GLOW", {}, {});
                   }),
              nullptr);
    a = Carry("A");
    b = Carry("B");
    for (ObjectMove_K* m : {a, b}) m->EnableFlag(MoverLow(0x2000));
  }

  // The position has to be set before the collision update, which then works with the new place.
  void StepAt(ObjectMove_K* m, const Vec3f& at) {
    m->ResetPosAndRot(at, QUAT_NULL);
    m->UpdateCollisionVolume(world, false);
  }

  ObjectMove_K* a = nullptr;
  ObjectMove_K* b = nullptr;
};

TEST_F(VolumeAgentTest, EachEntryRestartsTheNodeAnimationsAlsoWithAnotherMoverInside) {
  ASSERT_NE(Watch<VolumeAgent_K>("DOOR", "VolumeAgent_K"), nullptr);
  StepAt(a, Vec3f(0, 0, 0));
  EXPECT_EQ(gAnimLog, (std::vector<std::string>{"DOOR_OPEN start", "GLOW start"}));
  gAnimLog.clear();
  StepAt(a, Vec3f(0.5f, 0, 0));
  EXPECT_TRUE(gAnimLog.empty()) << "staying starts nothing";
  // Mover a is still inside at x 0.5, so this shows that the start belongs to each entry and not
  // to the volume going from empty to occupied.
  StepAt(b, Vec3f(0, 0, 1));
  EXPECT_EQ(gAnimLog, (std::vector<std::string>{"DOOR_OPEN start", "GLOW start"})) << "a second mover enters";
  gAnimLog.clear();
  // Leaving logs nothing: the list compared after the return holds just the two starts of the new
  // entry.
  StepAt(a, Vec3f(-20, 0, 0));
  StepAt(a, Vec3f(0, 0, 0));
  EXPECT_EQ(gAnimLog, (std::vector<std::string>{"DOOR_OPEN start", "GLOW start"})) << "entering again";
}

TEST_F(VolumeAgentTest, MessageFiftyEightRewindsTheNodeAnimationsOnly) {
  VolumeAgent_K* door = Watch<VolumeAgent_K>("DOOR", "VolumeAgent_K");
  ASSERT_NE(door, nullptr);
  agents->sm().Update(0.1f);
  // The second round shows that a rewind can be asked for again without a new entry in between.
  for (int round = 0; round < 2; ++round) {
    gAnimLog.clear();
    toy->Send(VolumeAgent_K::MSG_RESET_ANIMS, door);
    agents->sm().Update(0.1f);
    EXPECT_EQ(gAnimLog, std::vector<std::string>{"DOOR_OPEN reset"}) << "round " << round;
  }
  // Other messages rewind nothing.
  gAnimLog.clear();
  toy->Send(57, door);
  agents->sm().Update(0.1f);
  EXPECT_TRUE(gAnimLog.empty());
}

TEST_F(VolumeAgentTest, ASubLevelVolumeStartsNothingYetStillSpeaksAndKeepsItsGame) {
  auto* sub = dynamic_cast<SubLevelVolumeAgent_K*>(agents->sm().NewAgent("SubLevelVolumeAgent_K").GetPtr());
  ASSERT_NE(sub, nullptr);
  Node_KHdl door = NodeOf("DOOR")->GetNodeHdl();
  // Binds the agent to the door node by hand, since this test creates it directly through the
  // state machine.
  sub->UseNode(door);
  StepAt(a, Vec3f(0, 0, 0));
  StepAt(a, Vec3f(-20, 0, 0));
  EXPECT_TRUE(gAnimLog.empty());
  // The mover's own agent hears 55 on the step in and 56 on the step out, although no animation
  // starts.
  EXPECT_EQ(Heard(a->GetAgent().GetPtr()), (std::vector<int>{55, 56}));
  Game_KHdl game(scope->cm().NewObject("Game_K"));
  ObjectSystemScope::Roots().push_back(game);
  sub->RegisterWithGame(game);
  EXPECT_EQ(sub->GetSubLevelGame(), game);
  EXPECT_EQ(sub->GetGame(), game);
  // It still rewinds on 58, as every volume agent does.
  toy->Send(VolumeAgent_K::MSG_RESET_ANIMS, sub);
  agents->sm().Update(0.1f);
  EXPECT_EQ(gAnimLog, std::vector<std::string>{"DOOR_OPEN reset"});
}

TEST_F(VolumeAgentTest, AGameGivesAVolumeItsNamedAgentClassOrTheVolumeAgentWhichReadsItsParameters) {
  auto* game = dynamic_cast<Game_K*>(scope->cm().GetPtr(scope->cm().NewObject("Game_K")));
  ASSERT_NE(game, nullptr);
  ObjectSystemScope::Roots().push_back(game->GetHandle());
  // OWN names a registered class and gets it. UNKNOWN names one that is not registered and falls
  // back to VolumeAgent_K, as does DOOR, for which SetUp sets no class.
  struct Case {
    const char* node;
    const char* cls;
  } cases[] = {{"OWN", "MoverToy_K"}, {"UNKNOWN", "VolumeAgent_K"}, {"DOOR", "VolumeAgent_K"}};
  for (const Case& c : cases) {
    Node_K* n = NodeOf(c.node);
    ASSERT_TRUE(game->CreateAgentForNode(n, Name_K())) << c.node;
    EXPECT_EQ(scope->cm().GetClassName(n->GetAgent()).id, Name_K(c.cls).id) << c.node;
  }
  auto* agent = dynamic_cast<VolumeAgent_K*>(NodeOf("DOOR")->GetAgent().GetPtr());
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->GetFloatParam(3), 4.5f);
  // SetUp stored only the id of "A" in slot 1, so getting the node back shows that the link was
  // resolved.
  EXPECT_EQ(agent->GetNodeParam(1).GetPtr(), NodeOf("A"));
  EXPECT_TRUE(agent->GetNodeParam(2).IsNull()) << "a link the data leaves empty";
  EXPECT_EQ(agent->GetNodeParam(2).GetPtr(), nullptr);
  EXPECT_EQ(agent->GetNbNodeAnim(), 1);
  EXPECT_NE(agent->GetNodeAnim(0).GetPtr(), nullptr);
}

}  // namespace

}  // namespace volumeagent_ktest
