// The skin and dynamic agents: their players, and the skin agent's one-shot
// animation on message 75 with its end message 76.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/LodDynAgent_K.h"
#include "engine/agents/SkinAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "tests/support/AnimScope.h"
#include "tests/support/ToyAgents.h"

namespace skinagent_ktest {

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// Gives each test two animations, two animation tables and a skeleton, from which Take makes an
// agent on a node of its own. Tests send messages through Pass and read the outcome with Playing,
// Pending76 and Said.
class SkinAgentTest : public testing::Test {
 protected:
  void SetUp() override {
    ClassManager_K& cm = anims.cm();
    // Parents are registered before the classes that name them; those given no factory serve here
    // only as parents.
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    cm.RegisterClass("SequenceAnim_K", "BaseObject_K", SequenceAnim_K::NewObject);
    cm.RegisterClass("AnimatedMsgAgent_K", "Agent_K", nullptr);
    cm.RegisterClass("AnimatedAgent_K", "AnimatedMsgAgent_K", AnimatedAgent_K::NewObject);
    cm.RegisterClass("SkinAgent_K", "AnimatedAgent_K", SkinAgent_K::NewObject);
    cm.RegisterClass("LodDynAgent_K", "AnimatedAgent_K", LodDynAgent_K::NewObject);
    SkinAgent_K::InitClass();
    LodDynAgent_K::InitClass();
    AnimationRecord r;
    // This length sets when message 76 falls due, so the times in the tests follow from it.
    r.duration = 2.0f;
    idle = anims.LoadAnimation("IDLE", AnimationRecord{});
    once = anims.LoadAnimation("ONCE", r);
    ASSERT_TRUE(idle && once);
    // Animation classes: "BELL" with 0 idle and 5 once, "MUTE" with idle only.
    Table("BELL", {2u, 0u, Id("IDLE"), 5u, Id("ONCE")});
    // Has no entry 5, which is the case the last test needs.
    Table("MUTE", {1u, 0u, Id("IDLE")});
    SkelRecord s;
    s.AddBone(Id("ROOT"), -1);
    skel = anims.Load("BELL_SKEL", s);
    ASSERT_NE(skel, nullptr);
    skel->GetMaterials().Add(anims.Resource("Material_K", "BELL_SKIN")->GetHandle());
  }

  // Builds a table in memory and loads it: a count first, then for each entry its number and the
  // animation's id. BELL is 2, then 0 with IDLE, then 5 with ONCE.
  void Table(const char* object, const std::vector<uint32_t>& words) {
    // The bytes are kept until the fixture goes. When the outer vector grows, the inner ones are
    // moved and their buffers stay where they are.
    table.emplace_back();
    for (uint32_t w : words)
      for (int s = 24; s >= 0; s -= 8) table.back().push_back(static_cast<unsigned char>(w >> s));
    void* cursor = table.back().data();
    // The limit is set anew for each table, because it must mark the end of the buffer about to be
    // read.
    anims.cm().SetLoadLimit(table.back().data() + table.back().size());
    ASSERT_TRUE(anims.anim().Load(Name_K(object), Name_K(object), &cursor));
    anims.anim().UpdateLinks(Name_K(object), Name_K(object));
  }

  // The class name and the template type have to agree: the agent is created by name, and a type
  // that does not match gives null from the cast.
  template <class A = SkinAgent_K>
  A* Take(const char* cls = "SkinAgent_K", const char* object = "BELL") {
    Node_K* n = anims.scene().NewNode("BELL_NODE");
    n->SetObject(anims.scene().NewObject(object, OBJ_TYPE_SKIN));
    n->SetObjectDatas(skel->GetHandle());
    // The node gets its object, its skeleton and this flag before the agent is told to use it.
    n->EnableFlag(AnimatedAgent_K::kAnimatedNode);
    auto* a = dynamic_cast<A*>(agents.sm().NewAgent(cls).GetPtr());
    Node_KHdl h = n->GetNodeHdl();
    if (a) a->UseNode(h);
    return a;
  }

  // One pass of the script manager over the messages given, after dt.
  void Pass(ABC_Agent* a, const std::vector<int>& msgs, float dt = 0.0f) {
    for (int m : msgs) a->Receive(m, BaseObject_KHdl(), kNoMsgParam);
    // The messages are queued together before this one update, so the agent meets them all in the
    // same pass.
    agents.sm().Update(dt);
  }

  // The timed messages 76 waiting for the agent, by their time left.
  std::vector<float> Pending76(const ABC_Agent* a) {
    std::vector<float> left;
    // Checks the sender as well, so that a message 76 timed by another agent is not counted.
    for (const ABC_Message* m = agents.sm().GetTimedMessages(); m; m = m->next)
      if (m->id == SkinAgent_K::MSG_PLAYED && m->sender == a->GetHandle()) left.push_back(m->time);
    return left;
  }

  // How many times the console's messages hold the text.
  static int Said(const char* text) {
    const char* buffer = gData.Cons ? gData.Cons->GetMessageBuffer() : nullptr;
    int n = 0;
    // Continues after the end of each match, so matches do not overlap. Without a console the
    // count is 0.
    for (const char* at = buffer; at && (at = std::strstr(at, text)); at += std::strlen(text)) ++n;
    return n;
  }

  static const Animation_K* Playing(const AnimatedAgent_K* a) {
    // Looks at slot 0 and gives null for an agent without a player; the result is compared with
    // the idle and once pointers.
    const PlayAnim_K* p = a->GetPlayAnim().GetPtr();
    return p ? p->GetSlot(0).animation.GetPtr() : nullptr;
  }

  AnimScope anims;
  AgentScope agents;
  Animation_K* idle = nullptr;
  Animation_K* once = nullptr;
  Skel_K* skel = nullptr;
  std::vector<std::vector<unsigned char>> table;
};

TEST_F(SkinAgentTest, BothClassesPlayThroughAPlainPlayerWithoutASequence) {
  auto* skin = Take<SkinAgent_K>();
  auto* dyn = Take<LodDynAgent_K>("LodDynAgent_K");
  ASSERT_TRUE(skin && dyn);
  for (AnimatedAgent_K* a : {static_cast<AnimatedAgent_K*>(skin), static_cast<AnimatedAgent_K*>(dyn)}) {
    EXPECT_NE(a->GetPlayAnim().GetPtr(), nullptr);
    EXPECT_TRUE(a->GetSequence().IsNull());
  }
  EXPECT_TRUE(skin->classFlags & SkinAgent_K::AF_SKIN);
  EXPECT_TRUE(dyn->classFlags & LodDynAgent_K::AF_LOD_DYN);
}

TEST_F(SkinAgentTest, Message75PlaysAnimationFiveOnceAndItsEndReturnsToRest) {
  SkinAgent_K* a = Take();
  ASSERT_NE(a, nullptr);
  Pass(a, {75});
  EXPECT_EQ(Playing(a), once);
  // Taken in the same pass that started the animation, with dt 0, so the full length is still
  // left.
  ASSERT_EQ(Pending76(a).size(), 1u);
  EXPECT_FLOAT_EQ(Pending76(a)[0], 2.0f) << "timed by the length of animation 5";
  // The end message arrives once the animation has played through.
  Pass(a, {}, 1.0f);
  EXPECT_EQ(Playing(a), once);
  // The two steps add up to 2.1 s, just past the 2.0 s of the animation; after the first, 1.0 s
  // was still left.
  Pass(a, {}, 1.1f);
  EXPECT_EQ(Playing(a), idle);
  // And a later 75 plays it again.
  Pass(a, {75});
  EXPECT_EQ(Playing(a), once);
}

TEST_F(SkinAgentTest, TwoQuick75sLeaveOne76TimedFromTheSecond) {
  SkinAgent_K* a = Take();
  Pass(a, {75});
  Pass(a, {}, 0.5f);
  Pass(a, {75});
  // The first 76 had 1.5 s left when the second 75 came. Had it been kept, the list would hold two
  // times, and the animation would be cut off 0.5 s early.
  const std::vector<float> left = Pending76(a);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FLOAT_EQ(left[0], 2.0f);
}

TEST_F(SkinAgentTest, A75And76InOnePassKeepAnimationFiveAndReArmTheEnd) {
  SkinAgent_K* a = Take();
  Pass(a, {75});
  Pass(a, {}, 0.5f);
  // Message 76 alone would bring back the idle animation. Here the 75 behind it wins, and a new 76
  // is timed for the full 2.0 s.
  Pass(a, {76, 75});
  EXPECT_EQ(Playing(a), once);
  const std::vector<float> left = Pending76(a);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FLOAT_EQ(left[0], 2.0f);
}

TEST_F(SkinAgentTest, WithoutAnimationFiveA75PlaysNothingSendsNothingAndIsReportedOnce) {
  SkinAgent_K* a = Take<SkinAgent_K>("SkinAgent_K", "MUTE");
  ASSERT_NE(a, nullptr);
  const Animation_K* before = Playing(a);
  Pass(a, {75});
  // Sent twice so that the single console report below shows that the repeat stays silent.
  Pass(a, {75});
  EXPECT_EQ(Playing(a), before);
  EXPECT_TRUE(Pending76(a).empty());
  EXPECT_EQ(Said("no animation 5"), 1);
}

}  // namespace

}  // namespace skinagent_ktest
