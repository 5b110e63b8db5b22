// The demo's delayed-start volume JUMPGATE, played in-process: it stands on
// the spot where the hero waits after DEMO.INP's walk. He walks into it, and
// the jump takes him out through its top; the double jump brings him back in
// from above. Its keyword line "INACTIVEWHILEJUMPING" makes it hold its
// reaction back: player 0 is pending while in the air, the companion runs,
// and both clear in the frame the hero comes down to within half his height
// of the ground. Without the line the volume reacts in the frame he comes in
// and its companion never runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/MoveStates.h"
#include "game/objects/volumes/VolumeDelayedStartMove_G.h"
#include "game/objects/volumes/VolumeDelayedStart_G.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/DemoRemote.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoMissions.h"

namespace demodelayedstarttest {
namespace {

// What the frames of the jump showed, from the jump's press to the script's
// end (the walk in comes before).
struct JumpRun {
  bool pendingBefore = false;   // at the jump's press
  bool companionBefore = false;
  long left = -1;               // the first frame not pending after pending
  long entered = -1;            // the first frame pending again after that
  long companionOn = -1;        // the first frame the companion is active
  long reacted = -1;            // the first frame no longer pending after entering
  long landed = -1;             // the first frame back on the ground after the double jump
  float heightAtEntry = -1.0f, heightAtReaction = -1.0f;
  bool pendingAtEnd = false;
  bool companionAfterReaction = false;  // active two frames after the reaction
};

class DemoDelayedStart : public DemoPlayFixture {
 protected:
  VolumeDelayedStart_G* Gate() {
    Node_K* node = Game()->GetWorldPtr()->GetNodeByName(Name_K(DemoMissions::kJumpGate)).GetPtr();
    return node ? dynamic_cast<VolumeDelayedStart_G*>(node->GetAgent().GetPtr()) : nullptr;
  }

  JumpRun Play(VolumeDelayedStart_G* gate) {
    JumpRun run;
    const Node_K* node = m->NodePtr();
    VolumeDelayedStartMove_G* move = gate->GetDelayedStartMove();
    bool was = false;
    for (long f = DemoInput::kRampStart; f < DemoInput::kFrames; ++f) {
      if (f == DemoInput::kJump) {
        run.pendingBefore = was = gate->Pending[0] != 0;
        run.companionBefore = move->IsActive();
      }
      PlayDemoInput(remotes, f);
      _CoreMainLoop();
      if (f < DemoInput::kJump) continue;
      const bool pending = gate->Pending[0] != 0;
      // Entering shows as the byte set, or, when the volume reacted in the
      // same frame, as the companion started.
      const bool in = pending || (move->IsActive() && run.companionOn < 0);
      if (run.entered < 0 && run.left < 0 && was && !pending) run.left = f;
      if (run.entered < 0 && (run.left >= 0 || !was) && in && node->GetWorldTranslation().y > 0.05f) {
        run.entered = f;
        run.heightAtEntry = m->heightAboveGround;
      }
      if (move->IsActive() && run.companionOn < 0) run.companionOn = f;
      if (run.entered >= 0 && run.reacted < 0 && !pending) {
        run.reacted = f;
        run.heightAtReaction = m->heightAboveGround;
      }
      if (run.reacted >= 0 && f == run.reacted + 2) run.companionAfterReaction = move->IsActive();
      if (f > DemoInput::kDoubleJump && run.landed < 0 && node->GetWorldTranslation().y < 0.001f) run.landed = f;
      was = pending;
    }
    run.pendingAtEnd = gate->Pending[0] != 0;
    return run;
  }
};

TEST_F(DemoDelayedStart, AGateMarkedInactiveWhileJumpingReactsOnlyAsTheHeroComesDown) {
  VolumeDelayedStart_G* gate = Gate();
  ASSERT_NE(gate, nullptr) << "JUMPGATE carries a delayed-start volume";
  ASSERT_EQ(gate->InactiveWhileJumping, 1) << "read from its keyword line";
  ASSERT_NE(gate->GetDelayedStartMove(), nullptr);
  EXPECT_FALSE(gate->GetDelayedStartMove()->IsActive()) << "nobody pending yet";

  const JumpRun run = Play(gate);
  std::printf("JUMPGATE: came in again %ld (%.3f above ground), companion on %ld, reacted %ld at %.3f above "
              "ground, landed %ld\n",
              run.entered, run.heightAtEntry, run.companionOn, run.reacted, run.heightAtReaction, run.landed);
  EXPECT_FALSE(run.pendingBefore) << "walked in on the ground: the volume reacted at once";
  EXPECT_FALSE(run.companionBefore);
  ASSERT_GT(run.entered, DemoInput::kDoubleJump) << "back in from above on the way down";
  EXPECT_GE(run.heightAtEntry, 0.5f * Player()->GetPersoHeight()) << "too high yet to react";
  EXPECT_EQ(run.companionOn, run.entered) << "the companion starts with the entry";
  ASSERT_GT(run.reacted, run.entered) << "held while in the air";
  EXPECT_LT(run.heightAtReaction, 0.5f * Player()->GetPersoHeight()) << "within half the height of the ground";
  EXPECT_LE(run.reacted, run.landed) << "no later than the landing";
  EXPECT_FALSE(run.companionAfterReaction) << "the companion stops once nobody is pending";
  EXPECT_FALSE(run.pendingAtEnd);
}

TEST_F(DemoDelayedStart, WithoutTheKeywordTheGateReactsInTheEntryFrameAndItsCompanionNeverRuns) {
  VolumeDelayedStart_G* gate = Gate();
  ASSERT_NE(gate, nullptr);
  // As if the node carried no keyword line.
  gate->InactiveWhileJumping = 0;
  const JumpRun run = Play(gate);
  std::printf("JUMPGATE without its line: left %ld, came in again %ld, companion on %ld\n", run.left, run.entered,
              run.companionOn);
  // Nothing but leaving clears the byte of a volume that reacts at once.
  EXPECT_TRUE(run.pendingBefore) << "walked in";
  ASSERT_GT(run.left, DemoInput::kJump) << "out through the top";
  ASSERT_GT(run.entered, run.left) << "back in from above";
  EXPECT_GE(run.heightAtEntry, 0.5f * Player()->GetPersoHeight()) << "reacting high in the air";
  EXPECT_EQ(run.reacted, -1) << "it stays pending to the end";
  EXPECT_EQ(run.companionOn, -1) << "the companion never ran";
  EXPECT_TRUE(run.pendingAtEnd);
}

// The first state whose flags hold all of `with` and none of `without`.
MOVE_STATES StateWith(uint32_t with, uint32_t without) {
  for (long s = 0; s < MOVE_STATES_COUNT; ++s)
    if ((g_StateInfos[s].flags & with) == with && !(g_StateInfos[s].flags & without)) return static_cast<MOVE_STATES>(s);
  return INIT;
}

TEST_F(DemoDelayedStart, ThePendingPlayerWaitsWhileHurtDeadCheckpointedOrHighInAJumpAndReactsOtherwise) {
  VolumeDelayedStart_G* gate = Gate();
  ASSERT_NE(gate, nullptr);
  VolumeDelayedStartMove_G* move = gate->GetDelayedStartMove();
  ASSERT_NE(move, nullptr);
  Player_G* player = Player();
  const float h = player->GetPersoHeight();
  const MOVE_STATES hurt = StateWith(STATEFLAG_HURT, STATEFLAG_JUMP);
  ASSERT_NE(hurt, INIT);
  ASSERT_TRUE(g_StateInfos[JUMP].flags & STATEFLAG_JUMP);
  ASSERT_FALSE(g_StateInfos[WAIT].flags & (STATEFLAG_JUMP | STATEFLAG_HURT));
  struct Row {
    const char* what;
    MOVE_STATES state;
    bool dead;
    uint8_t inactiveWhileJumping;
    bool highFall;
    float height;  // above the ground, in the character's heights
    bool reacts;
  };
  const Row rows[] = {
      {"waiting on the ground", WAIT, false, 1, false, 0.0f, true},
      {"hurt", hurt, false, 1, false, 0.0f, false},
      {"dead", WAIT, true, 1, false, 0.0f, false},
      {"at the checkpoint", CHECKPOINT, false, 1, false, 0.0f, false},
      {"the volume not holding back", WAIT, false, 0, false, 0.0f, false},
      {"jumping, low", JUMP, false, 1, false, 0.49f, true},
      {"jumping, at half the height", JUMP, false, 1, false, 0.5f, false},
      {"jumping, above half the height", JUMP, false, 1, false, 0.51f, false},
      {"jumping low with a hurting fall coming", JUMP, false, 1, true, 0.2f, false},
      {"walking, high", WALK, false, 1, false, 2.0f, true},
  };
  PlayerSaveStruct_G& vitals = Sm()->GetVitals();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    gate->Pending[0] = 1;
    gate->InactiveWhileJumping = r.inactiveWhileJumping;
    m->currentState = r.state;
    vitals.health = r.dead ? 0 : 3;
    if (r.highFall)
      m->eventFlags |= creature_state_tools::kJumpDescendEvent;
    else
      m->eventFlags &= ~creature_state_tools::kJumpDescendEvent;
    m->heightAboveGround = r.height * h;
    EXPECT_EQ(move->TestDelayedStart(player), r.reacts);
    EXPECT_EQ(gate->Pending[0], r.reacts ? 0 : 1);
  }
  vitals.health = 3;
  m->eventFlags &= ~creature_state_tools::kJumpDescendEvent;
}

TEST_F(DemoDelayedStart, EnteringRecordsOnlyPlayersOfTheFourIndicesAndTheCompanionDropsThePlayersThatAreGone) {
  VolumeDelayedStart_G* gate = Gate();
  ASSERT_NE(gate, nullptr);
  VolumeDelayedStartMove_G* move = gate->GetDelayedStartMove();
  Player_G* player = Player();
  const Agent_KHdl hero(player->GetHandle());
  ASSERT_EQ(player->GetPlayerIndex(), 0);

  // Any other agent reacts at once and leaves nothing pending.
  const Agent_KHdl level(Level()->GetHandle());
  gate->Entering(level);
  EXPECT_EQ(gate->Pending[0], 0);
  EXPECT_FALSE(move->IsActive());

  // A player index past the four bytes reacts at once too.
  player->SetPlayerId(4);
  gate->Entering(hero);
  player->SetPlayerId(0);
  for (uint8_t p : gate->Pending) EXPECT_EQ(p, 0);
  EXPECT_FALSE(move->IsActive());

  gate->Entering(hero);
  EXPECT_EQ(gate->Pending[0], 1);
  EXPECT_TRUE(move->IsActive());
  gate->Exiting(hero);
  EXPECT_EQ(gate->Pending[0], 0);

  // Player 2 does not exist: the companion drops his byte, then stops.
  gate->Pending[2] = 1;
  move->Update(0.02f);
  EXPECT_EQ(gate->Pending[2], 0);
  EXPECT_TRUE(move->IsActive());
  move->Update(0.02f);
  EXPECT_FALSE(move->IsActive());

  gate->Pending[1] = 1;
  gate->Reset();
  for (uint8_t p : gate->Pending) EXPECT_EQ(p, 0);
}

TEST_F(DemoDelayedStart, TheConsolesGameResetClearsWhatIsPending) {
  VolumeDelayedStart_G* gate = Gate();
  ASSERT_NE(gate, nullptr);
  gate->Pending[0] = gate->Pending[3] = 1;
  ASSERT_TRUE(gData.Cons->InterpCommand("ResetGame 1"));
  for (uint8_t p : gate->Pending) EXPECT_EQ(p, 0);
}

}  // namespace
}  // namespace demodelayedstarttest
