// The collectables' list and their flight to a player as the death states
// stop it: the list keeps each live collectable once, in order, and loses
// the asleep; stopping the flights to a player sends its collectables home
// at once and leaves those flying to another player, and the asleep, alone.
#include "game/objects/agents/IT_COLLECT_G.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ClassManager_K.h"
#include "game/characters/Player_G.h"
#include "game/objects/agents/IT_COLLECTMove_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "tests/support/GameLayerFixture.h"

namespace it_collect_gtest {

namespace {

class Collectables : public StartedGameLayerFixture {
 protected:
  Node_K* NewNode(const Vec3f& at) {
    const Node_KHdl h(gData.ClassMgr->NewObject(Name_K("Node_K")));
    Node_K* n = h.GetPtr();
    n->SetTranslation(at);
    n->Changed();
    n->Update();
    return n;
  }
  IT_COLLECT_G* NewCollect(const Vec3f& home) {
    auto* c = dynamic_cast<IT_COLLECT_G*>(Sm()->NewAgent("IT_COLLECT_G").GetPtr());
    if (!c) return nullptr;
    Node_KHdl node = NewNode(home)->GetNodeHdl();
    c->UseNode(node);
    c->RegisterWithGame(none);
    return c;
  }
  Player_G* NewPlayer() {
    return dynamic_cast<Player_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject(Name_K("Player_G"))));
  }
  static std::vector<IT_COLLECT_G*> Listed() {
    std::vector<IT_COLLECT_G*> out;
    for (unsigned long i = 0; i < IT_COLLECT_G::GetAgentCount(); ++i) out.push_back(IT_COLLECT_G::GetIndAgent(i));
    return out;
  }
  static Vec3f At(IT_COLLECT_G* c) { return c->GetNode().GetPtr()->GetWorldTranslation(); }
  // Where a flight has carried it so far.
  static void Fly(IT_COLLECT_G* c, const Vec3f& to) {
    Node_K* n = c->GetNode().GetPtr();
    n->SetFromWorldTrans(to);
    n->Changed();
    n->Update();
  }

  Game_KHdl none;
};

TEST_F(Collectables, TheListHoldsEachLiveCollectableOnceInOrder) {
  IT_COLLECT_G* a = NewCollect(Vec3f(0, 0, 0));
  IT_COLLECT_G* b = NewCollect(Vec3f(1, 0, 0));
  IT_COLLECT_G* c = NewCollect(Vec3f(2, 0, 0));
  ASSERT_TRUE(a && b && c);
  ASSERT_NE(a->GetCollectMove(), nullptr) << "a collectable moves with its own mover";
  a->RegisterWithGame(none);
  EXPECT_EQ(Listed(), (std::vector<IT_COLLECT_G*>{a, b, c})) << "registered twice, listed once";
  b->Sleep();
  EXPECT_EQ(Listed(), (std::vector<IT_COLLECT_G*>{a, c}));
  EXPECT_EQ(IT_COLLECT_G::GetIndAgent(1), c) << "the later ones move down";
  b->WakeUp();
  EXPECT_EQ(Listed(), (std::vector<IT_COLLECT_G*>{a, c, b})) << "back at the end";
  c->UnRegisterFromGame(none);
  EXPECT_EQ(Listed(), (std::vector<IT_COLLECT_G*>{a, b}));
}

TEST_F(Collectables, StoppingTheFlightsToAPlayerSendsItsCollectablesHomeAndNoOthers) {
  Player_G* player = NewPlayer();
  Player_G* other = NewPlayer();
  ASSERT_TRUE(player && other);
  const Vec3f home(3, 1, -2), away(5, 1, 0);
  IT_COLLECT_G* mine = NewCollect(home);
  IT_COLLECT_G* theirs = NewCollect(home);
  IT_COLLECT_G* asleep = NewCollect(home);
  IT_COLLECT_G* resting = NewCollect(home);
  ASSERT_TRUE(mine && theirs && asleep && resting);
  for (IT_COLLECT_G* c : {mine, asleep}) c->GotoPlayer(player);
  theirs->GotoPlayer(other);
  for (IT_COLLECT_G* c : {mine, theirs, asleep}) Fly(c, away);
  asleep->Sleep();

  // As the death states ask it, through the objects' answers the game
  // layer installs.
  CreatureObjectServices_G::Get().StopCollectablesFlyingTo(*player);

  EXPECT_EQ(mine->GetCollectMove()->GetTargetPlayer(), nullptr);
  EXPECT_EQ(At(mine), home) << "home at once";
  EXPECT_EQ(theirs->GetCollectMove()->GetTargetPlayer(), other);
  EXPECT_EQ(At(theirs), away);
  EXPECT_EQ(asleep->GetCollectMove()->GetTargetPlayer(), player) << "an asleep collectable is in no list";
  EXPECT_EQ(At(asleep), away);
  EXPECT_EQ(At(resting), home);
}

}  // namespace

}  // namespace it_collect_gtest
