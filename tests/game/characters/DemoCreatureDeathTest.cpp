// The demo disc's drowning and death played in-process, from the pad: the
// level holds the pool over the pond and the death cut-scene's place
// "RTC_DEATH" with its "PERSO_POS". PLAYER01, put on the pool's start spot,
// walks south onto the pond with the pool run's scripted stick: the water
// throws it up in a splash (IMPACTWATER) that costs a point and hops it the
// way the stick points. Held forward, it splashes on until its last point
// drowns it: the cut-scene DTH_DROW is loaded and played on "RTC_DEATH",
// then the player returns to its checkpoint with one life fewer and its
// health full, the sight page it had up taken down. Pulled back as it drops off the bank, the stick hops it out
// onto the bank again with the splash's point alone lost. The start-up runs
// without its cut-scene INTRO, which holds the player still.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/hud/InGamePlayer_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/DemoRemote.h"
#include "tests/support/FakeInput.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDeath.h"
#include "tools/demodisc/DemoLevel.h"

namespace democreaturedeathtest {

namespace {

class DemoCreatureDeath : public DemoPlayFixture {
 protected:
  // Puts the player on the pool's start spot and plays the pool run's
  // scripted pad from a little before its walk, until the player waits
  // after leaving the spot (or the count runs out). The states met go to
  // the trace, the splashes (the water's hits) are counted, and whether the
  // death cut-scene played.
  bool WalkIntoThePool(int frames, bool backAtTheEdge = false) {
    trace.clear();
    rtcPlayed = false;
    splashes = 0;
    if (!gData.Cons->InterpCommand((std::string("GotoDummyName ") + DemoDeath::kPoolStart).c_str())) return false;
    long health = Sm()->GetVitals().health;
    bool back = false;
    for (int f = 0; f < frames; ++f) {
      DemoDeath::Frame in = DemoDeath::At(DemoDeath::kWalkFrame - 30 + f);
      // Pulled back from the moment it drops off the bank, the stick
      // steers the splash's hop.
      back = back || (backAtTheEdge && m->currentState == FALL);
      if (back) in.stickY = -1.0f;
      PlayFeatureInput(remotes, in.held, in.stickX, in.stickY);
      _CoreMainLoop();
      Note();
      rtcPlayed = rtcPlayed || RtcScriptAgent_G::IsPlayingRtc();
      const long now = Sm()->GetVitals().health;
      // The last splash drowns the player in the frame it hits.
      splashes += (m->currentState == IMPACTWATER || m->currentState == DROWN) && now < health;
      health = now;
      if (m->currentState == WAIT && trace.find("WALK") != std::string::npos && trace.substr(trace.size() - 4) == "WAIT")
        return true;
      if (back && (m->currentState == RUN || m->currentState == WALK) && !FromTheWater().empty()) return true;
    }
    return false;
  }
  void Note() {
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
  }
  // The chain from the water on.
  std::string FromTheWater() const {
    const std::size_t at = trace.find("IMPACTWATER");
    return at == std::string::npos ? "" : trace.substr(at);
  }
  Vec3f Pos() const { return m->NodePtr()->GetWorldTranslation(); }
  // The drawn byte of the player's human-sight page, -1 without the page.
  static int SightPage() {
    auto* hud = Player() ? dynamic_cast<InGamePlayer_G*>(Player()->GetHud()) : nullptr;
    return hud ? hud->sightPage.needToBeDrawn : -1;
  }

  std::string trace;
  bool rtcPlayed = false;
  int splashes = 0;
};

TEST_F(DemoCreatureDeath, WalkingIntoThePoolSplashesUntilThePlayerDrownsAndDiesThenItReturnsToItsCheckpoint) {
  World_K* world = Game()->GetWorldPtr();
  ASSERT_NE(world, nullptr);
  ASSERT_NE(world->GetNodeByName(Name_K(DemoDeath::kPool)).GetPtr(), nullptr);
  Node_K* death = world->GetNodeByName(Name_K(DemoDeath::kDeathNode)).GetPtr();
  ASSERT_NE(death, nullptr);
  EXPECT_NE(death->FindNodeByName(DemoDeath::kPersoPos).GetPtr(), nullptr);

  // The player's checkpoint: the pond's bank, where the pool's start spot is.
  const Vec3f bank(DemoDeath::kPoolStartAt[0], DemoDeath::kPoolStartAt[1], DemoDeath::kPoolStartAt[2]);
  Player()->CheckPointPos = bank;
  PlayerSaveStruct_G& vitals = Sm()->GetVitals();
  // A splash costs a point at the demo's difficulty and hops the player the
  // way the stick points: held forward it splashes on through the pool
  // until its last point drowns it; the death costs one life, whatever the
  // health it came with.
  for (const long health : {1L, 3L}) {
    SCOPED_TRACE("health " + std::to_string(health));
    vitals.health = health;
    vitals.lives = 5;
    // Someone has half seen the player: its sight page is up until the
    // return to the checkpoint forgets it.
    m->sightLevel = 0.5f;
    CreatureGameServices_G::Get().RefreshSightPage();
    ASSERT_EQ(SightPage(), 1);
    ASSERT_TRUE(WalkIntoThePool(1200)) << trace;
    EXPECT_NE(trace.find("WALK"), std::string::npos) << trace;
    EXPECT_EQ(FromTheWater(), "IMPACTWATER DROWN DEATHBLUR DEATHEND CHECKPOINT WAIT") << trace;
    EXPECT_EQ(splashes, health) << "a point a splash";
    EXPECT_EQ(m->deathCause, 0) << "drowned";
    EXPECT_TRUE(rtcPlayed) << "DTH_DROW played";
    EXPECT_EQ(vitals.lives, 4) << "one life for the death";
    EXPECT_EQ(vitals.health, vitals.healthMax) << "a lost life refills the health";
    EXPECT_NEAR((Pos() - bank).GetNorm(), 0.0f, 0.5f) << "back at the checkpoint";
    EXPECT_EQ(m->sightLevel, 0.0f);
    EXPECT_EQ(SightPage(), 0);
    std::printf("PLAYER01 (health %ld): %s; %d splashes, lives %ld, at (%.1f, %.1f, %.1f)\n", health, trace.c_str(),
                splashes, vitals.lives, Pos().x, Pos().y, Pos().z);
  }
}

TEST_F(DemoCreatureDeath, PulledBackAtTheEdgeTheSplashHopsThePlayerOntoTheBankWithOnlyItsPointLost) {
  PlayerSaveStruct_G& vitals = Sm()->GetVitals();
  vitals.health = 3;
  ASSERT_TRUE(WalkIntoThePool(400, true)) << trace;
  // The hop lands on the bank: no hurt from the landing, a run on.
  EXPECT_EQ(FromTheWater(), "IMPACTWATER RUN") << trace;
  EXPECT_EQ(splashes, 1);
  EXPECT_EQ(vitals.health, 2);
  EXPECT_GT(Pos().z, DemoDeath::kPoolAt[2] + DemoDeath::kPoolHalf) << "north of the pool";
}

}  // namespace

}  // namespace democreaturedeathtest
