// The impact states: which event bits interrupt a player or an enemy, what a
// player's hit costs and where its throw lands it (burning, dazed by the
// fall, back to the checkpoint), the fall damage by height and difficulty,
// the enemies' life lost, ejection and vanishing, and the water impact.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/scene/Node_K.h"
#include "game/creatures/CreatureHitServices_G.h"
#include "game/creatures/ImpactStates.h"
#include "game/creatures/PCom_K.h"
#include "tests/support/CreatureStateKit.h"
#include "tests/support/GroundStateKit.h"

namespace impactstatestest {

namespace {

// The tests set this mover flag to stand the player on ground and clear it to keep a throw in the
// air.
constexpr uint64_t kOnGround = MoverHigh(0x800);
// Moves a 32-bit mask into the upper half of the 64-bit event word: High(0x20) is 0x2000000000, a
// different event from a plain 0x20.
constexpr uint64_t High(uint32_t bits) { return static_cast<uint64_t>(bits) << 32; }

// The game's answers about hits, recorded.
class RecordingHits : public CreatureHitServices_G {
 public:
  // Installs itself for as long as it lives, and the destructor takes it out again. A copy's
  // destructor would do that too while the first recorder is still in use, so copying is deleted.
  RecordingHits() { Install(this); }
  ~RecordingHits() override { Install(nullptr); }
  RecordingHits(const RecordingHits&) = delete;
  RecordingHits& operator=(const RecordingHits&) = delete;

  // Keeps each cost as its own entry, so a test can check the sum through Points() or the exact
  // list of calls. The overrides are const, which is why what they write to is mutable.
  bool SetPlayerImpact(Agent_K&, long n) const override {
    points.push_back(n);
    return true;
  }
  bool IsPlayerDead() const override { return dead; }
  long GetNbPlayers() const override { return nbPlayers; }
  bool IsCook(Agent_K&) const override { return cook; }
  bool IsReleased(Agent_K&) const override { return released; }
  void SetAttackGrace(Agent_K&, float s) const override { grace = s; }
  long GetDifficultyLevel() const override { return level; }
  // Held at zero so that the costs in the tables vary with the difficulty level alone.
  float GetDynamicDifficulty() const override { return 0.0f; }
  void AddDifficultyEvent(long kind, float, float) const override { events.push_back(kind); }
  bool IsCheatOn(long cheat) const override { return cheats.count(cheat) != 0; }
  bool IsEnemy(Agent_K&) const override { return enemy; }
  // For a creature that is no enemy, the caller's settings stay untouched and false is returned.
  bool GetEnemySettings(Agent_K&, EnemyHitSettings_G& s) const override {
    if (enemy) s = settings;
    return enemy;
  }
  // Reads the same field that SetLife writes, so a test puts the starting life in it and finds
  // there what the hit left.
  float GetLife(Agent_K&) const override { return life; }
  void SetLife(Agent_K&, float v) const override { life = v; }
  bool HasMainPlayer() const override { return true; }
  void SetLastHitPosition(Agent_K&, const Vec3f&) const override { ++hitPositions; }
  void DropEnemyCollect(Agent_K&, const Vec3f&) const override { ++collectDrops; }
  void KillEnemy(Agent_K&) const override { ++kills; }

  // One player at level 2 is the default. These answers last through all the cases of a test, so a
  // loop has to set again whatever an earlier case changed.
  bool dead = false, cook = false, released = false, enemy = false;
  long nbPlayers = 1, level = 2;
  std::set<long> cheats;
  EnemyHitSettings_G settings;
  mutable float life = 1.0f, grace = 0.0f;
  mutable std::vector<long> points, events;
  mutable int hitPositions = 0, collectDrops = 0, kills = 0;
};

class BumperObjects : public RecordingObjectServices {
 public:
  // The switch alone is not enough: the node asked about must not be null either, so a test has to
  // give the player a ground node first.
  bool IsHarmlessBumper(const Node_KHdl& node) const override { return harmless && !node.IsNull(); }
  bool harmless = false;
};

// Drives one state at a time: a test prepares the mover and the recorded answers, runs a first
// frame with First and later ones with At, then compares the state returned. That state is not
// followed automatically; the next call names the state to run. Both recorders are members, so
// they are in place before SetUp runs and outlast TearDown.
class ImpactStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    LoadWith({GroundBox("PLAIN", 0, -0.5f, 0, GroundFlags(0))});
    // Throw height, length and speed; water throw; fall damage from 2 m,
    // a point per further metre; seconds of burning.
    tunables.Set(19, 0.5f).Set(20, 1.0f).Set(21, 1.0f).Set(37, 0.3f).Set(38, 0.6f).Set(39, 1.0f);
    // The tables rest on these values: a fall of exactly 2 metres must not hurt, and a fire hit
    // must leave 4 seconds of burning.
    tunables.Set(42, 2.0f).Set(43, 1.0f).Set(113, 4.0f);
    Player(true);
  }
  // A hit of these event bits with its damage, thrown toward -x.
  void Hit(uint64_t bits, float damage = 1.0f) {
    // Replaces the whole event word, so bits of an earlier hit do not linger. The hit vector
    // points to where the hit came from, which is why +x throws the player toward -x.
    m->eventFlags = bits;
    m->hitDamage = damage;
    m->hitVector = Vec3f(1, 0, 0);
  }
  // The state's first frame.
  MOVE_STATES First(MOVE_STATES s) {
    m->timeInState = 0.0f;
    return Run(s, true);
  }
  // One frame after `seconds` in the state.
  MOVE_STATES At(MOVE_STATES s, float seconds, float dt = kDt) {
    // Sets the time outright instead of adding to it, so a test can jump straight to the moment it
    // wants. Entry is not repeated, and whatever First set up still holds.
    m->timeInState = seconds;
    return Run(s, false, dt);
  }
  // Turns the mover into a computer creature and the recorded answers into an enemy's, replacing
  // settings and life together. A test that wants a friend must clear hits.enemy after this call.
  void Enemy(const EnemyHitSettings_G& s = {}, float life = 1.0f) {
    Player(false);
    hits.enemy = true;
    hits.settings = s;
    hits.life = life;
  }
  // Sums the calls, so a test does not depend on whether damage and difficulty are charged
  // together or apart.
  long Points() const {
    long n = 0;
    for (long p : hits.points) n += p;
    return n;
  }

  RecordingHits hits;
  BumperObjects objects;
};

// Asks the predicate alone, without entering a state. Each protection has its limit: the no-damage
// cheat stops attacks and thrown objects but not fire or fall volumes, a fresh release stops a
// damage volume but not a fall volume, and the cook still suffers from hazardous ground.
TEST_F(ImpactStates, APlayerIsInterruptedByTheImpactBitsUnlessACheatACatchReleaseOrTheCookSparesIt) {
  struct Case {
    const char* what;
    uint64_t bits;
    bool cheat, released, cook, player;
    bool impact;
  } cases[] = {
      {"no event", 0, false, false, false, true, false},
      {"a blast", 0x8, false, false, false, true, true},
      {"the second blast kind (high 0x20)", High(0x20), false, false, false, true, true},
      {"hit while hiding is not an impact", 0x4, false, false, false, true, false},
      {"the blast's second event is not one", 0x10, false, false, false, true, false},
      {"an alarm or a notice is not one", 0x20000 | 0x40000, false, false, false, true, false},
      {"a stick hit", 0x80000, false, false, false, true, true},
      {"a near attack", 0x04000000, false, false, false, true, true},
      {"a near attack, no-damage cheat", 0x04000000, true, false, false, true, false},
      {"a thrown object, no-damage cheat", 0x100000, true, false, false, true, false},
      {"a fire volume, no-damage cheat", 0x10000000, true, false, false, true, true},
      {"a fall volume, no-damage cheat", 0x80000000, true, false, false, true, true},
      {"a damage volume, just released", 0x08000000, false, true, false, true, false},
      {"a fall volume, just released", 0x80000000, false, true, false, true, true},
      {"a near attack on the cook", 0x04000000, false, false, true, true, false},
      {"hazardous ground under the cook", 0x20000000, false, false, true, true, true},
      {"a computer creature", 0x04000000, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Player(c.player);
    hits.cheats = c.cheat ? std::set<long>{kCheatNoDamage} : std::set<long>{};
    hits.released = c.released;
    hits.cook = c.cook;
    m->eventFlags = c.bits;
    EXPECT_EQ(PST_DoesImpactPlayer(m), c.impact) << c.what;
  }
}

// Every hit here carries 2 damage, and the level adds its term: 0 at level 2, 1 at level 3 and 4
// at level 4, giving 2, 3 and 6. Blinking or the shielded cheat cancels the whole sum, damage
// included. The chase catch ignores both the blinking and the level 4 term, so it costs 2.
TEST_F(ImpactStates, APlayersHitIsClassifiedAndCostsItsDamageAndTheDifficultysTerm) {
  struct Case {
    const char* what;
    uint64_t bits;
    long level;
    bool flashing, shielded;
    MOVE_STATES next;
    int deathCause;
    std::vector<long> events;
    long points;
    long anim;
  } cases[] = {
      {"a near attack, normal difficulty", 0x04000000, 2, false, false, IMPACT, 5, {0}, 2, 57},
      {"a near attack, level 3", 0x04000000, 3, false, false, IMPACT, 5, {0}, 3, 57},
      {"a near attack, the hardest", 0x04000000, 4, false, false, IMPACT, 5, {0}, 6, 57},
      {"a fire volume burns", 0x10000000, 2, false, false, IMPACT, 5, {2}, 2, 423},
      {"a blast", 0x8, 2, false, false, IMPACT, 5, {}, 2, 57},
      {"a stick hit", 0x80000, 2, false, false, IMPACT, 0, {}, 2, 57},
      {"a fall volume", 0x80000000, 2, false, false, IMPACT, 5, {}, 2, 57},
      {"blinking: no cost", 0x04000000, 4, true, false, IMPACT, 5, {0}, 0, 57},
      {"the shielded cheat: no cost", 0x04000000, 4, false, true, IMPACT, 5, {0}, 0, 57},
      // The chase's catch takes only its damage, even blinking, and skips
      // the throw.
      {"a chase catch", 0x800000, 4, true, false, TELEPORTFALL, 1, {2}, 2, 0},
  };
  for (const Case& c : cases) {
    hits.points.clear();
    hits.events.clear();
    hits.level = c.level;
    hits.cheats = c.shielded ? std::set<long>{kCheatShielded} : std::set<long>{};
    m->isFlashing = c.flashing;
    // Cleared for each case, so that an expected 0 cannot be confused with a value left by the
    // case before.
    m->deathCause = 0;
    m->currentAnim = 0;
    Hit(c.bits, 2.0f);
    services.effects.clear();
    EXPECT_EQ(First(IMPACT), c.next) << c.what;
    EXPECT_EQ(m->deathCause, c.deathCause) << c.what;
    EXPECT_EQ(hits.events, c.events) << c.what;
    EXPECT_EQ(Points(), c.points) << c.what;
    EXPECT_EQ(m->currentAnim, c.anim) << c.what;
    // Expected of every case, even those that cost nothing and the catch that skips the throw.
    EXPECT_TRUE(Said("vibration 3 255")) << c.what;
  }
}

// The state checks for itself that it has a player, whatever led to it: a computer creature leaves
// on the first frame, before any cost is charged.
TEST_F(ImpactStates, AComputerCreatureForcedIntoTheImpactWaitsAtOnceAndLosesNothing) {
  Player(false);
  Hit(0x04000000);
  EXPECT_EQ(First(IMPACT), WAIT);
  EXPECT_TRUE(hits.points.empty());
}

TEST_F(ImpactStates, TheThrowLandsInTheImpactsEndOrTheBurningRunOrTheDeath) {
  struct Case {
    const char* what;
    uint64_t bits;
    bool dead;
    MOVE_STATES onLanding;
    long landingAnim;
    // Thrown toward -x: a plain hit faces back where the hit came from, a
    // burning player faces the way it is thrown.
    float facingX;
  } cases[] = {
      {"an ordinary hit lands in its landing animation", 0x04000000, false, IMPACT, 58, 1.0f},
      {"a fire hit runs burning", 0x10000000, false, FIRERUN, 423, -1.0f},
      {"a fire hit on an exhausted player dies", 0x10000000, true, DEATHBLUR, 58, -1.0f},
  };
  for (const Case& c : cases) {
    // Each throw starts with a player who is not exhausted. Exhaustion is switched on only just
    // before landing, so it is the landing that has to choose DEATHBLUR over FIRERUN.
    hits.dead = false;
    m->DisableFlag(kOnGround);
    m->fireRunTime = 0.0f;
    m->framePos = Vec3f(0, 0, 0);
    Hit(c.bits);
    ASSERT_EQ(First(IMPACT), IMPACT) << c.what;
    EXPECT_EQ(At(IMPACT, 0.05f), IMPACT) << c.what << ": in the air";
    // Multiplying by the expected sign lets one check serve both directions: a burning player
    // facing -1 gives -1 * -1 = 1, above 0.9.
    EXPECT_GT(m->watchSpeed.x * c.facingX, 0.9f) << c.what << ": its facing";
    EXPECT_NEAR(m->watchSpeed.z, 0.0f, 1e-5f) << c.what << ": its facing";
    // Too soon to land, even on ground.
    m->EnableFlag(kOnGround);
    EXPECT_EQ(At(IMPACT, 0.1f), IMPACT) << c.what;
    hits.dead = c.dead;
    EXPECT_EQ(At(IMPACT, 0.2f), c.onLanding) << c.what;
    EXPECT_EQ(m->currentAnim, c.landingAnim) << c.what;
    if (c.onLanding == FIRERUN) {
      // The burning time comes from tunable 113, set to 4 in SetUp, and is handed over at landing,
      // not at the hit.
      EXPECT_EQ(m->fireRunTime, 4.0f) << c.what;
    }
  }
  // The landing animation over (no clip: at once), the player waits.
  hits.dead = false;
  Hit(0x04000000);
  First(IMPACT);
  m->EnableFlag(kOnGround);
  // Drops the effects recorded so far, so the dialog checked below must come from the landing
  // frames.
  services.effects.clear();
  ASSERT_EQ(At(IMPACT, 0.2f), IMPACT);
  ASSERT_EQ(m->currentAnim, 58);
  EXPECT_EQ(At(IMPACT, 0.3f), WAIT);
  EXPECT_TRUE(Said("dialog AFTER_IMPACT"));
}

// The grace is zeroed after the first frame, so the 5.5 must come from a frame in the air: the
// throw keeps renewing it, not just its entry.
TEST_F(ImpactStates, WhileThrownThePlayerKeepsEnemiesOffForAtLeastFiveAndAHalfSeconds) {
  Hit(0x04000000);
  First(IMPACT);
  hits.grace = 0.0f;
  At(IMPACT, 0.05f);
  EXPECT_FLOAT_EQ(hits.grace, 5.5f);
}

// The cost has three parts: whole points for the metres beyond 2, the difficulty's term, and a
// fixed 1. From 4.5 metres, 2.5 / 1 counts as 2 and level 2 adds 1, so 2 + 1 + 1 = 4. At two
// metres a point, 2.5 / 2 counts as 1. The term is 1 at levels 0 and 2, 2 at level 3 and 4 at
// level 4.
TEST_F(ImpactStates, AFallHurtsAboveItsHeightByTheMetresBeyondAndTheDifficulty) {
  struct Case {
    const char* what;
    float height, perPoint;
    long level;
    bool released, bumper;
    bool hurts;
    long points;
  } cases[] = {
      {"exactly the height that hurts", 2.0f, 1.0f, 2, false, false, false, 0},
      {"2.5 metres beyond, normal", 4.5f, 1.0f, 2, false, false, true, 2 + 1 + 1},
      {"2.5 metres beyond, level 3", 4.5f, 1.0f, 3, false, false, true, 2 + 2 + 1},
      {"2.5 metres beyond, the hardest", 4.5f, 1.0f, 4, false, false, true, 2 + 4 + 1},
      {"a point per two metres", 4.5f, 2.0f, 0, false, false, true, 1 + 1 + 1},
      {"just released by a catcher", 4.5f, 1.0f, 2, true, false, false, 0},
      {"onto a bumper that throws at once", 4.5f, 1.0f, 2, false, true, false, 0},
  };
  for (const Case& c : cases) {
    hits.points.clear();
    hits.level = c.level;
    hits.released = c.released;
    objects.harmless = c.bumper;
    tunables.Set(43, c.perPoint);
    // The bumper answer needs a real node under the player, or the harmless case would count as
    // ordinary ground.
    m->groundHitNode = NodeOf("PLAIN")->GetNodeHdl();
    m->framePos = Vec3f(0, 0, 0);
    // With the player at height 0, the top of the fall is also the height fallen.
    m->fallTopHeight = c.height;
    EXPECT_EQ(PST_DoesImpactHeight(m), c.hurts) << c.what;
    // A fall that does not hurt never enters the state, so there is no cost to read.
    if (!c.hurts) continue;
    EXPECT_EQ(First(IMPACTFALL), IMPACTFALL) << c.what;
    EXPECT_EQ(Points(), c.points) << c.what;
    EXPECT_EQ(m->deathCause, 3) << c.what;
    EXPECT_EQ(m->currentAnim, 29) << c.what;
  }
}

// Zero or a negative value cannot serve as a divisor, so the metres count for nothing: 8 metres
// beyond the limit still cost only the difficulty's 1 and the fixed 1. The report counter stays at
// 1 after two such falls with different values.
TEST_F(ImpactStates, AFallWithoutAHeightPerPointCostsItsBaseAndIsReportedOnce) {
  for (float perPoint : {0.0f, -1.0f}) {
    hits.points.clear();
    tunables.Set(43, perPoint);
    m->framePos = Vec3f(0, 0, 0);
    m->fallTopHeight = 10.0f;
    First(IMPACTFALL);
    EXPECT_EQ(Points(), 1 + 1) << perPoint;
  }
  EXPECT_EQ(m->impactTunablesReported, 1);
}

// Exhaustion alone picks animation 30 over 29; the number of players matters only afterwards, when
// the state ends. The top of the fall is set to the player's own height, so no height enters into
// it.
TEST_F(ImpactStates, AfterAHardLandingAnExhaustedPlayerDiesAloneAndWaitsWithOthers) {
  struct Case {
    bool dead;
    long players;
    MOVE_STATES next;
    long anim;
  } cases[] = {{false, 1, WAIT, 29}, {true, 1, DEATHBLUR, 30}, {true, 2, WAIT, 30}};
  for (const Case& c : cases) {
    hits.dead = c.dead;
    hits.nbPlayers = c.players;
    m->fallTopHeight = m->framePos.y;
    EXPECT_EQ(First(IMPACTFALL), IMPACTFALL);
    EXPECT_EQ(m->currentAnim, c.anim);
    EXPECT_EQ(At(IMPACTFALL, 0.2f), c.next) << c.dead << " " << c.players;
  }
}

TEST_F(ImpactStates, TheBurningRunEndsWithItsTimeAndGivesWayToAHit) {
  m->EnableFlag(kOnGround);
  m->groundHitNode = NodeOf("PLAIN")->GetNodeHdl();
  m->fireRunTime = 4.0f;
  EXPECT_EQ(First(FIRERUN), FIRERUN);
  EXPECT_EQ(m->currentAnim, 424);
  EXPECT_EQ(m->tiltToGroundOnFlag, 1);
  // Straight ahead at the run speed whatever the stick.
  Vec3f ahead;
  m->GetPersoHDir(ahead);
  // The product is a dot product: the part of the speed that lies along the player's facing must
  // equal the run speed.
  EXPECT_NEAR(m->totalSpeed * ahead, m->GetRunSpeed(), 1e-4f);
  Hit(0x04000000);
  EXPECT_EQ(At(FIRERUN, 0.5f), IMPACT);
  // The hit has to go first, since it would send the state to IMPACT again. Only then does the
  // spent burning time show, ending the run in WAIT.
  m->eventFlags = 0;
  m->fireRunTime = 0.0f;
  EXPECT_EQ(At(FIRERUN, 0.5f), WAIT);
  // Leaving undoes the ground tilt that the first frame switched on; otherwise it would stay on in
  // the next state.
  Leave(FIRERUN);
  EXPECT_EQ(m->tiltToGroundOnFlag, 0);
}

// A negative impact value means immunity, and only to that kind of hit: punchImpact at -1 stops a
// punch but still lets a stick hit through. A wandering spline command shields even an enemy that
// is not immune.
TEST_F(ImpactStates, AnEnemyIsInterruptedUnlessImmuneToTheHitOrOnItsWanderingSpline) {
  struct Case {
    const char* what;
    bool enemy;
    uint64_t bits;
    float stick, punch;
    bool wandering;
    bool impact;
  } cases[] = {
      {"a punch", true, 0x400000, 1.0f, 0.5f, false, true},
      {"no event", true, 0, 1.0f, 0.5f, false, false},
      {"a punch on one immune to punches", true, 0x400000, 1.0f, -1.0f, false, false},
      {"a stick hit on one immune to punches", true, 0x80000, 1.0f, -1.0f, false, true},
      {"a stick hit on one immune to sticks", true, 0x80000, -1.0f, 0.5f, false, false},
      {"a punch on its wandering spline", true, 0x400000, 1.0f, 0.5f, true, false},
      {"a friend", false, 0x400000, 1.0f, 0.5f, false, false},
  };
  for (const Case& c : cases) {
    EnemyHitSettings_G s;
    s.stickImpact = c.stick;
    s.punchImpact = c.punch;
    Enemy(s);
    // Set after Enemy(), which always switches it on.
    hits.enemy = c.enemy;
    // Clears the command of the case before, or its wandering spline would spare the next creature
    // as well.
    m->ResetCommandStack();
    if (c.wandering) {
      PCom_K com;
      com.type = PCOM_WANDERINGSPLINE;
      ASSERT_TRUE(m->PCom_AddCommand(true, com));
    }
    m->eventFlags = c.bits;
    EXPECT_EQ(PST_DoesImpactEnemy(m), c.impact) << c.what;
  }
}

// With default settings a punch takes 0.5 and a stick hit everything. A life of exactly 0 is
// death: 0.5 - 0.5 kills. A fall volume outweighs a punch arriving with it. An ejecting punch
// would kill at 0.3, yet the life is untouched because the loss waits for the landing.
TEST_F(ImpactStates, AnEnemyLosesTheLifeOfItsHitAndIsEjectedDazedOrKilled) {
  struct Case {
    const char* what;
    uint64_t bits;
    EnemyHitSettings_G s;
    float life;
    MOVE_STATES first;
    float lifeAfter;
  };
  EnemyHitSettings_G plain, eject, bomb, ball;
  eject.punchEject = true;
  bomb.bombImpact = 0.25f;
  ball.ballImpact = true;
  const Case cases[] = {
      {"a punch", 0x400000, plain, 1.0f, IMPACTENEMIES, 0.5f},
      {"a stick hit kills", 0x80000, plain, 1.0f, DEATHENEMIES, 0.0f},
      {"a fall volume kills", 0x80000000 | 0x400000, plain, 1.0f, DEATHENEMIES, 0.0f},
      {"a punch that ejects takes nothing yet", 0x400000, eject, 0.3f, IMPACTEJECTENEMIES, 0.3f},
      {"a blast", 0x8, bomb, 1.0f, IMPACTENEMIES, 0.75f},
      {"the second blast kind", High(0x20), bomb, 1.0f, IMPACTENEMIES, 0.75f},
      {"a ball on one it does not hurt", 0x40000000, plain, 1.0f, IMPACTENEMIES, 1.0f},
      {"a ball on one it kills", 0x40000000, ball, 1.0f, DEATHENEMIES, 0.0f},
      {"a punch of the last life", 0x400000, plain, 0.5f, DEATHENEMIES, 0.0f},
  };
  for (const Case& c : cases) {
    Enemy(c.s, c.life);
    m->eventFlags = c.bits;
    EXPECT_EQ(First(IMPACTENEMIES), c.first) << c.what;
    EXPECT_FLOAT_EQ(hits.life, c.lifeAfter) << c.what;
  }
  // Its hit animation over, it is dazed only when it has a daze time.
  for (float daze : {0.0f, 5.0f}) {
    EnemyHitSettings_G s;
    s.dazedTime = daze;
    Enemy(s);
    m->eventFlags = 0x400000;
    ASSERT_EQ(First(IMPACTENEMIES), IMPACTENEMIES);
    EXPECT_EQ(At(IMPACTENEMIES, 0.2f), daze > 0 ? DAZED : WAIT) << daze;
  }
}

// The punch's 0.5 is taken from 0.3 at the landing, and the result stops at 0 instead of going to
// -0.2.
TEST_F(ImpactStates, AnEjectedEnemyLosesItsPunchLifeOnlyWhenItLands) {
  EnemyHitSettings_G s;
  s.punchEject = true;
  Enemy(s, 0.3f);
  m->eventFlags = 0x400000;
  m->hitVector = Vec3f(0, 0, 1);
  ASSERT_EQ(First(IMPACTEJECTENEMIES), IMPACTEJECTENEMIES);
  EXPECT_EQ(m->stateByte, 0) << "a punch, not the stick";
  EXPECT_EQ(m->currentAnim, 226);
  // The event is gone before the landing, so the state must remember for itself which kind of hit
  // to charge; stateByte holds 0 for the punch.
  m->eventFlags = 0;
  EXPECT_EQ(At(IMPACTEJECTENEMIES, 0.05f), IMPACTEJECTENEMIES);
  EXPECT_FLOAT_EQ(hits.life, 0.3f);
  m->EnableFlag(kOnGround);
  EXPECT_EQ(At(IMPACTEJECTENEMIES, 0.2f), DEATHENEMIES);
  EXPECT_FLOAT_EQ(hits.life, 0.0f);
}

TEST_F(ImpactStates, ADeadEnemyStopsCollidingHalfASecondAfterItsAnimationAndGoesAfterOne) {
  Enemy();
  Node_K* node = m->nodePtr;
  // Made collidable first, so that losing the flag later can be seen.
  node->EnableFlag(Node_K::NF_COLLIDABLE);
  First(DEATHENEMIES);
  EXPECT_EQ(m->isDead, 1);
  constexpr float dt = 0.05f;
  float t = 0.0f;
  // Steps in frames of 0.05 up to 2 seconds and stops at the first removal. An enemy that is never
  // removed ends the loop too and then fails the kill count.
  for (int i = 0; i < 40 && !hits.kills; ++i) {
    At(DEATHENEMIES, t += dt, dt);
    const float vanished = m->stateMarkTime;
    // stateMarkTime counts from the end of the animation, not from the state's start. A frame
    // landing within 0.0001 of half a second is judged by neither check, as rounding could put it
    // on either side.
    if (vanished < 0.5f - 1e-4f) {
      EXPECT_TRUE(node->GetFlag() & Node_K::NF_COLLIDABLE) << vanished;
    }
    if (vanished > 0.5f + 1e-4f) {
      EXPECT_FALSE(node->GetFlag() & Node_K::NF_COLLIDABLE) << vanished;
    }
  }
  EXPECT_EQ(hits.kills, 1);
  EXPECT_GT(m->stateMarkTime, 1.0f) << "removed once more than a second has passed";
  // The removal comes in the first frame past the second, so it overshoots by less than one frame.
  EXPECT_LT(m->stateMarkTime, 1.0f + dt);
  EXPECT_EQ(hits.collectDrops, 1) << "its loot is dropped once";
}

// Three separate reasons skip the vanishing: the trap command, the hide command and the charge
// setting. One frame after entry is enough for the removal, and the vanishing clock has not moved
// from 0.
TEST_F(ImpactStates, ATrapAHidingOrAChargingEnemyGoesAsSoonAsItsAnimationEnds) {
  struct Case {
    const char* what;
    int32_t command;
    bool charge;
  } cases[] = {{"on its trap", PCOM_TAPETTE, false}, {"hiding", PCOM_HIDE, false}, {"charging", PCOM_NONE, true}};
  for (const Case& c : cases) {
    EnemyHitSettings_G s;
    s.chargeAttack = c.charge;
    Enemy(s);
    hits.kills = 0;
    // Without this the trap or hide command of an earlier case would still be there, and the
    // charging case would not be tested on its setting alone.
    m->ResetCommandStack();
    if (c.command != PCOM_NONE) {
      PCom_K com;
      com.type = c.command;
      ASSERT_TRUE(m->PCom_AddCommand(true, com)) << c.what;
    }
    First(DEATHENEMIES);
    At(DEATHENEMIES, 0.05f);
    EXPECT_EQ(hits.kills, 1) << c.what;
    EXPECT_EQ(m->stateMarkTime, 0.0f) << c.what << ": no vanishing";
  }
}

TEST_F(ImpactStates, TheWaterImpactCostsTheDifficultysPointsAndDrownsAnExhaustedPlayer) {
  for (bool dead : {false, true}) {
    hits.points.clear();
    hits.events.clear();
    hits.level = 3;
    hits.dead = dead;
    EXPECT_EQ(First(IMPACTWATER), dead ? DROWN : IMPACTWATER);
    // Compares the list itself and not the sum: level 3 must charge its 2 points in a single call.
    // The cost, the event and animation 59 are the same whether or not the player then drowns.
    EXPECT_EQ(hits.points, std::vector<long>{2});
    EXPECT_EQ(hits.events, std::vector<long>{2});
    EXPECT_EQ(m->currentAnim, 59);
  }
}

// The fade is requested on entry, and the state holds at 0.9 seconds and lets go at 1.05.
// Exhaustion changes only the way out: DEATHBLUR in place of CHECKPOINT.
TEST_F(ImpactStates, TheFallOutOfTheLevelFadesAndReturnsToTheCheckpointAfterASecond) {
  for (bool dead : {false, true}) {
    hits.dead = dead;
    m->fadeInOnWait = 0;
    EXPECT_EQ(First(TELEPORTFALL), TELEPORTFALL);
    EXPECT_EQ(m->fadeInOnWait, 1);
    EXPECT_EQ(At(TELEPORTFALL, 0.9f), TELEPORTFALL);
    EXPECT_EQ(At(TELEPORTFALL, 1.05f), dead ? DEATHBLUR : CHECKPOINT);
  }
}

// The state is entered directly, with no hit prepared, so time alone ends it: it still holds at
// 1.5 seconds and gives WAIT at 2.1.
TEST_F(ImpactStates, HitWhileHidingDropsTheCarriedObjectAndWaitsAfterTwoSeconds) {
  EXPECT_EQ(First(IMPACTHIDE), IMPACTHIDE);
  EXPECT_EQ(m->currentAnim, 1);
  EXPECT_EQ(At(IMPACTHIDE, 1.5f), IMPACTHIDE);
  EXPECT_EQ(At(IMPACTHIDE, 2.1f), WAIT);
}

}  // namespace

}  // namespace impactstatestest
