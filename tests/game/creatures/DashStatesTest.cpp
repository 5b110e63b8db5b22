// The dash states on a slab: a release the dash survives and one that ends
// it, the wall angles that bump and those that slide, the settling time
// before a bump or a tumble, the rest between U-turns, the dash that resumes
// after a U-turn, the ground sounds by material and the lean with its effect
// and whoosh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/PlayAnim_K.h"
#include "game/creatures/DashStates.h"
#include "tests/support/GroundStateKit.h"
#include "tests/support/RecordingSoundManager.h"

namespace dashstatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr float kDashShare = 2.0f;  // P109: the dash speed over the run speed

class DashStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    LoadWith({GroundBox("FLOOR", 0, -0.5f, 0, GroundFlags(0))});
    tunables.Set(109, kDashShare).Set(107, 1.4f).Set(111, 0.5f);
    Player(true);
    player = Make<PlayAnim_K>("RecordingPlayer_K");
    agent->player = PlayAnim_KHdl(player->GetHandle());
    Place(Vec3f(0, 0.02f, 0));
    m->framePos = m->GetPos(0);
    m->EnableFlag(kOnGround);
    m->heightAboveGround = 0.0f;
    // Long enough ago not to hold back a U-turn, which is refused just after WAIT.
    m->timeSinceState[WAIT] = 5.0f;
    // Comes after the tunables, since it asks the mover for its dash speed.
    Dashing();
  }
  // The dash button held with the stick pushed ahead, already at speed.
  void Dashing() {
    // Starts from an empty command, so a released button or a leaning stick from an earlier step
    // does not stay.
    command = PCommand_K();
    command.buttons[PCommand_K::DASH].held = 1;
    command.stick = Vec3f(0, 0, 1);
    const Vec3f v(0, 0, m->GetDashSpeed());
    // Both speeds and the smoothed force are set together, so the dash needs no frames of running
    // up.
    m->SetTotalSpeed(v);
    m->SetEffectiveSpeed(v);
    m->smoothRunForce = Vec3f(0, 0, 1);
  }
  // The dash entered and past its start.
  void InDash(float t) {
    // The entering call is made at time 0, and then the clock is moved to `t` by hand. The next
    // Run sees a dash of that age without the frames in between.
    m->timeInState = 0.0f;
    Run(DASH, true);
    m->timeInState = t;
  }
  PlayAnim_K* player = nullptr;
};

TEST_F(DashStates, AReleaseUnderATenthOfASecondKeepsTheDashAndTheStartAnimationAlwaysPlaysOut) {
  InDash(0.3f);
  Run(DASH);
  ASSERT_EQ(m->currentAnim, 246);
  command.buttons[PCommand_K::DASH].held = 0;
  EXPECT_EQ(Run(DASH, false, 0.05f), DASH);
  Dashing();
  EXPECT_EQ(Run(DASH, false, 0.05f), DASH) << "held again: the release is forgotten";
  // Zero means no release is being timed. The next two releases, 0.05 and 0.06, therefore count
  // from nothing and pass the limit of 0.1 together at 0.11.
  EXPECT_EQ(m->stateMarkTime, 0.0f);
  command.buttons[PCommand_K::DASH].held = 0;
  EXPECT_EQ(Run(DASH, false, 0.05f), DASH);
  EXPECT_EQ(Run(DASH, false, 0.06f), WAIT) << "released for 0.11 s";

  // During the start animation a release never counts.
  Dashing();
  InDash(0.0f);
  // Puts the end of the start animation far ahead. The button is then up for 5 * 0.1 = 0.5 s, well
  // past the usual limit, and the dash still goes on.
  m->animEndTime = 10.0f;
  command.buttons[PCommand_K::DASH].held = 0;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Run(DASH, false, 0.1f), DASH) << i;
  EXPECT_EQ(m->currentAnim, 249);
}

TEST_F(DashStates, AWallNearlyHeadOnBumpsAndAGlancingOneIsSlidAlongButOnlyOnceTheDashHasSettled) {
  struct Case {
    const char* what;
    float degrees;  // the wall normal's angle from head-on
    float inState;
    MOVE_STATES after;
  } cases[] = {
      {"head-on", 0, 0.3f, DASHBUMP},
      {"30 degrees", 30, 0.3f, DASHBUMP},
      {"60 degrees", 60, 0.3f, DASH},
      {"head-on in the first 0.2 s", 0, 0.15f, DASH},
  };
  for (const Case& c : cases) {
    Dashing();
    InDash(c.inState);
    const float a = c.degrees * 3.14159265f / 180.0f;
    m->sphereContact = 1;
    // At 0 degrees the normal points straight against the dash along +z. The share facing it is
    // cos 30 = 0.87 for a bump and cos 60 = 0.5 for a slide, and the upward part of 0.3 does not
    // prevent the bump.
    m->sphereContactVector = Vec3f(std::sin(a), 0.3f, -std::cos(a));
    EXPECT_EQ(Run(DASH), c.after) << c.what;
  }
  // Too slow to bump.
  Dashing();
  InDash(0.3f);
  // A tenth of the dash speed against the same head-on wall, at an age that would otherwise bump.
  m->SetEffectiveSpeed(Vec3f(0, 0, 0.1f * m->GetDashSpeed()));
  m->sphereContact = 1;
  m->sphereContactVector = Vec3f(0, 0, -1);
  EXPECT_NE(Run(DASH), DASHBUMP);
}

TEST_F(DashStates, AThrowUpwardsTumblesOnlyAfterTheFirstFifthOfASecondAndTheTumbleBrakesToAStop) {
  for (float t : {0.1f, 0.3f}) {
    Dashing();
    InDash(t);
    // The same upward speed of 1 is tried at both ages, so only the time in the state decides.
    m->SetEffectiveSpeed(Vec3f(0, 1.0f, m->GetDashSpeed()));
    EXPECT_EQ(Run(DASH), t > 0.2f ? DASHFALL : DASH) << t;
  }
  services.effects.clear();
  m->SetEffectiveSpeed(Vec3f(0, 0, 2));
  m->timeInState = 0.0f;
  EXPECT_EQ(Run(DASHFALL, true), DASHFALL);
  EXPECT_EQ(m->currentAnim, 253);
  EXPECT_TRUE(Said("vibration 1 255"));
  // Entering the tumble stores the speed it began with, here (0, 0, 2).
  EXPECT_EQ(m->stateVector, Vec3f(0, 0, 2));
  // Without a duration the tumble ends at once, its slide-out at full speed.
  m->timeInState = 0.05f;
  EXPECT_EQ(Run(DASHFALL), WAIT);
}

TEST_F(DashStates, AReversalStartsAUturnOnlyAfterTheRestSinceTheLastOne) {
  struct Case {
    const char* what;
    // A value of -1 stands for a state that has not happened yet and so sets no rest. The rest
    // after a U-turn ends somewhere between 0.2 and 0.4 s.
    float sinceStart, sinceEnd, sinceWait;
    bool turns;
  } cases[] = {
      {"never turned", -1, -1, 5, true},
      {"0.2 s after the last U-turn", 0.5f, 0.2f, 5, false},
      {"0.4 s after the last U-turn", 0.7f, 0.4f, 5, true},
      {"just out of WAIT", -1, -1, 0.1f, false},
  };
  for (const Case& c : cases) {
    Dashing();
    // At 0.1 s the dash is still too young to bump or tumble, yet a reversal is already accepted.
    InDash(0.1f);
    m->timeSinceState[DASHUTURNSTART] = c.sinceStart;
    m->timeSinceState[DASHUTURNEND] = c.sinceEnd;
    m->timeSinceState[WAIT] = c.sinceWait;
    // Almost straight back against the dash along +z.
    m->commandMoveDir = Vec3f(0.1f, 0, -1);
    EXPECT_EQ(Run(DASH), c.turns ? DASHUTURNSTART : DASH) << c.what;
  }
}

TEST_F(DashStates, TheUturnTurnsAboutAndTheDashResumesWithoutItsStartAnimation) {
  command.stick = Vec3f(0.5f, 0, -1);
  m->timeInState = 0.0f;
  EXPECT_EQ(Run(DASHUTURNSTART, true), DASHUTURNSTART);
  EXPECT_EQ(m->currentAnim, 257) << "stick to the right";
  m->timeInState = 0.01f;
  EXPECT_EQ(Run(DASHUTURNSTART), DASHUTURNEND);
  m->timeInState = 0.0f;
  EXPECT_EQ(Run(DASHUTURNEND, true), DASHUTURNEND);
  EXPECT_EQ(m->currentAnim, 256);
  Vec3f facing;
  m->GetPersoHDir(facing);
  ExpectVecNear(facing, Vec3f(0, 0, -1), "turned about at once");
  m->timeInState = 0.01f;
  EXPECT_EQ(Run(DASHUTURNEND), DASH);

  // The entering call looks at the state before it: coming out of a U-turn it goes straight to
  // animation 246, and from WAIT it plays the start animation 249 first.
  m->previousState = DASHUTURNEND;
  Dashing();
  InDash(0.0f);
  EXPECT_EQ(m->currentAnim, 246) << "no start animation";
  EXPECT_EQ(m->animEndTime, 0.0f);
  m->previousState = WAIT;
  InDash(0.0f);
  EXPECT_EQ(m->currentAnim, 249);
}

TEST_F(DashStates, TheGroundSoundFollowsTheMaterialAndTheLeanPlaysItsEffectAndWhoosh) {
  RecordingSoundManager sounds;
  // The recorder answers that no sound is playing.
  sounds.playingAnswer = false;
  auto played = [&sounds](const char* op) {
    std::vector<long> ids;
    for (const RecordingSoundManager::Call& c : sounds.calls)
      if (c.op == op) ids.push_back(c.soundId);
    return ids;
  };
  auto has = [](const std::vector<long>& ids, long id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  // The material sits in the ground flags from bit 18 up. Material 3 gives sound 42 and material 1
  // gives sound 46.
  m->groundFlags = GroundFlags(0) | (3u << 18);
  InDash(0.3f);
  Run(DASH);
  EXPECT_TRUE(has(played("play"), 42));
  // The state remembers which ground sound it started, so it can stop that one when the material
  // changes.
  EXPECT_EQ(m->stateValue, 42);
  sounds.calls.clear();
  m->groundFlags = GroundFlags(0) | (1u << 18);
  Run(DASH);
  EXPECT_TRUE(has(played("stop"), 42));
  EXPECT_TRUE(has(played("play"), 46));

  struct Case {
    const char* what;
    // Both conditions are needed: the stick well to one side and more than about half a second in
    // the dash. At 0.4 s the same stick of 0.9 does nothing yet.
    float stickX, inState;
    long anim;
    bool whoosh;
  } cases[] = {
      {"leaning right after 0.5 s", 0.9f, 0.6f, 250, true},
      {"leaning left after 0.5 s", -0.9f, 0.6f, 251, true},
      {"stick centred", 0.0f, 0.6f, 246, false},
      {"leaning before 0.5 s", 0.9f, 0.4f, 246, false},
  };
  for (const Case& c : cases) {
    Dashing();
    InDash(c.inState);
    command.stick = Vec3f(c.stickX, 0, 0.5f);
    services.effects.clear();
    sounds.calls.clear();
    Run(DASH);
    EXPECT_EQ(m->currentAnim, c.anim) << c.what;
    EXPECT_EQ(Said("play FX_Dash -1"), c.whoosh) << c.what;
    EXPECT_EQ(has(played("play"), 47), c.whoosh) << c.what;
    // A frame without a lean asks for the whoosh to stop, even when none was started.
    EXPECT_EQ(has(played("stop"), 47), !c.whoosh) << c.what;
  }
  // Leaving stops the whoosh, the ground sound and the effect.
  sounds.calls.clear();
  services.effects.clear();
  // The last case did not lean, so these stops are sent on leaving whether or not the effect was
  // running.
  Leave(DASH);
  EXPECT_TRUE(has(played("stop"), 47));
  EXPECT_TRUE(Said("stop FX_Dash"));
  EXPECT_EQ(m->tiltToGround, 0.0f);
}

}  // namespace

}  // namespace dashstatestest
