// The demo disc's player walked from the pad in the real program: once the
// start-up's game stands and the level lets the player act, Remote 0 plays
// the walk of the disc's scripted input (DEMO.INP) through the fake
// Remotes: the stick goes forward from rest to full over a second, is held a
// second and let go. PLAYER01, a Player_G with the player's mover, reads it
// through its action context of the game's input actions: it waits, walks,
// runs, walks as the stick eases, comes to the run's end and waits again,
// having gone a good way along the slab where its camera looks. The
// start-up runs without its cut-scene INTRO, which holds the player still,
// and fades the level in as INTRO would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/CInputDef_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/DemoRemote.h"
#include "tests/support/FakeInput.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTexts.h"

namespace democreaturewalktest {

namespace {

using DemoCreatureWalk = DemoPlayFixture;

TEST_F(DemoCreatureWalk, ThePlayerWalksRunsComesToTheRunsEndAndWaitsFromThePadAndCrossesTheSlab) {
  Player_G* player = Player();
  ASSERT_GE(player->ActionContext, 0) << "it reads its pad through an action context";
  EXPECT_EQ(player->ParameterBase, DemoTexts::kPlayerBlock);
  ASSERT_TRUE(m->GetIsPlayerFlag()) << "the game's answers know it for a player";
  const Node_K* node = m->NodePtr();
  ASSERT_NE(node, nullptr);
  const Vec3f start = node->GetWorldTranslation();
  const Node_K* camera = Game()->GetCameraNode(0).GetPtr();
  ASSERT_NE(camera, nullptr);
  Vec3f ahead = camera->GetRotInWorld() * VEC3F_FRONT;
  ahead.y = 0.0f;
  ahead.Normalize();

  // The disc's gait clips stand in the player's animation table under the
  // numbers the states play them by.
  for (const DemoAnimations::Gait& g : DemoAnimations::kGaits)
    EXPECT_EQ(player->GetAnimation(g.id).GetPtr(), Animation_KHdl(gData.ClassMgr->GetObjectByName(Name_K(g.name))).GetPtr())
        << g.name;
  const PlayAnim_K* anim = player->GetPlayAnim().GetPtr();
  ASSERT_NE(anim, nullptr);

  std::string trace = g_StateInfos[m->currentState].name;
  std::string clips;
  float fullForce = 0.0f;
  for (long f = DemoInput::kRampStart; f < DemoInput::kJump; ++f) {
    PlayDemoInput(remotes, f);
    _CoreMainLoop();
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) trace += " " + s;
    if (f == DemoInput::kRelease - 1) fullForce = m->runForce.GetNorm();
    // The clip each state plays, as the player's animation player shows it.
    for (const DemoAnimations::Gait& g : DemoAnimations::kGaits)
      if (anim->GetSlot(0).animation.GetPtr() == player->GetAnimation(g.id).GetPtr() &&
          clips.find(s + ":" + std::to_string(g.id)) == std::string::npos)
        clips += " " + s + ":" + std::to_string(g.id);
  }
  std::printf("PLAYER01 played%s\n", clips.c_str());
  for (const char* played : {"WALK:7", "RUN:11", "RUNEND:12"}) EXPECT_NE(clips.find(played), std::string::npos) << played;
  std::printf("PLAYER01: %s\n", trace.c_str());
  EXPECT_EQ(trace, "WAIT WALK RUN WALK RUNEND WAIT");
  EXPECT_GT(fullForce, 0.95f) << "the stick held full pushes the run force to full";
  EXPECT_EQ(m->lastCommand.stick, VEC3F_NULL) << "let go";

  const Vec3f moved = node->GetWorldTranslation() - start;
  const float along = moved.x * ahead.x + moved.z * ahead.z;
  EXPECT_GT(along, 3.0f) << "a good way where the camera looks";
  EXPECT_LT(std::fabs(moved.x * ahead.z - moved.z * ahead.x), 0.25f * along) << "straight ahead";
  EXPECT_NEAR(moved.y, 0.0f, 0.05f) << "on the slab";
  std::printf("PLAYER01: went %.2f along the camera's heading\n", along);
}

TEST_F(DemoCreatureWalk, ThePlayerReadsItsOwnPadWhileRegisteredAndIsHitOnlyWhenItMayBe) {
  Player_G* player = Player();
  InputPlatForm_K* input = gData.InputMgr;
  const long context = player->ActionContext;
  const InputActionContext_K* c = input->GetContext(context);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->device, player->GetInputId()) << "the pad of its game slot";
  EXPECT_EQ(c->active, 1);
  EXPECT_EQ(c->actions.GetSize(), CInputDef_G::kNbActions);

  PlayerSaveStruct_G& vitals = Sm()->GetVitals();
  vitals.Reset();
  EXPECT_TRUE(player->SetImpact(1));
  EXPECT_EQ(vitals.health, 2);
  FLAG_PlayerInvincible = 1;
  EXPECT_FALSE(player->SetImpact(1)) << "invincible";
  FLAG_PlayerInvincible = 0;
  EXPECT_EQ(vitals.health, 2);

  Game_KHdl game(Game()->GetHandle());
  player->UnRegisterFromGame(game);
  EXPECT_EQ(player->ActionContext, -1);
  EXPECT_EQ(input->GetContext(context), nullptr) << "its context is given back";
  EXPECT_EQ(Player_G::GetIndAgent(0), nullptr);
}

}  // namespace

}  // namespace democreaturewalktest
