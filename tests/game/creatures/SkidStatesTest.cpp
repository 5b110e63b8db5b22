// The skid states on slabs of skid, sticky and ordinary ground: who skids,
// the drag on level skid ground and the push's animation against the motion,
// the skid jump that keeps its momentum and lands only after a quarter of a
// second, the double jump's height over dry ground, and the double jump's
// landing; the pull toward the speed the collisions allow; a block without
// the skid's tunables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/PlayAnim_K.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/SkidStates.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/GroundStateKit.h"

namespace skidstatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
enum : int { kDrag = 70, kPush, kGravity, kAirPush, kAgainst, kJumpSpeed };

class SkidStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    LoadWith({GroundBox("SKID", 0, -0.5f, 0, GroundFlags(5)), GroundBox("STICKY", 20, -0.5f, 0, GroundFlags(6)),
              GroundBox("PLAIN", -20, -0.5f, 0, GroundFlags(0))});
    tunables.Set(kDrag, 0.5f).Set(kPush, 4).Set(kGravity, 3).Set(kAirPush, 2).Set(kAgainst, 0.5f).Set(kJumpSpeed, 4);
    Player(true);
    player = Make<PlayAnim_K>("RecordingPlayer_K");
    agent->player = PlayAnim_KHdl(player->GetHandle());
  }
  // Standing on the slab of that name, the collisions agreeing with the
  // skid's speed.
  void On(const char* slab, uint32_t kind, const Vec3f& speed = VEC3F_NULL) {
    const Node_K* n = NodeOf(slab);
    Place(n->GetWorldTranslation() + Vec3f(0, 0.52f, 0));
    m->groundHitNode = n->GetNodeHdl();
    m->groundFlags = GroundFlags(kind);
    m->EnableFlag(kOnGround);
    m->slideSpeed = speed;
    m->SetEffectiveSpeed(speed);
    command = PCommand_K();
  }
  PlayAnim_K* player = nullptr;
};

TEST_F(SkidStates, OnlyAPlayerSkidsAndOnlyOnSkidGround) {
  struct Case {
    const char* what;
    bool player, node;
    uint32_t kind;
    bool skids;
  } cases[] = {{"a player on skid ground", true, true, 5, true},
               {"a computer creature", false, true, 5, false},
               {"no ground node", true, false, 5, false},
               {"slide ground", true, true, 1, false},
               {"sticky ground", true, true, 6, false}};
  for (const Case& c : cases) {
    Player(c.player);
    On("SKID", c.kind);
    if (!c.node) m->groundHitNode = Node_KHdl();
    EXPECT_EQ(PST_Tools_IsSkidUnder(m), c.skids) << c.what;
    // Anyone it does not hold leaves the skid's stand on its next frame.
    EXPECT_EQ(Run(SKIDWAIT, true), c.skids ? SKIDWAIT : WAIT) << c.what;
  }
}

TEST_F(SkidStates, OnLevelSkidGroundOnlyTheDragSlowsAndPushingAgainstTheMotionPlaysFaster) {
  On("SKID", 5, Vec3f(2, 0, 0));
  EXPECT_EQ(Run(SKIDWAIT), SKIDWAIT);
  EXPECT_NEAR(m->slideSpeed.x, 2.0f - 0.5f * 2.0f * kDt, 1e-5f) << "released: the drag alone, horizontally";
  EXPECT_NEAR(m->slideSpeed.y, -3.0f * kDt, 1e-5f) << "gravity along world down";
  EXPECT_EQ(m->totalSpeed.x, m->slideSpeed.x);
  // Stopped by a wall (the collisions let it move no more), the skid's speed
  // is pulled toward the speed it really has before the drag.
  On("SKID", 5, Vec3f(2, 0, 0));
  m->SetEffectiveSpeed(VEC3F_NULL);
  EXPECT_EQ(Run(SKIDWAIT), SKIDWAIT);
  const float pulled = 2.0f * std::pow(1.2f, -kDt / 0.033f);
  EXPECT_NEAR(m->slideSpeed.x, pulled * (1.0f - 0.5f * kDt), 1e-4f) << "against a wall";
  struct Push {
    const char* what;
    Vec3f force;
    float animSpeed;
  } pushes[] = {{"against the motion", Vec3f(-1, 0, 0), 0},
                {"along it", Vec3f(1, 0, 0), 1.0f},
                {"across it", Vec3f(0, 0, 1), 1.0f}};
  for (const Push& p : pushes) {
    On("SKID", 5, Vec3f(2, 0, 0));
    m->currentAnim = 236;
    m->SetRunForce(p.force);
    EXPECT_EQ(Run(SKIDWAIT), SKIDWAIT) << p.what;
    EXPECT_EQ(m->currentAnim, 237) << p.what;
    const float d = m->slideSpeed * p.force;
    const float want = p.animSpeed > 0 ? p.animSpeed : 1.0f - d * 0.5f;
    EXPECT_NEAR(player->GetSlot(0).speed, want, 1e-5f) << p.what;
    if (p.animSpeed == 0) {
      EXPECT_GT(player->GetSlot(0).speed, 1.5f) << p.what;
    }
    EXPECT_EQ(m->watchSpeed, p.force) << "it faces where the stick points";
    EXPECT_NEAR(m->slideForce.x, 4.0f * p.force.x - 0.5f * 2.0f, 1e-5f) << p.what;
  }
  // Released again, the stand comes back.
  m->SetRunForce(VEC3F_NULL);
  Run(SKIDWAIT);
  EXPECT_EQ(m->currentAnim, 236);
}

// A player's skid jump takes off with the jump sound, then the jump voice
// while the game switches it on, as the plain jumps do.
TEST_F(SkidStates, ASkidJumpPlaysThePlayersJumpVoiceOnlyWhenSwitchedOn) {
  auto* sm = new ScriptManager_G();
  ABC_ScriptManager* kept = gData.ScriptMgr;
  gData.ScriptMgr = sm;
  for (const bool on : {true, false}) {
    sm->SetJumpVoice(on);
    On("SKID", 5);
    m->DisableFlag(kOnGround);
    RecordingSoundManager sounds;
    Run(SKIDJUMP, true);
    std::vector<long> played;
    for (const RecordingSoundManager::Call& call : sounds.calls)
      if (call.op == "play") played.push_back(call.soundId);
    EXPECT_EQ(played, on ? std::vector<long>({11, 90}) : std::vector<long>({11})) << on;
  }
  gData.ScriptMgr = kept;
  delete sm;
}

TEST_F(SkidStates, ASkidJumpKeepsItsMomentumAndLandsOnlyAfterAQuarterOfASecond) {
  On("SKID", 5, Vec3f(1.5f, 0, -1));
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(SKIDWAIT), SKIDJUMP);
  EXPECT_NEAR(m->slideSpeed.x, 1.5f * (1 - 0.5f * kDt), 1e-5f) << "the horizontal momentum kept";
  EXPECT_NEAR(m->slideSpeed.z, -1.0f * (1 - 0.5f * kDt), 1e-5f);
  EXPECT_EQ(m->slideSpeed.y, 4.0f) << "the jump's vertical speed";

  command = PCommand_K();
  m->DisableFlag(kOnGround);
  EXPECT_EQ(Run(SKIDJUMP, true), SKIDJUMP);
  EXPECT_EQ(m->currentAnim, 238);
  EXPECT_FALSE(m->HasFlag(MoverHigh(0x80)));
  EXPECT_NEAR(m->slideSpeed.y, 4.0f - 3.0f * kDt - 0.5f * 4.0f * kDt, 1e-5f) << "the air step";
  struct Landing {
    const char* what;
    const char* slab;
    uint32_t kind;
    float inState;
    MOVE_STATES next;
    long anim;
    int landings;
  } landings[] = {{"a contact in its first quarter second", "SKID", 5, 0.2f, SKIDJUMP, 238, 0},
                  {"on ordinary ground", "PLAIN", 0, 0.3f, WAIT, 238, 0},
                  {"on skid ground", "SKID", 5, 0.3f, SKIDJUMP, 239, 1}};
  for (const Landing& l : landings) {
    On(l.slab, l.kind, Vec3f(1, -1, 0));
    m->currentAnim = 238;
    m->timeInState = l.inState;
    EXPECT_EQ(Run(SKIDJUMP), l.next) << l.what;
    EXPECT_EQ(m->currentAnim, l.anim) << l.what;
    EXPECT_EQ(Landings(), l.landings) << l.what;
  }
  // Landed: a new press jumps again at once, the landing played out skids.
  command.buttons[PCommand_K::JUMP].pressed = 1;
  m->lastRunState = SKIDJUMP;
  EXPECT_EQ(Run(SKIDJUMP), SKIDJUMP);
  EXPECT_EQ(m->lastRunState, INVALIDSTATE) << "restarted";
  EXPECT_EQ(m->slideSpeed.y, 4.0f);
  command = PCommand_K();
  m->currentAnim = 239;
  EXPECT_EQ(Run(SKIDJUMP), SKIDWAIT);
}

TEST_F(SkidStates, ADoubleJumpNeedsTheAbilityANewPressAndHeightAboveDryGround) {
  struct Case {
    const char* what;
    bool ability, first;
    float height;
    MOVE_STATES next;
  } cases[] = {{"high enough", true, false, 0.5f, SKIDDOUBLEJUMP},
               {"over water (no dry height)", true, false, 0.0f, SKIDJUMP},
               {"too low", true, false, 0.3f, SKIDJUMP},
               {"on the jump's first frame", true, true, 0.5f, SKIDJUMP},
               {"without the ability", false, false, 0.5f, SKIDJUMP}};
  for (const Case& c : cases) {
    services.doubleJump = c.ability;
    On("SKID", 5, Vec3f(1, 2, 0));
    m->DisableFlag(kOnGround);
    m->heightAboveGroundDry = c.height;
    m->timeInState = 0.1f;
    command.buttons[PCommand_K::JUMP].pressed = 1;
    EXPECT_EQ(Run(SKIDJUMP, c.first), c.next) << c.what;
    if (c.next == SKIDDOUBLEJUMP) {
      EXPECT_NEAR(m->slideSpeed.y, 2.0f - 3.0f * kDt - 0.5f * 2.0f * kDt + 0.5f, 1e-5f) << "half a unit more";
    }
  }

  // The double jump's first frame only starts it; landing on skid ground it
  // plays its landing, then skids.
  EXPECT_EQ(Run(SKIDDOUBLEJUMP, true), SKIDDOUBLEJUMP);
  EXPECT_EQ(m->currentAnim, 240);
  On("SKID", 5, Vec3f(1, -1, 0));
  m->timeInState = 0.2f;
  EXPECT_EQ(Run(SKIDDOUBLEJUMP), SKIDDOUBLEJUMP);
  EXPECT_EQ(m->currentAnim, 241);
  EXPECT_EQ(Run(SKIDDOUBLEJUMP), SKIDWAIT);
  // On sticky ground it sticks at once, with no landing of its own.
  services.sticky = true;
  tunables.Set(80, 1.0f);
  On("STICKY", 6, Vec3f(1, -1, 0));
  m->currentAnim = 241;
  m->jumpLanded = 0;
  const int landed = Landings();
  EXPECT_EQ(Run(SKIDDOUBLEJUMP), STICKYWAIT);
  EXPECT_EQ(Landings(), landed);
  // On ordinary ground it lands once, and waits its landing out.
  On("PLAIN", 0, Vec3f(1, -1, 0));
  m->currentAnim = 241;
  m->jumpLanded = 0;
  EXPECT_EQ(Run(SKIDDOUBLEJUMP), SKIDDOUBLEJUMP);
  EXPECT_EQ(Landings(), 1);
  EXPECT_EQ(Run(SKIDDOUBLEJUMP), WAIT);
  EXPECT_EQ(Landings(), 1);
}

TEST_F(SkidStates, ABlockWithoutTheSkidsTunablesIsReportedOnceAndANaNKeepsTheSpeed) {
  for (int n = 70; n <= 75; ++n) tunables.Set(n, 0);
  On("SKID", 5, Vec3f(1, 0, 0));
  EXPECT_FALSE(PST_Tools_IsSkidUnder(m));
  EXPECT_FALSE(PST_Tools_IsSkidUnder(m));
  EXPECT_TRUE(scope->ConsoleSaid("no tunables 70 to 75 for the skid"));
  EXPECT_EQ(m->groundTunablesReported, 0x2);
  EXPECT_EQ(Run(SKIDJUMP, true), WAIT) << "on ordinary ground";
  tunables.Set(kDrag, std::nanf(""));
  On("SKID", 5, Vec3f(1, 0, 0));
  m->SetTotalSpeed(Vec3f(1, 0, 0));
  EXPECT_EQ(Run(SKIDWAIT), SKIDWAIT);
  EXPECT_EQ(m->slideSpeed, Vec3f(1, 0, 0));
  EXPECT_EQ(m->totalSpeed, Vec3f(1, 0, 0));
}

}  // namespace

}  // namespace skidstatestest
