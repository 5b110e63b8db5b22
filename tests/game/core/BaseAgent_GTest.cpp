// The base of game agents: its flag, its defaults, the reset on message 111
// of the agent and its mover, and its category holders among the engine's.
#include "game/core/BaseAgent_G.h"

#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "tests/support/GameLayerFixture.h"

namespace baseagent_gtest {

namespace {

// A base agent that counts its resets.
class CountingAgent : public BaseAgent_G {
  ABC_AGENT_CLASS(BaseAgent_G)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingAgent>(); }
  // The count goes up first and the call is then handed on, so the agent still resets as a base
  // agent does.
  void Reset() override {
    ++resets;
    BaseAgent_G::Reset();
  }
  int resets = 0;
};
// The agent class macro declares this list inside the class, and a static member needs its one
// definition outside.
ABC_CategoryList CountingAgent::categories;

// A mover that counts its resets.
class CountingMove : public LodMove_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingMove>(); }
  void Reset() override {
    ++resets;
    LodMove_K::Reset();
  }
  int resets = 0;
};

// Both counting classes are registered after the game layer has started, so they can be made by
// name like the game's own classes.
class BaseAgent_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    gData.ClassMgr->RegisterClass("CountingAgent", "BaseAgent_G", CountingAgent::NewObject);
    gData.ClassMgr->RegisterClass("CountingMove", "LodMove_K", CountingMove::NewObject);
  }
  // The result is null both when no agent was made and when it is of another type, so callers
  // assert on it before use.
  template <class T>
  static T* Make(const char* cls) {
    return dynamic_cast<T*>(Sm()->NewAgent(cls).GetPtr());
  }
  // Counts how often a behaviour stands in the agent's list; a comparison that holds adds one. It
  // shows whether a behaviour was activated twice.
  static long Records(const ABC_Agent* a, BehaviorRef b) {
    long n = 0;
    for (const ABC_Behavior* r = a->GetBehaviors(); r; r = r->next) n += r->behavior == b;
    return n;
  }
};

TEST_F(BaseAgent_GTest, EveryMessage111ResetsTheAgentAndItsMover) {
  auto* agent = Make<CountingAgent>("CountingAgent");
  ASSERT_NE(agent, nullptr);
  agent->Init();
  const BaseObject_KHdl mover = gData.ClassMgr->NewObject("CountingMove");
  agent->SetObjectMove(mover);
  auto* move = dynamic_cast<CountingMove*>(gData.ClassMgr->GetPtr(mover));
  ASSERT_NE(move, nullptr);
  // One frame runs before the count is taken, so a reset that belongs to the agent's start is not
  // put down to the message. The mover is compared with plain 2, so it must not have been reset
  // before the first message.
  Sm()->Update(0.02f);
  const int before = agent->resets;
  for (int frame = 0; frame < 2; ++frame) {
    // One message and one update per round: the second round shows that the agent still answers
    // after its first reset.
    agent->Receive(BaseAgent_G::kMsgReset, BaseObject_KHdl(), kNoMsgParam);
    Sm()->Update(0.02f);
  }
  EXPECT_EQ(agent->resets - before, 2);
  EXPECT_EQ(move->resets, 2);
  // A frame without the message resets nothing.
  Sm()->Update(0.02f);
  EXPECT_EQ(agent->resets - before, 2);
}

TEST_F(BaseAgent_GTest, AGameAgentCarriesItsFlagAndIsNoCreatureUnlessItIsOne) {
  auto* agent = Make<BaseAgent_G>("BaseAgent_G");
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->agentFlags, BaseAgent_G::kAgentFlag);
  EXPECT_FALSE(agent->IsCreature());
  // The values are noted before sleeping because waking up has to bring back both the class flags
  // and the state exactly.
  const uint32_t classFlags = agent->classFlags;
  const long state = agent->GetState();
  agent->Sleep();
  agent->WakeUp();
  EXPECT_EQ(agent->classFlags, classFlags);
  EXPECT_EQ(agent->GetState(), state);
  EXPECT_EQ(agent->agentFlags, BaseAgent_G::kAgentFlag);
  auto* creature = Make<BaseAgent_G>("Creatures_G");
  ASSERT_NE(creature, nullptr);
  EXPECT_TRUE(creature->IsCreature());
  // A creature may carry further flags, so only the base bit is tested here, where the plain agent
  // above is compared whole.
  EXPECT_EQ(creature->agentFlags & BaseAgent_G::kAgentFlag, BaseAgent_G::kAgentFlag);
}

TEST_F(BaseAgent_GTest, ADescendantGetsTheResetOnceThoughEveryDescendantDeclaredItAgain) {
  auto* hero = Make<BaseAgent_G>("P_TIKO");
  ASSERT_NE(hero, nullptr);
  hero->Init();
  hero->ActivateCategory(0);
  // The behaviour is reached through several classes between P_TIKO and the base, yet must be
  // entered once: two records would run the check twice.
  EXPECT_EQ(Records(hero, Behavior_K(&BaseAgent_G::CheckReset)), 1);
  EXPECT_EQ(Records(hero, Behavior_K(&Throwable_K::CheckThrown)), 1);
}

TEST_F(BaseAgent_GTest, ItsOwnHoldersComeBeforeTheEngineChainsAndNoNameIsKnown) {
  auto* agent = Make<BaseAgent_G>("BaseAgent_G");
  ASSERT_NE(agent, nullptr);
  agent->ActivateCategory(0);
  // Each new record goes in front: the first activated is the last.
  const ABC_Behavior* last = agent->GetBehaviors();
  while (last && last->next) last = last->next;
  ASSERT_NE(last, nullptr);
  // The list's end is the first behaviour activated, so finding CheckReset there shows that the
  // agent's own holders went in ahead of the engine's, such as CheckThrown.
  EXPECT_EQ(last->behavior, Behavior_K(&BaseAgent_G::CheckReset));
  EXPECT_EQ(Records(agent, Behavior_K(&Throwable_K::CheckThrown)), 1);
  // The engine keeps no category names.
  EXPECT_EQ(agent->GetCategory("cat_default"), -1);
  EXPECT_EQ(agent->GetCategory("no such category"), -1);
}

}  // namespace

}  // namespace baseagent_gtest
