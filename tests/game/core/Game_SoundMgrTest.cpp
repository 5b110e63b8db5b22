// The per-game sound emitters: one per agent and range, the sound's tail
// after its last request, the Doppler shift toward the first player, and the
// emitter's own pitch and volume variation.
#include "game/core/Game_SoundMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/agents/LodAgent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/core/Random_K.h"
#include "tests/support/PoolGameFixture.h"
#include "tests/support/RecordingSoundManager.h"

namespace game_soundmgrtest {

namespace {

constexpr float kDt = 0.1f;
constexpr long kStep = 3;

class Game_SoundMgrTest : public PoolGameFixture {
 protected:
  void SetUp() override {
    PoolGameFixture::SetUp();
    AddSystemObject("IT_SOUND");
    AddSystemObject("HERO");
    ASSERT_EQ(game->AddGamePlayer(1, Name_K("HERO"), 1), 1);
    sounds = std::make_unique<RecordingSoundManager>();
    mgr = NewManager<Game_SoundMgr>("Game_SoundMgr");
    ASSERT_NE(mgr, nullptr);
  }
  // The recorder goes before the program closes, putting its sound manager back.
  void TearDown() override {
    sounds.reset();
    PoolGameFixture::TearDown();
  }
  // An agent on a node of its own at `at`.
  Agent_KHdl NewAgent(const Vec3f& at) {
    const std::string name = "MOVER" + std::to_string(count++);
    Node_K* n = NewNode(name.c_str(), game->GetWorldPtr()->GetRoot().GetPtr(), at);
    const Agent_KHdl h(Sm()->NewAgent("LodAgent_K"));
    Node_KHdl nh = n->GetNodeHdl();
    h.GetPtr()->UseNode(nh);
    return h;
  }
  static void MoveTo(const Agent_KHdl& a, const Vec3f& at) {
    Node_K* n = a.GetPtr()->GetNode().GetPtr();
    n->SetFromWorldTrans(at);
    n->Update();
  }
  // The emitter playing for the agent, or null.
  IT_SOUND* EmitterOf(const Agent_KHdl& a, float range) const {
    for (long i = 0; i < mgr->GetEmitterCount(); ++i) {
      IT_SOUND* e = mgr->GetEmitter(i);
      if (e && e->IsSoundWithAgent(a.GetPtr()) && e->GetRange() == range) return e;
    }
    return nullptr;
  }
  long Busy() const {
    long n = 0;
    for (long i = 0; i < mgr->GetEmitterCount(); ++i) n += mgr->GetEmitter(i)->HasSounds();
    return n;
  }
  Vec3f PlayerPos() const { return game->GetMover(0).GetPtr()->GetPos(0); }

  std::unique_ptr<RecordingSoundManager> sounds;
  Game_SoundMgr* mgr = nullptr;
  int count = 0;
};

TEST_F(Game_SoundMgrTest, TheGameGetsThirtyTwoHiddenSuspendedEmittersWithTheDefaultRange) {
  ASSERT_EQ(mgr->GetEmitterCount(), 32);
  for (long i = 0; i < 32; ++i) {
    IT_SOUND* e = mgr->GetEmitter(i);
    ASSERT_NE(e, nullptr);
    Node_K* n = e->GetNode().GetPtr();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->GetFlag() & Node_K::NF_HIDDEN);
    EXPECT_EQ(n->GetSoundNear(), 0.0f);
    EXPECT_EQ(n->GetSoundFar(), 100.0f);
    EXPECT_EQ(e->GetRange(), 100.0f);
    EXPECT_TRUE(e->GetClassFlags() & 0x40000);
    EXPECT_FALSE(e->GetClassFlags() & 0x20000);
    EXPECT_TRUE(e->GetClassFlags() & Agent_K::kSoundClassFromNode);
  }
  // Set again, the game keeps its emitters.
  mgr->SetGame(Game_KHdl(game->GetHandle()));
  EXPECT_EQ(mgr->GetEmitterCount(), 32);
}

TEST_F(Game_SoundMgrTest, AnAgentGetsOneEmitterPerRangeAndA33rdAgentNone) {
  const Agent_KHdl a = NewAgent(Vec3f(0, 0, 0));
  mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, false, false, 20.0f);
  mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, false, false, 40.0f);
  EXPECT_EQ(Busy(), 2);
  ASSERT_NE(EmitterOf(a, 20.0f), nullptr);
  EXPECT_EQ(EmitterOf(a, 20.0f)->GetNode().GetPtr()->GetSoundFar(), 20.0f);
  // A range computed another way, a few bits off, finds its emitter.
  const float again = std::nextafter(std::nextafter(40.0f, 50.0f), 50.0f);
  ASSERT_NE(again, 40.0f);
  mgr->PlaySoundWithAgent(a, kStep + 1, 1.0f, 1.0f, false, false, again);
  EXPECT_EQ(Busy(), 2);
  EXPECT_EQ(EmitterOf(a, 40.0f), nullptr) << "the emitter took the new range";

  for (int i = 0; i < 30; ++i) mgr->PlaySoundWithAgent(NewAgent(Vec3f(1, 0, 0)), kStep, 1, 1, false, false, 20);
  EXPECT_EQ(Busy(), 32);
  const size_t before = sounds->calls.size();
  const Agent_KHdl late = NewAgent(Vec3f(2, 0, 0));
  mgr->PlaySoundWithAgent(late, kStep, 1.0f, 1.0f, false, false, 20.0f);
  EXPECT_EQ(EmitterOf(late, 20.0f), nullptr);
  EXPECT_EQ(sounds->calls.size(), before) << "nothing is played for it";
}

TEST_F(Game_SoundMgrTest, ASoundHoldsHalfASecondFadesOverOneAndStopsAtOneAndAHalf) {
  const Agent_KHdl a = NewAgent(Vec3f(0, 0, 0));
  mgr->PlaySoundWithAgent(a, kStep, 0.5f, 1.0f, false, false, 20.0f);
  IT_SOUND* e = EmitterOf(a, 20.0f);
  ASSERT_NE(e, nullptr);
  const float vf = e->GetVolumeFactor();
  long plays = 0;
  for (const auto& c : sounds->calls)
    if (c.op == "play") {
      ++plays;
      EXPECT_EQ(c.flags, IT_SOUND::kPlayFlags);
    }
  EXPECT_EQ(plays, 1);
  // The level sent, by the time since the request when it was sent. A frame
  // sends with its timer, then counts the frame's time.
  struct Row {
    float t;
    float level;  // of 0.5 × the emitter's volume factor
  } rows[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.75f, 0.75f}, {1.0f, 0.5f}, {1.25f, 0.25f}, {1.5f, 0.0f}};
  // Steps of an eighth of a second add up exactly.
  const float step = 0.125f;
  ASSERT_TRUE(e->UpdateDT(step));  // sends at 0 again
  float t = 0.0f;
  for (const Row& r : rows) {
    while (t < r.t) {
      ASSERT_TRUE(e->UpdateDT(step));
      t += step;
    }
    EXPECT_NEAR(e->GetSound(0).lastVolume, 0.5f * vf * r.level, 1e-4f) << r.t;
  }
  // The next frame, past 1.5 s, stops it, and the emitter is free again.
  sounds->calls.clear();
  EXPECT_FALSE(e->UpdateDT(step));
  ASSERT_FALSE(sounds->calls.empty());
  EXPECT_EQ(sounds->calls.front().op, "stop");
  EXPECT_FALSE(e->HasSounds());
  EXPECT_FALSE(e->IsFollowing());
  EXPECT_TRUE(e->GetFollowed().IsNull());
}

TEST_F(Game_SoundMgrTest, RequestsEveryFrameKeepTheSoundAtFullLevelAndAFadeInRisesOverASecond) {
  const Agent_KHdl a = NewAgent(Vec3f(0, 0, 0));
  mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, true, false, 20.0f);
  IT_SOUND* e = EmitterOf(a, 20.0f);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSound(0).lastVolume, 0.0f) << "a fade-in starts silent";
  for (int f = 0; f < 40; ++f) {
    mgr->Update(kDt);
    mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, true, false, 20.0f);
  }
  EXPECT_NEAR(e->GetSound(0).lastVolume, e->GetVolumeFactor(), 1e-5f);
  long plays = 0;
  for (const auto& c : sounds->calls) plays += c.op == "play";
  EXPECT_EQ(plays, 1) << "without restart a request does not start the sound again";
}

TEST_F(Game_SoundMgrTest, DopplerFactorByTheEmittersMotionRelativeToThePlayer) {
  const Vec3f p = PlayerPos();
  struct Case {
    const char* what;
    Vec3f velocity;  // of the agent, per second
    float factor;    // after two seconds
  } cases[] = {
      {"receding at 30", Vec3f(30, 0, 0), 300.0f / 330.0f},
      {"approaching at 30", Vec3f(-30, 0, 0), 300.0f / 270.0f},
      {"faster than 100", Vec3f(150, 0, 0), 1.0f},
  };
  for (const Case& c : cases) {
    Vec3f at = p + Vec3f(100, 0, 0);
    const Agent_KHdl a = NewAgent(at);
    mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, false, false, 20.0f);
    IT_SOUND* e = EmitterOf(a, 20.0f);
    ASSERT_NE(e, nullptr);
    mgr->Update(kDt);
    EXPECT_EQ(e->GetDopplerFactor(), 1.0f) << c.what << ": a new agent's first frame";
    for (int f = 0; f < 20; ++f) {
      at = at + c.velocity * kDt;
      MoveTo(a, at);
      mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, false, false, 20.0f);
      mgr->Update(kDt);
    }
    EXPECT_NEAR(e->GetDopplerFactor(), c.factor, 2e-3f) << c.what;
    EXPECT_NEAR(e->GetSound(0).lastPitch, e->GetPitchFactor() * e->GetDopplerFactor(), 2e-3f) << c.what;
    // A frozen frame (no time) keeps speed and factor: no division by 0.
    const float kept = e->GetDopplerFactor();
    at = at + c.velocity * kDt;
    MoveTo(a, at);
    mgr->UpdateAgent(a);
    mgr->Update(0.0f);
    mgr->UpdateAgent(a);
    mgr->Update(0.0f);
    EXPECT_FALSE(std::isnan(e->GetDopplerFactor())) << c.what;
    EXPECT_NEAR(e->GetDopplerFactor(), kept, 1e-6f) << c.what;
    mgr->Reset();
    for (long i = 0; i < mgr->GetEmitterCount(); ++i)
      while (mgr->GetEmitter(i)->UpdateDT(1.0f) && mgr->GetEmitter(i)->HasSounds()) {
      }
  }
}

TEST_F(Game_SoundMgrTest, AnEmitterThatLosesItsAgentDeadReckonsWithoutDoppler) {
  const Agent_KHdl a = NewAgent(Vec3f(0, 0, 0));
  mgr->PlaySoundWithAgent(a, kStep, 1.0f, 1.0f, false, false, 20.0f);
  IT_SOUND* e = EmitterOf(a, 20.0f);
  ASSERT_NE(e, nullptr);
  mgr->Update(kDt);
  MoveTo(a, Vec3f(1, 0, 0));
  mgr->UpdateAgent(a);
  mgr->Update(kDt);  // velocity 10 along x
  EXPECT_NEAR(e->GetVelocity().x, 10.0f, 1e-3f);
  mgr->Update(kDt);  // no placing: carried on at that speed
  EXPECT_NEAR(e->GetNode().GetPtr()->GetWorldTranslation().x, 2.0f, 1e-3f);
  EXPECT_EQ(e->GetDopplerFactor(), 1.0f);
}

TEST_F(Game_SoundMgrTest, EachEmittersOwnPitchAndVolumeStayInTheirRanges) {
  for (long seed = 1; seed <= 20; ++seed) {
    InitRandom(seed);
    mgr->Reset();
    for (long i = 0; i < mgr->GetEmitterCount(); ++i) {
      const IT_SOUND* e = mgr->GetEmitter(i);
      EXPECT_GE(e->GetPitchFactor(), 0.9f);
      EXPECT_LT(e->GetPitchFactor(), 1.1f);
      EXPECT_GE(e->GetVolumeFactor(), 0.8f);
      EXPECT_LT(e->GetVolumeFactor(), 1.0f);
    }
  }
}

}  // namespace

}  // namespace game_soundmgrtest
