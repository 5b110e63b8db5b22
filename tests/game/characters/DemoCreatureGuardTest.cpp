// The demo disc's guard played in-process: the start-up runs without its
// cut-scene, then GUARD01 wanders WANDER1 and WANDER2 on its feet (walking
// and running, never falling; pausing with the end's static action, then
// taking the next walkway), and PLAYER01, put in front
// of it, is seen: the guard's sight bits and the player's sight and danger
// lists follow, and put behind it again, it is let go of.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Enemies_G.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/creatures/EnemyCommands.h"
#include "tests/support/DemoPlayFixture.h"
#include "tools/demodisc/DemoGuard.h"

namespace democreatureguardtest {

namespace {

class DemoCreatureGuard : public DemoPlayFixture {
 protected:
  static Enemies_G* Guard() {
    World_K* world = Game() ? Game()->GetWorldPtr() : nullptr;
    Node_K* node = world ? world->GetNodeByName(Name_K(DemoGuard::kGuard)).GetPtr() : nullptr;
    return node ? dynamic_cast<Enemies_G*>(node->GetAgent().GetPtr()) : nullptr;
  }
};

TEST_F(DemoCreatureGuard, TheGuardWandersBothWalkwaysAndSeesThePlayerInItsCone) {
  Enemies_G* guard = Guard();
  ASSERT_NE(guard, nullptr) << "GUARD01 is an enemy";
  EXPECT_TRUE(guard->seeGuard);
  CreaturesMove_G* g = guard->MoveCache;
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->commandStack.GetSize(), 1);
  EXPECT_EQ(g->commandStack[0].type, PCOM_WANDERINGSPLINE);

  // Keep the player far behind the guard while it wanders.
  m->SetMyPos(Vec3f(0, 0, -20), true, true, true);
  std::vector<int32_t> walkways;
  std::vector<long> anims;
  std::set<std::string> states;
  bool paused = false;
  for (int f = 0; f < 1800 && anims.size() < 4; ++f) {
    _CoreMainLoop();
    states.insert(g_StateInfos[g->currentState].name);
    if (walkways.empty() || walkways.back() != g->wanderingSplineIndex) walkways.push_back(g->wanderingSplineIndex);
    // The end's static action is over within its frame (the disc's guard
    // has no clips); the animation it was given stays.
    if (g->staticAnim != 0 && (anims.empty() || anims.back() != g->staticAnim)) anims.push_back(g->staticAnim);
    if (g->wanderingSplineIndex >= 0 && g->commandTimer >= 0.0f && g->commandTimer < 0.5f) paused = true;
  }
  std::printf("GUARD01 walkways:");
  for (int32_t w : walkways) std::printf(" %d", w);
  std::printf("; end animations:");
  for (long a : anims) std::printf(" %ld", a);
  std::printf("; states:");
  for (const std::string& st : states) std::printf(" %s", st.c_str());
  std::printf("\n");
  // Without gravity or a ground test the guard walks its walkways on its
  // feet: it never falls.
  // (the end's static action passes within its frame into the wait after it).
  const std::set<std::string> walking = {"WAIT", "WALK", "RUN", "UTURNBYCOMMAND", "STATIC_ACTION", "STATIC_WAIT"};
  for (const std::string& st : states) EXPECT_TRUE(walking.count(st)) << st;
  EXPECT_TRUE(states.count("WALK") || states.count("RUN")) << "it walks";
  ASSERT_GE(walkways.size(), 3u);
  EXPECT_EQ(walkways[0], 0) << "WANDER1 first, by its start";
  EXPECT_EQ(walkways[1], 1) << "then WANDER2";
  ASSERT_GE(anims.size(), 4u);
  EXPECT_EQ(anims[0], 323 + 1) << "WANDER1's end";
  EXPECT_EQ(anims[1], 323 + 3) << "WANDER2's end";
  EXPECT_EQ(anims[2], 323 + 4) << "back to WANDER2's start";
  EXPECT_EQ(anims[3], 323 + 2) << "back along WANDER1 to its start";
  EXPECT_TRUE(paused) << "the end's pause";

  // Put in front of the guard, within its sight distance.
  Vec3f facing = g->NodePtr()->GetRotInWorld() * VEC3F_FRONT;
  facing.y = 0;
  facing.Normalize();
  const Vec3f at = g->NodePtr()->GetWorldTranslation() + facing * 3.0f;
  m->SetMyPos(at, true, true, true);
  bool seen = false;
  for (int f = 0; f < 10 && !seen; ++f) {
    _CoreMainLoop();
    seen = (g->eventFlags & kSeesHeroEvent) != 0;
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(g->eventFlags & kHeroInConeEvent);
  EXPECT_EQ(m->onSight.GetSize(), 1) << "the player's sight list";
  EXPECT_EQ(m->onDanger.GetSize(), 1) << "the player's danger list";
  EXPECT_EQ(g->currentState, SURPRISEDBYRAT);

  // Far behind it again, the guard lets go of both lists.
  m->SetMyPos(at - facing * 12.0f, true, true, true);
  for (int f = 0; f < 5; ++f) _CoreMainLoop();
  EXPECT_FALSE(g->eventFlags & kSeesHeroEvent);
  EXPECT_FALSE(g->eventFlags & kHeroInConeEvent);
  EXPECT_EQ(m->onSight.GetSize(), 0);
  EXPECT_EQ(m->onDanger.GetSize(), 0);
}

}  // namespace

}  // namespace democreatureguardtest
