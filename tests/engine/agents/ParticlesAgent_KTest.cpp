/*
 * Checks how a particles agent drives the effect on its node: when its player runs, when particles
 * come out and where the node ends up. Effect builds an effect of one emitter, gives its node to a
 * new agent and returns the agent. Frames then steps the manipulator manager, and Alive tells how
 * many particles resulted. The first tests go through the start, pause and suspend calls; the last
 * two compare the effect node's world transform with that of a followed node or bone, reading the
 * node from the shared fx.
 */
#include "engine/agents/ParticlesAgent_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Globals.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/ParticlesScope.h"
#include "tests/support/ToyAgents.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"

namespace particlesagent_ktest {

namespace {

// Seconds per frame: Frames(5) advances the effect by 0.25 s, Frames(3) by 0.15 s.
constexpr float kDt = 0.05f;

class ParticlesAgent_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitRandom(3);
    ParticlesAgent_K::InitClass();
    scope.cm().RegisterClass("ParticlesAgent_K", "Agent_K", ParticlesAgent_K::NewObject);
  }

  // An effect of one looping emitter (with the flags added) and its agent.
  ParticlesAgent_K* Effect(const char* name, uint32_t flags = 0, const Vec3f& at = Vec3f(0, 0, 0)) {
    ParticlesRecord r;
    r.emitters.push_back(PlainEmitter(0x1 | flags, 32, 40, 2.0f));
    // Each call overwrites fx, so after two calls it describes the second effect, and the first is
    // reached only through the agent returned for it.
    fx = scope.NewEffect(name, r, DataFor(r), at, false, false);
    auto* agent = dynamic_cast<ParticlesAgent_K*>(agents.sm().NewAgent("ParticlesAgent_K").GetPtr());
    if (!agent || !fx.node) return nullptr;
    Node_KHdl h = fx.node->GetNodeHdl();
    agent->UseNode(h);
    return agent;
  }
  // Returns -1 when there is no player of this type or it has no state, so that a missing player
  // fails both the "equals 0" and the "greater than 0" checks instead of passing for an effect
  // without particles. State 0 is enough because Effect makes one emitter.
  long Alive(ParticlesAgent_K* agent) {
    auto* player = dynamic_cast<SuperSpray_K*>(agent->GetPlayer());
    return player && player->GetNbStates() ? player->GetState(0).NbAlive : -1;
  }
  // Goes through the manager and not through the player, so an inactive player is handled as it is
  // among other manipulators.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) gData.ManipulatorMgr->Update(kDt);
  }

  // Members are built in this order and destroyed in reverse, so the agents go before the
  // particles scope whose nodes they use.
  ParticlesScope scope;
  AgentScope agents;
  ParticlesEffect fx;
};

TEST_F(ParticlesAgent_KTest, AResetEffectStaysInactiveUntilResumeReplayOrRestore) {
  ParticlesAgent_K* agent = Effect("FX");
  ASSERT_NE(agent, nullptr);
  PlayParticles_K* player = agent->GetPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetGroup(), 16);
  EXPECT_FALSE(player->IsActive());
  Frames(5);
  EXPECT_EQ(Alive(agent), 0) << "nothing emitted";

  void (ParticlesAgent_K::*starts[])() = {&ParticlesAgent_K::Resume, &ParticlesAgent_K::Replay,
                                         &ParticlesAgent_K::Restore};
  for (auto start : starts) {
    // Each start is tried from a fresh reset; otherwise the second and third would find the player
    // already active from the one before and prove nothing.
    agent->Reset();
    EXPECT_FALSE(player->IsActive());
    (agent->*start)();
    EXPECT_TRUE(player->IsActive());
    Frames(5);
    EXPECT_GT(Alive(agent), 0);
  }
}

TEST_F(ParticlesAgent_KTest, IsPausedFollowsPauseAndResume) {
  ParticlesAgent_K* agent = Effect("FX");
  ASSERT_NE(agent, nullptr);
  agent->Resume();
  EXPECT_FALSE(agent->IsPaused());
  // No frame runs between Resume and Pause, so the count after three paused frames must be exactly
  // 0 and not some particles left from before.
  agent->Pause();
  EXPECT_TRUE(agent->IsPaused());
  Frames(3);
  EXPECT_EQ(Alive(agent), 0) << "paused: no emission";
  agent->Resume();
  EXPECT_FALSE(agent->IsPaused());
  EXPECT_FLOAT_EQ(agent->GetEmitRange(0), 1.0f);
  EXPECT_EQ(agent->GetParticlesName(), fx.object->GetName());
}

TEST_F(ParticlesAgent_KTest, SuspensionStopsThePlayerUnlessAnEmitterIsNeverSuspended) {
  ParticlesAgent_K* plain = Effect("PLAIN");
  // The extra emitter bit 0x100 is what turns into PAF_NEVER_SUSPENDED on the agent, as the two
  // flag checks below show.
  ParticlesAgent_K* kept = Effect("KEPT", 0x100);
  ASSERT_TRUE(plain && kept);
  EXPECT_FALSE(plain->GetClassFlags() & ParticlesAgent_K::PAF_NEVER_SUSPENDED);
  EXPECT_TRUE(kept->GetClassFlags() & ParticlesAgent_K::PAF_NEVER_SUSPENDED);
  for (ParticlesAgent_K* a : {plain, kept}) {
    a->Resume();
    a->Suspend();
  }
  EXPECT_FALSE(plain->GetPlayer()->IsActive());
  EXPECT_TRUE(kept->GetPlayer()->IsActive());
  Frames(3);
  EXPECT_GT(Alive(kept), 0);

  // The plain agent is still suspended here. With this flag set, Restore must leave its player
  // inactive, although Restore starts the player in the reset test.
  plain->classFlags |= ParticlesAgent_K::PAF_NO_PLAYER_ON_RESTORE;
  plain->Restore();
  EXPECT_FALSE(plain->GetPlayer()->IsActive());
}

TEST_F(ParticlesAgent_KTest, AFollowingEffectTracksItsTargetEveryFrameAndFollowNullStops) {
  ParticlesAgent_K* agent = Effect("FX");
  ASSERT_NE(agent, nullptr);
  Node_K* target = scope.NewNode("TARGET");
  target->SetTranslation(Vec3f(3, 4, 5));
  // A unit quaternion, as 0.36 + 0.64 = 1, turning about y.
  target->SetRotation(Quat(0, 0.6f, 0, 0.8f));
  target->InitNode(false);
  // Follow places the effect at once: the checks below pass before any frame has run.
  agent->Follow(target, nullptr, 0);
  EXPECT_NEAR((fx.node->GetWorldTranslation() - Vec3f(3, 4, 5)).GetNorm(), 0.0f, 1e-5f);
  // The absolute value is compared because a quaternion and its negative stand for the same
  // rotation.
  EXPECT_NEAR(std::fabs(fx.node->GetRotInWorld().y), 0.6f, 1e-5f);

  // The player asks its agent to follow before each frame's emission.
  agent->Resume();
  target->SetTranslation(Vec3f(-1, 0, 0));
  // The target's new place is worked out before the frame, so the effect has to reach it within
  // that single frame.
  target->Changed();
  target->Update();
  Frames(1);
  EXPECT_NEAR((fx.node->GetWorldTranslation() - Vec3f(-1, 0, 0)).GetNorm(), 0.0f, 1e-5f);

  agent->Follow(nullptr, nullptr, 0);
  EXPECT_TRUE(agent->GetFollowNode().IsNull());
  target->SetTranslation(Vec3f(9, 9, 9));
  target->Changed();
  target->Update();
  // The player must be active for this frame, since it is the player that asks the agent to
  // follow; with an idle one the effect would stay put whether or not Follow(nullptr) had worked.
  agent->Resume();
  Frames(1);
  EXPECT_NEAR((fx.node->GetWorldTranslation() - Vec3f(-1, 0, 0)).GetNorm(), 0.0f, 1e-5f) << "left where it was";

  agent->SetPos(Vec3f(7, 0, 1));
  EXPECT_NEAR((fx.node->GetWorldTranslation() - Vec3f(7, 0, 1)).GetNorm(), 0.0f, 1e-5f);
}

TEST_F(ParticlesAgent_KTest, AFollowedBonePlacesTheEffectAtTheNodeTimesTheBone) {
  scope.cm().RegisterClass("Skel_K", "ObjectData_K", Skel_K::NewObject);
  scope.cm().RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
  SkelRecord r;
  r.AddBone(BigFileWriter::Id("ROOT_BONE"), -1);
  // The hand: a quarter turn about x, at (0.5, 1, 0.2) under the root.
  const int hand = r.AddBone(BigFileWriter::Id("HAND"), 0, 0.5f, 1.0f, 0.2f);
  // Half of a 90 degree turn is 45 degrees, whose sine and cosine are both sqrt(0.5), so x and w
  // of the quaternion get the same value.
  const float s = std::sqrt(0.5f);
  const float q[4] = {s, 0, 0, s};
  for (int i = 0; i < 4; ++i) r.bones[hand].rotation[i] = q[i];
  BigFileWriter w;
  w.AddRecord("Skel_K", "HERO_SKEL", {}, WriteSkelRecord(r));
  BigFileWriter::Layout layout;
  const std::vector<uint8_t> file = w.Build(&layout);
  BigFileRsc_K rsc;
  // The resource is read straight from the built file in memory: header points at the first record
  // of the first block and end just past the last byte, so the buffer has to outlive the load.
  rsc.header = file.data() + layout.blocks[0].records[0];
  rsc.end = file.data() + file.size();
  rsc.fileName = "SKELS.DRV";
  ASSERT_TRUE(scope.cm().LoadResource(rsc) && rsc.object);
  ObjectSystemScope::Roots().push_back(rsc.object->GetHandle());
  rsc.object->EndLoad();
  auto* skel = dynamic_cast<Skel_K*>(rsc.object);
  ASSERT_NE(skel, nullptr);
  const BoneNode_K* bone = skel->FindNodeByName(Name_K("HAND"));
  ASSERT_NE(bone, nullptr);
  const long index = skel->GetNodeIndex(bone);
  ASSERT_EQ(skel->GetBoneNode(index), bone);
  ASSERT_NEAR(bone->GetWorldTranslation().z, 0.2f, 1e-6f) << "the bone's own frame";

  ParticlesAgent_K* agent = Effect("FX");
  ASSERT_NE(agent, nullptr);
  Node_K* target = scope.NewNode("HERO");
  target->SetTranslation(Vec3f(10, 0, -2));
  target->SetRotation(Quat(0, 0.6f, 0, 0.8f));
  // Scale and rotation make the order of the matrix product matter. The hand's height of 1 becomes
  // 2 in the world, and the turn about y leaves it there; adding the two translations would give
  // 1.
  target->SetScale(2.0f);
  target->InitNode(false);
  agent->Follow(target, skel, index);
  EXPECT_EQ(agent->GetFollowBone(), index);

  // The bone stands on the right because its matrix applies first, then the node's. In glm m[3] is
  // the fourth column, which holds the translation.
  const glm::mat4 m = G(target->GetWorldMatrix()) * G(*bone->GetWorldMatrixPtr());
  const glm::quat rot = G(target->GetRotInWorld()) * G(bone->GetRotInWorld());
  const Vec3f at = fx.node->GetWorldTranslation();
  EXPECT_NEAR(at.x, m[3][0], 1e-4f);
  EXPECT_NEAR(at.y, m[3][1], 1e-4f);
  EXPECT_NEAR(at.z, m[3][2], 1e-4f);
  const Quat got = fx.node->GetRotInWorld();
  // A dot product of 1 or -1 between unit quaternions means the same rotation.
  EXPECT_NEAR(std::fabs(glm::dot(G(got), rot)), 1.0f, 1e-4f);

  // A bone index beyond the skeleton follows the node itself.
  agent->Follow(target, skel, 99);
  // The skeleton has two bones, so index 99 drops the skeleton from the agent and the effect lands
  // on the node's own position, without the hand's offset.
  EXPECT_TRUE(agent->GetFollowSkel().IsNull());
  EXPECT_NEAR((fx.node->GetWorldTranslation() - Vec3f(10, 0, -2)).GetNorm(), 0.0f, 1e-5f);
}

}  // namespace

}  // namespace particlesagent_ktest
