// The creature manager's frame on a game not shown on a viewport: once the
// game has its logic agent, every creature with a mover gets its permanent
// update, none is ranked, and the ranking timer runs at ten passes a second.
#include "game/core/CreaturesMgr_G.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/WorldServices_G.h"
#include "tests/support/PoolGameFixture.h"

namespace creaturesmgr_gtest {

namespace {

// Creatures made of nodes of the test's world; the movers are stand-in
// addresses the manager only hands back.
class FakeWorld : public WorldServices_G {
 public:
  long GetCreatureCount() const override { return static_cast<long>(creatures.size()); }
  RankedCreature_G GetCreature(long i) const override { return creatures[i]; }
  void PermanentUpdate(CreaturesMove_G& m, float) const override { updated.push_back(&m); }
  void SetDistances(const CreatureDist_G* table, long n) const override {
    for (long i = 0; i < n; ++i) ranked.push_back(table[i].mover);
  }
  bool GetFirstPlayer(Node_K*& node, long& id, Game_K*& g) const override {
    node = playerNode;
    id = 0;
    g = game;
    return node != nullptr;
  }
  std::vector<RankedCreature_G> creatures;
  Node_K* playerNode = nullptr;
  Game_K* game = nullptr;
  mutable std::vector<CreaturesMove_G*> updated, ranked;
};

class CreaturesMgr_GTest : public PoolGameFixture {
 protected:
  void SetUp() override {
    PoolGameFixture::SetUp();
    WorldServices_G::Install(&world);
    Node_K* root = game->GetWorldPtr()->GetRoot().GetPtr();
    world.game = game;
    world.playerNode = NewNode("PLAYER", root, Vec3f(0, 0, 0));
    world.creatures = {
        {Mover(0), world.playerNode, true, false},
        {Mover(1), NewNode("C1", root, Vec3f(0, 0, 5)), false, false},
        {nullptr, NewNode("C2", root, Vec3f(0, 0, 6)), false, false},
        {Mover(3), NewNode("C3", root, Vec3f(0, 0, 7)), false, true},
    };
  }
  void TearDown() override {
    WorldServices_G::Install(nullptr);
    PoolGameFixture::TearDown();
  }
  CreaturesMove_G* Mover(int i) { return reinterpret_cast<CreaturesMove_G*>(&slots[i]); }

  FakeWorld world;
  long slots[4] = {};
};

TEST_F(CreaturesMgr_GTest, EveryMoverIsUpdatedEachFrameButNoneIsRankedWithoutACameraForThePlayer) {
  auto* mgr = NewManager<CreaturesMgr_G>("CreaturesMgr_G");
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->GetGroup(), static_cast<ActivableGroup_K>(10));
  EXPECT_EQ(mgr->GetRankingTimer(), 0.0f);
  // A game without its logic agent is not played yet: nothing happens.
  mgr->Update(0.02f);
  EXPECT_EQ(mgr->GetRankingTimer(), 0.0f);
  EXPECT_TRUE(world.updated.empty());
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  ASSERT_NE(sm, nullptr);
  const ABC_AgentHdl logic(gData.ClassMgr->NewObject(Name_K("LogicAgent_G")));
  ASSERT_TRUE(logic.IsValid());
  sm->AddLogicAgent(logic, Game_KHdl(game->GetHandle()));
  mgr->Update(0.02f);
  EXPECT_FLOAT_EQ(mgr->GetRankingTimer(), CreaturesMgr_G::kRankingPeriod) << "a pass was due";
  mgr->Update(0.02f);
  EXPECT_FLOAT_EQ(mgr->GetRankingTimer(), 0.08f);
  const std::vector<CreaturesMove_G*> twice = {Mover(0), Mover(1), Mover(3), Mover(0), Mover(1), Mover(3)};
  EXPECT_EQ(world.updated, twice) << "the player and the inactive one too, the one without a mover not";
  EXPECT_TRUE(world.ranked.empty()) << "the player's viewport has no camera";
  mgr->Reset();
  EXPECT_EQ(mgr->GetRankingTimer(), 0.0f);
}

}  // namespace

}  // namespace creaturesmgr_gtest
