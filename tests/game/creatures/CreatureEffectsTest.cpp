// The ground effects a creature's states keep running through the game's
// pool of particle effects: re-evaluated eight times a second, started once
// and left running, released when no longer wanted.
#include <gtest/gtest.h>

#include <string>

#include "game/core/GameParticleMgr_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/PoolGameFixture.h"

namespace creatureeffectstest {

namespace {

class CreatureEffects : public PoolGameFixture {
 protected:
  void SetUp() override {
    PoolGameFixture::SetUp();
    // The game layer put the characters' answers in place: the test's own
    // go back over them.
    CreatureGameServices_G::Install(&services);
    for (int i = 0; i < 4; ++i) ASSERT_NE(AddEffect(g_CreatureEffects[i].name, 1.0f), nullptr);
    fx = NewManager<GameParticleMgr_G>("GameParticleMgr_G");
    ASSERT_NE(fx, nullptr);
    node = NewNode("WALKER", game->GetWorldPtr()->GetRoot().GetPtr(), Vec3f(5, 0, 5));
    const BaseObject_KHdl h = cm().NewObject(Name_K("CreaturesMove_G"));
    ObjectSystemScope::Roots().push_back(h);
    m = dynamic_cast<CreaturesMove_G*>(cm().GetPtr(h));
    ASSERT_NE(m, nullptr);
    m->nodePtr = node;
  }
  // The effects running on the walker, by name in pool order.
  std::string Running() const {
    std::string out;
    for (long i = 0; i < fx->GetRecordCount(); ++i) {
      const ParticlesBuffer_K& r = fx->GetRecord(i);
      const ParticlesAgent_K* a = r.agent.GetPtr();
      if (r.node != node || !a || a->IsPaused()) continue;
      for (const CreatureEffect_G* e = g_CreatureEffects; e->name; ++e)
        if (a->GetParticlesName() == Name_K(e->name)) out += (out.empty() ? "" : " ") + std::string(e->name);
    }
    return out;
  }

  RecordingGameServices_G services;
  GameParticleMgr_G* fx = nullptr;
  Node_K* node = nullptr;
  CreaturesMove_G* m = nullptr;
};

TEST_F(CreatureEffects, TheEffectsFollowTheGaitAndGroundEveryEighthOfASecond) {
  constexpr uint64_t walk = 0x4000000000000000ull, slow = 0x0800000000000000ull;
  m->groundFlags = 0x40000 | 0x80000;
  m->EnableFlag(MoverHigh(0x800));
  // No pool yet: nothing, and the timer does not run.
  PST_TOOLS_ManageEffects(m, 0.2f, walk);
  EXPECT_FLOAT_EQ(m->effectsTimer, 0.0f);
  services.particles = fx;

  PST_TOOLS_ManageEffects(m, 0.1f, walk);
  EXPECT_EQ(Running(), "") << "before the first eighth of a second";
  PST_TOOLS_ManageEffects(m, 0.05f, walk);
  EXPECT_EQ(Running(), "FX_RunGrass FX_RunEarth");
  EXPECT_FLOAT_EQ(m->effectsTimer, 0.0f);
  const long records = fx->GetRecordCount();

  // A second call within the period changes nothing, whatever it asks.
  PST_TOOLS_ManageEffects(m, 0.1f, slow);
  EXPECT_EQ(Running(), "FX_RunGrass FX_RunEarth");
  // The same gait again: the running effects are not started anew.
  PST_TOOLS_ManageEffects(m, 0.05f, walk);
  EXPECT_EQ(Running(), "FX_RunGrass FX_RunEarth");
  EXPECT_EQ(fx->GetRecordCount(), records);

  // Far from the camera nothing is wanted: released, not killed.
  m->farFromCamera = 1;
  PST_TOOLS_ManageEffects(m, 0.2f, walk);
  EXPECT_EQ(Running(), "");
  m->farFromCamera = 0;
  PST_TOOLS_ManageEffects(m, 0.2f, walk);
  EXPECT_EQ(Running(), "FX_RunGrass FX_RunEarth") << "taken up again";

  PST_TOOLS_RemoveAllEffects(m);
  EXPECT_EQ(Running(), "");
}

// A creature hidden for a cut-scene, put to sleep or leaving its game frees
// the effects of the game's pool that play on its node.
class CreatureOwnEffects : public PoolGameFixture {};

TEST_F(CreatureOwnEffects, AHiddenSleepingOrLeavingCreatureFreesTheEffectsOnItsNode) {
  ASSERT_NE(AddEffect("FX_TEST", 1.0f), nullptr);
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  ASSERT_NE(sm, nullptr);
  auto* fx = dynamic_cast<GameParticleMgr_G*>(ResolveHandle_K(sm->GetGameManager(ScriptManager_G::kParticleMgr)));
  ASSERT_NE(fx, nullptr) << "the game's pool";
  fx->SetGame(Game_KHdl(game->GetHandle()));
  Node_K* node = NewNode("CREATURE", game->GetWorldPtr()->GetRoot().GetPtr(), Vec3f(1, 0, 1));
  auto* c = dynamic_cast<Creatures_G*>(Agent_KHdl(sm->NewAgent("Creatures_G")).GetPtr());
  ASSERT_NE(c, nullptr);
  Node_KHdl h = node->GetNodeHdl();
  c->UseNode(h);
  Game_KHdl g(game->GetHandle());
  c->RegisterWithGame(g);
  const auto onNode = [&] {
    long n = 0;
    for (long i = 0; i < fx->GetRecordCount(); ++i) n += fx->GetRecord(i).node == node;
    return n;
  };
  using Step = void (*)(Creatures_G*);
  struct Case {
    const char* what;
    Step step;
  } cases[] = {
      {"hidden", [](Creatures_G* a) { a->HideCreature(); }},
      {"asleep", [](Creatures_G* a) { a->Sleep(); }},
      {"leaving its game", [](Creatures_G* a) {
         Game_KHdl g = a->GetGame();
         a->UnRegisterFromGame(g);
       }},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(fx->PlayParticle(Name_K("FX_TEST"), node, true)) << k.what;
    EXPECT_EQ(onNode(), 1) << k.what;
    k.step(c);
    EXPECT_EQ(onNode(), 0) << k.what;
  }
}

}  // namespace

}  // namespace creatureeffectstest
