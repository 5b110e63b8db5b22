/*
 * Plays particle effects in steps of 0.05 s and compares the particles left in the pool with
 * values worked out by hand. A test fills an emitter record, has the scope make an effect (data,
 * player and node) from it, starts the player with Reset or Replay, calls Update, then reads the
 * player's state or the pool. Where exact starting values matter, Spawn puts particles straight
 * into the pool after Reset, with an emission rate of 0 so that no others join them. Live returns
 * pointers to the pool's own records, so a test can also age a particle between two updates.
 */
#include "engine/render/SuperSpray_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random_K.h"
#include "tests/support/ParticlesScope.h"

namespace superspray_ktest {

namespace {

// One update's step in seconds. A rate of 100 owes 100 x 0.05 = 5 particles per update, and the
// expected counts and ages below rest on this.
constexpr float kDt = 0.05f;

ParticlesRecord OneEmitter(const ParticlesEmitterRecord& e) {
  ParticlesRecord r;
  r.emitters.push_back(e);
  return r;
}

// The live records of an emitter's entry, in used-list order.
std::vector<_ParticleElement_K*> Live(ParticlesScope& scope, ParticlesDataEle_K& ele) {
  std::vector<_ParticleElement_K*> out;
  ParticlesManager_K::Entry* e = scope.pool().UpdateObjectEntry(ele.GetDataHdl());
  if (!e) return out;
  // The used records are chained by index, and a negative index ends the chain. The pointers are a
  // snapshot of the list: after births or deaths it has to be read again to get the current
  // members and order.
  for (short i = e->GetFirst(); i >= 0; i = e->GetArrayPtr()[i].next) out.push_back(&e->GetArrayPtr()[i].data);
  return out;
}

// A particle put in the pool by hand, alive for the player.
_ParticleElement_K* Spawn(ParticlesScope& scope, ParticlesEffect& fx, const Vec3f& at, const Vec3f& velocity,
                          float life) {
  ParticlesDataEle_K& ele = fx.data->GetElements()[0];
  ParticlesManager_K::Entry* e = scope.pool().UpdateObjectEntry(ele.GetDataHdl());
  const short i = e ? e->AddEle() : -1;
  // No pool entry or no free record gives null, so callers assert on the result before using it.
  if (i < 0) return nullptr;
  _ParticleElement_K& p = e->GetArrayPtr()[i].data;
  // Starts from a default record, so that fields not set below, such as age and fallSpeed, don't
  // keep what the slot held before.
  p = _ParticleElement_K();
  p.position = Vec4f(at.x, at.y, at.z, 1);
  p.velocity = Vec4f(velocity.x, velocity.y, velocity.z, 0);
  p.life = life;
  // The life must not be 0 here, as it is the divisor.
  p.invLife = 1.0f / life;
  // AddEle went round the player's own emission, so the player's count is set from the pool by
  // hand.
  fx.player->GetState(0).NbAlive = e->GetNbUsed();
  return &p;
}

class SuperSpray_KTest : public ::testing::Test {
 protected:
  // Seeds the generator before each test, so the random draws don't depend on which tests ran
  // earlier.
  void SetUp() override { InitRandom(7); }
  ParticlesScope scope;
};

TEST_F(SuperSpray_KTest, TheAccumulatorEmitsOnlyWhenItPassesOneAndKeepsTheFraction) {
  const ParticlesRecord r = OneEmitter(PlainEmitter(0x1, 16, 10, 5.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  ASSERT_NE(fx.player, nullptr);
  ASSERT_EQ(fx.player->GetNbStates(), 1);
  fx.player->Reset();
  ParticlesEleState_K& s = fx.player->GetState(0);
  const struct {
    float acc;
    long alive;
  } steps[] = {{0.5f, 0}, {1.0f, 0}, {0.5f, 1}, {1.0f, 1}, {0.5f, 2}};
  for (const auto& step : steps) {
    fx.player->Update(kDt);
    EXPECT_FLOAT_EQ(s.EmitAcc, step.acc);
    EXPECT_EQ(s.NbAlive, step.alive);
  }
  EXPECT_NEAR(s.EmitTime, 5 * kDt, 1e-6f);
  EXPECT_NEAR(fx.player->GetEmitTime(0), 5 * kDt, 1e-6f);
  EXPECT_FLOAT_EQ(fx.player->GetEmitRange(0), 1.0f);
}

TEST_F(SuperSpray_KTest, ABurstIsBornAtAgeZeroAfterReplayButNotPrimedAfterReset) {
  const ParticlesRecord r = OneEmitter(PlainEmitter(0x1 | 0x8, 256, 100, 5.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  ParticlesDataEle_K& ele = fx.data->GetElements()[0];

  // Reset: not primed, 5 owed at te 0, all born together.
  fx.player->Reset();
  fx.player->Update(kDt);
  std::vector<_ParticleElement_K*> live = Live(scope, ele);
  ASSERT_EQ(live.size(), 5u);
  // Born at age 0 and then aged by the same update, hence one step and not 0.
  for (const _ParticleElement_K* p : live) EXPECT_FLOAT_EQ(p->age, kDt);

  // Replay: primed with the whole rate; the old particles go on living.
  fx.player->Replay();
  EXPECT_FLOAT_EQ(fx.player->GetState(0).EmitAcc, 100.0f);
  fx.player->Update(kDt);
  live = Live(scope, ele);
  // The 100 primed by Replay plus the 5 this update owes make 105, on top of the 5 still alive.
  ASSERT_EQ(live.size(), 5u + 105u);
  for (std::size_t i = 5; i < live.size(); ++i) EXPECT_FLOAT_EQ(live[i]->age, kDt);
  // Later in the cycle the call's particles are spaced by dt / n.
  fx.player->Update(kDt);
  live = Live(scope, ele);
  ASSERT_EQ(live.size(), 115u);
  // Indices 110 to 114 are the newest five, with ages 0.05, 0.06, 0.07, 0.08 and 0.09.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(live[110 + i]->age, kDt + i * kDt / 5, 1e-6f) << i;
}

TEST_F(SuperSpray_KTest, AFullPoolMakesEightClustersOfThirtyThreeAndTheEighthTakesWhatIsLeft) {
  const ParticlesRecord r = OneEmitter(PlainEmitter(0x1 | 0x8, 256, 256, 5.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  fx.player->Replay();
  fx.player->Update(kDt);
  ASSERT_EQ(fx.player->GetState(0).NbAlive, 256) << "the pool holds no more";
  const ParticlesSphere_K* list = fx.data->GetElements()[0].GetSphList();
  const std::vector<_ParticleElement_K*> live = Live(scope, fx.data->GetElements()[0]);
  long k = 0;
  for (int c = 0; c < 8; ++c) {
    // The cluster size fits 256 / 8 + 1 = 33: seven clusters take 231 and leave 25 for the eighth.
    EXPECT_EQ(list[c].count, c < 7 ? 33 : 25) << c;
    EXPECT_GE(list[c].first, 0);
    // k runs on across clusters, because they cut the used list into consecutive stretches.
    for (int j = 0; j < list[c].count; ++j, ++k)
      EXPECT_LE((live[k]->displayPos - list[c].center).GetNorm(), list[c].radius + 1e-4f) << c << " " << j;
  }

  // A pool larger than the emitter's quantity: the eighth cluster holds the rest.
  ParticlesEmitterRecord small = PlainEmitter(0x1 | 0x8, 16, 300, 5.0f);
  const ParticlesRecord big = OneEmitter(small);
  ParticlesDataRecord d = DataFor(big);
  // The pool size comes from the data and not from the emitter's quantity of 16, which still sets
  // the cluster size: 16 / 8 + 1 = 3.
  d.poolSizes = {300};
  ParticlesEffect loaded = scope.NewEffect("BIG", big, d, Vec3f(0, 0, 0), true);
  loaded.player->Reset();  // loaded data reserves nothing until a reset
  loaded.player->Replay();
  loaded.player->Update(kDt);
  ASSERT_EQ(loaded.player->GetState(0).NbAlive, 300);
  const ParticlesSphere_K* l = loaded.data->GetElements()[0].GetSphList();
  for (int c = 0; c < 7; ++c) EXPECT_EQ(l[c].count, 3) << c;
  EXPECT_EQ(l[7].count, 300 - 21);
}

TEST_F(SuperSpray_KTest, AParticleOlderThanItsLifeIsReleasedBeforeMovingOneOfExactlyItsLifeIsDrawnOnceMore) {
  const ParticlesRecord r = OneEmitter(PlainEmitter(0x1, 8, 0, 1.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  fx.player->Reset();
  _ParticleElement_K* older = Spawn(scope, fx, Vec3f(0, 0, 0), Vec3f(0, 1, 0), 1.0f);
  _ParticleElement_K* equal = Spawn(scope, fx, Vec3f(5, 0, 0), Vec3f(0, 1, 0), 1.0f);
  ASSERT_TRUE(older && equal);
  older->age = 1.001f;
  equal->age = 1.0f;
  fx.player->Update(kDt);
  EXPECT_EQ(fx.player->GetState(0).NbAlive, 1);
  std::vector<_ParticleElement_K*> live = Live(scope, fx.data->GetElements()[0]);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_FLOAT_EQ(live[0]->displayPos.x, 5.0f);
  EXPECT_FLOAT_EQ(live[0]->displayPos.y, kDt) << "moved and drawn";
  // The survivor's age is now 1.05, past its life of 1, so this update releases it.
  fx.player->Update(kDt);
  EXPECT_EQ(fx.player->GetState(0).NbAlive, 0);
  EXPECT_EQ(fx.data->GetElements()[0].GetSphList()[0].first, -1) << "no cluster left";
}

TEST_F(SuperSpray_KTest, AParticleCrossingAPlaneShowsOnItAndIsKeptJustBackOnItsSide) {
  ParticlesEmitterRecord e = PlainEmitter(0x1 | 0x400, 8, 0, 10.0f);
  e.reflex0 = 0.5f;
  e.reflex1 = 0.25f;
  const ParticlesRecord r = OneEmitter(e);
  ParticlesDataRecord d = DataFor(r);
  d.planes = {{0, 0, 0}, {0, 1, 0}};  // the ground, read with the data
  ParticlesEffect fx = scope.NewEffect("FX", r, d);
  fx.player->Reset();
  _ParticleElement_K* across = Spawn(scope, fx, Vec3f(0, 0.02f, 0), Vec3f(2, -1, 0), 10.0f);
  _ParticleElement_K* on = Spawn(scope, fx, Vec3f(3, 0, 0), Vec3f(0, -1, 0), 10.0f);
  _ParticleElement_K* above = Spawn(scope, fx, Vec3f(6, 1, 0), Vec3f(0, -1, 0), 10.0f);
  ASSERT_TRUE(across && on && above);
  across->fallSpeed = 0.2f;
  fx.player->Update(kDt);
  // From y 0.02 down by 0.05 + 0.2 x 0.05 along the path.
  EXPECT_NEAR(across->displayPos.y, 0.0f, 1e-6f);
  // The stored position differs from the shown one: it is kept 0.005 above the plane, so the next
  // step starts on the particle's own side.
  EXPECT_NEAR(across->position.y, 0.005f, 1e-6f);
  // The full step is 0.06 down and 0.1 across. The plane is met after 0.02 / 0.06, a third of the
  // way, so x is about 0.033.
  EXPECT_NEAR(across->displayPos.x, 0.1f * 0.02f / 0.06f, 1e-5f);
  EXPECT_FLOAT_EQ(across->fallSpeed, 0.0f);
  // The fall speed is folded in, the normal part reflected by Reflex0, the
  // tangent part scaled by Reflex1.
  EXPECT_NEAR(across->velocity.y, 0.5f * 1.2f, 1e-5f);
  EXPECT_NEAR(across->velocity.x, 0.25f * 2.0f, 1e-5f);
  // Starting on the plane: on it, with no push.
  EXPECT_NEAR(on->displayPos.y, 0.0f, 1e-6f);
  EXPECT_NEAR(on->position.y, 0.0f, 1e-6f);
  // Not reaching it: untouched.
  EXPECT_NEAR(above->position.y, 1.0f - kDt, 1e-6f);
  EXPECT_NEAR(above->velocity.y, -1.0f, 1e-6f);
}

TEST_F(SuperSpray_KTest, WithoutLoopEmissionStopsAndTheNodeHidesAfterTheLastParticle) {
  ParticlesEmitterRecord e = PlainEmitter(0x0, 64, 40, 0.3f);
  // Shortens the emission cycle from the plain emitter's 1 s to 0.2 s, which is four updates.
  e.emitRange = 0.2f;
  const ParticlesRecord r = OneEmitter(e);
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  fx.player->Reset();
  ParticlesEleState_K& s = fx.player->GetState(0);
  long frames = 0, emittedAfterPause = 0, lastAlive = 0;
  while (!(fx.node->GetFlag() & Node_K::NF_HIDDEN) && frames < 100) {
    // Read before Update, because the update that ends the cycle may still emit before it pauses.
    const bool paused = s.Paused;
    fx.player->Update(kDt);
    if (paused && s.NbAlive > lastAlive) ++emittedAfterPause;
    lastAlive = s.NbAlive;
    ++frames;
  }
  EXPECT_TRUE(fx.node->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(fx.player->IsRunning(), 0);
  EXPECT_EQ(emittedAfterPause, 0);
  // Cycle of 0.2 s, then particles of 0.3 s die out.
  EXPECT_GE(frames, 10);
  EXPECT_LE(frames, 14);
  // A hidden node is not updated; Resume shows it and emission starts again.
  fx.player->Update(kDt);
  fx.player->Resume();
  EXPECT_FALSE(fx.node->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(s.Paused, 0);
}

TEST_F(SuperSpray_KTest, PauseStopsEmissionWhileLiveParticlesMoveAndAFullPoolWaitsForADeath) {
  // Five particles are owed per update but the pool has four records, so it is full after the
  // first one.
  const ParticlesRecord r = OneEmitter(PlainEmitter(0x1, 4, 100, 10.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  fx.player->Reset();
  for (int i = 0; i < 3; ++i) fx.player->Update(kDt);
  ParticlesEleState_K& s = fx.player->GetState(0);
  EXPECT_EQ(s.NbAlive, 4) << "the pool is full";
  std::vector<_ParticleElement_K*> live = Live(scope, fx.data->GetElements()[0]);
  live[1]->age = 20.0f;
  fx.player->Update(kDt);
  EXPECT_EQ(s.NbAlive, 3) << "it dies after the frame's emission";
  fx.player->Update(kDt);
  EXPECT_EQ(s.NbAlive, 4) << "its record serves the next birth";
  live = Live(scope, fx.data->GetElements()[0]);
  EXPECT_NEAR(live.back()->age, kDt, 1e-6f) << "the first of the call, born at age 0";

  fx.player->Pause();
  EXPECT_EQ(fx.player->IsRunning(), 0);
  const float y = live[0]->displayPos.y;
  live[0]->age = 20.0f;
  fx.player->Update(kDt);
  // The first update releases the aged particle; the second would refill its record if emission
  // were still running, as happened above.
  fx.player->Update(kDt);
  EXPECT_EQ(s.NbAlive, 3) << "no birth while paused";
  live = Live(scope, fx.data->GetElements()[0]);
  EXPECT_GT(live[0]->displayPos.y, y - 1.0f);
  const float before = live[0]->displayPos.y;
  fx.player->Update(kDt);
  // live[0] was read again after the death, so this is another particle, rising at speed 1.
  EXPECT_NEAR(live[0]->displayPos.y, before + kDt, 1e-5f) << "still moving";
}

TEST_F(SuperSpray_KTest, EmissionShapesPlaceAndAimTheParticles) {
  struct Case {
    const char* what;
    uint32_t flags;
    float shape[4];
  };
  const Case cases[] = {
      {"sector straight up", 0x0, {0, 0, 0, 0}},
      {"cone of equal discs", 0x40, {1, 1, 1, 0}},
      {"rectangle", 0x80, {2, 0, 3, 0}},
      {"cone wins over rectangle", 0xC0, {1, 1, 1, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    ParticlesEmitterRecord e = PlainEmitter(0x1 | 0x8 | c.flags, 32, 32, 5.0f);
    for (int i = 0; i < 4; ++i) e.shape[i] = c.shape[i];
    e.speed = 2.0f;
    e.wobbleAmp = 1.0f;  // without a period: no wobble
    const ParticlesRecord r = OneEmitter(e);
    // The effects share one scope, so each case gets its own name.
    ParticlesEffect fx = scope.NewEffect(("FX" + std::to_string(n++)).c_str(), r, DataFor(r), Vec3f(10, 0, 0));
    fx.player->Replay();
    fx.player->Update(kDt);
    const std::vector<_ParticleElement_K*> live = Live(scope, fx.data->GetElements()[0]);
    // Replay primes 32 and the update owes 1.6 more, but the pool stops at 32.
    ASSERT_EQ(live.size(), 32u) << c.what;
    for (const _ParticleElement_K* p : live) {
      EXPECT_NEAR(p->velocity.y, 2.0f, 1e-5f) << c.what;
      EXPECT_NEAR(p->velocity.x, 0.0f, 1e-5f) << c.what;
      // Offsets are taken from the node, which stands at x = 10.
      const float x = p->displayPos.x - 10.0f, z = p->displayPos.z;
      EXPECT_NEAR(p->displayPos.y, 2.0f * kDt, 1e-5f) << c.what;
      if (c.flags & 0x40) {
        EXPECT_LE(x * x + z * z, 1.0f + 1e-5f) << c.what;
      } else if (c.flags & 0x80) {
        // The third shape value bounds x and the first bounds z. The case with both flags never
        // gets here, since the cone is tested first.
        EXPECT_LE(std::fabs(x), 3.0f) << c.what;
        EXPECT_LE(std::fabs(z), 2.0f) << c.what;
      } else {
        EXPECT_NEAR(x, 0.0f, 1e-5f) << c.what;
      }
    }
  }
}

TEST_F(SuperSpray_KTest, LocalParticlesMoveWithTheNodeAndALifeOfZeroDiesAtOnce) {
  const ParticlesRecord r = OneEmitter(PlainEmitter(0x1 | 0x8 | 0x200, 8, 8, 5.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r), Vec3f(10, 0, 0));
  fx.player->Replay();
  fx.player->Update(kDt);
  std::vector<_ParticleElement_K*> live = Live(scope, fx.data->GetElements()[0]);
  ASSERT_FALSE(live.empty());
  // With flag 0x200 the position stays relative to the node, and only displayPos carries the
  // node's place.
  EXPECT_NEAR(live[0]->position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(live[0]->displayPos.x, 10.0f, 1e-5f);
  fx.node->SetTranslation(Vec3f(-4, 0, 0));
  fx.node->Changed();
  // The node is brought up to date before the player runs, so that the same frame shows the
  // particles at the new place.
  fx.node->Update();
  fx.player->Update(kDt);
  // live[0] is still the same record, as no particle has died since it was read.
  EXPECT_NEAR(live[0]->displayPos.x, -4.0f, 1e-5f);

  const ParticlesRecord dead = OneEmitter(PlainEmitter(0x1 | 0x8, 8, 8, 0.0f));
  ParticlesEffect none = scope.NewEffect("NONE", dead, DataFor(dead));
  none.player->Replay();
  none.player->Update(kDt);
  EXPECT_EQ(none.player->GetState(0).NbAlive, 0);
}

TEST_F(SuperSpray_KTest, EmittersThatAllStartPausedHideTheNodeAtReset) {
  ParticlesRecord r = OneEmitter(PlainEmitter(0x1 | 0x10, 8, 8, 1.0f));
  r.emitters.push_back(PlainEmitter(0x10, 8, 8, 1.0f));
  ParticlesEffect fx = scope.NewEffect("FX", r, DataFor(r));
  fx.player->Reset();
  EXPECT_EQ(fx.player->IsRunning(), 0);
  EXPECT_TRUE(fx.node->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_EQ(fx.player->GetState(1).Paused, 1);

  // Data that does not match the emitters: only the common count plays.
  ParticlesDataRecord d = DataFor(r);
  // Two emitters against one pool size leave one state, and the mismatch is reported on the
  // console.
  d.poolSizes.pop_back();
  ParticlesEffect odd = scope.NewEffect("ODD", r, d, Vec3f(0, 0, 0), true);
  EXPECT_EQ(odd.player->GetNbStates(), 1);
  EXPECT_TRUE(scope.ConsoleSaid("particle data elements"));
}

}  // namespace

}  // namespace superspray_ktest
