// The jump states: the planned jump against its closed form (and the plans
// it refuses), the frame integrators' drift, ceiling and steer rules, the
// take-off's effect and voice, the edge catch a descent gets ready for, and
// the transitions of the plain jump (landing once, the second jump's
// conditions, the way out after landing).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/core/ScriptManager_G.h"
#include "game/creatures/JumpStates.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/RecordingSoundManager.h"

namespace jumpstatestest {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRunSpeed = 1.4f;  // a plain creature's
constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class JumpStates : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    // The ground, and a low ceiling over the middle only.
    ASSERT_NE(Load({MoverBody("C", 1.5f, 0, 0), Slab("GROUND", 0, 2.0f), Slab("CEIL", 1.0f, 0.5f)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    m->isSkelKnown = 1;
    m->isSkel = 1;
    // The plain jump: height 1, length 4, speed 8.
    tunables.Set(1, 1.0f).Set(2, 4.0f).Set(3, 8.0f / kRunSpeed);
  }
  // One frame of the state as the machine runs it; the state it asks for.
  MOVE_STATES Run(MOVE_STATES s, bool first = false) {
    m->currentState = m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
    return m->currentState;
  }
  int Landings() const {
    int n = 0;
    for (const ABC_Message* msg = agent->GetIncomingMessages(); msg; msg = msg->next)
      if (msg->id == 235 && msg->param == -1612.0f) ++n;
    return n;
  }
  void InTheAir() {
    m->DisableFlag(kOnGround);
    m->heightAboveGround = 0.5f;
  }

  TunableScope tunables;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(JumpStates, APlanMatchesTheClosedFormAndARefusedOneStartsNoJump) {
  struct Case {
    float H, L, v, c, d;
    bool planned;
  } cases[] = {
      {1, 4, 8, 0.1f, 0, true},  {1, 4, 8, 0.1f, 1, true},     {2, 3, 6, 0.1f, 0, true},
      {0.5f, 6, 12, 0.3f, -0.5f, true}, {1, 0, 8, 0.1f, 0, false}, {1, 4, 0, 0.1f, 0, false},
      {1, -4, 8, 0.1f, 0, false}, {1, 4, 8, 0.0f, 0, false},   {1, 4, 8, 1.0f, 0, false},
      {kNaN, 4, 8, 0.1f, 0, false},
  };
  tunables.Set(103, 9.0f);  // the running gravity
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.H) + " " + std::to_string(c.L) + " " + std::to_string(c.v);
    m->SetMyPosAndRot(Vec3f(1.5f, 0, 0), QUAT_NULL, false, false, true);
    m->SetTotalSpeed(VEC3F_NULL);
    m->SetRunForce(Vec3f(1, 0, 0));
    PST_TOOLS_DynamicJump(m, c.H, c.L, c.v, c.c, c.d);
    if (!c.planned) {
      EXPECT_EQ(m->jumpStartSpeed, 0.0f) << what;
      EXPECT_EQ(m->totalSpeed.y, 0.0f) << what;
      EXPECT_EQ(m->jumpGravity, 9.0f) << what;
      continue;
    }
    const float T = c.L / c.v;
    EXPECT_NEAR(m->jumpGravity, 8 * c.H / (T * T), 1e-3f) << what;
    EXPECT_NEAR(m->totalSpeed.y, (4 * c.H + c.d) / T, 1e-4f) << what;
    EXPECT_EQ(m->effectiveSpeed.y, m->totalSpeed.y) << what;
    // A unit run force covers the length over the planned time, and the
    // jump comes down at its offset.
    Vec3f at[3];
    PST_TOOLS_GetNextJumpPositions(m, 3, at, 0.5f * T, 0.5f * T);
    EXPECT_NEAR(at[0].y, c.H + 0.5f * c.d, 1e-3f) << what << ": the peak at half time";
    EXPECT_NEAR(at[1].x - 1.5f, c.L, 1e-3f) << what;
    EXPECT_NEAR(at[1].y, c.d, 1e-3f) << what;
  }
  // The example figures.
  PST_TOOLS_DynamicJump(m, 1, 4, 8, 0.1f, 0);
  EXPECT_NEAR(m->jumpGravity, 32.0f, 1e-3f);
  EXPECT_NEAR(m->totalSpeed.y, 8.0f, 1e-5f);
  EXPECT_NEAR(m->jumpDecayTime * -std::log(0.9f) / 0.1f, 0.5f, 1e-5f) << "T = 0.5 s";
  // Frame by frame, a unit run force drifts the same 4 units in 0.5 s.
  float x = 0.0f;
  for (int f = 0; f < 30; ++f) {
    PST_TOOLS_UpdateDynamicJumpSpeed(m, kDt, false, false, false);
    x += m->totalSpeed.x * kDt;
  }
  EXPECT_NEAR(x, 4.0f, 0.02f);
  // A refused plan is reported (once a creature).
  EXPECT_TRUE(scope->ConsoleSaid("not planned"));
  EXPECT_EQ(m->jumpPlanReported, 1);
}

TEST_F(JumpStates, APlayerStopsDriftingBelowAThirdOfItsRunSpeedAndStopsRisingAtACeiling) {
  MakePlayer(m);
  struct Case {
    float x, force;
    bool drifts;
    float vy;  // after one frame from a rise of 8
  } cases[] = {
      {1.5f, 1.0f, true, 8.0f - 32 * kDt},
      {1.5f, 0.05f, false, 8.0f - 32 * kDt},
      {0.0f, 1.0f, true, -0.1f},  // under the ceiling
  };
  for (const Case& c : cases) {
    m->SetMyPosAndRot(Vec3f(c.x, 0, 0), QUAT_NULL, false, false, true);
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_DynamicJump(m, 1, 4, 8, 0.1f, 0);
    m->SetRunForce(Vec3f(c.force, 0, 0));
    PST_TOOLS_UpdateDynamicJumpSpeed(m, kDt, false, false, false);
    EXPECT_EQ(m->totalSpeed.x != 0.0f, c.drifts) << c.x << " " << c.force;
    EXPECT_NEAR(m->totalSpeed.y, c.vy, 1e-4f) << c.x << " " << c.force;
  }
  // A slow fall never drops faster than 0.1.
  m->SetTotalSpeed(Vec3f(0, -1, 0));
  PST_TOOLS_UpdateDynamicJumpSpeed(m, kDt, false, false, true);
  EXPECT_FLOAT_EQ(m->totalSpeed.y, -0.1f);
}

TEST_F(JumpStates, TheDashJumpsStickBendsItMoreTheLongerItLasts) {
  for (float inState : {0.1f, 1.0f, 3.0f}) {
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_DynamicJump(m, 1, 4, 8, 0.1f, 0);
    m->SetTotalSpeed(Vec3f(0, m->totalSpeed.y, 1));
    m->SetRunForce(Vec3f(1, 0, 0));
    m->timeInState = inState;
    m->currentAnim = 247;
    Run(DASHJUMP);
    const float steer = std::min(5.0f * inState, 10.0f);
    EXPECT_NEAR(m->totalSpeed.x / m->totalSpeed.z, steer * kDt, 1e-4f) << inState;
  }
}

TEST_F(JumpStates, TheJumpLandsOnceAndItsSecondJumpNeedsANewPressADescentAndHeight) {
  EXPECT_EQ(Run(JUMP, true), JUMP);
  EXPECT_EQ(m->currentAnim, 36);
  EXPECT_NEAR(m->totalSpeed.y, 8.0f - 32 * kDt, 1e-3f) << "planned from the tunables, then a frame of it";

  struct Case {
    const char* what;
    bool ability, descending;
    float pressedAt;  // into the jump; -1 at its start
    float height;
    MOVE_STATES next;
  } cases[] = {
      {"a new press while descending, high enough", true, true, 0.1f, 0.5f, DOUBLEJUMP},
      {"the press that started the jump", true, true, -1, 0.5f, JUMP},
      {"a press within 0.05 s of the start", true, true, 0.03f, 0.5f, JUMP},
      {"still rising", true, false, 0.1f, 0.5f, JUMP},
      {"too near the ground", true, true, 0.1f, 0.3f, JUMP},
      {"no double jump", false, true, 0.1f, 0.5f, JUMP},
  };
  for (const Case& c : cases) {
    game.doubleJump = c.ability;
    InTheAir();
    m->heightAboveGround = c.height;
    m->currentAnim = 36;
    m->timeInState = 0.4f;
    m->jumpDescending = c.descending;
    m->stateByte = c.descending;
    m->effectiveSpeed = Vec3f(0, 1, 0);
    command.buttons[PCommand_K::JUMP].timeSincePress = c.pressedAt < 0 ? 0.4f : 0.4f - c.pressedAt;
    EXPECT_EQ(Run(JUMP), c.next) << c.what;
  }

  // Landing: not in the first 0.1 s; then once, with its event.
  game.doubleJump = false;
  m->jumpLanded = 0;
  m->currentAnim = 36;
  m->EnableFlag(kOnGround);
  m->timeInState = 0.05f;
  EXPECT_EQ(Run(JUMP), JUMP);
  EXPECT_EQ(Landings(), 0);
  m->timeInState = 0.3f;
  EXPECT_EQ(Run(JUMP), JUMP);
  EXPECT_EQ(Landings(), 1);
  EXPECT_EQ(m->currentAnim, 37);
  EXPECT_EQ(m->landingAnim, 37);
  // Landed: the stick walks on, else it waits out the landing.
  m->SetRunForce(Vec3f(0.5f, 0, 0));
  EXPECT_EQ(Run(JUMP), WALK);
  m->SetRunForce(VEC3F_NULL);
  m->DisableFlag(kOnGround);
  EXPECT_EQ(Run(JUMP), WAIT);
  EXPECT_EQ(Landings(), 1) << "once a jump";
  m->isLeaving = 1;
  CreaturesMove_G::GetStateFuncTab().funcs[JUMP](m, kDt, command);
  EXPECT_EQ(m->landingAnim, 0);
}

// The take-off plays "FX_Jump" turned onto the ground it leaves; a player's
// jump voice (sound 90 at a pitch of 0.7 to 1.2) comes only while the game
// switches it on, after the jump's own sound.
TEST_F(JumpStates, TheTakeOffFacesTheGroundAndAPlayersVoiceComesOnlyWhenSwitchedOn) {
  auto* sm = new ScriptManager_G();
  ABC_ScriptManager* kept = gData.ScriptMgr;
  struct Case {
    MOVE_STATES state;
    bool player, voiceOn, voice;
  } cases[] = {
      {JUMP, true, true, true},  {JUMP, true, false, false},      {JUMP, false, true, false},
      {DASHJUMP, true, true, true}, {DASHJUMP, false, false, false},
  };
  const Vec3f slope = Vec3f(0.5f, 1.0f, 0.0f) * (1.0f / std::sqrt(1.25f));
  for (const Case& c : cases) {
    const std::string what = std::string(g_StateInfos[c.state].name) + (c.player ? " player" : " creature") +
                             (c.voiceOn ? " voice on" : " voice off");
    SetPlayer(m, c.player);
    sm->SetJumpVoice(c.voiceOn);
    m->keptGroundNormal = slope;
    game.effects.clear();
    RecordingSoundManager sounds;
    gData.ScriptMgr = sm;
    Run(c.state, true);
    gData.ScriptMgr = kept;
    std::vector<long> played;
    float pitch = -1.0f;
    for (const RecordingSoundManager::Call& call : sounds.calls) {
      if (call.op == "play") played.push_back(call.soundId);
      if (call.op == "pitch" && call.soundId == 90) pitch = call.value;
    }
    const std::vector<long> want = c.voice ? std::vector<long>{11, 90} : std::vector<long>{11};
    EXPECT_EQ(played, want) << what;
    if (c.voice) {
      EXPECT_GE(pitch, 0.7f) << what;
      EXPECT_LT(pitch, 1.2f) << what;
    }
    ASSERT_EQ(game.effects.size(), 1u) << what;
    EXPECT_EQ(game.effects[0], "orient FX_Jump restart") << what;
    ExpectVecNear(game.orientedBy * VEC3F_UP, slope, what.c_str());
  }
  delete sm;
}

// A player coming down in a jump is ready to catch an edge: the engine
// mover gets the grab parameters 79 and 75 and the catch bit; rising, or
// once it plays its landing, the bit is cleared.
TEST_F(JumpStates, AComingDownPlayerIsReadyToCatchAnEdge) {
  constexpr uint64_t kGrabReady = MoverLow(0x200000);
  MakePlayer(m);
  Run(JUMP, true);
  InTheAir();
  m->timeInState = 0.05f;
  Run(JUMP);
  EXPECT_FALSE(m->HasFlag(kGrabReady)) << "rising";
  m->jumpDescending = 1;
  Run(JUMP);
  EXPECT_TRUE(m->HasFlag(kGrabReady));
  EXPECT_EQ(m->GetGrabParam(0), 79);
  EXPECT_EQ(m->GetGrabParam(1), 75);
  m->currentAnim = 37;
  Run(JUMP);
  EXPECT_FALSE(m->HasFlag(kGrabReady)) << "landing";
}

TEST_F(JumpStates, TheDoubleAndTheFreeingJumpsStartFromTheirOwnTunables) {
  tunables.Set(4, 0.5f).Set(5, 2.0f).Set(6, 4.0f / kRunSpeed);
  tunables.Set(25, 0.25f).Set(26, 1.0f).Set(27, 2.0f / kRunSpeed);
  struct Case {
    MOVE_STATES state;
    float vy;  // (4 H) / (L / v)
    long anim;
  } cases[] = {{DOUBLEJUMP, 4 * 0.5f / 0.5f, 38}, {DEGAGJUMP, 4 * 0.25f / 0.5f, 36}};
  for (const Case& c : cases) {
    game.effects.clear();
    m->SetTotalSpeed(VEC3F_NULL);
    EXPECT_EQ(Run(c.state, true), c.state);
    EXPECT_NEAR(m->totalSpeed.y, c.vy, 1e-4f) << g_StateInfos[c.state].name;
    EXPECT_EQ(m->currentAnim, c.anim);
    for (const std::string& e : game.effects)
      EXPECT_EQ(e.find("FX_DoubleJump"), std::string::npos) << "no skeleton of more than 70 bones";
  }
  // The freeing jump lands with its sound and message, then waits out its landing.
  m->EnableFlag(kOnGround);
  m->timeInState = 0.2f;
  EXPECT_EQ(Run(DEGAGJUMP), DEGAGJUMP);
  EXPECT_EQ(m->currentAnim, 37);
  EXPECT_EQ(Landings(), 1);
  m->DisableFlag(kOnGround);
  EXPECT_EQ(Run(DEGAGJUMP), WAIT);
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL) << "the landing holds it still";
}

// The freeing jump's direction is drawn in world axes, not away from what
// wedged the creature: a wall on that side is jumped at, and the next
// freeing jump tries again.
TEST_F(JumpStates, TheFreeingJumpKeepsToTheQuadrantBetweenPlusXAndPlusZ) {
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Run(DEGAGJUMP, true), DEGAGJUMP);
    EXPECT_GT(m->jumpDirection.x, 0.0f);
    EXPECT_GT(m->jumpDirection.z, 0.0f);
    EXPECT_NEAR(m->jumpDirection.y, 0.0f, 1e-6f);
    EXPECT_NEAR(m->jumpDirection.GetNorm(), 1.0f, 1e-5f);
  }
}

}  // namespace

}  // namespace jumpstatestest
