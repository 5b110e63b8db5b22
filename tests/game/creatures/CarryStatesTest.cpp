// The carry states on small worlds: what the pad asks of a carried object,
// the pick-up's leaving call, the cover and shield hits, the room a throw
// needs and backing away to make it, the drop on a high fall, and the cover
// that is hidden under; the stick's swing, whom it hits and the trap's hit
// that breaks it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Segment_K.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/PCom_K.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/GroundStateKit.h"
#include "tests/support/PlayerStateKit.h"
#include "tests/support/RecordingSoundManager.h"

namespace carrystatestest {

namespace {

// Calls the carry states' functions one frame at a time and checks the state they choose, the
// animation they start and how the object is let go. CarryObjects answers the mover's questions
// about objects with values a test sets, and counts grabs, carries and releases. CarryStates
// builds a small ground world round one object; StickSwing uses a creature with a skeleton, since
// the swing takes its direction from two bones. A test usually holds an object, enters a state
// with a first frame, changes the mover's timers or speeds by hand and runs the state again.
constexpr uint64_t kOnGround = MoverHigh(0x800);
// The kinds are bits and combine: a shield is tested as kHide | kShield, so a check for a cover
// also meets shields.
constexpr unsigned long kHide = 0x2, kFly = 0x4, kBaton = 0x8, kSmall = 0x80, kShield = 0x100;
constexpr float kFallDrop = 1.5f;  // tunable 112
constexpr uint64_t kStickHit = 0x80000;

// One carriable object "O" as the objects' answers give it: its kind, what
// the grab test finds, and every release.
class CarryObjects : public CreatureObjectServices_G {
 public:
  // Installs itself for as long as it lives; the destructor takes it out again, so no pointer to a
  // dead object stays behind.
  CarryObjects() { Install(this); }
  ~CarryObjects() override { Install(nullptr); }
  // Copying is barred because the copy's destructor would uninstall the services while the first
  // object is still in use.
  CarryObjects(const CarryObjects&) = delete;
  CarryObjects& operator=(const CarryObjects&) = delete;

  struct Drop {
    bool strongThrow, hide;
  };
  // Answers 2 with nothing in reach and 0 with a catch, and notes the object on the mover only for
  // a catch. It does not attach it: that waits for CarryObject.
  long GrabCarryObject(const Vec3f& r, CreaturesMove_G& mover) const override {
    reach = r;
    ++grabs;
    if (!inReach) return 2;
    mover.pendingCarryObject = agent->GetHandle();
    return 0;
  }
  void CarryObject(BaseObject_K&, CreaturesMove_G& mover) const override {
    ++carries;
    mover.SetCarrying(ObjectThrow_KHdl(object->GetHandle()));
  }
  // Carried either because a test says another creature has it, or because the object really has a
  // carrier.
  bool IsObjectCarried(BaseObject_K&) const override { return takenElsewhere || object->GetCarrier().GetPtr(); }
  unsigned long GetObjectKindFlags(BaseObject_K&) const override { return kind; }
  unsigned long GetCarriedKindFlags(ObjectThrow_K&) const override { return kind; }
  float GetCarriedStickLength(ObjectThrow_K&) const override { return stick; }
  float GetCarriedFlyGravity(ObjectThrow_K&) const override { return flyGravity; }
  float GetCarriedRadius(ObjectThrow_K&) const override { return radius; }
  float GetFlyUpForce(const Vec3f&) const override { return updraft; }
  // Records the release before looking for a carrier, so a release of an object nobody holds is
  // counted too. The carrier is cleared through its own SetCarrying, after which Carrying turns
  // false.
  void StopCarryObject(ObjectThrow_K& carried, bool strongThrow, bool hide, float) const override {
    drops.push_back({strongThrow, hide});
    if (ObjectThrow_K* by = carried.GetCarrier().GetPtr()) by->SetCarrying(ObjectThrow_KHdl());
  }

  ObjectThrow_K* object = nullptr;
  Agent_K* agent = nullptr;
  // One value answers for the object both on the ground and in the hand, so a test changes the
  // kind in one place.
  unsigned long kind = 0;
  bool inReach = true, takenElsewhere = false;
  float stick = 0.0f, flyGravity = 1.0f, radius = 0.3f, updraft = 0.0f;
  // The service's methods are const, so whatever they record has to be mutable.
  mutable Vec3f reach{0, 0, 0};
  mutable int grabs = 0, carries = 0;
  mutable std::vector<Drop> drops;
};

class CarryStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    // Registers the class only if it is not there yet, since another part of the set-up may have
    // done so.
    if (cm.GetClassIndex(Name_K("ObjectThrow_K")) < 0)
      cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
  }
  // The world: the creature's ground, what the test adds, and the object
  // "O" held in front of the creature's chest.
  void World(std::vector<MoverLodSpec> more = {}) {
    // The ground goes in first. Its top is at height 0 (-0.5 + 0.5) and its edges are 5 from the
    // origin, which the tests of falling and of backing away rely on.
    more.insert(more.begin(), GroundBox("GROUND", 0, -0.5f, 0, GroundFlags(0), 0, 5, 0.5f, 5));
    MoverLodSpec o;
    o.name = "O";
    o.x = 0;
    o.y = 0.9f;
    o.z = 0.4f;
    o.spheres = {{"", 0, 0, 0, 0.3f, 0x8000}};
    more.push_back(o);
    LoadWith(more);
    // A fatal failure inside a helper ends only that helper, so it has to be asked for here. The
    // tests ask again after World for the same reason.
    if (HasFatalFailure()) return;
    // Tunable 41 scales the reach of a grab and 112 is the drop beyond which a fall lets the
    // object go; fixed values keep the expected numbers independent of the game's settings.
    tunables.Set(41, 0.6f).Set(104, 1.0f).Set(111, 0.3f).Set(112, kFallDrop);
    Place(Vec3f(0, 0, 0));
    m->framePos = Vec3f(0, 0, 0);
    m->EnableFlag(kOnGround);
    objects.object = Carry<ObjectThrow_K>("O", "ObjectThrow_K", "MoverToy_K");
    ASSERT_NE(objects.object, nullptr);
    objects.agent = toy;
    ASSERT_NE(objects.agent, nullptr);
    Player(true);
  }
  // Sets the kind before attaching, so that the services already answer with it when the mover
  // takes the object.
  void Hold(unsigned long kind) {
    objects.kind = kind;
    m->SetCarrying(ObjectThrow_KHdl(objects.object->GetHandle()));
  }
  // A first frame, at the state's start (the clips here have no length).
  MOVE_STATES First(MOVE_STATES s) {
    m->timeInState = 0.0f;
    return Run(s, true);
  }
  bool Carrying() const { return m->GetCarrying().GetPtr() != nullptr; }
  void Press(PCommand_K::Slot slot) {
    // Clears the whole pad first, so exactly one button is down, and new in this frame as well as
    // held.
    command = PCommand_K();
    command.buttons[slot].pressed = 1;
    command.buttons[slot].held = 1;
  }

  CarryObjects objects;
};

TEST_F(CarryStates, ThePadAsksAGrabAThrowOrToKeepByTheButtonAndTheObjectsKind) {
  World();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* what;
    bool carrying;
    unsigned long kind;
    int button;  // -1 none
    bool falling;
    bool inReach;
    // With empty hands, 0 means an object was caught, 1 that no grab was asked for and 2 that
    // nothing was in reach. With an object held, 1 asks to let it go and 2 to keep it.
    long answer;
  } cases[] = {
      {"no button, nothing carried", false, 0, -1, false, true, 1},
      {"FIGHT alone grabs nothing", false, 0, PCommand_K::FIGHT, false, true, 1},
      {"CONTEXT, nothing in reach", false, 0, PCommand_K::CONTEXT, false, false, 2},
      {"CONTEXT, an object in reach", false, 0, PCommand_K::CONTEXT, false, true, 0},
      {"plain object, FIGHT", true, 0, PCommand_K::FIGHT, false, true, 1},
      {"plain object, CONTEXT", true, kSmall, PCommand_K::CONTEXT, false, true, 1},
      {"plain object, no button", true, 0, -1, false, true, 2},
      {"stick, FIGHT", true, kBaton, PCommand_K::FIGHT, false, true, 1},
      {"stick, CONTEXT", true, kBaton, PCommand_K::CONTEXT, false, true, 2},
      {"falling, FIGHT", true, 0, PCommand_K::FIGHT, true, true, 2},
  };
  for (const Case& c : cases) {
    // Both the carried and the caught object are forgotten, so no case starts with the result of
    // the one before.
    m->SetCarrying(ObjectThrow_KHdl());
    m->pendingCarryObject = BaseObject_KHdl();
    if (c.carrying) Hold(c.kind);
    objects.inReach = c.inReach;
    command = PCommand_K();
    if (c.button >= 0) Press(static_cast<PCommand_K::Slot>(c.button));
    if (c.falling) {
      // Falling takes both the cleared ground flag and a downward speed. The object is then kept
      // even with FIGHT pressed.
      m->DisableFlag(kOnGround);
      m->SetTotalSpeed(Vec3f(0, -2, 0));
    } else {
      m->EnableFlag(kOnGround);
    }
    EXPECT_EQ(PST_TOOLS_CheckCarryObject(m, command), c.answer) << c.what;
    EXPECT_EQ(!m->pendingCarryObject.IsNull(), c.answer == 0) << c.what;
  }
  EXPECT_EQ(objects.grabs, 2) << "only CONTEXT without an object grabs";
  // The creature faces +z, so the reach is (0, 0, 1) times 0.6.
  ExpectVecNear(objects.reach, Vec3f(0, 0, 0.6f), "the reach: the facing times tunable 41");
}

// The object is only caught on the first frame and taken up by the state's leaving call, which
// looks at what happened in between. Each case changes one thing between those two calls.
TEST_F(CarryStates, ThePickUpFacesTheObjectAndItsEndTakesItUpUnlessHitHiddenOrTakenMeanwhile) {
  World();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* what;
    MOVE_STATES next;
    bool hidden, takenElsewhere;
    bool carried;
  } cases[] = {
      {"the pick-up goes on", CARRYPICKUP, false, false, true},
      {"a player hit", IMPACT, false, false, false},
      {"an enemy hit", IMPACTENEMIES, false, false, false},
      {"the object hidden meanwhile", CARRYPICKUP, true, false, false},
      {"another creature took it meanwhile", CARRYPICKUP, false, true, false},
  };
  Node_K* o = NodeOf("O");
  for (const Case& c : cases) {
    m->SetCarrying(ObjectThrow_KHdl());
    objects.kind = kHide;
    m->pendingCarryObject = objects.agent->GetHandle();
    services.effects.clear();
    EXPECT_EQ(First(CARRYSTART), CARRYSTART) << c.what;
    EXPECT_EQ(m->currentAnim, 179) << "a cover's pick-up";
    EXPECT_TRUE(m->faceTargetValid);
    ExpectVecNear(m->faceTarget, Vec3f(0, 0.9f, 0.4f), "it turns to the object");
    EXPECT_TRUE(Said("dialog CATCH_OBJ"));
    if (c.hidden) o->Hide(false);
    objects.takenElsewhere = c.takenElsewhere;
    // The leaving call reads the next state from currentState, so it must be set first; IMPACT and
    // IMPACTENEMIES there tell that the pick-up was broken off by a hit.
    m->currentState = c.next;
    Leave(CARRYSTART);
    EXPECT_EQ(Carrying(), c.carried) << c.what;
    EXPECT_TRUE(m->pendingCarryObject.IsNull()) << c.what << ": forgotten in every case";
    // Undone after each case, since the world and its object are shared by the whole loop.
    if (c.hidden) o->UnHide(false);
    objects.takenElsewhere = false;
  }
  // Of the five cases only the first took the object up; the count shows that the others never
  // attached it even for a moment.
  EXPECT_EQ(objects.carries, 1);
  m->pendingCarryObject = BaseObject_KHdl();
  // With no object caught there is nothing to face or take up, so the state ends on its first
  // frame.
  EXPECT_EQ(First(CARRYSTART), WAIT) << "nothing caught";
}

// The hit's bits and the object's kind together decide among three outcomes: the object takes the
// hit, the hit is blocked, or the object is dropped and the creature goes to IMPACT.
TEST_F(CarryStates, ACoverTakesOneHitAShieldBlocksAllButTheStrongHitsAndAnythingElseIsDropped) {
  World();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* what;
    unsigned long kind;
    uint64_t events;
    bool walking;
    bool changed;
    MOVE_STATES next;
    bool hide;  // the release hides the object to respawn
  } cases[] = {
      {"a cover breaks", kHide, 0x8 | MoverHigh(0x20), false, true, WAIT, true},
      {"a shield and the low 0x8", kHide | kShield, 0x8, false, true, IMPACT, false},
      {"a shield and the high 0x20", kHide | kShield, MoverHigh(0x20), false, true, IMPACT, false},
      {"a shield standing and 0x04000000", kHide | kShield, 0x04000000, false, false, CARRYWAIT, false},
      {"a shield walking and 0x04000000", kHide | kShield, 0x04000000, true, true, IMPACT, false},
      {"a shield and 0x80000", kHide | kShield, 0x80000, true, false, CARRYWAIT, false},
      {"a plain object", 0, 0x1, false, true, IMPACT, false},
  };
  for (const Case& c : cases) {
    Hold(c.kind);
    // Releases and effects pile up across calls, so both lists are emptied before each case is
    // judged.
    objects.drops.clear();
    services.effects.clear();
    m->eventFlags = c.events;
    // The state is set afresh so that a blocked hit can be told by its staying CARRYWAIT.
    m->currentState = m->lastRunState = CARRYWAIT;
    EXPECT_EQ(PST_TOOLS_CarryHit(m, c.walking, false), c.changed) << c.what;
    EXPECT_EQ(m->currentState, c.next) << c.what;
    ASSERT_EQ(objects.drops.size(), c.changed ? 1u : 0u) << c.what;
    if (c.changed) {
      // A shield has the cover's bit as well, but it is let go without being hidden; only a cover
      // without the shield bit is used up by the hit.
      EXPECT_EQ(objects.drops[0].hide, c.hide) << c.what;
    }
    EXPECT_EQ(Said("play FX_Break_Hide -1 restart"), c.hide) << c.what;
    if (c.hide) {
      // The first case holds both of the bits that get past a shield one at a time. The cover
      // clears them all, so no later check in the frame reacts to the same hit.
      EXPECT_EQ(m->eventFlags, 0u) << "the cover took the hit";
    }
  }
  // From behind, the hit comes from the creature's front; the hidden
  // state's rule leaves an uncovered hit alone. (A placement lets go of
  // what a creature without its carry bone holds: it is held again after.)
  Place(Vec3f(0, 0, 0), Quat(VEC3F_FRONT, Vec3f(1, 0, 0)));
  Hold(0);
  m->eventFlags = 0x10;
  EXPECT_TRUE(PST_TOOLS_CarryHit(m, false, false));
  // The expected vector is the front axis turned by the creature's rotation, which now faces +x,
  // so a hit vector fixed to the world's axes would not match.
  ExpectVecNear(m->hitVector, m->GetRot(0).Conjugate() * VEC3F_FRONT, "hit vector");
  Hold(0);
  EXPECT_FALSE(PST_TOOLS_CarryHit(m, false, true));
  EXPECT_TRUE(Carrying());
}

// The throw and the backing away hand over to each other: CARRYEND finds no room and asks for
// CARRYENDBACK, which returns to CARRYEND when its animation is over. carryBackTime is what ends
// the loop if room never comes.
TEST_F(CarryStates, AThrowWithAWallInFrontBacksAwayUntilThereIsRoomAndGivesUpAfterOneAndAHalfSeconds) {
  // The wall's face 0.7 in front: the release sphere (0.3 round a point
  // 0.45 ahead) meets it; the world behind is open ground.
  World({GroundBox("WALL", 0, 1, 1.2f, 0x3, 0, 2, 1, 0.5f)});
  ASSERT_FALSE(HasFatalFailure());
  Hold(0);
  // The release sphere reaches 0.45 + 0.3 = 0.75 ahead, 0.05 past the wall's face.
  EXPECT_TRUE(PST_TOOLS_IsThrowBlocked(m, *objects.object));
  EXPECT_TRUE(NodeOf("C")->GetFlag() & Node_K::NF_COLLIDABLE) << "the creature's collision is put back";
  EXPECT_TRUE(NodeOf("O")->GetFlag() & Node_K::NF_COLLIDABLE) << "the object's too";
  EXPECT_EQ(First(CARRYEND), CARRYENDBACK);
  EXPECT_TRUE(objects.drops.empty()) << "nothing is thrown into the wall";

  m->carryBackTime = 0.0f;
  // The first frame takes the facing that the later frames back away from.
  First(CARRYENDBACK);
  EXPECT_EQ(m->currentAnim, 195);
  // Set by hand because the clips have no length here; at 0.1 s of 0.5 s the animation is still
  // running, so the state goes on.
  m->animDuration = 0.5f;
  m->timeInState = 0.1f;
  m->carryBackTime = 0.2f;
  EXPECT_EQ(Run(CARRYENDBACK), CARRYENDBACK);
  ExpectVecNear(m->totalSpeed, Vec3f(0, 0, -0.235f), "backing away at 0.235 of the facing taken on entry");
  // The time grows by the frame's step on top of what earlier visits left, rather than starting
  // again at each visit.
  EXPECT_NEAR(m->carryBackTime, 0.2f + kDt, 1e-6f);
  m->timeInState = 0.5f;
  EXPECT_EQ(Run(CARRYENDBACK), CARRYEND) << "its animation over, the throw is tried again";
  // The time adds up over visits; past 1.5 s the next visit gives up.
  m->carryBackTime = 1.55f;
  // 1.55 s is already past the limit of 1.5 s, so the first frame gives up and the object stays in
  // hand.
  EXPECT_EQ(First(CARRYENDBACK), CARRYWAIT);
  EXPECT_TRUE(Carrying());

  // Nothing under a probe 0.05 behind: no backing away.
  Place(Vec3f(0, 0, -4.97f));
  Hold(0);
  m->framePos = Vec3f(0, 0, -4.97f);
  m->carryBackTime = 0.0f;
  EXPECT_EQ(First(CARRYENDBACK), CARRYWAIT);
}

TEST_F(CarryStates, AThrowWithRoomPlaysByKindAndReleasesTheObjectAtItsEnd) {
  World();
  ASSERT_FALSE(HasFatalFailure());
  // Stick and cover bits are set together to show which of them chooses the animation.
  Hold(kBaton | kHide);
  EXPECT_FALSE(PST_TOOLS_IsThrowBlocked(m, *objects.object));
  // Clips of no length: the throw ends on its first frame, the drop too.
  EXPECT_EQ(First(CARRYEND), CARRYENDDROP);
  EXPECT_EQ(m->currentAnim, 175) << "the throw tests the stick before the cover";
  EXPECT_TRUE(objects.drops.empty());
  EXPECT_EQ(First(CARRYENDDROP), WAIT);
  EXPECT_EQ(m->currentAnim, 176);
  ASSERT_EQ(objects.drops.size(), 1u);
  EXPECT_FALSE(objects.drops[0].strongThrow || objects.drops[0].hide) << "the default throw";
  EXPECT_FALSE(Carrying());
  // Running the drop again with empty hands must neither fail nor record a second release.
  EXPECT_EQ(First(CARRYENDDROP), WAIT) << "nothing left to drop";
  EXPECT_EQ(objects.drops.size(), 1u);
}

// Both states are tried 0.1 on either side of the limit: 1.4 below the last ground keeps the
// object, 1.6 drops it.
TEST_F(CarryStates, AFallDropsTheObjectOnlyBeyondTunable112BelowTheLastGround) {
  // A ledge: the creature steps off its edge at z = 5.
  World();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    MOVE_STATES state;
    float below;
    MOVE_STATES next;
    bool dropped;
  } cases[] = {{CARRYWAIT, kFallDrop - 0.1f, CARRYWAIT, false},
               {CARRYWAIT, kFallDrop + 0.1f, FALL, true},
               {CARRYWALK, kFallDrop - 0.1f, CARRYWALK, false},
               {CARRYWALK, kFallDrop + 0.1f, FALL, true}};
  for (const Case& c : cases) {
    objects.drops.clear();
    Place(Vec3f(0, 0, 4.8f));
    Hold(0);
    m->framePos = Vec3f(0, 0, 4.8f);
    m->EnableFlag(kOnGround);
    First(c.state);
    // The first frame, still on the ground, notes the height from which the drop is measured.
    // Without it the depth below would have no starting point.
    EXPECT_EQ(m->fallTopHeight, 0.0f);
    m->DisableFlag(kOnGround);
    // z = 6 is beyond the ground's edge at 5, so nothing lies under the creature when the state
    // looks for ground.
    m->framePos = Vec3f(0, -c.below, 6.0f);
    m->SetTotalSpeed(Vec3f(0, -3, 0));
    m->effectiveSpeed = Vec3f(0, -3, 1);
    m->watchSpeed = Vec3f(0, 0, 1);
    EXPECT_EQ(Run(c.state), c.next) << g_StateInfos[c.state].name << " " << c.below;
    EXPECT_EQ(objects.drops.size(), c.dropped ? 1u : 0u) << g_StateInfos[c.state].name << " " << c.below;
  }
}

TEST_F(CarryStates, ACoverIsHiddenUnderAtOnceOrOnStoppingAndSetsOffAgainWithTheStick) {
  World();
  ASSERT_FALSE(HasFatalFailure());
  Hold(kHide);
  EXPECT_EQ(First(CARRYWAIT), CARRYHIDE) << "waiting: at once";
  Hold(0);
  EXPECT_EQ(First(CARRYWAIT), CARRYWAIT);

  Hold(kHide);
  // Walking hides only once the creature has stopped, so the speed decides between staying in this
  // state and CARRYHIDE.
  m->effectiveSpeed = Vec3f(0, 0, 0.5f);
  EXPECT_EQ(First(CARRYWALK), CARRYWALK) << "walking on";
  EXPECT_EQ(m->currentAnim, 180);
  m->effectiveSpeed = VEC3F_NULL;
  EXPECT_EQ(Run(CARRYWALK), CARRYHIDE) << "stopped on the ground";

  // Coming from the walk makes the hidden state begin with getting under the cover, so the state
  // before has to be set by hand.
  m->previousState = CARRYWALK;
  EXPECT_EQ(First(CARRYHIDE), CARRYHIDE);
  EXPECT_EQ(m->currentAnim, 185) << "getting under";
  m->animEndTime = 0.3f;
  // 0.35 s is past the animation's end at 0.3 s, which moves the state on from getting under to
  // staying hidden.
  m->timeInState = 0.35f;
  EXPECT_EQ(Run(CARRYHIDE), CARRYHIDE);
  EXPECT_EQ(m->currentAnim, 181) << "hidden";
  command.moveDir = Vec3f(0, 0, 1);
  // Setting off is tested with both the stick pushed and some speed; the state stays CARRYHIDE
  // until the animation that begins here is over.
  m->effectiveSpeed = Vec3f(0, 0, 0.2f);
  EXPECT_EQ(Run(CARRYHIDE), CARRYHIDE);
  EXPECT_EQ(m->currentAnim, 186) << "setting off";
  // Just past the end of the setting-off animation, whatever its length, so the state hands over
  // to the walk.
  m->timeInState = m->animDuration + 0.01f;
  EXPECT_EQ(Run(CARRYHIDE), CARRYWALK);

  m->SetCarrying(ObjectThrow_KHdl());
  EXPECT_EQ(Run(CARRYHIDE), WAIT) << "the cover gone";
}

// A sound plays from its start on.
class PlayingSounds : public RecordingSoundManager {
 public:
  // Once played, a sound counts as playing for the rest of the test. A swing that asks before
  // playing will therefore sound once, however many it hits.
  bool GetSoundIsPlayingInClass(const Node_KHdl&, long, long id, BoneNode_K*) override {
    for (const auto& call : calls)
      if (call.op == "play" && call.soundId == id) return true;
    return false;
  }
};

// The swing (clips 177 and 178, 0.5 s) of a stick 1 long, by a creature
// standing at the origin facing +z, its skeleton's bones 72 and 17 laid so
// that the swing points along +x: the hit point is 0.9 along +x at
// mid-height (0.5). The skeleton's third bone takes id 72, and the fixed
// name "LINK" id 17.
class StickSwing : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Ready());
    ClassManager_K& cm = c.anims.cm();
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    m = c.m;
    m->isPlayerKnown = 1;
    m->isPlayer = 1;
    m->SetMyPos(Vec3f(0, 0, 0), false, false, true);
    // The facing is +z while the bones point along +x, so a hit point wrongly taken from the
    // facing would miss its victims.
    m->SetMyPositionToFaceNow(Vec3f(0, 0, 1), false, false);
    m->framePos = VEC3F_NULL;
    // The bones' world placement as the animation left it; the stick's
    // height between them is not its direction.
    Skel_K* skel = m->GetSkel();
    ASSERT_NE(skel, nullptr);
    // The inserted bone gives the skeleton its bone 17; both bones have to exist before they can
    // be placed.
    ASSERT_TRUE(skel->InsertNode(Name_K("LINK"), Name_K("ROOT")));
    ASSERT_TRUE(skel->GetBoneNode(17) && skel->GetBoneNode(72));
    // ROOT, LINK (17) at (0.3, 1, 0), BONE1 on it, BONE2 (72) at (0, 1.2, 0).
    skel->GetBoneNode(17)->SetTranslation(Vec3f(0.3f, 1.0f, 0));
    // This is relative to the bones above it: (0.3, 1, 0) + (-0.3, 0.2, 0) = (0, 1.2, 0). From
    // there bone 17 lies along +x once the height is left out.
    skel->GetBoneNode(72)->SetTranslation(Vec3f(-0.3f, 0.2f, 0));
    skel->FindNodeByName(Name_K("ROOT"))->InitNode();
    ExpectVecNear(m->GetBoneOrgPosInWorld(72), Vec3f(0, 1.2f, 0), "bone 72");
    // The stick, a throwable on a node of its own.
    stickNode = c.anims.scene().NewNode("STICK");
    objects.object = dynamic_cast<ObjectThrow_K*>(cm.GetPtr(cm.NewObject("ObjectThrow_K")));
    ASSERT_NE(objects.object, nullptr);
    Node_KHdl h = stickNode->GetNodeHdl();
    objects.object->SetNodeObject(h, 0);
    objects.kind = kBaton;
    objects.stick = 1.0f;
    m->SetCarrying(ObjectThrow_KHdl(objects.object->GetHandle()));
    tunables.Set(104, 1.0f);
  }
  // A creature standing at the position (its height 1), with a mover of
  // its own.
  TestCreature& Victim(const Vec3f& at, bool player, bool trap) {
    // The name takes the number of victims so far, which keeps the names apart while several stand
    // in the scene.
    Node_K* n = c.anims.scene().NewNode(("VICTIM" + std::to_string(victims.size())).c_str());
    auto* mover = dynamic_cast<CreaturesMove_G*>(c.anims.cm().GetPtr(c.anims.cm().NewObject("CreaturesMove_G")));
    Node_KHdl h = n->GetNodeHdl();
    mover->SetNodeObject(h, 0);
    mover->nodePtr = n;
    mover->SetMyPos(at, false, false, true);
    if (trap) {
      // What makes a creature a trap here is the command it is on: the stack's first entry is
      // PCOM_TAPETTE and the index points at it.
      PCom_K command;
      command.type = PCOM_TAPETTE;
      mover->commandStack.Add(command);
      mover->commandIndex = 0;
    }
    victims.push_back(std::make_unique<TestCreature>());
    TestCreature& v = *victims.back();
    v.Place(n->GetNodeHdl(), mover);
    v.player = player;
    v.AddToStaticList();
    return v;
  }
  // Calls the state's function directly with a step of 0.1 s. The time in the state is not
  // advanced here, so a test sets it to move the swing on.
  MOVE_STATES Run(bool first) {
    m->currentState = m->lastRunState = CARRYUSESTICK;
    m->isFirstFrame = first ? 1 : 0;
    CreaturesMove_G::GetStateFuncTab().funcs[CARRYUSESTICK](m, 0.1f, command);
    return m->currentState;
  }
  void Leave() {
    // The flag is up only for this one call; left on, the next Run would be taken as another
    // leaving call.
    m->isLeaving = 1;
    CreaturesMove_G::GetStateFuncTab().funcs[CARRYUSESTICK](m, 0.1f, command);
    m->isLeaving = 0;
  }
  long HitSounds() const {
    long n = 0;
    for (const auto& call : sound.calls) n += call.op == "play" && call.soundId == 10;
    return n;
  }

  // Declared first so that it is destroyed last: the victims and the stick sit on nodes of its
  // scene.
  AnimatedCreature c{{{177, 0.5f}, {178, 0.5f}}, {}, 3};
  CarryObjects objects;
  PlayingSounds sound;
  TunableScope tunables;
  std::vector<std::unique_ptr<TestCreature>> victims;
  Node_K* stickNode = nullptr;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

// The cases close in on the reach from both sides: 0.19 from the hit point is hit and 0.21 is not.
// The third case is off along two axes, and 0.15 and 0.1 together make about 0.18, still inside.
TEST_F(StickSwing, NonPlayersNearTheHitPointAreHitAndPlayersNot) {
  struct Case {
    const char* what;
    Vec3f at;
    bool player;
    bool hit;
  } cases[] = {
      {"on the point", Vec3f(0.9f, 0, 0), false, true},
      {"0.19 across", Vec3f(0.9f, 0, 0.19f), false, true},
      {"0.15 short, 0.1 low", Vec3f(0.75f, -0.1f, 0), false, true},
      {"0.21 beyond", Vec3f(1.11f, 0, 0), false, false},
      {"0.25 too high", Vec3f(0.9f, 0.25f, 0), false, false},
      {"ahead along the facing", Vec3f(0, 0, 0.9f), false, false},
      {"a player on the point", Vec3f(0.9f, 0, 0), true, false},
  };
  // All the victims stand there at once and one swing is judged against each, which also shows
  // that a hit does not stop the search for others.
  for (const Case& k : cases) Victim(k.at, k.player, false);
  EXPECT_EQ(Run(true), CARRYUSESTICK);
  EXPECT_EQ(m->currentAnim, 177) << "standing";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const CreaturesMove_G* v = victims[i]->MoveCache;
    EXPECT_EQ((v->eventFlags & kStickHit) != 0, cases[i].hit) << cases[i].what;
    if (!cases[i].hit) continue;
    EXPECT_EQ(v->hitDamage, 1.0f) << cases[i].what;
    // The hit pushes level and away from the swinging creature at the origin, not from the hit
    // point: the victim at (0.9, 0, 0.19) gets about (0.98, 0, 0.21).
    Vec3f away(cases[i].at.x, 0, cases[i].at.z);
    away.Normalize();
    ExpectVecNear(v->hitVector, away, cases[i].what);
  }
  EXPECT_EQ(HitSounds(), 1) << "one hit sound for the four hit";
  // The state keeps the memory of a trap hit in stateByte, from the swing's frame until its
  // leaving call.
  EXPECT_EQ(m->stateByte, 0) << "no trap was hit";
  Leave();
  EXPECT_TRUE(objects.drops.empty()) << "the stick is kept";
  EXPECT_FALSE(stickNode->GetFlag() & Node_K::NF_HIDDEN);
}

// The break comes in two steps: the hit only marks the state, and the leaving call lets the stick
// go and hides it. The creature therefore holds the stick through the whole swing.
TEST_F(StickSwing, ATrapHitBreaksTheStickWhenTheSwingEnds) {
  struct Case {
    const char* what;
    Vec3f at;
    bool trap;
    bool broken;
  } cases[] = {
      {"a trap hit", Vec3f(0.9f, 0, 0), true, true},
      {"a trap out of reach", Vec3f(1.2f, 0, 0), true, false},
      {"another enemy hit", Vec3f(0.9f, 0, 0), false, false},
  };
  for (const Case& k : cases) {
    // The last victim, the releases and the hidden stick are all undone, and the stick is put back
    // in the hand, because a broken one was let go.
    victims.clear();
    objects.drops.clear();
    stickNode->UnHide(false);
    m->SetCarrying(ObjectThrow_KHdl(objects.object->GetHandle()));
    TestCreature& v = Victim(k.at, false, k.trap);
    Run(true);
    EXPECT_EQ(m->stateByte != 0, k.broken) << k.what;
    // The trap changes state in the same frame as the hit, while another enemy keeps its own
    // state.
    EXPECT_EQ(v.MoveCache->currentState == IMPACTENEMIES, k.broken) << k.what << ": the trap is thrown off";
    EXPECT_TRUE(objects.drops.empty()) << k.what << ": the stick is held until the swing ends";
    // 0.6 s is past the clip's 0.5 s, so this frame ends the swing.
    m->timeInState = 0.6f;
    EXPECT_EQ(Run(false), CARRYWAIT) << k.what;
    Leave();
    EXPECT_EQ(objects.drops.size(), k.broken ? 1u : 0u) << k.what;
    // A broken stick's node is hidden as well as released, and an unbroken one stays visible in
    // the hand.
    EXPECT_EQ((stickNode->GetFlag() & Node_K::NF_HIDDEN) != 0, k.broken) << k.what;
  }
}

}  // namespace

}  // namespace carrystatestest
