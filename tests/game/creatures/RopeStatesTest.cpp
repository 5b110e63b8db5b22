// The rope and beam states on rope doubles: walking past the ends of open,
// closed and blocked ropes and beams, the world test a step makes (and that
// "NOCOLLIDE" skips), the balance from a seeded start (its growth, the stick,
// frozen interactions, the near-fall and the settling), the stick's
// thresholds on a rope and on a beam, the U-turn's single balance update,
// the landings, a rope that stops answering, and catching ropes and beams in
// flight with the use button held.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Random_K.h"
#include "game/creatures/BeamRunStates.h"
#include "game/creatures/RopeStates.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/RopeKit.h"

namespace ropestatestest {

namespace {

constexpr float kDt = 0.1f;
// The tunables: lean growth, stick gain, near-fall lean, rope walking speed,
// balancing lean, beam walking speed.
constexpr float kGrowth = 1.0f, kGain = 2.0f, kNearFall = 0.6f, kRopeSpeed = 2.0f, kBalance = 0.3f,
                kBeamSpeed = 3.0f;
constexpr uint64_t kClinging = MoverLow(0x200000);

const char* Name(MOVE_STATES s) { return g_StateInfos[s].name; }

class RopeStates : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    // A block the rope runs into: x 4.5 to 5.5, y 2 to 3.
    MoverLodSpec block = Slab("BLOCK", 3.0f, 0.5f);
    block.x = 5.0f;
    ASSERT_NE(Load({MoverBody("C", 0, 2, 0), block}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    m->isSkelKnown = 1;
    m->isSkel = 1;
    tunables.Set(181, kGrowth).Set(182, kGain).Set(183, kNearFall).Set(184, kRopeSpeed).Set(185, kBalance);
    tunables.Set(180, kBeamSpeed);
    line.radius = 0.0f;
    loop.radius = 0.0f;
    services.ropes = {&line};
  }
  // One frame of the state as the machine runs it; the state it asks for.
  MOVE_STATES Run(MOVE_STATES s, bool first = false) {
    m->currentState = m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
    return m->currentState;
  }
  void Leave(MOVE_STATES s) {
    m->isLeaving = 1;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
    m->isLeaving = 0;
  }
  // On the rope at the abscissa, facing along dir.
  void On(CreatureRope_G& rope, float abscissa, const Vec3f& dir) {
    m->SetCurrentRope(&rope);
    m->ropeAbscissa = abscissa;
    m->ropeHangOffset = 0.0f;
    ColRopeInfo_G at;
    ASSERT_TRUE(rope.GetRopePos(abscissa, at, 0.0f));
    m->SetMyPos(at.point, false, false, true);
    m->SetMyPositionToFaceNow(at.point + dir, false, false);
  }
  void ExpectFellOff(const std::string& what) {
    EXPECT_EQ(m->currentState, FALL) << what;
    EXPECT_EQ(m->currentRope, nullptr) << what;
    EXPECT_EQ(m->ropeGrabDelay, 0.3f) << what;
    EXPECT_EQ(m->totalSpeed, Vec3f(0, -0.8f, 0)) << what;
  }

  TunableScope tunables;
  RopeServices services;
  PolylineRope line{{Vec3f(0, 2, 0), Vec3f(10, 2, 0)}};
  // A square of side 10, closed on itself.
  PolylineRope loop{{Vec3f(0, 2, 0), Vec3f(10, 2, 0), Vec3f(10, 2, 10), Vec3f(0, 2, 10)}, true};
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(RopeStates, WalkingPastAnEndWrapsOnAClosedRopeStopsAtABlockedOneAndFallsOffAnOpenOne) {
  struct Case {
    const char* what;
    bool closed, blockStart, blockEnd, beam;
    float from;
    bool forward;
    float to;  // the abscissa after the step; -1: fell off
  } cases[] = {
      {"open rope, past its end", false, false, false, false, 0.995f, true, -1},
      {"open rope, past its start", false, false, false, false, 0.005f, false, -1},
      {"blocked end", false, false, true, false, 0.995f, true, 1.0f},
      {"blocked end, past the open start", false, false, true, false, 0.005f, false, -1},
      {"blocked start", false, true, false, false, 0.005f, false, 0.0f},
      {"closed rope, past its end", true, false, false, false, 0.999f, true, 0.004f},
      {"closed rope, past its start", true, false, false, false, 0.001f, false, 0.996f},
      {"open beam", false, false, false, true, 0.995f, true, -1},
      {"blocked beam", false, false, true, true, 0.995f, true, 1.0f},
      {"closed beam", true, false, false, true, 0.999f, true, 0.0065f},
  };
  for (const Case& c : cases) {
    PolylineRope& rope = c.closed ? loop : line;
    rope.blockAtStart = c.blockStart;
    rope.blockAtEnd = c.blockEnd;
    rope.canFall = c.beam ? 0 : 1;
    ColRopeInfo_G at;
    ASSERT_TRUE(rope.GetRopePos(c.from, at, 0.0f));
    On(rope, c.from, at.tangent * (c.forward ? 1.0f : -1.0f));
    m->SetRunForce(at.tangent * (c.forward ? 1.0f : -1.0f));
    m->ropeLeanAngle = 0.0f;
    const MOVE_STATES walk = c.beam ? WALKBEAMRUN : WALKROPE;
    Run(walk);
    if (c.to < 0.0f) {
      ExpectFellOff(c.what);
      continue;
    }
    EXPECT_EQ(m->currentState, walk) << c.what;
    EXPECT_NEAR(m->ropeAbscissa, c.to, 1e-4f) << c.what;
    ASSERT_TRUE(rope.GetRopePos(m->ropeAbscissa, at, 0.0f));
    ExpectVecNear(m->GetPos(0), at.point, c.what);
    // One step more, held against a block, stays at the end.
    if (c.blockEnd || c.blockStart) {
      Run(walk);
      EXPECT_EQ(m->ropeAbscissa, c.to) << c.what;
    }
  }
}

TEST_F(RopeStates, AStepIntoTheWorldIsRefusedUnlessTheRopeIsSetNoCollide) {
  for (bool noCollide : {false, true}) {
    line.noCollide = noCollide;
    On(line, 0.2f, Vec3f(1, 0, 0));
    m->SetRunForce(Vec3f(1, 0, 0));
    for (int f = 0; f < 15; ++f) {
      m->ropeLeanAngle = 0.0f;
      Run(WALKBEAMRUN);
      // Each refused step leaves the creature out of the world until its
      // next update puts it back, as the update would.
      m->CollisionOn();
    }
    if (noCollide)
      EXPECT_GT(m->GetPos(0).x, 6.0f) << "through the block";
    else
      EXPECT_LT(m->GetPos(0).x, 4.5f) << "stopped at the block";
    EXPECT_EQ(m->currentState, WALKBEAMRUN);
  }
}

TEST_F(RopeStates, AnUprightLandingLeansToARandomSideAndTheLeanGrowsToTheNearFall) {
  bool sides[2] = {false, false};
  for (long seed = 1; seed < 50 && !(sides[0] && sides[1]); ++seed) {
    InitRandom(seed);
    const bool positive = Random() > 0.5f;
    InitRandom(seed);
    On(line, 0.5f, Vec3f(1, 0, 0));
    m->SetRunForce(VEC3F_NULL);
    m->ropeLeanAngle = 0.0f;
    Run(WAITROPE, true);
    sides[positive] = true;
    EXPECT_FLOAT_EQ(m->ropeLeanAngle, (positive ? 0.08f : -0.08f) * (1.0f + kDt * kGrowth)) << seed;
    // At rest the lean grows by itself, step by step as e^(P181 t), until
    // it passes the near-fall lean.
    float t = kDt;
    while (m->currentState == WAITROPE && t < 10.0f) {
      Run(WAITROPE);
      t += kDt;
    }
    ASSERT_EQ(m->currentState, FALLAGGRIPROPE) << seed;
    EXPECT_GT(std::fabs(m->ropeLeanAngle), kNearFall);
    const float continuous = std::log(kNearFall / 0.08f) / kGrowth;
    const float stepwise = std::ceil(std::log(kNearFall / 0.08f) / std::log(1.0f + kDt * kGrowth)) * kDt;
    EXPECT_NEAR(t, stepwise, 1e-3f) << seed;
    EXPECT_NEAR(t, continuous, 0.15f * continuous) << seed;
    Run(FALLAGGRIPROPE, true);
    EXPECT_EQ(m->currentAnim, positive ? 72 : 73) << seed;
  }
  EXPECT_TRUE(sides[0] && sides[1]) << "both sides drawn";
  // The near-fall settles the lean back to exactly upright.
  m->currentState = FALLAGGRIPROPE;
  for (int f = 0; f < 200 && m->ropeLeanAngle != 0.0f; ++f) {
    const float before = m->ropeLeanAngle;
    UpdateAnglePenche(m, kDt, false, true);
    if (m->ropeLeanAngle != 0.0f) {
      EXPECT_NEAR(m->ropeLeanAngle, before * std::pow(1.2f, -kDt / 0.033f), 1e-6f);
    }
  }
  EXPECT_EQ(m->ropeLeanAngle, 0.0f);
  EXPECT_EQ(m->currentState, FALLAGGRIPROPE) << "settling never nearly falls";
}

TEST_F(RopeStates, FrozenInteractionsStopTheGrowthButTheStickStillMovesTheLeanToANearFall) {
  game.frozen = true;
  On(line, 0.5f, Vec3f(1, 0, 0));
  m->ropeLeanAngle = 0.2f;
  m->SetRunForce(VEC3F_NULL);
  Run(WAITROPE);
  EXPECT_FLOAT_EQ(m->ropeLeanAngle, 0.2f) << "no growth";
  // The stick sideways, towards up x the facing: it pushes the lean, more
  // the further the creature leans.
  const Vec3f side = VEC3F_UP ^ Vec3f(1, 0, 0);
  m->SetRunForce(side);
  float lean = 0.2f;
  for (int f = 0; f < 20 && m->currentState == WAITROPE; ++f) {
    Run(WAITROPE);
    lean += kDt * (1.0f + lean * kGain);
    if (m->currentState == WAITROPE) {
      EXPECT_NEAR(m->ropeLeanAngle, lean, 1e-5f) << f;
    }
  }
  EXPECT_EQ(m->currentState, FALLAGGRIPROPE) << "nearly falls all the same";
  EXPECT_EQ(m->ropeAbscissa, 0.5f) << "a sideways stick does not walk";
  // The up direction leans about the facing by the lean.
  On(line, 0.5f, Vec3f(1, 0, 0));
  m->SetRunForce(VEC3F_NULL);
  m->ropeLeanAngle = 0.3f;
  Run(WAITROPE);
  ExpectVecNear(m->groundUp, Vec3f(0, std::cos(0.3f), -std::sin(0.3f)), "leaning", 2e-3f);
  EXPECT_EQ(m->GetGroundNormal(), m->groundUp);
  EXPECT_EQ(m->keptGroundNormal, m->groundUp);
}

TEST_F(RopeStates, TheStickWalksOrTurnsOnlyPastItsThresholdsWhichABeamSetsLowerForTheTurn) {
  struct Case {
    float d;  // the stick along the facing, the rest sideways
    MOVE_STATES rope, beam;
  } cases[] = {
      {0.72f, WALKROPE, WALKBEAMRUN}, {0.70f, WAITROPE, WAITBEAMRUN}, {0.0f, WAITROPE, WAITBEAMRUN},
      {-0.49f, WAITROPE, WAITBEAMRUN}, {-0.6f, WAITROPE, UTURNBEAMRUN}, {-0.79f, WAITROPE, UTURNBEAMRUN},
      {-0.81f, UTURNROPE, UTURNBEAMRUN},
  };
  game.frozen = true;  // the lean stays small
  for (const Case& c : cases) {
    for (bool beam : {false, true}) {
      line.canFall = beam ? 0 : 1;
      On(line, 0.5f, Vec3f(1, 0, 0));
      m->ropeLeanAngle = 0.0f;
      const Vec3f side(0, 0, 1);
      m->SetRunForce(Vec3f(c.d, 0, 0) + side * std::sqrt(1.0f - c.d * c.d));
      EXPECT_EQ(Run(beam ? WAITBEAMRUN : WAITROPE), beam ? c.beam : c.rope) << c.d << (beam ? " beam" : " rope");
      EXPECT_EQ(m->ropeAbscissa, 0.5f) << "the wait itself does not walk";
    }
  }
  // A short push does nothing.
  line.canFall = 1;
  m->SetRunForce(Vec3f(0.5f, 0, 0));
  EXPECT_EQ(Run(WAITROPE), WAITROPE);
}

TEST_F(RopeStates, ABeamStandsTheCreaturePerpendicularToItsSlopeWhateverTheStickAndOnlyAJumpOffLetsItCling) {
  PolylineRope slope{{Vec3f(0, 2, 0), Vec3f(8, 8, 0)}};
  slope.canFall = 0;
  slope.radius = 0.0f;
  const Vec3f t(0.8f, 0.6f, 0), upright(-0.6f, 0.8f, 0);
  On(slope, 0.5f, Vec3f(1, 0, 0));
  m->EnableFlag(kClinging);
  // Hard sideways, frame after frame, with a lean that would grow fast on a
  // rope.
  tunables.Set(181, 50.0f);
  m->SetRunForce(Vec3f(0, 0, 1));
  for (int f = 0; f < 30; ++f) {
    ASSERT_EQ(Run(WAITBEAMRUN, f == 0), WAITBEAMRUN) << f;
    ExpectVecNear(m->groundUp, upright, "upright on the slope");
  }
  EXPECT_EQ(m->ropeLeanAngle, 0.0f);
  EXPECT_FALSE(m->HasFlag(kClinging)) << "cleared while on the beam";
  // Walked off its end, the creature falls without clinging; jumped off, it
  // may catch a ledge again.
  m->SetRunForce(t);
  for (int f = 0; f < 100 && (m->currentState == WAITBEAMRUN || m->currentState == WALKBEAMRUN); ++f)
    Run(m->currentState, false);
  ExpectFellOff("walked off the beam");
  EXPECT_FALSE(m->HasFlag(kClinging));
  On(slope, 0.5f, Vec3f(1, 0, 0));
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(WALKBEAMRUN, true), JUMP) << "from the first frame on";
  EXPECT_TRUE(m->HasFlag(kClinging));
  EXPECT_EQ(m->currentRope, nullptr);
}

TEST_F(RopeStates, AUTurnOnARopeOrABeamReversesFacingAndOnARopeItsLeanBalancedOnItsFirstFrameOnly) {
  On(line, 0.5f, Vec3f(1, 0, 0));
  m->SetRunForce(VEC3F_NULL);
  m->ropeLeanAngle = 0.2f;
  Run(UTURNROPE, true);
  Vec3f h;
  m->GetPersoHDir(h);
  ExpectVecNear(h, Vec3f(-1, 0, 0), "turned round");
  EXPECT_FLOAT_EQ(m->ropeLeanAngle, -0.2f * (1.0f + kDt * kGrowth)) << "reversed, then one balance update";
  const float lean = m->ropeLeanAngle;
  for (int f = 0; f < 5; ++f) Run(UTURNROPE);
  EXPECT_EQ(m->ropeLeanAngle, lean) << "no more balance during the turn";
  Leave(UTURNROPE);
  EXPECT_EQ(m->keepGroundNormal, 0);
  EXPECT_EQ(m->tiltToGround, 0.0f);

  // On a beam the turn reverses the facing as well, so the stick pulled
  // back walks the hero back.
  On(line, 0.5f, Vec3f(1, 0, 0));
  Run(UTURNBEAMRUN, true);
  m->GetPersoHDir(h);
  ExpectVecNear(h, Vec3f(-1, 0, 0), "turned round on a beam");
}

TEST_F(RopeStates, AJumpLandingHopsOntoTheRopeAndEndsThereAskingForTheMoveDialogue) {
  MakePlayer(m);
  On(line, 0.5f, Vec3f(1, 0, 0));
  const Vec3f point = m->GetPos(0);
  m->SetMyPos(point + Vec3f(-1, 0.5f, 0), false, false, true);
  m->SetTotalSpeed(Vec3f(2, -1, 0));
  m->timeInState = 0.0f;
  EXPECT_EQ(Run(LANDROPEJUMP, true), LANDROPEJUMP);
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
  ExpectVecNear(m->GetPos(0), point + Vec3f(-1, 0.5f, 0), "the hop starts where it was");
  m->timeInState = m->linkDuration + 0.01f;
  EXPECT_EQ(Run(LANDROPEJUMP), LANDROPEJUMPEND);
  ExpectVecNear(m->GetPos(0), point, "on the rope point");
  game.effects.clear();
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(LANDROPEJUMPEND, true), WAITROPE) << "no jump on the first frame (the landing has no clip)";
  EXPECT_EQ(game.effects, std::vector<std::string>{"dialog CONTEXT_MOVE"});
  EXPECT_EQ(Run(LANDROPEJUMPEND), JUMP);
  EXPECT_EQ(m->currentRope, nullptr) << "jumping drops the rope";
}

TEST_F(RopeStates, ARopeThatStopsAnsweringDropsTheCreatureFromEveryRopeAndBeamState) {
  const MOVE_STATES states[] = {LANDROPE,    LANDROPEJUMPEND, LANDROPEJUMP, AGGRIPROPE,         UPAGGRIPROPE,
                                WAITROPE,    UTURNROPE,       WALKROPE,     FALLAGGRIPROPE,     LANDBEAMRUN,
                                LANDBEAMRUNJUMPEND, LANDBEAMRUNJUMP, WAITBEAMRUN, WALKBEAMRUN, UTURNBEAMRUN};
  for (MOVE_STATES s : states) {
    for (bool bound : {true, false}) {
      On(line, 0.5f, Vec3f(1, 0, 0));
      m->SetRunForce(Vec3f(1, 0, 0));
      if (bound)
        m->ropeAbscissa = 1.5f;
      else
        m->SetCurrentRope(nullptr);
      for (bool first : {true, false}) {
        if (bound) {
          m->SetCurrentRope(&line);
          m->ropeAbscissa = 1.5f;
        }
        Run(s, first);
        ExpectFellOff(std::string(Name(s)) + (bound ? " out of the rope" : " on no rope") + (first ? ", first" : ""));
      }
    }
  }
  // A rope too short to walk along is never bound.
  PolylineRope dot{{Vec3f(0, 2, 0), Vec3f(0, 2, 0)}};
  m->SetCurrentRope(&dot);
  EXPECT_EQ(m->currentRope, nullptr);
}

TEST_F(RopeStates, HoldingUseAPlayerCatchesARopeOrBeamFromAJumpOrAFallButNoJumpCatchesOneJustAfterWalkingOff) {
  MakePlayer(m);
  game.rope = true;
  game.height = 0.4f;
  PolylineRope beam{{Vec3f(0, 2, 5), Vec3f(10, 2, 5)}};
  beam.canFall = 0;
  beam.radius = 0.0f;
  services.ropes = {&line, &beam};
  struct Case {
    const char* what;
    Vec3f at;
    bool jumping, use;
    float delay;
    MOVE_STATES next;
    float hang;  // in heights
  } cases[] = {
      {"jumping down onto the rope", Vec3f(4, 2.2f, 0), true, true, -1, LANDROPEJUMP, 1.0f},
      {"jumping down onto the beam", Vec3f(4, 2.2f, 5), true, true, -1, LANDBEAMRUNJUMP, 1.1f},
      {"without the use button", Vec3f(4, 2.2f, 0), true, false, -1, JUMP, 0},
      {"the rope too high above", Vec3f(4, 1.95f, 0), true, true, -1, JUMP, 0},
      {"just after walking off", Vec3f(4, 2.2f, 0), true, true, 0.3f, JUMP, 0},
      {"falling onto the rope", Vec3f(4, 2.05f, 0), false, true, 0.3f, LANDROPE, 1.0f},
      {"falling under the rope", Vec3f(4, 1.88f, 0), false, true, -1, AGGRIPROPE, 1.0f},
      {"falling onto the beam", Vec3f(4, 2.05f, 5), false, true, -1, LANDBEAMRUN, 1.1f},
  };
  for (const Case& c : cases) {
    m->ForceCurrentState(c.jumping ? JUMP : FALL);
    m->lastRunState = m->currentState;
    m->jumpDescending = 1;
    m->jumpStartSpeed = 0.0f;
    m->jumpGravity = 0.0f;
    m->SetMyPos(c.at, false, false, true);
    m->SetTotalSpeed(Vec3f(0, -1, 0));
    m->ropeGrabDelay = c.delay;
    command.buttons[PCommand_K::CONTEXT_USE].held = c.use;
    m->Update_Rat(kDt, command);
    EXPECT_EQ(m->currentState, c.next) << c.what << ": " << Name(m->currentState);
    if (c.next == JUMP) {
      EXPECT_EQ(m->currentRope, nullptr) << c.what;
      continue;
    }
    EXPECT_EQ(m->currentRope, c.at.z > 1 ? static_cast<CreatureRope_G*>(&beam) : &line) << c.what;
    EXPECT_NEAR(m->ropeAbscissa, 0.4f, 1e-5f) << c.what;
    EXPECT_FLOAT_EQ(m->ropeHangOffset, c.hang * game.height) << c.what;
  }
  // The delay runs out with the frames; then a jump catches again.
  m->ForceCurrentState(JUMP);
  m->lastRunState = JUMP;
  m->jumpDescending = 1;
  m->SetMyPos(Vec3f(4, 2.2f, 0), false, false, true);
  m->ropeGrabDelay = 0.25f;
  int frames = 0;
  while (m->currentState == JUMP && frames < 10) {
    m->Update_Rat(kDt, command);
    ++frames;
  }
  EXPECT_EQ(m->currentState, LANDROPEJUMP);
  EXPECT_EQ(frames, 3) << "two frames of 0.1 s leave 0.05 s of the delay";
  // A busy state catches nothing.
  m->ForceCurrentState(CARRYSTART);
  m->lastRunState = CARRYSTART;
  m->SetTotalSpeed(Vec3f(0, -1, 0));
  m->SetMyPos(Vec3f(4, 2.05f, 0), false, false, true);
  m->Update_Rat(kDt, command);
  EXPECT_EQ(m->currentState, CARRYSTART);
}

TEST_F(RopeStates, AMissionPutsThePlayerOnTheNearestRopeOrBeamWithinReachInItsWaitAfresh) {
  PolylineRope beam{{Vec3f(0, 2, 6), Vec3f(10, 2, 6)}};
  beam.canFall = 0;
  services.ropes = {&line, &beam};
  struct Case {
    Vec3f at;
    CreatureRope_G* rope;
    MOVE_STATES state;
  } cases[] = {
      {Vec3f(3, 0, 1), &line, WAITROPE}, {Vec3f(7, 0, 5), &beam, WAITBEAMRUN}, {Vec3f(3, 0, 30), nullptr, WALK}};
  for (const Case& c : cases) {
    m->SetCurrentRope(nullptr);
    m->currentState = m->lastRunState = WALK;
    m->ropeHangOffset = 1.0f;
    m->ropeLeanAngle = 0.3f;
    m->SetMyPos(c.at, false, false, true);
    EXPECT_EQ(m->ForcePlayerOnNearestRope(), 1);
    EXPECT_EQ(m->currentRope, c.rope) << c.at.z;
    EXPECT_EQ(m->currentState, c.state) << c.at.z;
    if (!c.rope) {
      EXPECT_EQ(m->lastRunState, WALK) << "nothing changes out of reach";
      continue;
    }
    EXPECT_EQ(m->lastRunState, INVALIDSTATE) << "entered afresh";
    EXPECT_NEAR(m->ropeAbscissa, c.at.x / 10.0f, 1e-5f);
    EXPECT_EQ(m->ropeHangOffset, 0.0f);
    EXPECT_EQ(m->ropeLeanAngle, 0.0f);
  }
}

// The landings timed by their animations.
TEST(RopeLandings, ABeamLandingGlidesForItsAnimationAndMayBeCutShortOnlyOnItsTarget) {
  AnimatedCreature c({{79, 0.5f}, {65, 0.4f}, {77, 1.0f}});
  ASSERT_TRUE(c.Ready());
  CreaturesMove_G* m = c.m;
  PolylineRope beam{{Vec3f(0, 2, 0), Vec3f(10, 2, 0)}};
  beam.radius = 0.0f;
  beam.canFall = 0;
  PCommand_K command;
  const auto run = [&](MOVE_STATES s, bool first) {
    m->currentState = m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, 0.1f, command);
    return m->currentState;
  };
  m->SetCurrentRope(&beam);
  m->ropeAbscissa = 0.5f;
  m->SetMyPos(Vec3f(5, 3, 0), false, false, true);
  m->SetRunForce(Vec3f(1, 0, 0));
  command.buttons[PCommand_K::JUMP].pressed = 1;
  // At rest, the glide takes the landing's 0.5 s: stick and jump wait for it.
  for (float t : {0.0f, 0.2f, 0.45f}) {
    m->timeInState = t;
    EXPECT_EQ(run(LANDBEAMRUN, t == 0.0f), LANDBEAMRUN) << t;
    ExpectVecNear(m->GetPos(0), Vec3f(5, 3.0f - t / 0.5f, 0), "gliding");
  }
  m->timeInState = 0.5f;
  EXPECT_EQ(run(LANDBEAMRUN, false), WAITBEAMRUN) << "a push longer than 0.9 on the target";
  m->SetRunForce(Vec3f(0.85f, 0, 0));
  EXPECT_EQ(run(LANDBEAMRUN, false), JUMP) << "else the jump";
  EXPECT_TRUE(m->HasFlag(kClinging)) << "jumping off a beam lets ledges be caught";
  // After a jump landing a push of 0.5 is enough.
  m->SetCurrentRope(&beam);
  m->SetRunForce(Vec3f(0.6f, 0, 0));
  command.buttons[PCommand_K::JUMP].pressed = 0;
  EXPECT_EQ(run(LANDBEAMRUNJUMPEND, true), WAITBEAMRUN);
  // Leaving the landing by any way asks for the move dialogue.
  RecordingGameServices_G game;
  for (float push : {1.0f, 0.0f}) {
    game.effects.clear();
    m->SetRunForce(Vec3f(push, 0, 0));
    m->timeInState = 0.5f;
    c.At(push > 0.0f ? 0.0f : 0.6f);
    const MOVE_STATES next = run(LANDBEAMRUN, false);
    EXPECT_EQ(next, WAITBEAMRUN) << push;
    m->isLeaving = 1;
    CreaturesMove_G::GetStateFuncTab().funcs[LANDBEAMRUN](m, 0.1f, command);
    EXPECT_EQ(game.effects, std::vector<std::string>{"dialog CONTEXT_MOVE"}) << push;
  }
  // A rope landing glides for the length of its own animation.
  TunableScope tunables;
  tunables.Set(183, kNearFall);
  beam.canFall = 1;
  m->SetCurrentRope(&beam);
  m->SetMyPos(Vec3f(5, 3, 0), false, false, true);
  m->SetTotalSpeed(VEC3F_NULL);
  c.At(0.0f);
  for (float t : {0.0f, 0.2f}) {
    m->timeInState = t;
    EXPECT_EQ(run(LANDROPE, t == 0.0f), LANDROPE) << t;
    EXPECT_NEAR(m->GetPos(0).y, 3.0f - t / 0.4f, 1e-4f) << t;
  }
}

}  // namespace

}  // namespace ropestatestest
