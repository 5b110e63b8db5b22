// The special enemies' states: the hidden enemy's reach and the objects it
// ignores, a swallowed chili, the swallowed objects spat out last first with
// quarter turns before the enemy goes; the surprised human's turn to the
// player's side; the throwing guard's shot held back by the player's grace
// and sight gauge.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "game/creatures/CreatureHitServices_G.h"
#include "tests/support/EnemyAttackKit.h"

namespace hiddenenemystatestest {

namespace {

// Records where the spawn point's collectables are brought out.
class DropRecordingHits : public CreatureHitServices_G {
 public:
  DropRecordingHits() { Install(this); }
  ~DropRecordingHits() override { Install(nullptr); }
  DropRecordingHits(const DropRecordingHits&) = delete;
  DropRecordingHits& operator=(const DropRecordingHits&) = delete;
  void DropEnemyCollect(Agent_K&, const Vec3f& at) const override { drops.push_back(at); }
  mutable std::vector<Vec3f> drops;
};

class HiddenEnemy : public EnemyAttackFixture {
 public:
  DropRecordingHits hits;
  // A carried object stands in as any mover.
  ObjectThrow_K* Object() {
    auto* o = Make<ObjectThrow_K>("CreaturesMove_G");
    EXPECT_NE(o, nullptr);
    return o;
  }
  void Carry(CreaturesMove_G* who, ObjectThrow_K* o) { who->SetCarrying(o ? ObjectThrow_KHdl(o->GetHandle()) : ObjectThrow_KHdl()); }
};

TEST_F(HiddenEnemy, ItSnatchesFromACarrierWithinItsSquaredReachButNotAFlyingObject) {
  ObjectThrow_K* object = Object();
  ASSERT_NE(object, nullptr);
  struct Case {
    const char* what;
    std::function<void(HiddenEnemy&)> set;
    bool attacks;
  } cases[] = {
      {"carrying, 1.3 away", [](HiddenEnemy&) {}, true},
      // The reach of 2 is a squared distance: 1.45 is already too far.
      {"carrying, 1.45 away", [](HiddenEnemy& t) { t.PlaceHero(t.Ahead(1.45f)); }, false},
      {"a flying object", [](HiddenEnemy& t) { t.things.kind = 0x4; }, false},
      {"too high", [](HiddenEnemy& t) { t.PlaceHero(t.Ahead(1.0f) + Vec3f(0, 0.35f, 0)); }, false},
      {"empty-handed", [](HiddenEnemy& t) { t.Carry(t.hero, nullptr); }, false},
  };
  for (const Case& c : cases) {
    things.kind = 0;
    PlaceHero(Ahead(1.3f));
    Carry(hero, object);
    m->eventFlags = kAlarmEvent;
    m->timeInState = 0.0f;
    Run(HIDERATTLE, true);
    c.set(*this);
    EXPECT_EQ(Run(HIDERATTLE), c.attacks ? HIDEATTACK : HIDERATTLE) << c.what;
  }
  Carry(hero, nullptr);
  // The alarm gone after the rattle: back in hiding; a blast kills.
  m->eventFlags = 0;
  m->timeInState = 1.0f;
  EXPECT_EQ(Run(HIDERATTLE), HIDEWAIT);
  m->eventFlags = 0x8;
  EXPECT_EQ(Run(HIDEWAIT), HIDEDEATHANIM);
}

TEST_F(HiddenEnemy, ASwallowedChiliKillsItAndRespawnsWhereOtherObjectsAreKept) {
  ObjectThrow_K* chili = Object();
  ObjectThrow_K* nut = Object();
  ASSERT_TRUE(chili && nut);
  things.chili = chili;
  for (ObjectThrow_K* food : {chili, nut}) {
    PlaceHero(Ahead(0.5f));
    Carry(hero, food);
    m->timeInState = 0.0f;
    Run(HIDEATTACK, true);
    m->animDuration = 1.0f;
    things.Take();
    m->eventFlags = kAnimActionEvent;
    m->timeInState = 0.5f;
    EXPECT_EQ(Run(HIDEATTACK), HIDEATTACK);
    EXPECT_EQ(things.Take(), "eaten drop carry");
    m->eventFlags = 0;
    m->timeInState = 1.1f;
    const bool isChili = food == chili;
    EXPECT_EQ(Run(HIDEATTACK), isChili ? HIDEDEATHANIM : HIDEATTACKEND);
    Carry(m, food);
    Leave(HIDEATTACK);
    EXPECT_EQ(things.Take(), isChili ? "drop hide" : "drop swallow");
    EXPECT_EQ(attack.swallowed.size(), isChili ? 0u : 1u);
    Carry(m, nullptr);
    Carry(hero, nullptr);
  }
}

TEST_F(HiddenEnemy, ItSpitsItsObjectsOutLastFirstWithQuarterTurnsAndThenGoes) {
  ObjectThrow_K* objects[] = {Object(), Object(), Object()};
  for (ObjectThrow_K* o : objects) ASSERT_NE(o, nullptr);
  attack.swallowed.assign(std::begin(objects), std::end(objects));
  attack.effects.clear();
  const float dt = 0.04f;
  m->timeInState = 0.0f;
  Run(HIDEDEATH, true, dt);
  EXPECT_TRUE(attack.Said("sound 27"));
  // The facing after each object, by quarter turns of the count before it.
  const Vec3f facings[] = {Vec3f(-1, 0, 0), Vec3f(0, 0, -1), Vec3f(1, 0, 0)};
  std::vector<float> times;
  int out = 0;
  for (int frame = 1; frame < 40 && out < 4; ++frame) {
    std::string log = things.Take();
    if (log.rfind("bombs", 0) == 0) log = log.size() > 6 ? log.substr(6) : "";
    if (!log.empty()) {
      ASSERT_LT(out, 3);
      EXPECT_EQ(log, "spit carry drop strong 1.0");
      EXPECT_EQ(attack.swallowed.size(), static_cast<size_t>(2 - out));
      // The node's world rotation (its parent is the level's unturned root).
      ExpectVecNear(m->NodePtr()->GetRotation() * VEC3F_FRONT, facings[out], "turned", 1e-3f);
      times.push_back(m->timeInState);
      ++out;
    }
    if (attack.Said("kill")) break;
    m->timeInState += dt;
    Run(HIDEDEATH, false, dt);
  }
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 0.12f, 1e-4f) << "one every tenth of a second, in frames";
  EXPECT_TRUE(attack.Said("kill"));
  EXPECT_GT(m->timeInState, 0.5f) << "gone only once half a second has passed";
}

TEST_F(HiddenEnemy, ItsDeathBringsOutItsSpawnPointsCollectableOnceWhereItDied) {
  Place(Vec3f(2, 0, 3));
  m->timeInState = 0.0f;
  Run(HIDEDEATH, true, 0.04f);
  for (int frame = 1; frame < 20; ++frame) {
    m->timeInState += 0.04f;
    Run(HIDEDEATH, false, 0.04f);
  }
  ASSERT_EQ(hits.drops.size(), 1u);
  ExpectVecNear(hits.drops[0], Vec3f(2, 0, 3), "at the enemy");
}

TEST_F(HiddenEnemy, ASurprisedHumanTurnsToThePlayersSide) {
  const Vec3f right = m->NodePtr()->GetRotInWorld() * VEC3F_RIGHT;
  for (const float side : {1.0f, -1.0f}) {
    PlaceHero(right * side * 2.0f);
    m->timeInState = 0.0f;
    EXPECT_EQ(Run(SURPRISEDBYRAT, true), SURPRISEDBYRATTURN) << "the player stands to a side";
    Run(SURPRISEDBYRATTURN, true);
    EXPECT_EQ(m->currentAnim, side > 0.0f ? 96 : 97);
  }
  // Without the player, straight back to waiting.
  attack.playerAgent = nullptr;
  EXPECT_EQ(Run(SURPRISEDBYRAT, true), WAIT);
}

TEST_F(HiddenEnemy, AThrowingGuardShootsOnlyAFullySeenPlayerOutOfItsGrace) {
  struct Case {
    float gauge, grace;
    bool inSight;
    MOVE_STATES next;
  } cases[] = {{1.0f, 0.0f, true, SHOOTTHROWINGGUARD},
               {0.99f, 0.0f, true, PREPARETHROWINGGUARD},
               {1.0f, 0.5f, true, PREPARETHROWINGGUARD},
               {1.0f, 0.0f, false, WAIT}};
  for (const Case& c : cases) {
    PlaceHero(Ahead(4.0f));
    hero->sightLevel = c.gauge;
    hero->attackGrace = c.grace;
    m->eventFlags = c.inSight ? kSeesHeroEvent : 0;
    m->timeInState = 0.0f;
    EXPECT_EQ(Run(PREPARETHROWINGGUARD, true), c.next) << c.gauge << " " << c.grace << " " << c.inSight;
  }
}

}  // namespace

}  // namespace hiddenenemystatestest
