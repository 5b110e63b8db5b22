// The creature mover's frame: the order of its steps for players and
// computer creatures with recording doubles of the later steps, its state
// and timer upkeep, burning, the event clear, the fall into water, the
// animation level of detail and the suspension of far creatures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/CreatureStateKit.h"

namespace creaturesmoveupdate_g_test {

namespace {

// Runs the creature mover one update at a time and compares the steps it took and the fields it
// left behind. The later steps are doubles that append a word to the mover's log, and every
// state's action appends "state"; Frame empties the log, updates once and joins the words, so the
// order of a frame can be checked as one string. Settle forces a state and spends a frame on it,
// which matters wherever a timer or the last run state is checked afterwards. Effects, sounds,
// pause and players go through the shared `game` double, whose settings last until a test changes
// them.
constexpr float kDt = 0.1f;

// The effects of the fire, out of all those asked.
std::vector<std::string> Fire(const std::vector<std::string>& effects) {
  // Matches by substring and keeps the order, so starting, stopping and the separate end effect
  // are all included while water effects are left out.
  std::vector<std::string> out;
  for (const std::string& e : effects)
    if (e.find("FX_Burn") != std::string::npos) out.push_back(e);
  return out;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  // The space goes in front of every word but the first. An empty list gives an empty string,
  // which the tests read as a frame in which no step ran.
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

class CreaturesMoveUpdate : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    // CAM is an ordinary body sixteen units along z; it becomes a camera only in the level of
    // detail test.
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), MoverBody("CAM", 0, 0, 16)}), nullptr);
    m = Creature<>("C");
    ASSERT_NE(m, nullptr);
    node = NodeOf("C");
    // Every state logs its calls into the mover's log.
    for (auto& action : recorder.actions)
      action = [](CreaturesMove_G& c, const StateRecorder::Call&) {
        // The cast holds only for creatures made as the recording class, as C is here. A state run
        // by another mover class would make it invalid.
        static_cast<RecordingCreatureMove_G&>(c).log.push_back("state");
      };
  }
  // Runs one frame with the log emptied first; the log of that frame.
  std::string Frame(float dt = kDt) {
    // Without this the string would also hold the steps of earlier frames, including those run by
    // Settle.
    m->log.clear();
    m->Update(dt);
    return Join(m->log);
  }
  // Stands the creature in `s` with nothing pending.
  void Settle(MOVE_STATES s) {
    // The frame after the forcing lets the state run once, so that it is also the last run state.
    // Tests that count time must include this frame.
    m->ForceCurrentState(s);
    Frame();
  }

  StateRecorder recorder;
  RecordingCreatureMove_G* m = nullptr;
  Node_K* node = nullptr;
};

// One frame of a creature standing in INIT.
struct StepCase {
  const char* what;
  bool player;
  bool dead;
  int ground;
  const char* steps;
  // Whether the measured frame replaces the last derived command. A dead creature counts as true:
  // it gets the empty command although no "command" step is logged.
  bool newCommand;
};

TEST_F(CreaturesMoveUpdate, StepOrder) {
  const StepCase cases[] = {
      {"a computer creature fetches its command once the ground is probed", false, false, 1,
       "ground command runforce state limit anim", true},
      {"without ground it fetches nothing and runs no state", false, false, 0, "ground limit anim", false},
      {"a dead computer creature gets the empty command", false, true, 1, "ground runforce state limit anim", true},
      {"a player fetches its command first, then moves as a rat", true, false, 1,
       "command rat ground runforce state limit anim", true},
      {"a player without ground still fetches its command", true, false, 0, "command rat ground limit anim", true},
      {"a dead player", true, true, 1, "rat ground runforce state limit anim", true},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    game.players.clear();
    if (c.player) MakePlayer(m);
    m->isDead = 0;
    // The first frame always has ground and a living creature, so a command of (0, 0, 1) is in
    // place before the case begins and an old command can be told from a new one.
    m->ground = 1;
    m->fedMoveDir = Vec3f(0, 0, 1);
    Frame();
    m->isDead = c.dead ? 1 : 0;
    m->ground = c.ground;
    m->fedMoveDir = Vec3f(1, 0, 0);
    // The counter runs on through all cases, so the difference is compared: sounds are updated
    // once even when the creature is dead or has no ground.
    const long sounds = game.soundUpdates;
    EXPECT_EQ(Frame(), c.steps);
    EXPECT_EQ(game.soundUpdates, sounds + 1);
    // Three outcomes: the old (0, 0, 1) where nothing was fetched, zero for a dead creature, and
    // the newly fed (1, 0, 0) otherwise.
    const Vec3f want = !c.newCommand ? Vec3f(0, 0, 1) : c.dead ? VEC3F_NULL : Vec3f(1, 0, 0);
    EXPECT_EQ(m->lastCommand.moveDir, want) << "the last derived command";
    // Without ground the run force step is skipped, so the direction it copies is not checked
    // there.
    if (c.ground) {
      EXPECT_EQ(m->commandMoveDir, want) << "the run force took the command's direction";
    }
  }
}

TEST_F(CreaturesMoveUpdate, NothingRunsWhilePausedHiddenOrUnresolved) {
  Frame();
  game.paused = true;
  EXPECT_EQ(Frame(), "");
  game.paused = false;

  MakePlayer(m);
  // Runs inside the command step, so the pause begins in the middle of a frame. The steps after it
  // must notice and stop; a normal player frame would go on with "rat ground" and the rest.
  m->onCommand = [this] { game.paused = true; };
  EXPECT_EQ(Frame(), "command") << "the player paused the game from its command";
  m->onCommand = nullptr;
  game.paused = false;

  // Speed, run force and flags are all set first, because a hidden creature's frame does more than
  // skip its steps: it also clears these, so that no old motion is left when it is shown again.
  m->SetTotalSpeed(Vec3f(1, 1, 1));
  m->SetRunForce(Vec3f(1, 0, 0));
  m->EnableFlag(MoverLow(0x5FC00));
  node->Hide(false);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(m->GetSpeed(), VEC3F_NULL);
  EXPECT_EQ(m->smoothRunForce, VEC3F_NULL);
  EXPECT_EQ(m->GetFlag(0) & MoverLow(0x5FC00), 0u);
  node->UnHide(false);

  auto* lone = Make<RecordingCreatureMove_G>("RecordingCreatureMove_G");
  // This mover was never linked to a node, so the update must return before it uses either
  // pointer.
  lone->Update(kDt);
  EXPECT_TRUE(lone->log.empty()) << "a mover without agent and node";
}

TEST_F(CreaturesMoveUpdate, TimeSinceStateIsUnsetUntilCurrentZeroWhileCurrentThenGrows) {
  // Steps of 0.25 and 0.5 are exact in binary, which is why the sums below can be compared for
  // equality.
  Frame(0.25f);
  EXPECT_EQ(m->timeSinceState[INIT], 0.0f);
  EXPECT_EQ(m->timeSinceState[WAIT], -1.0f);
  // INIT hands over to WAIT during the frame.
  recorder.actions[INIT] = [](CreaturesMove_G& c, const StateRecorder::Call&) { c.SetCurrentState(WAIT); };
  Frame(0.25f);
  EXPECT_EQ(m->timeSinceState[INIT], 0.0f) << "INIT was current when the frame began";
  // The times are brought up to date before the state runs, so a state entered during the frame
  // still reads -1 until the next one.
  EXPECT_EQ(m->timeSinceState[WAIT], -1.0f);
  Frame(0.25f);
  EXPECT_EQ(m->timeSinceState[INIT], 0.25f);
  EXPECT_EQ(m->timeSinceState[WAIT], 0.0f);
  Frame(0.5f);
  // The time left behind grows by each step, 0.25 + 0.5 = 0.75, while the current state is held at
  // 0 and one never entered stays at -1.
  EXPECT_EQ(m->timeSinceState[INIT], 0.75f);
  EXPECT_EQ(m->timeSinceState[WAIT], 0.0f);
  EXPECT_EQ(m->timeSinceState[WALK], -1.0f);
}

TEST_F(CreaturesMoveUpdate, TimersOfTheFrame) {
  Frame();
  m->watchTimer = 0.0f;
  // Less than one step, so the subtraction passes zero: 0.05 - 0.1 = -0.05. Code using this timer
  // must test for zero or less, not for equality.
  m->perceptionTimer = 0.05f;
  m->noticeCooldown = 0.0f;
  m->actionTimer = 1.0f;
  m->surprisedTime = 0.0f;
  Frame();
  EXPECT_FLOAT_EQ(m->watchTimer, kDt);
  EXPECT_FLOAT_EQ(m->perceptionTimer, 0.05f - kDt) << "it may become negative";
  EXPECT_FLOAT_EQ(m->noticeCooldown, -kDt);
  EXPECT_FLOAT_EQ(m->actionTimer, 1.0f - kDt);
  EXPECT_EQ(m->surprisedTime, 0.0f);
  EXPECT_EQ(game.countedDown, 0.0f) << "a computer creature has no countdowns";

  Settle(SURPRISEDBYRAT);
  Frame();
  // Two steps, because Settle already ran one frame in this state: 0.1 + 0.1 = 0.2.
  EXPECT_FLOAT_EQ(m->surprisedTime, 2 * kDt);
  Settle(NOTICE);
  // Read after Settle, so the comparison covers a frame that both begins and ends in NOTICE.
  const float perception = m->perceptionTimer;
  Frame();
  EXPECT_EQ(m->perceptionTimer, perception) << "held while noticing";
  // Leaving the surprised state throws its time away; it does not keep the 0.2 gathered above.
  EXPECT_EQ(m->surprisedTime, 0.0f);

  MakePlayer(m);
  Frame();
  EXPECT_FLOAT_EQ(game.countedDown, kDt);
}

TEST_F(CreaturesMoveUpdate, ContactsOfThePreviousPassAreClearedAndCollisionComesBack) {
  Frame();
  // Any live handle will do as the old contact, so the creature's own node is used. What counts is
  // that it does not survive into the next frame.
  m->groundHitNode = node->GetNodeHdl();
  m->groundHitNormal = Vec3f(0, 1, 0);
  m->sphereContact = 1;
  m->collisionOn = 0;
  Frame();
  EXPECT_TRUE(m->groundHitNode.IsNull());
  EXPECT_EQ(m->groundHitNormal, VEC3F_NULL);
  EXPECT_EQ(m->sphereContact, 0);
  EXPECT_EQ(m->collisionOn, 1);
  EXPECT_EQ(m->framePos, node->GetWorldTranslation());
}

TEST_F(CreaturesMoveUpdate, BurningEndsExactlyAtZeroWithItsEndPlayedOnce) {
  MakePlayer(m);
  Frame();
  // Shorter than the frame, so the fire shows and ends in a single update. The time must stop at
  // exactly 0 and not at -0.05, as the end is played when it gets there.
  m->fireRunTime = 0.05f;
  Frame(0.1f);
  EXPECT_EQ(Fire(game.effects),
            (std::vector<std::string>{"play FX_Burn 95", "stop FX_Burn", "play FX_Burn_Stop 95 restart"}));
  EXPECT_EQ(m->fireRunTime, 0.0f);
  game.effects.clear();
  // A further frame at zero must stay silent; otherwise the end effect would restart every frame.
  Frame(0.1f);
  EXPECT_TRUE(Fire(game.effects).empty());

  game.players.clear();
  game.effects.clear();
  // The cached answer has to be forgotten along with the player list, or the mover would still
  // take itself for a player and show its fire.
  m->isPlayerKnown = 0;
  m->fireRunTime = 0.3f;
  Frame(0.1f);
  EXPECT_TRUE(Fire(game.effects).empty()) << "only a player shows its fire";
  // The burning time still runs down for a computer creature, 0.3 - 0.1 = 0.2; only the effects
  // are withheld.
  EXPECT_FLOAT_EQ(m->fireRunTime, 0.2f);
}

TEST_F(CreaturesMoveUpdate, APlayerSplashesInShallowWaterOnlyWhileMoving) {
  MakePlayer(m);
  const struct {
    float speed;
    // Ground flags with the material's number placed from bit 18 up; of the two tried here only
    // number 1 makes the splash.
    uint64_t material;
    const char* effects;
  } cases[] = {
      {0.5f, 1ull << 18, "stop FX_PWATER01|play FX_RWATER01 -1"},
      {0.2f, 1ull << 18, "stop FX_PWATER01|stop FX_RWATER01"},
      {0.5f, 2ull << 18, "stop FX_PWATER01|stop FX_RWATER01"},
  };
  for (const auto& c : cases) {
    // Goes through the setter because that also works out the horizontal speed. 0.5 is enough for
    // a splash and 0.2 is not.
    m->SetVerySmoothEffectiveSpeed(Vec3f(c.speed, 0, 0));
    m->groundFlags = c.material;
    game.effects.clear();
    Frame();
    std::string got;
    // A bar separates the entries, since each one contains spaces itself.
    for (const std::string& e : game.effects) got += (got.empty() ? "" : "|") + e;
    EXPECT_EQ(got, c.effects) << "speed " << c.speed;
  }
}

TEST_F(CreaturesMoveUpdate, TheFramesEventsAreClearedButTheLastingOnes) {
  Frame();
  m->eventFlags = ~0ull;
  Frame();
  // Starting from all ones, what remains is the mask of lasting events. The low half keeps only
  // 0x59E21, while the high half loses only bits 5 and 7. The complement is taken in 32 bits
  // before widening, so it stays within the high half once shifted.
  EXPECT_EQ(m->eventFlags, 0x59E21ull | (static_cast<uint64_t>(~0xA0u) << 32));
  m->ground = 0;
  // One bit from each half that does not last: 0x2 is not part of 0x59E21, and 0x20 is one of the
  // two dropped from the high half.
  m->eventFlags = 0x2ull | (0x20ull << 32);
  Frame();
  EXPECT_EQ(m->eventFlags, 0u) << "cleared in a frame without ground too";
}

TEST_F(CreaturesMoveUpdate, APushAddsItsHorizontalPartToTheSpeed) {
  Frame();
  m->pushVector = Vec3f(1, -7, 2);
  m->SetTotalSpeed(Vec3f(0.5f, -3, 0));
  Frame();
  EXPECT_EQ(m->GetSpeed(), Vec3f(0.5f, -3, 0)) << "without the move flag";
  // The push left waiting by the frame before is applied now: x becomes 0.5 + 1 and z 0 + 2, while
  // y stays at -3 instead of -10.
  m->EnableFlag(MoverHigh(0x2000000));
  Frame();
  EXPECT_EQ(m->GetSpeed(), Vec3f(1.5f, -3, 2));
  EXPECT_EQ(m->totalSpeedCopy, Vec3f(1.5f, -3, 2));
}

TEST_F(CreaturesMoveUpdate, DebugJumpMeasureEndsBackAtTheStartHeight) {
  MakePlayer(m);
  Frame();
  m->StartDebugJumpLength();
  EXPECT_EQ(m->debugJumpStart, node->GetWorldTranslation());
  // The test itself changes only the speed; the sign of its vertical part is what tells rising
  // from falling.
  m->SetTotalSpeed(Vec3f(0, 2, 0));
  Frame();
  EXPECT_EQ(m->debugJumpRising, 1);
  m->SetTotalSpeed(Vec3f(0, -1, 0));
  Frame();
  EXPECT_EQ(m->debugJumpRising, 0) << "past the apex";
  EXPECT_EQ(m->debugJumpActive, 1) << "the apex frame does not end it";
  // Only a frame after the one that saw the apex may end the measure. Otherwise a jump just past
  // its top could be taken for a landing.
  Frame();
  EXPECT_EQ(m->debugJumpActive, 0);
}

// A player over water to fall into (ground kind 3) of depth 1, unless a
// case changes it.
struct WaterCase {
  const char* what;
  MOVE_STATES from;
  // Vertical speed during the tested frame. It decides the raft exits: at -0.04 the creature does
  // not enter yet, at -0.06 it does.
  float vy;
  // Copied to the jump's descending byte, which decides whether a creature already in IMPACTWATER
  // may enter it again.
  uint8_t descending;
  uint64_t ground;
  float depth;
  bool frozen;
  bool player;
  bool enters;
};

TEST_F(CreaturesMoveUpdate, FallingIntoWater) {
  // Kind 3 placed from bit 22 up, which is 0xC00000.
  constexpr uint64_t kWater = 3ull << 22;
  const WaterCase cases[] = {
      {"walking in", WALK, 0, 0, kWater, 1, false, true, true},
      {"other ground", WALK, 0, 0, 4ull << 22, 1, false, true, false},
      {"no depth", WALK, 0, 0, kWater, 0, false, true, false},
      {"interactions frozen", WALK, 0, 0, kWater, 1, true, true, false},
      {"seen by a human", SEENBYHUMAN, 0, 0, kWater, 1, false, true, false},
      {"caught by a human", CAUGHTBYHUMAN, 0, 0, kWater, 1, false, true, false},
      {"jumping off the raft, still rising slowly", RAFTEXITJUMP, -0.04f, 0, kWater, 1, false, true, false},
      {"jumping off the raft, falling", RAFTEXITJUMP, -0.06f, 0, kWater, 1, false, true, true},
      {"double jump off the raft, falling", RAFTEXITDOUBLEJUMP, -0.06f, 0, kWater, 1, false, true, true},
      {"on the raft", RAFT, 0, 0, kWater, 1, false, true, false},
      {"drowning", DROWN, 0, 0, kWater, 1, false, true, false},
      {"already in the water, rising", IMPACTWATER, 0, 0, kWater, 1, false, true, false},
      {"already in the water, past the top", IMPACTWATER, 0, 1, kWater, 1, false, true, true},
      {"a computer creature", WALK, 0, 0, kWater, 1, false, false, false},
  };
  for (const WaterCase& c : cases) {
    SCOPED_TRACE(c.what);
    game.players.clear();
    if (c.player) MakePlayer(m);
    // Makes the mover ask again whether it is a player, as the last case differs from the others
    // in just that.
    m->isPlayerKnown = 0;
    game.frozen = false;
    // With no water below, the settling frame cannot enter it early. The case's ground, depth,
    // freeze and speed are applied only afterwards, so they act in one frame alone.
    m->groundFlags = 0;
    Settle(c.from);
    ASSERT_EQ(m->lastRunState, c.from);
    m->groundFlags = c.ground;
    m->depthValue = c.depth;
    m->jumpDescending = c.descending;
    game.frozen = c.frozen;
    m->SetTotalSpeed(Vec3f(0, c.vy, 0));
    Frame();
    // When IMPACTWATER is entered from itself, this check reads the same whether or not the entry
    // happened; only the last run state below shows the difference. Walking in ends with
    // IMPACTWATER current and WALK still the last state run.
    EXPECT_EQ(m->currentState, c.enters ? IMPACTWATER : c.from);
    // A forced entry restarts even the current state.
    EXPECT_EQ(m->lastRunState, c.enters && c.from == IMPACTWATER ? INVALIDSTATE : c.from);
  }
}

TEST_F(CreaturesMoveUpdate, AFarCreatureAnimatesInLongerSteps) {
  auto* player = Make<PlayAnim_K>("RecordingPlayer_K");
  agent->player = PlayAnim_KHdl(player->GetHandle());
  Frame();
  EXPECT_FLOAT_EQ(player->GetMinUpdateInterval(), 0.03f) << "no current camera";

  Renderer_K renderer;
  Renderer_K* const old = gData.MainRdr;
  // The global renderer now points to a local object, so the old one must be put back before the
  // test returns, or later code would use a dead renderer.
  gData.MainRdr = &renderer;
  // Registered before the first Camera_K is made, since Make goes by the class name.
  scope->cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
  NodeOf("CAM")->SetObject(Make<Camera_K>("Camera_K"));
  renderer.viewports[0].SetCamera(NodeOf("CAM")->GetNodeHdl());
  // The expected intervals follow 0.015 times the square root of the distance, up to 0.1: at 16
  // that is 0.015 * 4 = 0.06, and at 49 it would be 0.105, so the limit applies.
  const struct {
    float at;
    float interval;
  } cases[] = {{1, 0.015f}, {16, 0.06f}, {49, 0.1f}, {400, 0.1f}};
  for (const auto& c : cases) {
    // The camera stands at z = 16, so this z puts the creature exactly the wanted distance in
    // front of it; for 49 it is -33.
    m->SetMyPos(Vec3f(0, 0, 16 - c.at), false, false, false);
    Frame();
    EXPECT_NEAR(player->GetMinUpdateInterval(), c.interval, 1e-6f) << "at " << c.at;
  }
  MakePlayer(m);
  // Set by hand to a value that the distance rule would change, so finding it again shows that a
  // player's frame leaves the interval alone.
  player->SetMinUpdateInterval(0.0f);
  Frame();
  EXPECT_EQ(player->GetMinUpdateInterval(), 0.0f) << "a player animates every frame";
  gData.MainRdr = old;
}

TEST_F(CreaturesMoveUpdate, OnlyTheNearestComputerCreaturesKeepRunning) {
  auto* datas = Make<ObjectDatas_K>("RecordingDatas_K");
  node->SetObjectDatas(ObjectDatas_KHdl(datas->GetHandle()));
  m->Activate();
  agent->classFlags |= 0x20000;
  // The first rank that is too far; 20, used further down, is the last one that keeps running.
  m->distanceRank = 21;
  m->PermanentUpdate(0.01f);
  EXPECT_NE(datas->GetFlags() & 0x2u, 0u) << "its skeleton is no longer drawn";
  // The suspension swaps the bits: 0x20000 goes and 0x40000 comes. While the second is set, a
  // restore has no effect.
  EXPECT_EQ(agent->classFlags & (0x20000u | 0x40000u), 0x40000u);
  EXPECT_FALSE(m->IsActive()) << "suspended";
  agent->Restore();
  EXPECT_FALSE(m->IsActive()) << "a restore is refused while it is far";

  m->distanceRank = 20;
  m->PermanentUpdate(0.01f);
  EXPECT_NE(datas->GetFlags() & 0x2u, 0u) << "nothing until it decides again";
  // A step just longer than the time left makes the timer run out, whatever length it was given,
  // and so forces a new decision.
  m->PermanentUpdate(m->skelTimer + 0.01f);
  EXPECT_EQ(datas->GetFlags() & 0x2u, 0u);
  EXPECT_EQ(agent->classFlags & 0x40000u, 0u);
  EXPECT_FALSE(m->IsActive()) << "the creature mover wakes no one: the engine's clipper restores it";
  agent->Restore();
  EXPECT_TRUE(m->IsActive());

  MakePlayer(m);
  m->distanceRank = 50;
  // An expired timer would make a computer creature decide at once. That it still reads -1
  // afterwards shows a player leaves before the timer is touched.
  m->skelTimer = -1.0f;
  m->PermanentUpdate(0.01f);
  EXPECT_TRUE(m->IsActive()) << "a player is never suspended";
  EXPECT_EQ(m->skelTimer, -1.0f);
}

TEST_F(CreaturesMoveUpdate, FarCreaturesDecideAgainAtStaggeredTimes) {
  std::set<int> tenths;
  for (int i = 0; i < 300; ++i) {
    // Just below zero, so every pass draws a new waiting time even with a step of 0.
    m->skelTimer = -0.001f;
    m->PermanentUpdate(0.0f);
    const float t = m->skelTimer;
    // Counting whole tenths avoids comparing floats in the set: a wait of about 0.3 becomes 3.
    const int n = static_cast<int>(std::lround(t * 10));
    EXPECT_NEAR(t, 0.1f * n, 1e-5f);
    tenths.insert(n);
  }
  EXPECT_EQ(*tenths.begin(), 1);
  EXPECT_EQ(*tenths.rbegin(), 11);
  // With 1 as the lowest and 11 as the highest, eleven different values mean that every tenth from
  // 0.1 to 1.1 s came up; the 300 passes leave ample room for that.
  EXPECT_EQ(tenths.size(), 11u);
}

TEST_F(CreaturesMoveUpdate, CameraPositionWithoutAMainPlayerOrOutsideTheViewportsIsZero) {
  EXPECT_EQ(m->GetCameraPosition(), VEC3F_NULL);
  // An index beyond the viewports must be caught before it is used. Zero is also a possible camera
  // position, so callers cannot tell this answer from a camera at the origin.
  game.mainViewport = 99;
  EXPECT_EQ(m->GetCameraPosition(), VEC3F_NULL);
}


}  // namespace

}  // namespace creaturesmoveupdate_g_test
