// The demo disc's enemy attack played in-process: the start-up runs without
// its cut-scene, PLAYER01 is put on the attack run's spot north of CREATURE01
// and the attack run's scripted pad walks it south into the enemy's sight.
// The enemy notices it (NOTICE, with its alarm), takes up its chase, runs at
// it and strikes (NEARATTACK): the strike lands (the player's near-attack
// bit, its hit and the enemy's action time) and throws the player into
// IMPACT; then, for the player's grace after a hit, the enemy does not strike
// again though it stays on the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Enemies_G.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/EnemyCommands.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/FakeInput.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoEnemyAttack.h"
#include "tools/demodisc/DemoLevel.h"

namespace democreatureattacktest {

namespace {

namespace A = DemoEnemyAttack;
constexpr float kFrame = 1.0f / 60;

class DemoCreatureAttack : public DemoPlayFixture {
 protected:
  static Enemies_G* EnemyNamed(const char* name) {
    World_K* world = Game() ? Game()->GetWorldPtr() : nullptr;
    Node_K* node = world ? world->GetNodeByName(Name_K(name)).GetPtr() : nullptr;
    return node ? dynamic_cast<Enemies_G*>(node->GetAgent().GetPtr()) : nullptr;
  }
  // A frame of the attack run's pad, counted from the frame its spot is taken.
  void PlayPad(long frame) {
    const A::Frame in = A::At(DemoInput::kPlayStart + frame);
    host::input::Sample& one = remotes.One(0);
    one.held = in.held;
    one.stick[0] = in.stickX;
    one.stick[1] = in.stickY;
    one.pointerValid = false;
  }
};

TEST_F(DemoCreatureAttack, TheEnemyNoticesChasesAndStrikesThePlayerOnceWithinItsGrace) {
  Enemies_G* enemy = EnemyNamed(DemoCreatures::kCreature);
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(enemy->nearAttack);
  EXPECT_TRUE(enemy->alarm);
  EXPECT_EQ(enemy->attackCommand.type, PCOM_CHASE);
  CreaturesMove_G* e = enemy->MoveCache;
  ASSERT_NE(e, nullptr);
  Enemies_G* trap = EnemyNamed(A::kTrap);
  ASSERT_NE(trap, nullptr) << "TRAP01 is an enemy";
  ASSERT_NE(trap->MoveCache, nullptr);
  ASSERT_EQ(trap->MoveCache->commandStack.GetSize(), 1);
  EXPECT_EQ(trap->MoveCache->commandStack[0].type, PCOM_TAPETTE);

  ASSERT_TRUE(gData.Cons->InterpCommand((std::string("GotoDummyName ") + A::kStart).c_str()));
  std::string trace, heroTrace, trapTrace;
  auto note = [](std::string& t, MOVE_STATES s) {
    const std::string name = g_StateInfos[s].name;
    if (t.size() < name.size() || t.compare(t.size() - name.size(), name.size(), name) != 0)
      t += (t.empty() ? "" : " ") + name;
  };
  bool chased = false, struck = false, heroHit = false;
  long strikes = 0, hitFrame = -1, secondStrikeFrame = -1;
  float grace = 0.0f;
  MOVE_STATES last = e->currentState;
  const long kFrames = 60 * 16;
  // Just short of the grace of 5.5 s.
  const long kGraceFrames = 328;
  for (long t = 0; t < kFrames && (hitFrame < 0 || t < hitFrame + kGraceFrames); ++t) {
    PlayPad(t);
    _CoreMainLoop();
    note(trace, e->currentState);
    note(heroTrace, m->currentState);
    note(trapTrace, trap->MoveCache->currentState);
    if (e->currentState != last && e->currentState == NEARATTACK) {
      ++strikes;
      if (hitFrame >= 0 && secondStrikeFrame < 0) secondStrikeFrame = t;
    }
    last = e->currentState;
    if (trace.find("NOTICE") != std::string::npos && e->CurrentCommandKind() == PCOM_CHASE) chased = true;
    // The player's update takes the strike's bit in the frame it lands (the
    // enemy moves first): what stays is the strike's mark on both.
    if (hitFrame < 0 && m->currentState == IMPACT) {
      heroHit = true;
      hitFrame = t;
      Vec3f facing = e->NodePtr()->GetRotInWorld() * VEC3F_FRONT;
      std::printf("at the hit: %s, action %.2f, damage %.2f, thrown (%.2f %.2f %.2f), facing (%.2f %.2f %.2f)\n",
                  g_StateInfos[e->currentState].name, static_cast<double>(e->actionTimer),
                  static_cast<double>(m->hitDamage), static_cast<double>(m->hitVector.x),
                  static_cast<double>(m->hitVector.y), static_cast<double>(m->hitVector.z),
                  static_cast<double>(facing.x), static_cast<double>(facing.y), static_cast<double>(facing.z));
      struck = e->currentState == NEARATTACK && e->actionTimer > 0.0f && m->hitDamage == 1.0f &&
               m->hitVector * facing < -0.99f;
    }
    if (hitFrame >= 0) grace = std::max(grace, m->attackGrace);
  }
  std::printf("CREATURE01: %s\nPLAYER01: %s\nTRAP01: %s\n%ld strikes; hit at frame %ld, grace up to %.2f s\n", trace.c_str(),
              heroTrace.c_str(), trapTrace.c_str(), strikes, hitFrame, static_cast<double>(grace));
  const std::size_t notice = trace.find("NOTICE"), strike = trace.find("NEARATTACK");
  ASSERT_NE(notice, std::string::npos) << trace;
  ASSERT_NE(strike, std::string::npos) << trace;
  EXPECT_LT(notice, strike) << trace;
  EXPECT_TRUE(chased) << "NOTICE hands the enemy its attack command";
  EXPECT_NE(trace.find("RUN", notice), std::string::npos) << "it runs at the player: " << trace;
  ASSERT_TRUE(heroHit) << heroTrace;
  EXPECT_TRUE(struck) << "the near attack threw the player back, away from the enemy";
  EXPECT_GT(grace, 5.45f) << "a hit player is spared for 5.5 s";
  EXPECT_LT(secondStrikeFrame, 0) << "no strike within the grace, " << (secondStrikeFrame - hitFrame) * kFrame
                                  << " s after the hit";
  // The enemy kept after the player meanwhile, and the trap struck nobody.
  EXPECT_EQ(e->CurrentCommandKind(), PCOM_CHASE);
  EXPECT_NE(trap->MoveCache->currentState, TAPETTEATTACK);
  // Without gravity or a ground test, the trap stands waiting: it never falls.
  EXPECT_EQ(trapTrace, "WAIT");
}

}  // namespace

}  // namespace democreatureattacktest
