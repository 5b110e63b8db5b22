// The demo disc's per-game pools in play: the game makes its 32 sound
// emitters of the system object "IT_SOUND" and its footstep dust of
// "FX_RunEarth" (a node and an effect of one name), the other preloaded
// effects being refused once; as PLAYER01 walks (its node driven from here:
// the player does not read the pad yet), each foot message of its animation
// puts the dust on that foot and plays the step on one emitter following
// the player; the pools keep their sizes. Once the steps stop, the emitter
// holds the step's level 0.5 s, fades it over a second and is free again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/AnimatedAgent_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/FootstepPools_G.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/Game_SoundMgr.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoParticles.h"
#include "tools/demodisc/DemoSystemObjects.h"

namespace demopoolstest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";
constexpr float kDt = 1.0f / 60;

class DemoPoolsTest : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 400 && !(Game() && Game()->IsActive()); ++f) _CoreMainLoop();
    ASSERT_NE(Game(), nullptr);
    ASSERT_TRUE(Game()->IsActive());
    // Past the start-up's load, which resets the game, and the cut-scene
    // played again after it, during which the player stands still.
    for (int f = 0; f < 300 && !Loaded(); ++f) _CoreMainLoop();
    ASSERT_TRUE(Loaded());
    for (int f = 0; f < 60 && !Game()->IsRtcActive(-1); ++f) _CoreMainLoop();
    for (int f = 0; f < 600 && Game()->IsRtcActive(-1); ++f) _CoreMainLoop();
    ASSERT_FALSE(Game()->IsRtcActive(-1));
    fx = dynamic_cast<GameParticleMgr_G*>(ResolveHandle_K(Sm()->GetGameManager(ScriptManager_G::kParticleMgr)));
    sounds = dynamic_cast<Game_SoundMgr*>(ResolveHandle_K(Sm()->GetGameManager(ScriptManager_G::kSoundMgr)));
    player = dynamic_cast<Agent_K*>(Sm()->GetMainPlayer(0));
    ASSERT_TRUE(fx && sounds && player && player->GetNode().GetPtr());
  }
  static bool Loaded() { return DemoSaveLoaded(); }
  static Game_K* Game() { return gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  // The emitters playing the player's sounds (the physics objects play
  // theirs on others), and the last of them.
  long OnPlayer(IT_SOUND** following = nullptr) const {
    long n = 0;
    for (long i = 0; i < sounds->GetEmitterCount(); ++i) {
      IT_SOUND* e = sounds->GetEmitter(i);
      if (!e || !e->HasSounds() || !e->IsSoundWithAgent(player)) continue;
      ++n;
      if (following) *following = e;
    }
    return n;
  }
  // The dust records that serve the player's node.
  long DustOnPlayer() const {
    long n = 0;
    for (long i = 0; i < fx->GetRecordCount(); ++i) n += fx->GetRecord(i).node == player->GetNode().GetPtr();
    return n;
  }

  TempDisc disc;
  GameParticleMgr_G* fx = nullptr;
  Game_SoundMgr* sounds = nullptr;
  Agent_K* player = nullptr;
};

TEST_F(DemoPoolsTest, ThePlayersStepsRaiseDustAndSoundThroughBoundedPoolsAndTheSoundTrailsOff) {
  // The pools as the game set them: every emitter made, three agents of the
  // one preloaded effect the disc has (the other three names were refused).
  ASSERT_EQ(sounds->GetEmitterCount(), Game_SoundMgr::kEmitters);
  for (long i = 0; i < sounds->GetEmitterCount(); ++i) ASSERT_NE(sounds->GetEmitter(i), nullptr) << i;
  EXPECT_EQ(fx->GetRecordCount(), GameParticleMgr_G::kPreloadCopies);
  for (long i = 0; i < fx->GetRecordCount(); ++i) {
    const ParticlesAgent_K* dust = fx->GetRecord(i).agent.GetPtr();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->GetParticlesName(), Name_K(DemoParticles::kRunEarth));
  }

  // A walk along x at 2 units a second for 4 s: the idle's feet step once a
  // second.
  Node_K* node = player->GetNode().GetPtr();
  const Vec3f start = node->GetWorldTranslation();
  long maxBusy = 0, maxDust = 0, stepFrames = 0;
  bool dustFollowedABone = false;
  IT_SOUND* emitter = nullptr;
  for (int f = 1; f <= 240; ++f) {
    node->SetFromWorldTrans(start + Vec3f(2.0f * kDt * static_cast<float>(f), 0, 0));
    node->Update();
    _CoreMainLoop();
    IT_SOUND* following = nullptr;
    maxBusy = std::max(maxBusy, OnPlayer(&following));
    if (following) {
      emitter = following;
      stepFrames += following->GetSound(0).timer <= kDt * 1.5f;
    }
    maxDust = std::max(maxDust, DustOnPlayer());
    for (long i = 0; i < fx->GetRecordCount(); ++i)
      if (const ParticlesAgent_K* dust = fx->GetRecord(i).agent.GetPtr())
        dustFollowedABone = dustFollowedABone || (fx->GetRecord(i).node == node && dust->GetFollowSkel().GetPtr());
    ASSERT_EQ(fx->GetRecordCount(), GameParticleMgr_G::kPreloadCopies) << "frame " << f;
    ASSERT_EQ(sounds->GetEmitterCount(), Game_SoundMgr::kEmitters) << "frame " << f;
  }
  ASSERT_NE(emitter, nullptr) << "no step was played on an emitter";
  EXPECT_GE(stepFrames, 3) << "a step a second";
  EXPECT_EQ(maxBusy, 1) << "one emitter serves the player's steps";
  EXPECT_EQ(maxDust, 1) << "one dust record serves the player's feet";
  EXPECT_TRUE(dustFollowedABone) << "the dust follows the foot's bone";
  EXPECT_EQ(emitter->GetSound(0).soundId, DemoSystemObjects::kStepSound);

  // The steps stop with the player's animation, right after a step: the
  // step holds, fades and stops; the dust is freed by itself before.
  for (int f = 0; f < 90 && emitter->GetSound(0).timer > kDt * 1.5f; ++f) _CoreMainLoop();
  ASSERT_TRUE(emitter->HasSounds());
  ASSERT_LE(emitter->GetSound(0).timer, kDt * 1.5f);
  // (The player stands with its arm's wave, started anew every frame, since
  // the game would bring its idle back by itself.)
  auto* animated = dynamic_cast<AnimatedAgent_K*>(player);
  ASSERT_NE(animated, nullptr);
  const auto stand = [&] { animated->SetAnimNoSmooth(DemoAnimations::kWaveId, 0); };
  const float full = emitter->GetVolumeFactor() * FootstepPools_G::kStepVolume;
  bool held = false, faded = false;
  int framesToFree = 0, dustFreed = -1;
  for (; framesToFree < 200 && emitter->HasSounds(); ++framesToFree) {
    if (dustFreed < 0 && DustOnPlayer() == 0) dustFreed = framesToFree;
    const SOUND_REF s = emitter->GetSound(0);
    if (s.timer <= IT_SOUND::kHoldTime) {
      EXPECT_FLOAT_EQ(s.lastVolume, full) << "timer " << s.timer;
      held = true;
    } else if (s.timer > 1.0f) {
      EXPECT_LT(s.lastVolume, 0.55f * full) << "timer " << s.timer;
      faded = true;
    }
    stand();
    _CoreMainLoop();
  }
  EXPECT_TRUE(held && faded);
  EXPECT_FALSE(emitter->HasSounds());
  EXPECT_FALSE(emitter->IsFollowing()) << "the emitter is free for the next agent";
  EXPECT_LE(framesToFree, static_cast<int>(IT_SOUND::kStopTime / kDt) + 4);
  EXPECT_EQ(OnPlayer(), 0);
  // Three emission ranges after its last request.
  EXPECT_GE(dustFreed, static_cast<int>(3 * DemoParticles::kRunEarthEmit / kDt) - 2);
  EXPECT_LE(dustFreed, static_cast<int>(3 * DemoParticles::kRunEarthEmit / kDt) + 2);
}

}  // namespace

}  // namespace demopoolstest
