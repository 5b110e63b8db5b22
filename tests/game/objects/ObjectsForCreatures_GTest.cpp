/*
 * Checks the hook that ObjectsForCreatures_G installs for creatures whose state is forced: the
 * carried thing is told to stop being carried, but only if a carriable agent stands behind it. The
 * creature is forced into a new state twice, first with a bare ObjectThrow_K and then with the
 * mover of a RecordingCarrying, which records each stop request for the checks at the end.
 */
#include "game/objects/ObjectsForCreatures_G.h"

#include <gtest/gtest.h>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/RecordingCarrying.h"
#include "tests/support/ToyAgents.h"

namespace objectsforcreatures_gtest {

namespace {

TEST(ObjectsForCreatures_G, AForcedStateMakesTheCreatureLetGoOfTheCarriableItCarries) {
  ObjectSystemScope objects;
  AgentScope agents;
  objects.cm().RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
  RecordingCarrying::InitClass();
  objects.cm().RegisterClass("RecordingCarrying", "Throwable_K", RecordingCarrying::NewObject);
  auto* item = dynamic_cast<RecordingCarrying*>(agents.sm().NewAgent("RecordingCarrying").GetPtr());
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetObjectMove().GetPtr(), nullptr);
  // A carried thing whose agent is no carriable object.
  const BaseObject_KHdl plain = objects.cm().NewObject("ObjectThrow_K");
  ObjectSystemScope::Roots().push_back(plain);

  ObjectsForCreatures_G::Install();
  CreaturesMove_G creature;
  creature.Init();
  // No agent owns this mover, so forcing the state must pass over it without a stop.
  creature.SetCarrying(ObjectThrow_KHdl(plain));
  creature.ForceCurrentState(WAIT);
  creature.SetCarrying(ObjectThrow_KHdl(item->GetObjectMove()));
  creature.ForceCurrentState(WALK);
  ObjectsForCreatures_G::Uninstall();

  // Two forced states but one record: the bare mover added nothing.
  ASSERT_EQ(item->stops.size(), 1u);
  EXPECT_TRUE(item->stops[0].strongThrow);
  EXPECT_FALSE(item->stops[0].hide);
  EXPECT_EQ(item->stops[0].force, -1.0f);
  creature.SetCarrying(ObjectThrow_KHdl());
}

}  // namespace

}  // namespace objectsforcreatures_gtest
