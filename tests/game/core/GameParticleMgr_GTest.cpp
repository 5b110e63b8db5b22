// The per-game pool of particle effects: preloaded agents, reuse by effect
// name, automatic freeing, stop against kill, and refused names.
#include "game/core/GameParticleMgr_G.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/ManipulatorManager_K.h"
#include "engine/render/SuperSpray_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Skel_K.h"
#include "tests/support/PoolGameFixture.h"
#include "tools/bigfile/SkelRecordWriter.h"

namespace gameparticlemgr_gtest {

namespace {

// Exercises a pool that lends particle agents to nodes by effect name. A request finds the record
// already serving that node and effect, takes a free agent, or makes one. The record is freed when
// requests stop for long enough, or at once by stop, kill or the freeing of its node. The tests
// advance time by hand, in steps of this length when the particles matter and in larger ones when
// only the record timers do.
constexpr float kDt = 1.0f / 30;

class GameParticleMgr_GTest : public PoolGameFixture {
 protected:
  // The effects are registered before the manager is made, because it builds its preloaded agents
  // from them and a name it cannot find is refused.
  void SetUp() override {
    PoolGameFixture::SetUp();
    // FX_RunEarth emits over 0.5 s: a record is freed 1.5 s after its last request.
    const float ranges[] = {1.0f, 1.0f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i) ASSERT_NE(AddEffect(effects[i].name, ranges[i]), nullptr);
    fx = NewManager<GameParticleMgr_G>("GameParticleMgr_G");
    ASSERT_NE(fx, nullptr);
    asker = NewNode("ASKER", game->GetWorldPtr()->GetRoot().GetPtr(), Vec3f(5, 0, 5));
  }
  // Returns -1 when there is no player or no state yet, so that is not mistaken for an effect with
  // no particles left.
  long Alive(ParticlesAgent_K* a) {
    auto* player = dynamic_cast<SuperSpray_K*>(a->GetPlayer());
    return player && player->GetNbStates() ? player->GetState(0).NbAlive : -1;
  }
  // Frames of the particle players alone, then of the pool.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      gData.ManipulatorMgr->Update(kDt);
      fx->Update(kDt);
    }
  }
  // Counts the records in use. The record count itself does not drop when one is freed, so it
  // cannot serve for this.
  long Held() const {
    long n = 0;
    for (long i = 0; i < fx->GetRecordCount(); ++i) n += !fx->GetRecord(i).IsFree();
    return n;
  }
  const Name_K earth{"FX_RunEarth"};
  GameParticleMgr_G* fx = nullptr;
  Node_K* asker = nullptr;
};

TEST_F(GameParticleMgr_GTest, ANewGameHasThreePausedFreeAgentsOfEachPreloadedEffect) {
  ASSERT_EQ(fx->GetRecordCount(), 12);
  for (long i = 0; i < 12; ++i) {
    const ParticlesBuffer_K& r = fx->GetRecord(i);
    ParticlesAgent_K* a = r.agent.GetPtr();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(r.IsFree());
    EXPECT_TRUE(a->IsPaused());
    // Records lie in groups of three per effect, so record 7 belongs to effect 7 / 3 = 2.
    EXPECT_EQ(a->GetParticlesName(), Name_K(effects[i / 3].name)) << i;
    EXPECT_TRUE(a->GetFollowNode().IsNull());
  }
  // Setting the game again frees what is held and makes nothing new.
  ASSERT_TRUE(fx->PlayParticle(earth, asker, false));
  fx->SetGame(Game_KHdl(game->GetHandle()));
  EXPECT_EQ(fx->GetRecordCount(), 12);
  EXPECT_EQ(Held(), 0);
}

TEST_F(GameParticleMgr_GTest, ARequestWithoutRestartOnlyRefreshesTheRunningEffect) {
  ASSERT_TRUE(fx->PlayParticle(earth, asker, false));
  EXPECT_EQ(Held(), 1);
  const ParticlesAgent_K* first = nullptr;
  for (long i = 0; i < 12; ++i)
    if (!fx->GetRecord(i).IsFree()) first = fx->GetRecord(i).agent.GetPtr();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNode().GetPtr()->GetWorldTranslation(), Vec3f(5, 0, 5)) << "it follows the asker";
  EXPECT_FALSE(first->IsPaused());

  // The two runs add up to 50 frames, about 1.67 s, which is beyond the 1.5 s limit. The record is
  // still held at the end only because the request between them restarted its timer.
  Frames(20);  // 0.67 s: the record's timer nears its end
  const Vec3f there(1, 2, 3);
  // A position passed with the request moves the running effect there, in place of the asker's own
  // position.
  ASSERT_TRUE(fx->PlayParticle(earth, asker, false, &there));
  EXPECT_EQ(Held(), 1) << "the same record";
  EXPECT_EQ(first->GetNode().GetPtr()->GetWorldTranslation(), there);
  Frames(30);  // 1.0 s after the refresh: still held
  EXPECT_EQ(Held(), 1);
  // A restart replays the same record's agent.
  ASSERT_TRUE(fx->PlayParticle(earth, asker, true));
  EXPECT_EQ(Held(), 1);
  EXPECT_EQ(fx->GetRecordCount(), 12);
  // Another node's request takes another pooled agent.
  Node_K* other = NewNode("OTHER", nullptr, Vec3f(0, 0, 0));
  ASSERT_TRUE(fx->PlayParticle(earth, other, false));
  EXPECT_EQ(Held(), 2);
  EXPECT_EQ(fx->GetRecordCount(), 12);
}

TEST_F(GameParticleMgr_GTest, AnEffectNotAskedForAgainIsFreedAfterThreeEmissionRangesAndServesTheNext) {
  ASSERT_TRUE(fx->PlayParticle(earth, asker, false));
  // Three steps of 0.5 s reach the limit exactly, and these values add without rounding. The
  // record goes only when the time is beyond the limit, so the extra 0.01 s is what frees it.
  for (int i = 0; i < 3; ++i) fx->Update(0.5f);
  EXPECT_EQ(Held(), 1) << "1.5 s is not beyond three ranges of 0.5 s";
  fx->Update(0.01f);
  EXPECT_EQ(Held(), 0);
  // Four requests: the three pooled agents, then a fourth made.
  Node_K* nodes[4];
  for (int i = 0; i < 4; ++i) {
    nodes[i] = NewNode(("N" + std::to_string(i)).c_str(), nullptr, Vec3f(0, 0, 0));
    ASSERT_TRUE(fx->PlayParticle(earth, nodes[i], false));
  }
  // Three of the twelve records hold this effect, so the fourth request adds a thirteenth at index
  // 12. Free agents of other effects are not borrowed.
  EXPECT_EQ(fx->GetRecordCount(), 13);
  EXPECT_EQ(fx->GetRecord(12).agent.GetPtr()->GetParticlesName(), earth);
}

// Both calls free the record at once and end the emission. They differ in the particles already
// out: stop leaves them to age, kill removes them immediately.
TEST_F(GameParticleMgr_GTest, StopLetsTheEmittedParticlesDieOutAndKillClearsThem) {
  struct Case {
    bool kill;
    bool aliveAfter;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(fx->PlayParticle(earth, asker, true));
    ParticlesAgent_K* a = nullptr;
    for (long i = 0; i < fx->GetRecordCount(); ++i)
      if (!fx->GetRecord(i).IsFree()) a = fx->GetRecord(i).agent.GetPtr();
    ASSERT_NE(a, nullptr);
    Frames(10);
    // Particles must be out before the call, or the kill case would pass with nothing to clear.
    ASSERT_GT(Alive(a), 0);
    if (c.kill)
      fx->KillParticle(earth, asker, nullptr, -1);
    else
      fx->StopParticle(earth, asker, nullptr, -1);
    EXPECT_EQ(Held(), 0) << c.kill;
    EXPECT_TRUE(a->IsPaused() || !a->GetPlayer()->IsActive()) << "it emits no more";
    EXPECT_EQ(Alive(a) > 0, c.aliveAfter) << c.kill;
    // 90 frames are 3 s, longer than the longest particle life, so the stopped effect must be
    // empty too.
    Frames(90);  // the particles live 2 s at most
    EXPECT_EQ(Alive(a), 0) << c.kill;
  }
}

// A failed name is remembered, so later requests are turned down without a new search and the
// failed count stays at 1. Only after the reset does the same request succeed, adding a record to
// the twelve.
TEST_F(GameParticleMgr_GTest, AFailedEffectNameStaysRefusedUntilTheGameIsSetOrReset) {
  const Name_K late("FX_Late");
  EXPECT_FALSE(fx->PlayParticle(late, asker, false));
  EXPECT_EQ(fx->GetFailedCount(), 1);
  // Its system object arrives: still refused, without another try.
  ASSERT_NE(AddEffect("FX_Late", 1.0f), nullptr);
  EXPECT_FALSE(fx->PlayParticle(late, asker, false));
  EXPECT_EQ(fx->GetFailedCount(), 1);
  EXPECT_EQ(fx->GetRecordCount(), 12);
  fx->Reset();
  EXPECT_EQ(fx->GetFailedCount(), 0);
  EXPECT_TRUE(fx->PlayParticle(late, asker, false));
  EXPECT_EQ(fx->GetRecordCount(), 13);
}

TEST_F(GameParticleMgr_GTest, RecordsOfANodeAreFreedTogetherAndOnlyTheirs) {
  Node_K* other = NewNode("OTHER", nullptr, Vec3f(0, 0, 0));
  ASSERT_TRUE(fx->PlayParticle(earth, asker, false));
  ASSERT_TRUE(fx->PlayParticle(Name_K("FX_Slide"), asker, false));
  ASSERT_TRUE(fx->PlayParticle(earth, other, false));
  RegMessage_K m;
  m.node = asker;
  fx->FreeParticlesFrom(m);
  // Both effects of the asker are gone and the other node's remains, although it plays the same
  // effect as one of them.
  EXPECT_EQ(Held(), 1);
  fx->KillParticleOnNode(other);
  EXPECT_EQ(Held(), 0);
}

TEST_F(GameParticleMgr_GTest, ARandomBoneRequestHopsAmongTheLimbsTheSkeletonHas) {
  // A spine with a right hand and a head: three of the fifteen limbs.
  SkelRecord rec;
  // Bones refer to each other by their place in the list: spine 0, hand 1, head 2. The spine
  // points to its first child, and the two children are linked to each other as siblings.
  SkelBoneRecord spine, hand, head;
  spine.name = Name_K("SPINE").id;
  spine.headSon = 1;
  hand.name = Name_K("RIGHTHAND").id;
  hand.parent = 0;
  hand.next = 2;
  head.name = Name_K("HEAD").id;
  head.parent = 0;
  head.prev = 1;
  rec.bones = {spine, hand, head};
  auto* skel = dynamic_cast<Skel_K*>(LoadResource("Skel_K", "LIMBS", WriteSkelRecord(rec)));
  ASSERT_NE(skel, nullptr);
  ASSERT_NE(skel->GetBoneNode(83), nullptr) << "bones sit at their node ids";

  ParticlesRequest_G q;
  q.node = asker;
  q.skel = skel;
  q.randomBone = true;
  q.name = earth;
  ParticlesAgent_K* a = fx->GetParticlesAgent(q).GetPtr();
  ASSERT_NE(a, nullptr);
  // A fixed seed makes the sequence of limbs the same on each run.
  InitRandom(7);
  std::set<long> bones;
  long onNode = 0;
  for (int f = 0; f < 300; ++f) {
    // The loop lasts 10 s, far beyond the time a record lives without requests, so asking every
    // frame is what keeps the agent.
    fx->FindParticlesAgent(q);  // kept alive
    fx->Update(kDt);
    ASSERT_EQ(a->GetFollowNode(), asker->GetNodeHdl());
    if (a->GetFollowSkel().IsNull())
      ++onNode;
    else
      bones.insert(a->GetFollowBone());
  }
  // Comparing the whole set proves two things: each limb the skeleton has was reached, and no bone
  // number was used for a limb it lacks.
  EXPECT_EQ(bones, (std::set<long>{70, 81, 83}));
  EXPECT_GT(onNode, 0) << "a limb the skeleton lacks makes it follow the node";
}

}  // namespace

}  // namespace gameparticlemgr_gtest
