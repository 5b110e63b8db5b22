// The collision services of the mover base: its spheres, its own
// collidability during a move, the ground snap, the end-of-step services
// (dynamic push, volumes, depth, partner), the support link, the shadow
// probe and the messages of contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/agents/ObjectMove_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/MoverFixture.h"

namespace objectmovecollision_ktest {

namespace {

const Vec3f kUp(0, 1, 0);

// A zone as the mover loop gives one: empty, on the world.
struct Zone {
  // The zone is handed the address of entries, so entries must stay declared above zone: members
  // are built in declaration order, and the array then exists before the zone's constructor
  // receives it.
  explicit Zone(World_K* world) : zone(entries, World_K::kQueryZoneSize, 0x4000000, 0x40000) { zone.SetWorld(world); }
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone;
};

// A mover that records what the depth probe tells it.
class DepthMover_K : public ObjectMove_K {
 public:
  // A static factory with no arguments, so that it can be registered under the class name; a test
  // then gets this type by asking Carry for "DepthMover_K".
  static BaseObject_K* NewObject() { return NewObjectOf<DepthMover_K>(); }
  // The three overrides write into one list, so a test checks the order of the calls as well as
  // their values. std::to_string prints six decimals, which is why the expected strings read
  // "value 1.000000".
  void SetDepthValue(float v) override { calls.push_back("value " + std::to_string(v)); }
  void SetDepthOrigin(float o) override { calls.push_back("origin " + std::to_string(o)); }
  void SetNoDepthFound() override { calls.push_back("none"); }
  std::vector<std::string> calls;
};

class ObjectMoveCollisionTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    // Registration comes after the base SetUp because it goes through the fixture's scope, and
    // before a test body runs, since the depth test creates its mover by this name.
    scope->cm().RegisterClass("DepthMover_K", "ObjectMove_K", DepthMover_K::NewObject);
  }

  // Moves the mover's node and runs the end of a collision step there.
  void StepAt(ObjectMove_K* m, const Vec3f& at) {
    // The node itself is moved first, and the same point is then passed for each of the three
    // positions, so the step has no travel of its own. The end of the step runs between disabling
    // and restoring collision, as in a full move, which keeps the mover from meeting its own node.
    m->ResetPosAndRot(at, QUAT_NULL);
    Zone z(world);
    m->DisableCollision(world, 0.1f, 0);
    m->EndUpdateCollision(z.zone, at, at, at, 0.1f, 0);
    m->RestoreCollision(z.zone, 0);
  }
  // Drops the messages waiting for both sides.
  void Hush(std::initializer_list<ABC_Agent*> agents) {
    // The log is static and shared by the watched volumes, so clearing it once covers them all,
    // while messages wait per agent and only the agents listed are flushed. An agent left out
    // keeps what it heard before.
    for (ABC_Agent* a : agents) a->FlushAllMessages(true);
    LoggingVolume_K::log.clear();
  }
  static void ExpectNear(const Vec3f& got, const Vec3f& want, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
  }
};

// ---------------------------------------------------------------- spheres

TEST_F(ObjectMoveCollisionTest, EachSphereKindComesFromItsNamedSphereOrTheObjectsBoundingSphere) {
  MoverLodSpec body;
  body.name = "BODY";
  body.x = 1;
  body.y = 2;
  body.z = 3;
  // The scale of 2 separates scaled results from unscaled ones. The sphere DURL at height 1 with
  // radius 0.4 comes out at y = 2 + 2 x 1 = 4 with radius 0.8, and its x and z offsets of 0.5 and
  // 0.2 are dropped.
  body.scale = 2;
  body.spheres = {{"DURL", 0.5f, 1, 0.2f, 0.4f},
                  {"DUR_ADD", 0, 2, 0, 0.3f},
                  {"COLLECT", 1, 0, 0, 0.5f},
                  {"STRENGTH", 0, 1, 0, 0.25f}};
  body.shadowRadius = 0.6f;
  MoverLodSpec bare;
  bare.name = "BARE";
  // One default box but no named sphere: the body has geometry, yet the kinds 0, 2 and 3 must
  // still report nothing found.
  bare.boxes = {{}};
  ASSERT_NE(Load({body, bare}, {BoxVolume("VOL", 20, 0, 0, 4)}), nullptr);
  ObjectMove_K* m = Carry("BODY");
  ObjectMove_K* b = Carry("BARE");
  ObjectMove_K* v = Carry("VOL");
  // This mover is never given a node, so GetSphere has to answer false instead of reading one.
  ObjectMove_K* none = Make<ObjectMove_K>("ObjectMove_K");
  struct Case {
    ObjectMove_K* mover;
    unsigned short kind;
    bool found;
    Vec3f centre;
    float radius;
  } cases[] = {
      // The main spheres keep only their height, scaled; the collect sphere
      // is neither scaled nor turned; the others go through the world matrix.
      {m, 0, true, {1, 4, 3}, 0.8f},
      {m, 1, true, {1, 6, 3}, 0.6f},
      {m, 2, true, {2, 2, 3}, 0.5f},
      {m, 3, true, {1, 2, 3}, 1.2f},
      {m, 4, true, {1, 4, 3}, 0.5f},
      {m, 5, false, {}, 0},
      {b, 0, false, {}, 0},
      {b, 2, false, {}, 0},
      {b, 3, false, {}, 0},
      {v, 2, true, {20, 0, 0}, 3.4641f},
      {v, 7, true, {20, 0, 0}, 3.4641f},
      {none, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    Sphere_K s{{0, 0, 0}, 0};
    // The case number is the distance from the start of the array, which works only because the
    // loop takes each case by reference; a copy would have an unrelated address.
    const std::string what = "kind " + std::to_string(c.kind) + " of mover " + std::to_string(&c - cases);
    ASSERT_EQ(c.mover->GetSphere(s, c.kind, 0), c.found) << what;
    // When nothing is found the contents of the sphere are not checked, so callers have to rely on
    // the returned bool.
    if (!c.found) continue;
    ExpectNear(s.center, c.centre, what);
    EXPECT_NEAR(s.radius, c.radius, 1e-3f) << what;
  }
}

// ------------------------------------------------- collidability and 73

TEST_F(ObjectMoveCollisionTest, AMoveLeavesOutItsOwnNodeWhatItHangsOnAndItsPartner) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), MoverBody("HANG", 5, 0, 0), MoverBody("MATE", -5, 0, 0)}), nullptr);
  ObjectMove_K* m = Carry("M");
  ObjectMove_K* mate = Carry("MATE", "ObjectMove_K", nullptr);
  m->SetInteractionNode(NodeOf("HANG")->GetNodeHdl());
  m->SetCollisionPartner(ObjectMove_KHdl(mate->GetHandle()));
  // The partner was not collidable before: it is left so.
  NodeOf("MATE")->DisableFlag(0x4000000);
  Zone z(world);
  m->DisableCollision(world, 0.1f, 0);
  for (const char* n : {"M", "HANG"}) {
    // The mask looks at three bits together. During the move 0x4000000 is gone and 0x8000 stands
    // in its place, and 0x8000000 has to stay clear throughout.
    EXPECT_EQ(NodeOf(n)->GetFlag() & 0xC008000u, 0x8000u) << n;
  }
  // The partner had no 0x4000000 to lose, so it does not get the 0x8000 mark either. That is how
  // the restore can tell it from the nodes it has to turn on again; marking it here would leave it
  // collidable after the move.
  EXPECT_EQ(NodeOf("MATE")->GetFlag() & 0xC008000u, 0u);
  m->RestoreCollision(z.zone, 0);
  for (const char* n : {"M", "HANG"}) EXPECT_EQ(NodeOf(n)->GetFlag() & 0xC008000u, 0x4000000u) << n;
  EXPECT_EQ(NodeOf("MATE")->GetFlag() & 0xC008000u, 0u);
}

TEST_F(ObjectMoveCollisionTest, AMoverWaitingToBeFreeIsToldOnceItsSphereMeetsNothing) {
  MoverLodSpec block;
  block.name = "BLOCK";
  block.x = 0;
  block.y = 0.5f;
  // The block spans -0.5 to 0.5 in x. The first step at x = 0.3 is therefore still inside it, and
  // the second at x = 3 is well clear.
  block.boxes = {{0, 0, 0, 0.5f, 0.5f, 0.5f, 0x2}};
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), block}), nullptr);
  ObjectMove_K* m = Carry("M");
  m->EnableFlag(MoverHigh(0x100));
  // The line result is static, shared between movers. It is dirtied by hand here so that the check
  // after the step shows the step emptying it, rather than finding it empty from the start.
  ObjectMove_K::ColLineResult.found = 1;
  StepAt(m, Vec3f(0.3f, 0, 0));
  EXPECT_TRUE(m->HasFlag(MoverHigh(0x100))) << "still in the block";
  EXPECT_TRUE(Heard(toy).empty());
  EXPECT_EQ(ObjectMove_K::ColLineResult.found, 0) << "the shared result is emptied";
  StepAt(m, Vec3f(3, 0, 0));
  EXPECT_FALSE(m->HasFlag(MoverHigh(0x100)));
  EXPECT_EQ(Heard(toy), std::vector<int>{73});
  EXPECT_EQ(Senders(toy)[0], m->GetHandle());
  // The messages are not flushed before this step, so a size of 1 still counts the message from
  // the step before. The waiting flag is already down, and it is the flag that lets the message
  // out.
  StepAt(m, Vec3f(4, 0, 0));
  EXPECT_EQ(Heard(toy).size(), 1u) << "told once";
}

// ------------------------------------------------------------ ground snap

TEST_F(ObjectMoveCollisionTest, TheGroundSnapRestsTheMainSphereOnTheGroundBelowTheNewPosition) {
  MoverLodSpec noMain = MoverBody("NOMAIN", 30, 0, 0);
  noMain.spheres = {{"COLLECT", 0, 0, 0, 0.5f}};
  ASSERT_NE(Load({MoverBody("M", 0, 3, 0), noMain, Slab("FLOOR", 0)}, {BoxVolume("VOL", 30, 2, 0, 2)}), nullptr);
  FlatGround_K* ground = GroundOn("FLOOR", 0);
  ObjectMove_K* m = Carry("M");
  // The ground lies at 0 and the mover's origin ends there when it snaps. A start at 3 is within
  // the reach of 5 and one at 6 is not, so the latter stays at 6. The start at -0.3 shows that the
  // snap also lifts.
  struct Case {
    const char* what;
    bool snap;
    float fromY;
    float endY;
  } cases[] = {
      {"snapped down onto the ground", true, 3.0f, 0.0f},
      {"snapped up out of the ground", true, -0.3f, 0.0f},
      {"the ground out of the 5-unit reach", true, 6.0f, 6.0f},
      {"no snap without the flag", false, 3.0f, 3.0f},
  };
  for (const Case& c : cases) {
    // The flag is taken off first, so the last case does not inherit it from the earlier ones.
    m->DisableFlag(MoverLow(0x1000000));
    if (c.snap) m->EnableFlag(MoverLow(0x1000000));
    const Vec3f pos(0, c.fromY, 0);
    m->ResetPosAndRot(pos, QUAT_NULL);
    // newPos goes in as the wanted position and comes back corrected. Its x and z differ from the
    // old position, so the check also shows that the snap changes the height alone and works at
    // the new place, not the old one.
    Vec3f newPos(1, c.fromY, 1), aim = newPos, dir(0, 0, 1);
    Zone z(world);
    m->DisableCollision(world, 0.1f, 0);
    m->UpdateCollision(z.zone, pos, newPos, aim, dir, 0.1f, 0);
    m->RestoreCollision(z.zone, 0);
    ExpectNear(newPos, Vec3f(1, c.endY, 1), c.what);
  }

  // Without a main sphere there is no snap, but the end of the step runs:
  // the volume under the new position is entered.
  ObjectMove_K* n = Carry("NOMAIN");
  LoggingVolume_K* vol = Watch("VOL");
  ASSERT_NE(vol, nullptr);
  n->EnableFlag(MoverLow(0x1000000 | 0x2000));
  // The old position lies below the volume, which spans y from 1 to 3, and the new one is at its
  // centre. The node is already at the new position when the step runs.
  const Vec3f pos(30, 0, 0);
  Vec3f newPos(30, 2, 0), aim = newPos, dir(0, 0, 1);
  n->ResetPosAndRot(newPos, QUAT_NULL);
  // The earlier cases have already probed this ground, so the record is emptied to make the later
  // check speak for this step alone.
  ground->asked.clear();
  Zone z(world);
  n->UpdateCollision(z.zone, pos, newPos, aim, dir, 0.1f, 0);
  ExpectNear(newPos, Vec3f(30, 2, 0), "no main sphere");
  EXPECT_TRUE(ground->asked.empty());
  EXPECT_EQ(LoggingVolume_K::log, std::vector<std::string>{"Entering VOL"});
}

// ---------------------------------------------------------------- volumes

TEST_F(ObjectMoveCollisionTest, LeavingTwoVolumesAndEnteringOneExitsBothLastRememberedFirstThenEnters) {
  ASSERT_NE(Load({MoverBody("M", -50, 0, 0)},
                 {BoxVolume("A", 0, 0, 0, 4), BoxVolume("B", 1, 0, 0, 4), BoxVolume("C", 20, 0, 0, 4)}),
            nullptr);
  ObjectMove_K* m = Carry("M");
  m->EnableFlag(MoverLow(0x2000));
  for (const char* v : {"A", "B", "C"}) ASSERT_NE(Watch(v), nullptr);
  // A spans x from -2 to 2 and B from -1 to 3, so x = 0.5 touches both, while C, from 18 to 22, is
  // out of reach.
  StepAt(m, Vec3f(0.5f, 0, 0));
  ASSERT_EQ(m->GetVolumeMemory(0).GetSize(), 2);
  // The test does not assume in which order two overlapping volumes are found. It reads the order
  // from the mover's memory and derives the expected log from it.
  const std::string first = NodeOf("A") == m->GetVolumeMemory(0)[0].GetPtr() ? "A" : "B";
  const std::string second = first == "A" ? "B" : "A";
  EXPECT_EQ(LoggingVolume_K::log, (std::vector<std::string>{"Entering " + first, "Entering " + second}));
  LoggingVolume_K::log.clear();
  StepAt(m, Vec3f(20, 0, 0));
  // Exits run from the end of the memory to its start and come before any entry. With A remembered
  // first this reads: B out, A out, C in.
  EXPECT_EQ(LoggingVolume_K::log,
            (std::vector<std::string>{"Exiting " + second, "Exiting " + first, "Entering C"}));
  ASSERT_EQ(m->GetVolumeMemory(0).GetSize(), 1);
  EXPECT_EQ(m->GetVolumeMemory(0)[0].GetPtr(), NodeOf("C"));
}

TEST_F(ObjectMoveCollisionTest, AVolumeTouchedForSeveralStepsIsEnteredOnceStayedInThenExitedOnce) {
  ASSERT_NE(Load({MoverBody("M", -50, 0, 0)}, {BoxVolume("A", 0, 0, 0, 4, 501, 502), BoxVolume("D", 20, 0, 0, 4)}),
            nullptr);
  ObjectMove_K* m = Carry("M");
  m->EnableFlag(MoverLow(0x2000));
  LoggingVolume_K* a = Watch("A");
  LoggingVolume_K* d = Watch("D");
  ASSERT_NE(d, nullptr);
  // The cases form one walk and depend on their order, since the volume remembered from the step
  // before decides between Entering, Staying and Exiting. Staying sends no message. Volume A sends
  // its own 501 and 502.
  struct Case {
    float x;
    std::vector<std::string> log;
    std::vector<int> heard;
  } walk[] = {
      {-10, {}, {}},
      {-1, {"Entering A"}, {501}},
      {0, {"Staying A"}, {}},
      {1, {"Staying A"}, {}},
      {10, {"Exiting A"}, {502}},
      // A volume that sets no messages sends the defaults.
      {20, {"Entering D"}, {55}},
      {21, {"Staying D"}, {}},
      {40, {"Exiting D"}, {56}},
  };
  for (const Case& c : walk) {
    // Clearing before each step makes the expected lists hold that step alone; otherwise they
    // would grow along the walk.
    Hush({toy});
    StepAt(m, Vec3f(c.x, 0, 0));
    EXPECT_EQ(LoggingVolume_K::log, c.log) << c.x;
    EXPECT_EQ(Heard(toy), c.heard) << c.x;
  }
  // This has to be checked before the mover goes back into A below. Until here A was entered once
  // and stayed in for two steps, so a start on each touch would have counted 3.
  EXPECT_EQ(a->starts, 1) << "entering starts the volume's animations";
  // The volume's agent speaks, with the parameter 0.
  Hush({toy});
  StepAt(m, Vec3f(0, 0, 0));
  ASSERT_EQ(Senders(toy).size(), 1u);
  EXPECT_EQ(Senders(toy)[0], a->GetHandle());
  EXPECT_FLOAT_EQ(toy->GetIncomingMessages()->param, 0.0f);
}

TEST_F(ObjectMoveCollisionTest, AMoversOwnMessagesGoToTheVolumeAndOnEntryAndExitToWhatHangsBelowIt) {
  ASSERT_NE(Load({MoverBody("M", -50, 0, 0), MoverBody("LAMP", 60, 0, 60)},
                 {BoxVolume("A", 0, 0, 0, 4, 501, 502), BoxVolume("D", 20, 0, 0, 4)}),
            nullptr);
  ObjectMove_K* m = Carry("M");
  m->EnableFlag(MoverLow(0x2000));
  // These are the messages the mover's agent gives to a volume on entry and on exit. They travel
  // the opposite way to the 501 and 502 that the volume sends to the agent.
  toy->in = 801;
  toy->out = 802;
  LoggingVolume_K* a = Watch("A");
  LoggingVolume_K* d = Watch("D");
  // A lamp with an agent hangs below volume A.
  Node_K* lamp = NodeOf("LAMP");
  Node_KHdl lampHdl = lamp->GetNodeHdl();
  auto* lampAgent = dynamic_cast<MoverToy_K*>(agents->sm().NewAgent("MoverToy_K").GetPtr());
  lampAgent->UseNode(lampHdl);
  // The lamp sits at (60, 0, 60), far from both volumes, so what its agent hears can come only
  // through the link below A and not from a touch.
  m->ChangeLink(lampHdl, NodeOf("A"), true, 0);

  StepAt(m, Vec3f(0, 0, 0));
  EXPECT_EQ(Heard(a), std::vector<int>{801});
  EXPECT_EQ(Heard(lampAgent), std::vector<int>{801}) << "the volume's own node is left out";
  EXPECT_EQ(Senders(lampAgent)[0], toy->GetHandle());
  // D is left out of the flush; it has heard nothing yet, so the single 801 expected of it below
  // belongs to the step that leaves A for D.
  Hush({a, lampAgent});
  StepAt(m, Vec3f(20, 0, 0));
  EXPECT_EQ(Heard(a), std::vector<int>{802});
  EXPECT_EQ(Heard(lampAgent), std::vector<int>{802});
  EXPECT_EQ(Heard(d), std::vector<int>{801}) << "a volume without messages still hears the mover's";

  // Inside mode: every touched volume gets Inside (the remembered one its
  // Staying first); the defaults say 57, and a volume that sets its own
  // in-message hears the mover's in return, without passing it down.
  Hush({toy, a, d, lampAgent});
  // This step leaves D, so the mover remembers no volume when the inside mode starts. The second
  // flush then drops the traces of that exit.
  StepAt(m, Vec3f(30, 0, 0));
  Hush({toy, a, d, lampAgent});
  m->ResetPosAndRot(Vec3f(0, 0, 0), QUAT_NULL);
  // On the first call A is not yet remembered, so it logs Inside alone. That call also stores it,
  // and the second call therefore logs Staying before Inside. The message 501 goes out both times,
  // unlike in the normal mode, where staying is silent.
  m->UpdateCollisionVolume(world, true);
  m->UpdateCollisionVolume(world, true);
  EXPECT_EQ(LoggingVolume_K::log, (std::vector<std::string>{"Inside A", "Staying A", "Inside A"}));
  EXPECT_EQ(Heard(toy), (std::vector<int>{501, 501}));
  EXPECT_EQ(Heard(a), (std::vector<int>{801, 801}));
  EXPECT_TRUE(Heard(lampAgent).empty());
  Hush({toy, a, d});
  m->ResetPosAndRot(Vec3f(20, 0, 0), QUAT_NULL);
  m->UpdateCollisionVolume(world, true);
  // The exit works in the inside mode too: A is left with its own 502, then D, which has no
  // messages of its own, reports the default 57.
  EXPECT_EQ(LoggingVolume_K::log, (std::vector<std::string>{"Exiting A", "Inside D"}));
  EXPECT_EQ(Heard(toy), (std::vector<int>{502, 57}));
  EXPECT_EQ(Heard(d), std::vector<int>{}) << "no in-message of the volume: the mover's is not sent";
}

TEST_F(ObjectMoveCollisionTest, AMoverWithoutAnAgentMindsNoVolume) {
  ASSERT_NE(Load({MoverBody("M", -50, 0, 0)}, {BoxVolume("A", 0, 0, 0, 4, 501, 502)}), nullptr);
  ObjectMove_K* m = Carry("M", "ObjectMove_K", nullptr);
  LoggingVolume_K* a = Watch("A");
  // The volume flag is on and the step below lands in the middle of A, so the missing agent is the
  // one thing that keeps the memory and the log empty.
  m->EnableFlag(MoverLow(0x2000));
  StepAt(m, Vec3f(0, 0, 0));
  EXPECT_EQ(m->GetVolumeMemory(0).GetSize(), 0);
  EXPECT_TRUE(LoggingVolume_K::log.empty());
  EXPECT_TRUE(Heard(a).empty());
}

TEST_F(ObjectMoveCollisionTest, EveryVolumeEnteredIsExitedWhenMoreThanEightOverlap) {
  std::vector<PlacedVolume> volumes;
  // The centres are 0.1 apart and each half side is 2, so the ten boxes share the range from x =
  // -1.1 to 2. The steps at 0.4, 0.5 and 0.6 all lie inside every one of them.
  for (int i = 0; i < 10; ++i) volumes.push_back(BoxVolume("V" + std::to_string(i), 0.1f * i, 0, 0, 4));
  ASSERT_NE(Load({MoverBody("M", -50, 0, 0)}, volumes), nullptr);
  ObjectMove_K* m = Carry("M");
  m->EnableFlag(MoverLow(0x2000));
  for (int i = 0; i < 10; ++i) ASSERT_NE(Watch(("V" + std::to_string(i)).c_str()), nullptr);
  auto count = [](const char* what) {
    // A find at position 0 from rfind means that the entry starts with the word, so the volume
    // names do not matter to the count.
    return std::count_if(LoggingVolume_K::log.begin(), LoggingVolume_K::log.end(),
                         [&](const std::string& e) { return e.rfind(what, 0) == 0; });
  };
  for (float x : {0.5f, 0.6f, 0.4f, 30.0f, 0.5f, 30.0f}) {
    StepAt(m, Vec3f(x, 0, 0));
    EXPECT_LE(m->GetVolumeMemory(0).GetSize(), ObjectMove_K::kMaxVolumes);
  }
  // The first step enters eight volumes and the next two enter none, although two more are
  // touched: a full memory must not log an entry it cannot store, as that volume would never be
  // exited. Leaving and coming back enters eight again, 16 in all.
  EXPECT_EQ(count("Entering"), 16);
  EXPECT_EQ(count("Exiting"), count("Entering"));
  EXPECT_EQ(m->GetVolumeMemory(0).GetSize(), 0);
}

// ----------------------------------------------------------------- partner

TEST_F(ObjectMoveCollisionTest, APartnerStillOverlappingKeepsTheSpeedUnderAHundredAndOneApartIsLetGo) {
  // The partner's box lies behind the mover's main sphere and cuts 0.4 into it.
  MoverLodSpec mate;
  mate.name = "MATE";
  mate.y = 0.5f;
  mate.z = -0.6f;
  mate.boxes = {{0, 0, 0, 0.5f, 0.5f, 0.5f, 0x2}};
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), mate}), nullptr);
  ObjectMove_K* m = Carry("M");
  ObjectMove_K* p = Carry("MATE", "ObjectMove_K", nullptr);
  // The box ends at z = -0.1 and the sphere's centre is at z = 0, so the gap is 0.1 and the push
  // adds 0.2 along z. It applies unless the mover is already moving away. The cut comes after it:
  // -150 becomes -149.8, then -100.
  struct Case {
    const char* what;
    Vec3f speed;
    Vec3f after;
  } cases[] = {
      {"moving away fast", {0, 0, 150}, {0, 0, 100}},
      {"moving away slowly", {0, 0, 10}, {0, 0, 10}},
      {"moving in fast: pushed, then cut", {0, 0, -150}, {0, 0, -100}},
      {"moving in slowly: pushed out by twice the gap", {0, 0, -10}, {0, 0, -9.8f}},
      {"standing: pushed out", {0, 0, 0}, {0, 0, 0.2f}},
  };
  const Vec3f at(0, 0, 0);
  for (const Case& c : cases) {
    // Both sides are linked afresh for each case, because the partnership is kept on each mover
    // separately and letting go has to clear the two.
    m->SetCollisionPartner(ObjectMove_KHdl(p->GetHandle()));
    p->SetCollisionPartner(ObjectMove_KHdl(m->GetHandle()));
    m->SetSpeed(c.speed);
    Zone z(world);
    m->EndUpdateCollision(z.zone, at, at, at, 0.1f, 0);
    ExpectNear(m->GetSpeed(), c.after, c.what, 1e-3f);
    EXPECT_EQ(m->GetCollisionPartner(), ObjectMove_KHdl(p->GetHandle())) << c.what;
  }

  // Apart: both let go, and the partner collides again.
  m->DisableCollision(world, 0.1f, 0);
  ASSERT_FALSE(NodeOf("MATE")->GetFlag() & 0x4000000);
  Zone z(world);
  const Vec3f away(0, 0, 5);
  m->SetSpeed(Vec3f(0, 0, 150));
  // Only the last of the three positions is away; the node stays at the origin. The overlap is
  // therefore judged at the position passed in, where the sphere at z = 5 is far from the box.
  m->EndUpdateCollision(z.zone, at, at, away, 0.1f, 0);
  EXPECT_TRUE(m->GetCollisionPartner().IsNull());
  EXPECT_TRUE(p->GetCollisionPartner().IsNull());
  EXPECT_EQ(NodeOf("MATE")->GetFlag() & 0x4008000u, 0x4000000u);
  ExpectNear(m->GetSpeed(), Vec3f(0, 0, 150), "a free mover keeps its speed");
}

// ------------------------------------------------------------ dynamic push

TEST_F(ObjectMoveCollisionTest, TheStrengthSpherePushesTheBonesOfAnimatedAgentsItTouches) {
  MoverLodSpec body = MoverBody("M", 0, 0, 0);
  // The sphere reaches x = 1.0 from the start position and the bush begins at x = 0.7, so they
  // touch before any movement.
  body.spheres.push_back({"STRENGTH", 0, 0.5f, 0, 1.0f});
  MoverLodSpec bush;
  bush.name = "BUSH";
  bush.x = 1.2f;
  bush.y = 0.5f;
  bush.boxes = {{0, 0, 0, 0.5f, 0.5f, 0.5f, 0x10000}};
  ASSERT_NE(Load({body, bush}), nullptr);
  ObjectMove_K* m = Carry("M");
  MoverToy_K* mine = toy;
  ASSERT_NE(Carry("BUSH", "ObjectMove_K"), nullptr);
  // Carry leaves the agent of the mover it just made in toy. The mover's own agent is therefore
  // saved beforehand and put back once the bush's agent has its player.
  MoverToy_K* bushAgent = toy;
  auto* player = Make<RecordingPlayer_K>("RecordingPlayer_K");
  bushAgent->player = PlayAnim_KHdl(player->GetHandle());
  toy = mine;
  // The power is twenty times the smaller of the distance moved and the sphere's radius. A move of
  // 0.1 gives 2, and a move of 3 is held to the radius 1 and gives 20 instead of 60.
  struct Case {
    const char* what;
    uint32_t classFlags;
    Vec3f newPos;
    std::vector<float> powers;
  } cases[] = {
      {"an agent that plays no animations", 0, {0.1f, 0, 0}, {}},
      {"a short move: the power follows the move", 0x80, {0.1f, 0, 0}, {2.0f}},
      {"a long move: the power follows the radius", 0x80, {3, 0, 0}, {20.0f}},
  };
  for (const Case& c : cases) {
    player->powers.clear();
    // Bit 0x80 of the class flags is what lets an agent be pushed. The first case clears it
    // although a player is set, so having a player is not enough.
    bushAgent->classFlags = (bushAgent->classFlags & ~0x80u) | c.classFlags;
    Zone z(world);
    m->DisableCollision(world, 0.1f, 0);
    m->UpdateDynamic(z.zone, Vec3f(0, 0, 0), c.newPos, 0);
    m->RestoreCollision(z.zone, 0);
    EXPECT_EQ(player->powers, c.powers) << c.what;
  }
}

// ------------------------------------------------------------------ depth

TEST_F(ObjectMoveCollisionTest, TheDepthProbeFindsTheLiquidAboveOrBelowAndLosesItWhenItIsGone) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), Slab("POOL", 1)}), nullptr);
  FlatGround_K* water = GroundOn("POOL", 1);
  water->surface = 0x8;
  auto* m = Carry<DepthMover_K>("M", "DepthMover_K");
  ASSERT_NE(m, nullptr);
  Zone z(world);
  m->DisableCollision(world, 0.1f, 0);
  m->UpdateDepth(z.zone, Vec3f(0, 0, 0));
  // The surface is at 1 and the probe starts at height 0, so the depth is 1. The origin, the
  // height of the surface, is told before the depth.
  EXPECT_EQ(m->calls, (std::vector<std::string>{"origin 1.000000", "value 1.000000"}));
  EXPECT_TRUE(m->HasFlag(MoverHigh(0x400000)));
  EXPECT_TRUE(Heard(toy).empty()) << "a liquid surface (low 0x8) tells nothing";

  // A second probe in the same step, the liquid gone: it is looked for
  // from the remembered height, then given up.
  m->calls.clear();
  water->height = -50;
  m->UpdateDepth(z.zone, Vec3f(0, 0, 0));
  // Losing the liquid takes two probes. The first one after the loss reports depth 0 and drops the
  // flag; the next, starting without the flag, reports that none was found.
  EXPECT_EQ(m->calls, (std::vector<std::string>{"value 0.000000"}));
  EXPECT_FALSE(m->HasFlag(MoverHigh(0x400000)));
  m->calls.clear();
  m->UpdateDepth(z.zone, Vec3f(0, 0, 0));
  EXPECT_EQ(m->calls, (std::vector<std::string>{"none"}));
  m->RestoreCollision(z.zone, 0);
}

// ---------------------------------------------------------------- support

TEST_F(ObjectMoveCollisionTest, AMoverLinksToAMovingSupportAndFollowsItsPoint) {
  MoverLodSpec raft;
  raft.name = "RAFT";
  // The box is centred half a unit below the node, which puts its top at y = 0, where the mover
  // stands.
  raft.boxes = {{0, -0.5f, 0, 2, 0.5f, 2, 0x2}};
  MoverLodSpec rock = raft;
  rock.name = "ROCK";
  rock.x = 20;
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), raft, rock}), nullptr);
  // This flag is what makes a node a moving support. The rock has the same shape without it, so
  // the later check on the rock differs in nothing but the flag and the place.
  NodeOf("RAFT")->EnableFlag(0x200);
  ObjectMove_K* m = Carry("M");
  const Sphere_K probe(Vec3f(0, 0.5f, 0), 0.5f);
  Vec3f a(0, 0, 1), b;
  Zone z(world);
  m->DisableCollision(world, 0.1f, 0);
  // With false as the last argument the call looks for the support and stores the link, so there
  // is no displacement yet. The calls with true below use the stored link to follow it.
  EXPECT_TRUE(m->UpdateCollisionNode(z.zone, Vec3f(0.5f, 0, 0.5f), probe, a, b, 0, false) == VEC3F_NULL);
  m->RestoreCollision(z.zone, 0);
  ASSERT_EQ(m->GetSupportLink().node.GetPtr(), NodeOf("RAFT"));
  ExpectNear(m->GetSupportLink().worldHit, Vec3f(0.5f, 0, 0.5f), "hit point");

  // The raft drifts and turns a quarter.
  const float s = std::sqrt(0.5f);
  NodeOf("RAFT")->SetFromWorldTransRot(Vec3f(1, 0, 0), Quat(0, s, 0, s));
  // The world matrix has to be refreshed here, since the displacement is worked out from where the
  // raft now carries the stored point.
  NodeOf("RAFT")->Update();
  // The quarter turn about y takes the hit (0.5, 0, 0.5) to (0.5, 0, -0.5), and the drift brings
  // it to (1.5, 0, -0.5). Subtracting the stored hit gives (1, 0, -1); subtracting the current
  // position (0.6, 0, 0) gives (0.9, 0, -0.5).
  struct Case {
    const char* what;
    uint64_t flags;
    Vec3f depl;
    bool turned;
  } cases[] = {
      {"from the hit point", 0, {1.5f - 0.5f, 0, -0.5f - 0.5f}, false},
      {"from the current position, turning", MoverHigh(0x10), {1.5f - 0.6f, 0, -0.5f}, true},
      {"turning with the support", MoverHigh(0x8000), {1.5f - 0.5f, 0, -0.5f - 0.5f}, true},
  };
  for (const Case& c : cases) {
    m->DisableFlag(MoverHigh(0x10 | 0x8000) | MoverLow(0x80));
    m->EnableFlag(c.flags);
    Vec3f ka, kb;
    const Vec3f depl = m->UpdateCollisionNode(z.zone, Vec3f(0.6f, 0, 0), probe, ka, kb, 0, true);
    ExpectNear(depl, c.depl, c.what);
    EXPECT_EQ(m->HasFlag(MoverLow(0x80)), c.turned) << c.what;
    // A quaternion and its negative are the same rotation, so the sign of y is ignored. A quarter
    // turn has y = sin(45 degrees) = s.
    EXPECT_NEAR(std::fabs(m->GetSupportRotation().y), c.turned ? s : 0.0f, 1e-4f) << c.what;
  }

  // Ground that is no moving support, or the mover's own parent, links nothing.
  Vec3f hit, local, second, front;
  EXPECT_EQ(m->GetLinkCollisionNode(hit, local, second, front, 0), NodeOf("RAFT"));
  m->ResetPosAndRot(Vec3f(20, 0, 0), QUAT_NULL);
  m->DisableCollision(world, 0.1f, 0);
  m->UpdateCollisionNode(z.zone, Vec3f(20, 0, 0), probe, a, b, 0, false);
  EXPECT_TRUE(m->GetSupportLink().node.IsNull());
  // The mover now hangs below the raft and already moves with it as a child, so the raft must not
  // become its support as well.
  m->ChangeLink(m->GetNode(0), NodeOf("RAFT"), true, 0);
  m->UpdateCollisionNode(z.zone, NodeOf("RAFT")->GetWorldTranslation(), probe, a, b, 0, false);
  EXPECT_TRUE(m->GetSupportLink().node.IsNull());
  m->RestoreCollision(z.zone, 0);
  EXPECT_EQ(m->EndCollisionNode(false, 0), 1);
}

// ------------------------------------------------------------------ shadow

TEST_F(ObjectMoveCollisionTest, AFirstShadowProbeCastsTwoUnitsThenAtMostSixOfOne) {
  ASSERT_NE(Load({MoverBody("M", 0, 20, 0), Slab("FAR", -40)}), nullptr);
  FlatGround_K* nothing = GroundOn("FAR", -40);
  // The ground matches no family, so it records the casts but never answers a hit. The probe is
  // thereby driven through its whole series.
  nothing->families = 0;
  ObjectMove_K* m = Carry("M");
  auto* datas = Make<RecordingDatas_K>("RecordingDatas_K");
  NodeOf("M")->SetObjectDatas(datas->GetHandle());
  // The surface kind and the shadow flag are set beforehand, so that the checks at the end show
  // the failed probe clearing them.
  datas->SetFlags(0x60);
  NodeOf("M")->EnableFlag(0x8000000);
  Zone z(world);
  m->DisableCollision(world, 0.1f, 0);
  m->UpdateShadow(z.zone, 0.1f, 0);
  m->RestoreCollision(z.zone, 0);
  // Each pair is the start height and the length of a cast. The first starts 0.1 above the mover,
  // and each further one starts where the last ended, so the series covers 8 units, from 20.1 down
  // to 12.1.
  const std::vector<std::pair<float, float>> expected = {{20.1f, 2}, {18.1f, 1}, {17.1f, 1}, {16.1f, 1},
                                                         {15.1f, 1}, {14.1f, 1}, {13.1f, 1}};
  ASSERT_EQ(nothing->asked.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(nothing->asked[i].first, expected[i].first, 1e-4f) << i;
    EXPECT_FLOAT_EQ(nothing->asked[i].second, expected[i].second) << i;
  }
  EXPECT_EQ(datas->shadows, 0);
  EXPECT_EQ(datas->GetFlags() & 0x60, 0u) << "no ground: no surface kind";
  EXPECT_FALSE(NodeOf("M")->GetFlag() & 0x8000000) << "no ground: no shadow";
  EXPECT_FLOAT_EQ(m->GetShadowHeight(), -1.0f);
}

TEST_F(ObjectMoveCollisionTest, TheShadowFallsOnTheGroundFoundAndItsDropSetsTheNextProbe) {
  ASSERT_NE(Load({MoverBody("M", 0, 3, 0), Slab("FLOOR", 0)}), nullptr);
  FlatGround_K* floor = GroundOn("FLOOR", 0);
  floor->families = 0x200;
  ObjectMove_K* m = Carry("M");
  auto* datas = Make<RecordingDatas_K>("RecordingDatas_K");
  NodeOf("M")->SetObjectDatas(datas->GetHandle());
  Zone z(world);
  m->DisableCollision(world, 0.1f, 0);
  m->UpdateShadow(z.zone, 0.1f, 0);
  // The casts run from 3.1 to 1.1, to 0.1 and to -0.9, and the third crosses the floor at 0. The
  // stored height is the whole drop of 3.1, not the length of the last cast.
  EXPECT_EQ(floor->asked.size(), 3u) << "2.0, then 1.0 twice";
  EXPECT_FLOAT_EQ(m->GetShadowHeight(), 3.1f);
  ASSERT_EQ(datas->shadows, 1);
  ExpectNear(datas->origin, Vec3f(0, 3.1f, 0), "origin");
  ExpectNear(datas->ground, Vec3f(0, 0, 0), "ground");
  EXPECT_FLOAT_EQ(datas->radius, 0.5f);
  EXPECT_EQ(ObjectMove_K::ColLineResult.found, 0);

  floor->asked.clear();
  m->UpdateShadow(z.zone, 0.1f, 0);
  ASSERT_EQ(floor->asked.size(), 1u);
  // A known drop replaces the series by one cast that is 0.1 longer than the drop: 3.1 + 0.1 =
  // 3.2.
  EXPECT_NEAR(floor->asked[0].second, 3.2f, 1e-5f);

  // A ground the collision step found under the shadow serves it as is.
  floor->asked.clear();
  // The shared result is filled by hand as a collision step would leave it. Its point is at height
  // 1, so the drop is 3.1 - 1 = 2.1 and the floor is not asked.
  ObjectMove_K::ColLineResult.found = 1;
  ObjectMove_K::ColLineResult.node = NodeOf("FLOOR");
  ObjectMove_K::ColLineResult.point = Vec4f(0.1f, 1.0f, 0.1f, 1);
  ObjectMove_K::ColLineResult.flags = ColMask(0, 0x2);
  m->UpdateShadow(z.zone, 0.1f, 0);
  EXPECT_TRUE(floor->asked.empty());
  EXPECT_FLOAT_EQ(m->GetShadowHeight(), 2.1f);
  m->RestoreCollision(z.zone, 0);
}

TEST_F(ObjectMoveCollisionTest, TheGroundsSurfaceGivesTheShadowAndTheSurfaceKind) {
  ASSERT_NE(Load({MoverBody("M", 0, 1, 0), Slab("FLOOR", 0)}), nullptr);
  FlatGround_K* floor = GroundOn("FLOOR", 0);
  floor->families = 0x200;
  ObjectMove_K* m = Carry("M");
  auto* datas = Make<RecordingDatas_K>("RecordingDatas_K");
  Node_K* n = NodeOf("M");
  n->SetObjectDatas(datas->GetHandle());
  struct Case {
    uint32_t surface;
    uint64_t moverOff;
    bool shadow;
    uint32_t kind;
  } cases[] = {
      {0x2, 0, true, 0},
      {0x2 | 0x40, 0, true, 0x20},
      {0x2 | 0x80, 0, true, 0x40},
      {0x2 | 0x40 | 0x80, 0, true, 0x20},
      {0x2 | 0x200 | 0x80, 0, false, 0x40},
      {0x2 | 0x40, MoverLow(0x10000), true, 0},
      {0x2, MoverLow(0x4000), false, 0},
  };
  for (const Case& c : cases) {
    floor->surface = c.surface;
    // The four default bits are put back before the case takes its own away, since the change made
    // by one case would otherwise last into the next.
    m->EnableFlag(MoverLow(0x3C000));
    m->DisableFlag(c.moverOff);
    n->EnableFlag(0x8000000);
    // This leaves the stale kind 0x40 in place, so the cases that expect 0 or 0x20 show that an
    // old kind is removed and not merely added to.
    datas->SetFlags(0x60 ^ 0x20);
    Zone z(world);
    m->DisableCollision(world, 0.1f, 0);
    m->UpdateShadow(z.zone, 0.1f, 0);
    m->RestoreCollision(z.zone, 0);
    EXPECT_EQ((n->GetFlag() & 0x8000000) != 0, c.shadow) << std::hex << c.surface;
    EXPECT_EQ(datas->GetFlags() & 0x60, c.kind) << std::hex << c.surface;
  }
}

// ---------------------------------------------------------------- messages

TEST_F(ObjectMoveCollisionTest, AContactTellsTheAgentSeventyUnlessTheSurfaceIsSilent) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0)}), nullptr);
  ObjectMove_K* m = Carry("M");
  ColLineResult_K line;
  ColSphereResult_K sphere;
  struct Case {
    uint64_t flags;
    std::vector<int> heard;
  } cases[] = {{ColMask(0x200, 0x2), {70, 70, 70}}, {ColMask(0, 0x8), {}}, {ColMask(0x200, 0xA), {}}};
  for (const Case& c : cases) {
    toy->FlushAllMessages(true);
    line.flags = sphere.flags = c.flags;
    // The return value is 1 for silent surfaces too, so it says nothing about whether a message
    // went out.
    EXPECT_EQ(m->UpdateCollisionLineFlag(line, VEC3F_NULL, 0), 1);
    EXPECT_EQ(m->UpdateCollisionSphereFlag(sphere, VEC3F_NULL), 1);
    m->UpdateCollisionMsg(nullptr, VEC3F_NULL, c.flags, 0);
    EXPECT_EQ(Heard(toy), c.heard) << std::hex << c.flags;
  }
  // The last case was a silent one, so nothing is waiting here and the first sender read below
  // belongs to the call in between.
  EXPECT_EQ(Senders(toy).size(), 0u);
  m->UpdateCollisionMsg(nullptr, VEC3F_NULL, 0, 0);
  EXPECT_EQ(Senders(toy)[0], toy->GetHandle()) << "the agent tells itself";
}

}  // namespace

}  // namespace objectmovecollision_ktest
