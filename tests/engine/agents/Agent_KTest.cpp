#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <string>

#include "engine/program/Globals.h"
#include "tests/support/HeapProbe.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/SmallStack.h"
#include "tests/support/SceneScope.h"
#include "tests/support/ToyAgents.h"

namespace agent_ktest {

namespace {


class Agent_KTest : public ::testing::Test {
 protected:
  SceneScope scene;
  AgentScope agents;

  // A node with a toy agent on it, carrying an object of the type when one is given.
  Node_K* Placed(const char* name, int type = -1) {
    Node_K* n = scene.NewNode(name);
    if (type >= 0) n->SetObject(scene.NewObject(name, static_cast<uint16_t>(type)));
    ToyAgent_K* t = agents.NewToy();
    Node_KHdl h = n->GetNodeHdl();
    t->UseNode(h);
    toys[name] = t;
    return n;
  }
  // The names of the nodes whose agents hold message kPing.
  std::string Reached() {
    std::string out;
    for (auto& [name, t] : toys)
      if (t->GetIncomingMessages()) out += name;
    for (auto& [name, t] : toys) t->FlushAllMessages(false);
    return out;
  }
  std::map<std::string, ToyAgent_K*> toys;
};

TEST_F(Agent_KTest, UseNodeAndLeavingTheGameBindAndUnbindTheNode) {
  Node_K* n = Placed("a");
  ToyAgent_K* t = toys["a"];
  EXPECT_EQ(n->GetAgent(), t->GetHandle());
  EXPECT_TRUE(t->GetClassFlags() & AGF_IS_AGENT_K);
  EXPECT_EQ(t->suspendDist, 25.0f);
  EXPECT_EQ(t->wakeDist, -1.0f);
  Game_KHdl game(BaseObject_KHdl(3, 1));
  t->RegisterWithGame(game);
  EXPECT_EQ(t->GetGame(), game);
  agents.sm().SendTimed(kPing, t, 1.0f);
  t->Receive(kPing, BaseObject_KHdl(), 0.0f);
  t->UnRegisterFromGame(game);
  EXPECT_TRUE(n->GetAgent().IsNull());
  EXPECT_TRUE(t->GetNode().IsNull());
  EXPECT_TRUE(t->GetGame().IsNull());
  EXPECT_EQ(t->GetIncomingMessages(), nullptr);
  EXPECT_EQ(agents.sm().GetTimedMessages(), nullptr);
  Agent_KHdl other;
  EXPECT_EQ(t->AuthorizeInteractionWith(other, 1), 2u);
  EXPECT_EQ(t->GetDisplayValue(Name_K("a"), Name_K("b")), 65535);
}

// Every sound operation reaches the sound manager with the agent's class, its
// own node unless another is named, and the bone; a play answers what the
// manager answers. Leaving the game stops the node's sounds there too.
TEST_F(Agent_KTest, SoundCallsGoThroughTheSoundManager) {
  RecordingSoundManager sounds;
  Node_K* own = Placed("own");
  Node_K* other = scene.NewNode("other");
  ToyAgent_K* t = toys["own"];
  auto* bone = reinterpret_cast<BoneNode_K*>(other);  // only passed on, never read
  EXPECT_EQ(t->SetSound(3, 0xF), 7);
  sounds.playAnswer = -1;
  EXPECT_EQ(t->SetSound(4, 0xF, other, bone), -1);
  t->SetSoundPitchRatio(5, 1.5f, nullptr, bone);
  t->SetSoundVolumeFactor(6, 0.25f, other);
  t->StopSound(8);
  EXPECT_TRUE(t->GetSoundIsPlaying(9, other, bone));
  sounds.playingAnswer = false;
  EXPECT_FALSE(t->GetSoundIsPlaying(9));
  struct Want {
    const char* op;
    Node_K* node;
    long id;
    unsigned long flags;
    float value;
    const BoneNode_K* bone;
  };
  const Want want[] = {{"play", own, 3, 0xF, 0, nullptr},    {"play", other, 4, 0xF, 0, bone},
                       {"pitch", own, 5, 0, 1.5f, bone},     {"volume", other, 6, 0, 0.25f, nullptr},
                       {"stop", own, 8, 0, 0, nullptr},      {"playing", other, 9, 0, 0, bone},
                       {"playing", own, 9, 0, 0, nullptr}};
  ASSERT_EQ(sounds.calls.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const auto& c = sounds.calls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.op, want[i].op);
    EXPECT_EQ(c.node, want[i].node);
    EXPECT_EQ(c.soundClass, -1) << "no class: passed on all the same";
    EXPECT_EQ(c.soundId, want[i].id);
    EXPECT_EQ(c.flags, want[i].flags);
    EXPECT_EQ(c.value, want[i].value);
    EXPECT_EQ(c.bone, want[i].bone);
  }
  t->StopSoundOnNode(other->GetNodeHdl(), true);
  Game_KHdl game;
  t->UnRegisterFromGame(game);
  ASSERT_EQ(sounds.stopped.size(), 2u);
  EXPECT_EQ(sounds.stopped[0], std::make_pair(other, true));
  EXPECT_EQ(sounds.stopped[1], std::make_pair(own, false));
}

// Under class flag 0x4000 an agent that takes a node finds its sound class in
// the sound manager's registry, by its node's object's name and the resource
// name of the object's record; without the flag, or without a row, it has none.
TEST_F(Agent_KTest, TakingANodeLooksTheSoundClassUpUnderItsFlag) {
  RecordingSoundManager sounds;
  Node_K* n = scene.NewNode("holder");
  TestObject_K* object = scene.NewObject("thing");
  n->SetObject(object);
  sounds.AddClass(Name_K("filler"), Name_K("filler"));
  const long row = sounds.AddClass(object->GetName(), scene.cm().GetRecName(object->GetHandle()));
  ASSERT_GT(row, 0);
  struct Case {
    bool flag, objectOnNode;
    long soundClass;
  };
  for (const Case c : {Case{true, true, row}, Case{false, true, -1}, Case{true, false, -1}}) {
    SCOPED_TRACE(testing::Message() << c.flag << c.objectOnNode);
    n->SetObject(c.objectOnNode ? object : nullptr);
    ToyAgent_K* t = agents.NewToy();
    if (c.flag) t->classFlags |= Agent_K::kSoundClassFromNode;
    Node_KHdl h = n->GetNodeHdl();
    t->UseNode(h);
    EXPECT_EQ(t->GetSoundClass(), c.soundClass);
    t->SetSound(1, 0xF);
    EXPECT_EQ(sounds.calls.back().soundClass, c.soundClass);
  }
  // An object whose row is not registered gives no class.
  Node_K* bare = scene.NewNode("bare");
  bare->SetObject(scene.NewObject("unknown"));
  ToyAgent_K* t = agents.NewToy();
  t->classFlags |= Agent_K::kSoundClassFromNode;
  Node_KHdl h = bare->GetNodeHdl();
  t->UseNode(h);
  EXPECT_EQ(t->GetSoundClass(), -1);
}

// root(agent)
//  +- a(type 3) +- a1    +- a2(no agent) +- a21
//  +- b(type 40)
//  +- c(no agent) +- c1
// and a brother of root: r2
TEST_F(Agent_KTest, RecurseMsgReachesTheSubtreeDepthFirstSkippingExcludedTypesOnly) {
  Node_K* root = Placed("R");
  Node_K* a = Placed("a", 3);
  Link(root, a);
  Link(a, Placed("1"));
  Node_K* a2 = scene.NewNode("a2");
  Link(a, a2);
  Link(a2, Placed("2"));
  Link(root, Placed("b", 40));
  Node_K* c = scene.NewNode("c");
  Link(root, c);
  Link(c, Placed("3"));
  Node_K* top = scene.NewNode("top");
  Link(top, Placed("S"));
  Link(top, root);  // sons go in front: S comes after root
  ToyAgent_K* sender = agents.NewToy();
  const struct {
    unsigned long excluded;
    bool siblings;
    const char* reached;  // in name order
  } cases[] = {
      {0, false, "123Rab"},
      {1ul << 3, false, "123Rb"},       // a skipped, its sons reached
      {~0ul, false, "123Rb"},           // type 40 is never excluded; R and the others carry nothing
      {0, true, "123RSab"},             // the brother after R comes too
  };
  for (const auto& k : cases) {
    sender->RecurseMsg(root, kPing, 1.0f, k.excluded, k.siblings);
    EXPECT_EQ(Reached(), k.reached) << k.excluded << " " << k.siblings;
  }
  sender->RecurseMsg(root->GetHeadSon() ? a : nullptr, kPing, 1.0f, 0, false);
  EXPECT_EQ(Reached(), "12a");
  sender->RecurseMsg(root, kPing, 2.0f, 0, false);
  const ABC_Message* m = toys["2"]->GetIncomingMessages();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->sender, sender->GetHandle());
  EXPECT_EQ(m->param, 2.0f);
}

TEST(Agent_KLongTest, RecurseMsgWalksLongBrotherListsWithoutStack) {
  UseHeapOf(96u << 20);
  SceneScope scene(65535);
  AgentScope agents;
  Node_K* root = scene.NewNode("root");
  constexpr int kBrothers = 30000;
  ToyAgent_K* lastAgent = agents.NewToy();
  Node_K* last = scene.NewNode("last");
  Node_KHdl lastHdl = last->GetNodeHdl();
  lastAgent->UseNode(lastHdl);
  Link(root, last);
  for (int i = 0; i < kBrothers; ++i) {
    Node_K* n = scene.NewNode("leaf");
    ASSERT_NE(n, nullptr);
    Link(root, n);
  }
  ToyAgent_K* sender = agents.NewToy();
  ASSERT_TRUE(OnSmallStack([&] { sender->RecurseMsg(root->GetHeadSon(), kPing, 0.0f, 0, true); }, 256 * 1024));
  EXPECT_NE(lastAgent->GetIncomingMessages(), nullptr);
}

}  // namespace

}  // namespace agent_ktest
