// The demo disc played with the game layer: the player and CREATURE01 get
// the game's character classes, each finds its block of tunables from its
// model's name and the creature (an enemy) runs with its own creature mover.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Player_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/StateTests.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoTexts.h"

namespace democreatureagenttest {

namespace {

// The script's path climbs two directories from the test data to the demo disc's sources, so
// moving either directory breaks it.
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoCreatureAgentTest : public GameLayerFixture {
 protected:
  // Asked again on each pass of the loop below, because there may be no manager or no game yet;
  // null means "not there yet" and keeps the loop going.
  static Game_K* GameOf() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
  }
  TempDisc disc;
};

// The values written to the disc are the expected ones: the test first checks what each agent read
// for itself, then that the movers and the game services give the same answers.
TEST_F(DemoCreatureAgentTest, ThePlayerAndTheCreatureReadTheirOwnBlocks) {
  std::string error;
  // The disc is written before the engine starts, and the script is run only once the console
  // exists.
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  Start();
  // A fixed step of one sixtieth of a second per pass, so the wait below does not depend on the
  // machine's speed.
  gData.FixedFrames = 1.0f;
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  // The front end shows first, then the level with its player.
  for (int f = 0; f < 300 && !(GameOf() && GameOf()->GetPlayer(0).GetPtr()); ++f) _CoreMainLoop();
  // The loop also ends at its cap of 300 passes. With no game this stops the test; with a game but
  // no player, the cast below gives null and stops it there.
  Game_K* game = GameOf();
  ASSERT_NE(game, nullptr);

  auto* player = dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr());
  ASSERT_NE(player, nullptr) << "PLAYER01 is a Player_G";
  EXPECT_EQ(player->ParameterBase, DemoTexts::kPlayerBlock);
  EXPECT_EQ(player->GetPersoHeight(), DemoTexts::kPlayerHeight);
  EXPECT_EQ(player->GetParameterSPEED(), DemoTexts::kPlayerSpeed);
  EXPECT_EQ(player->GetRunningGravity(), DemoTexts::kPlayerGravity) << "a player off the ground comes down";

  World_K* world = game->GetWorldPtr();
  ASSERT_NE(world, nullptr);
  Node_K* node = world->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr();
  ASSERT_NE(node, nullptr);
  // A node without an agent and an agent of another class both give null here, so the one
  // assertion covers both.
  auto* creature = dynamic_cast<Creatures_G*>(node->GetAgent().GetPtr());
  ASSERT_NE(creature, nullptr) << "CREATURE01 has its creature agent";
  EXPECT_FALSE(creature->IsPlayer());
  EXPECT_EQ(creature->ParameterBase, DemoTexts::kCreatureBlock);
  EXPECT_EQ(creature->Parameter(103), DemoTexts::kCreatureGravity);
  EXPECT_TRUE(creature->IsEnemy()) << "an enemy runs with its own gravity";
  auto* mover = dynamic_cast<CreaturesMove_G*>(creature->GetObjectMove().GetPtr());
  ASSERT_NE(mover, nullptr);
  // The agent holds its mover twice, in the cached pointer and behind the handle; both must lead
  // to the same object.
  EXPECT_EQ(creature->MoveCache, mover);
  // A mover leaves INVALIDSTATE on its first pass, so any other state shows that its state machine
  // has run.
  EXPECT_NE(mover->currentState, INVALIDSTATE) << "the creature's mover runs";

  // The movers ask their agents: the creature's own tunables, speed, gravity
  // and height, and who the player is.
  const CreatureGameServices_G& services = CreatureGameServices_G::Get();
  // Tunable 103 was compared with the disc's gravity above, so this checks only the route from the
  // mover to its agent.
  EXPECT_EQ(mover->Tunable(103), creature->Parameter(103));
  EXPECT_EQ(mover->GetRunSpeed(), creature->GetParameterSPEED());
  EXPECT_EQ(services.GetRunningGravity(*creature), creature->GetRunningGravity());
  EXPECT_EQ(services.GetPersoHeight(*creature), creature->GetPersoHeight());
  EXPECT_FALSE(mover->GetIsPlayerFlag());
  auto* playerMover = dynamic_cast<CreaturesMove_G*>(player->GetObjectMove().GetPtr());
  ASSERT_NE(playerMover, nullptr);
  EXPECT_TRUE(playerMover->GetIsPlayerFlag());
  EXPECT_EQ(playerMover->GetPlayerId(), 0);
  EXPECT_EQ(services.GetPlayerAgent(0), player);
  EXPECT_EQ(services.GetPersoHeight(*player), DemoTexts::kPlayerHeight);
  EXPECT_EQ(services.GetMainPlayerViewport(), 0);
  const Node_K* cameraNode = game->GetCameraNode(0).GetPtr();
  ASSERT_NE(cameraNode, nullptr);
  // No frame runs between the two reads, so the positions can be compared exactly.
  EXPECT_EQ(mover->GetCameraPosition(), cameraNode->GetWorldTranslation());
  EXPECT_NE(GetPlayerCamera(), nullptr) << "the camera on the main viewport's camera node";
  // Both sides are compared as Object_K pointers, so a difference in declared type does not
  // matter.
  EXPECT_EQ(static_cast<const Object_K*>(GetPlayerCamera()), cameraNode->GetObject());

  // The player's skeleton has its tail bone under its ground bone.
  Skel_K* skel = ObjectThrow_K::SkeletonOfNode(player->GetNode().GetPtr());
  ASSERT_NE(skel, nullptr);
  const BoneNode_K* tail = skel->FindNodeByName(Name_K("TONCUL"));
  ASSERT_NE(tail, nullptr);
  // A root bone has no parent, so this must hold before the parent's name is read.
  ASSERT_NE(tail->GetParent(), nullptr);
  EXPECT_EQ(tail->GetParent()->GetName(), Name_K("SOL"));
  // Only the numbers and the state come from the objects; the class names are fixed text and prove
  // nothing.
  std::printf("PLAYER01: Player_G, tunables from %d, tail bone %ld of %ld; CREATURE01: Enemies_G, tunables from "
              "%d, state %s, gravity %.2f\n",
              player->ParameterBase, skel->GetNodeIndex(tail), skel->GetNbNodes(), creature->ParameterBase,
              g_StateInfos[mover->currentState].name, static_cast<double>(creature->GetRunningGravity()));
}

}  // namespace

}  // namespace democreatureagenttest
