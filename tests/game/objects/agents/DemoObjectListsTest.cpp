// The demo level's objects in their class lists: once the level is loaded,
// every node of the disc whose agent is a collectable, a carried object or
// a walking ball is listed, once, in its class's list, and found by its
// node; the demo's carried objects (the crate and the leaf) and its ball
// carry their kind bits. The demo has no collectable: no node is found as
// one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include "engine/program/Game_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "game/objects/agents/IT_BallWalk_G.h"
#include "game/objects/agents/IT_COLLECT_G.h"
#include "game/objects/agents/IT_Carrying.h"
#include "tests/support/DemoPlayFixture.h"
#include "tools/demodisc/DemoCarry.h"
#include "tools/demodisc/DemoLedge.h"
#include "tools/demodisc/DemoSupports.h"

namespace demoobjectliststest {

namespace {

using DemoObjectLists = DemoPlayFixture;

void ForEachNode(Node_K* node, const std::function<void(Node_K*)>& fn) {
  for (; node; node = node->GetNext()) {
    fn(node);
    ForEachNode(node->GetHeadSon(), fn);
  }
}

TEST_F(DemoObjectLists, TheDiscsObjectsAreListedOnceAndFoundByTheirNodes) {
  World_K* world = Game()->GetWorldPtr();
  ASSERT_NE(world, nullptr);
  std::set<const IT_COLLECT_G*> collects;
  std::set<const IT_Carrying*> carried;
  std::set<const IT_BallWalk_G*> balls;
  long nodes = 0;
  ForEachNode(world->GetRoot().GetPtr(), [&](Node_K* n) {
    ++nodes;
    Agent_K* a = n->GetAgent().GetPtr();
    if (auto* c = dynamic_cast<IT_COLLECT_G*>(a)) {
      collects.insert(c);
      EXPECT_EQ(IT_COLLECT_G::GetCollect(n), c);
      EXPECT_EQ(IT_COLLECT_G::GetIndAgent(static_cast<unsigned long>(IT_COLLECT_G::GetIdFromCollect(n))), c);
    } else {
      EXPECT_EQ(IT_COLLECT_G::GetCollect(n), nullptr) << n->GetDebugName();
      EXPECT_EQ(IT_COLLECT_G::GetIdFromCollect(n), -1);
    }
    if (auto* o = dynamic_cast<IT_Carrying*>(a)) carried.insert(o);
    if (auto* b = dynamic_cast<IT_BallWalk_G*>(a)) balls.insert(b);
  });
  std::printf("the demo's world: %ld nodes, %zu collectables, %zu carried objects, %zu balls\n", nodes,
              collects.size(), carried.size(), balls.size());
  EXPECT_EQ(IT_COLLECT_G::GetAgentCount(), collects.size());
  EXPECT_EQ(static_cast<std::size_t>(IT_Carrying::GetAgentCount()), carried.size());
  EXPECT_EQ(static_cast<std::size_t>(IT_BallWalk_G::GetAgentCount()), balls.size());
  EXPECT_TRUE(collects.empty());
  for (long i = 0; i < IT_Carrying::GetAgentCount(); ++i) {
    IT_Carrying* o = IT_Carrying::GetIndAgent(static_cast<unsigned long>(i));
    EXPECT_TRUE(carried.count(o)) << "listed and on a node of the disc";
    EXPECT_EQ(o->agentFlags & IT_Carrying::kKindCarrying, IT_Carrying::kKindCarrying);
    EXPECT_FALSE(o->agentFlags & IT_COLLECT_G::kKindCollect);
  }
  for (long i = 0; i < IT_BallWalk_G::GetAgentCount(); ++i) {
    IT_BallWalk_G* b = IT_BallWalk_G::GetIndAgent(static_cast<unsigned long>(i));
    EXPECT_TRUE(balls.count(b));
    EXPECT_EQ(b->agentFlags & IT_BallWalk_G::kKindBallWalk, IT_BallWalk_G::kKindBallWalk);
  }
  // The disc's named ones.
  for (const char* name : {DemoLedge::kCrate, DemoCarry::kLeaf}) {
    Node_K* n = world->GetNodeByName(Name_K(name)).GetPtr();
    ASSERT_NE(n, nullptr) << name;
    EXPECT_NE(dynamic_cast<IT_Carrying*>(n->GetAgent().GetPtr()), nullptr) << name;
  }
  Node_K* ball = world->GetNodeByName(Name_K(DemoSupports::kBall)).GetPtr();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(IT_BallWalk_G::GetIndAgent(0), ball->GetAgent().GetPtr());
  EXPECT_EQ(carried.size(), 2u);
  EXPECT_EQ(balls.size(), 1u);
  EXPECT_EQ(IT_Carrying::GetIndAgent(carried.size()), nullptr) << "past the count";
}

}  // namespace

}  // namespace demoobjectliststest
