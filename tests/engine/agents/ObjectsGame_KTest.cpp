// The game's object registry: the mover loop's order, its frozen step and
// its zone, registrations deferred while it runs, records of freed movers,
// and the skeleton contacts between animated agents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/MoverFixture.h"
#include "tests/support/SkelScope.h"

namespace objectsgame_ktest {

namespace {

// A mover that logs its turns of the loop and what its zone held.
class LoggingMover_K : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<LoggingMover_K>(); }
  void ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt, long piece) override {
    // The step time is cut to three characters, so 0.1f (printed as 0.100000) logs as "0.1" and a
    // zero step as "0.0". That is enough to tell a full step from a frozen one without comparing
    // floats.
    log.push_back(label + " " + std::to_string(dt).substr(0, 3));
    ObjectMove_K::ComputeNewPos(pos, newPos, dir, dt, piece);
  }
  void BeforeUpdateCollision(SeadZone_K& zone, const Vec3f& pos) override {
    // The zone is copied before the base method runs, so the test sees it as the registry handed
    // it over.
    zoneSet = zone.IsSet();
    zoneCount = zone.GetCount();
    zoneMin = zone.GetMin();
    zoneMax = zone.GetMax();
    ObjectMove_K::BeforeUpdateCollision(zone, pos);
  }
  void UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir, float dt,
                       long piece) override {
    // The hook runs inside the registry's loop, in the mover's turn and before the base collision.
    // Tests use it to change flags, query the world or alter registrations at a moment when the
    // loop is under way.
    if (hook) hook(zone);
    ObjectMove_K::UpdateCollision(zone, pos, newPos, aim, dir, dt, piece);
  }

  std::string label;
  std::function<void(SeadZone_K&)> hook;
  bool zoneSet = false;
  // -1 means the mover was never given a zone, which differs from a zone holding 0 entries.
  long zoneCount = -1;
  Vec2f zoneMin{0, 0}, zoneMax{0, 0};
  // Shared by all the movers so that their turns appear in one sequence. Being static it outlives
  // a test, which is why SetUp clears it.
  static std::vector<std::string> log;
};
std::vector<std::string> LoggingMover_K::log;

class ObjectsGameTest : public MoverFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, as the class manager used below belongs to the scope it
    // provides.
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("LoggingMover_K", "ObjectMove_K", LoggingMover_K::NewObject);
    cm.RegisterClass("Game_K", "Object_K", Game_K::NewObject);
    cm.RegisterClass("ObjectsGame_K", "Manipulator_K", ObjectsGame_K::NewObject);
    cm.RegisterClass("ObjectsGameClip_K", "Manipulator_K", ObjectsGameClip_K::NewObject);
    LoggingMover_K::log.clear();
  }

  // The world of the named bodies and a floor, shown by a game whose
  // registry runs.
  void Start(const std::vector<const char*>& bodies) {
    // Bodies stand 5 units apart at height 3, the first at x = -15 because x is advanced before
    // use. A failed ASSERT in here returns from Start only, not from the test that called it.
    std::vector<MoverLodSpec> lods;
    float x = -20;
    for (const char* b : bodies) lods.push_back(MoverBody(b, x += 5, 3, 0));
    lods.push_back(Slab("FLOOR", 0));
    ASSERT_NE(Load(lods), nullptr);
    game = Make<Game_K>("Game_K");
    ASSERT_NE(game, nullptr);
    game->SetGameWorld(world->GetHandle(), "G");
    // The registry is the one the game owns, read after the world is set, and not one made by the
    // test. The clipper is made separately and has to be tied to both the registry and the game.
    registry = game->GetObjectsGame().GetPtr();
    ASSERT_NE(registry, nullptr);
    clip = dynamic_cast<ObjectsGameClip_K*>(ResolveHandle_K(Keep("ObjectsGameClip_K")->GetHandle()));
    clip->SetObjectsGame(registry->GetHandle());
    clip->SetGame(game->GetHandle());
    registry->Activate();
  }
  LoggingMover_K* Mover(const char* body, long group) {
    // The mover comes back active but unregistered. Tests register it themselves, because the
    // order of registration is part of what they check.
    auto* m = Carry<LoggingMover_K>(body, "LoggingMover_K", nullptr);
    m->label = body;
    m->SetGroup(static_cast<ActivableGroup_K>(group));
    m->Activate();
    return m;
  }
  // One frame of the registry (its clipper would stop the movers, which no
  // camera sees).
  void Frame(float dt = 0.1f) { registry->Update(dt); }

  Game_K* game = nullptr;
  ObjectsGame_K* registry = nullptr;
  ObjectsGameClip_K* clip = nullptr;
};

using Log = std::vector<std::string>;

// Group 3 puts A first and group 7 puts B last, whatever the order of registration. C and D share
// group 5, and D, registered after C, moves before it.
TEST_F(ObjectsGameTest, MoversMoveLowestGroupFirstAndNewestFirstWithinAGroup) {
  Start({"A", "B", "C", "D"});
  for (auto [body, group] : {std::pair{"A", 3}, {"B", 7}, {"C", 5}, {"D", 5}})
    registry->AddGameObject(Mover(body, group)->GetHandle());
  // Registered twice, held once.
  registry->AddGameObject(registry->GetObjectRecord(0).moverHdl);
  Frame();
  EXPECT_EQ(LoggingMover_K::log, (Log{"A 0.1", "D 0.1", "C 0.1", "B 0.1"}));
  // Four and not five: the second registration of record 0's mover added no record.
  EXPECT_EQ(registry->GetNbObjects(), 4);
}

TEST_F(ObjectsGameTest, AMoverFrozenDuringAStepTakesNoTimeFromTheNextFrame) {
  Start({"A"});
  LoggingMover_K* a = Mover("A", 6);
  // The flag is set in the middle of the first step, after that step has received its 0.1. The
  // next frame still gives the mover its turn, but with a time of 0, so freezing does not remove
  // it from the loop.
  a->hook = [a](SeadZone_K&) { a->EnableFlag(MoverHigh(0x80000)); };
  registry->AddGameObject(a->GetHandle());
  Frame();
  Frame();
  EXPECT_EQ(LoggingMover_K::log, (Log{"A 0.1", "A 0.0"}));
}

TEST_F(ObjectsGameTest, TheZoneIsFilledOverTheMovesGroundOnlyForMoversThatAskAndQueriesFindTheWorldEither) {
  Start({"A"});
  LoggingMover_K* a = Mover("A", 6);
  registry->AddGameObject(a->GetHandle());
  // Frames in this test take no time, so the mover stays where it is and the position read here
  // holds for all three rounds.
  const Vec3f at = a->GetPos(0);
  FlatGround_K* floor = GroundOn("FLOOR", 0);
  for (const uint64_t flags : {uint64_t{0}, MoverLow(0x400), MoverLow(0x400000)}) {
    bool hit = false;
    // The hook refers to this round's hit and is replaced before the next Frame. It casts a ray 10
    // units straight down from height 3, so the floor at 0 is well within reach.
    a->hook = [&](SeadZone_K& zone) {
      ColLineResult_K r;
      hit = world->GetCollisionLines(zone, Segment_K(at, Vec3f(0, -1, 0), 10), r, ColMask(0xE0, 0x2), 0);
    };
    // The mask covers bits 10 to 22, which include both flags under test (0x400 is bit 10,
    // 0x400000 is bit 22). Without the clearing, the flag of one round would carry over into the
    // next.
    a->DisableFlag(MoverLow(0x7FFC00));
    a->EnableFlag(flags);
    Frame(0.0f);
    EXPECT_EQ(a->zoneSet, flags != 0) << std::hex << flags;
    if (flags) {
      EXPECT_GT(a->zoneCount, 0);
      // The zone is flat: its x is the world's x and its y is the world's z. With no motion it
      // reaches 1 unit around the mover's position.
      EXPECT_FLOAT_EQ(a->zoneMin.x, at.x - 1.0f);
      EXPECT_FLOAT_EQ(a->zoneMax.y, at.z + 1.0f);
    } else {
      EXPECT_EQ(a->zoneCount, 0);
    }
    // Checked in the round without a zone too: an unset zone must not make the query miss the
    // floor, it only means that nothing was gathered beforehand.
    EXPECT_TRUE(hit) << std::hex << flags;
  }
  EXPECT_FALSE(floor->asked.empty());
}

// A and C share a group and C is the newer, so C has already moved when A's hook asks for the
// changes. The loop must finish on the old list; the clipper's Update then applies what waits.
TEST_F(ObjectsGameTest, ChangesAskedDuringTheLoopWaitForTheClipperAndNoneIsLost) {
  Start({"A", "B", "C"});
  LoggingMover_K* a = Mover("A", 6);
  LoggingMover_K* b = Mover("B", 6);
  LoggingMover_K* c = Mover("C", 6);
  // Kept out of the clipping: only a withdrawal stops them.
  for (LoggingMover_K* m : {a, b, c}) m->EnableFlag(MoverLow(0x8));
  registry->AddGameObject(a->GetHandle());
  registry->AddGameObject(c->GetHandle());
  // More than the 128 waiting places of old: the last asked still counts.
  a->hook = [&](SeadZone_K&) {
    for (int i = 0; i < 150; ++i) registry->AddGameObject(c->GetHandle());
    registry->AddGameObject(b->GetHandle());
    for (int i = 0; i < 150; ++i) registry->RemoveGameObject(a->GetHandle());
    registry->RemoveGameObject(c->GetHandle());
    a->hook = nullptr;
  };
  registry->Update(0.1f);
  EXPECT_EQ(LoggingMover_K::log, (Log{"C 0.1", "A 0.1"}));
  // Still A and C: neither the new mover nor the withdrawals have touched the list while the loop
  // ran.
  EXPECT_EQ(registry->GetNbObjects(), 2);
  // 150 requests for C plus one for B. Repeats are not merged while they wait, although C is
  // already held; they are sorted out when applied.
  EXPECT_EQ(registry->GetNbPendingAdds(), 151);
  // Additions have to be settled together with removals here: C ends up withdrawn despite its 150
  // additions, and the 150 removals of A count as one.
  clip->Update(0.1f);
  EXPECT_EQ(registry->GetNbPendingAdds(), 0);
  EXPECT_EQ(registry->GetNbPendingRemoves(), 0);
  // Asserted because record 0 is read next.
  ASSERT_EQ(registry->GetNbObjects(), 1);
  EXPECT_EQ(registry->GetObjectRecord(0).mover, b);
  EXPECT_FALSE(a->IsActive());
  EXPECT_FALSE(c->IsActive());
  LoggingMover_K::log.clear();
  registry->Update(0.1f);
  // B now takes part in the loop, which shows that the late addition was complete and not merely
  // counted.
  EXPECT_EQ(LoggingMover_K::log, (Log{"B 0.1"}));
}

TEST_F(ObjectsGameTest, TheRecordOfAFreedMoverIsDroppedBeforeTheLoop) {
  Start({"A", "B"});
  LoggingMover_K* a = Mover("A", 6);
  registry->AddGameObject(a->GetHandle());
  registry->AddGameObject(Mover("B", 6)->GetHandle());
  // The mover is freed without being withdrawn, so the registry still holds its record. The next
  // Frame must drop it before anything is called on it, and a must not be used from here on.
  scope->cm().DeleteHandle(a->GetHandle());
  Frame();
  EXPECT_EQ(LoggingMover_K::log, (Log{"B 0.1"}));
  EXPECT_EQ(registry->GetNbObjects(), 1);
}

TEST_F(ObjectsGameTest, AnInactiveOrStoppedMoverIsNotMovedAndWithdrawalStopsIt) {
  Start({"A", "B"});
  LoggingMover_K* a = Mover("A", 6);
  LoggingMover_K* b = Mover("B", 6);
  registry->AddGameObject(a->GetHandle());
  registry->AddGameObject(b->GetHandle());
  // Deactivating does not unregister: b is skipped by the loop but keeps its record, and is the
  // one still counted at the end of the test.
  b->Deactivate();
  Frame();
  EXPECT_EQ(LoggingMover_K::log, (Log{"A 0.1"}));
  registry->RemoveGameObject(a->GetHandle());
  // Withdrawal outside the loop takes effect at once and also stops the mover.
  EXPECT_FALSE(a->IsActive());
  // Not registered: nothing happens.
  registry->RemoveGameObject(a->GetHandle());
  EXPECT_EQ(registry->GetNbObjects(), 1);
}

}  // namespace

namespace {

// Skeleton records refer to bones and spheres by the id of their name, not by the text.
uint32_t Id(const char* s) { return Name_K(s).id; }

// Two skeletons of one bone each whose contact spheres touch: the registry's
// skeleton contacts between the animated agents of their nodes.
class ObjectsGameSkelTest : public testing::Test {
 protected:
  void SetUp() override {
    // The classes this fixture creates by name have to be known to the manager before the first
    // Keep or Make.
    ClassManager_K& cm = skels.cm();
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    cm.RegisterClass("ObjectsGame_K", "Manipulator_K", ObjectsGame_K::NewObject);
    cm.RegisterClass("AnimatedAgent_K", "Agent_K", AnimatedAgent_K::NewObject);
    registry = Keep<ObjectsGame_K>("ObjectsGame_K");
  }
  template <class T>
  T* Keep(const char* cls) {
    const BaseObject_KHdl h = skels.cm().NewObject(cls);
    ObjectSystemScope::Roots().push_back(h);
    // Null if cls made something other than a T, so both must name the same class.
    return dynamic_cast<T*>(skels.cm().GetPtr(h));
  }
  // A skinned node at x whose skeleton carries `spheres` contact spheres of
  // radius 1 on its one bone, with an animated agent and a player.
  struct Side {
    // Plain pointers for the tests to reach into one skeleton's parts; the struct owns none of
    // them.
    Node_K* node;
    Skel_K* skel;
    AnimatedAgent_K* agent;
    PlayAnim_K* player;
  };
  Side Make(const char* name, float x, int spheres, bool active) {
    SkelRecord r;
    r.AddBone(Id("ROOT"), -1);
    for (int i = 0; i < spheres; ++i) {
      SkelSphereRecord s;
      // The spheres lie 0.01 apart, so those of one side nearly coincide. With the nodes 1.5 apart
      // the centres of any two spheres across the sides are 1.45 to 1.55 apart, less than the 2 at
      // which radii of 1 stop touching.
      s.sphere[0] = 0.01f * i;
      s.sphere[3] = 1.0f;
      s.name = Id(("S" + std::to_string(i)).c_str());
      s.bone = Id("ROOT");
      r.contactSpheres.push_back(s);
    }
    Side side;
    // The skeleton is loaded first and hung on the node as its data. Agent and player are attached
    // only once the node is placed and initialised.
    side.skel = skels.Load(name, r);
    side.node = skels.scene().NewNode(name);
    side.node->SetObject(skels.scene().NewObject(name, OBJ_TYPE_SKIN));
    side.node->SetObjectDatas(side.skel->GetHandle());
    side.node->SetTranslation(Vec3f(x, 0, 0));
    side.node->Changed();
    side.node->InitNode(false);
    side.agent = dynamic_cast<AnimatedAgent_K*>(agents.sm().NewAgent("AnimatedAgent_K").GetPtr());
    Node_KHdl h = side.node->GetNodeHdl();
    side.agent->UseNode(h);
    side.player = Keep<PlayAnim_K>("PlayAnim_K");
    side.player->SetNode(h);
    // After the binding, which resets the skeleton's bones.
    if (active) side.skel->FindNodeByName(Name_K("ROOT"))->EnableBoneFlag(0x80);
    side.player->Activate();
    // The order of the Make calls is the order of the players in the registry, and a test below
    // relies on B being the later one.
    registry->AddGamePlayAnim(side.player->GetHandle());
    return side;
  }
  static std::vector<std::pair<int, float>> Heard(const ABC_Agent* a) {
    std::vector<std::pair<int, float>> got;
    // Follows the chain of waiting messages without taking any out, so a test that looks twice has
    // to flush in between.
    for (const ABC_Message* m = a->GetIncomingMessages(); m; m = m->next) got.emplace_back(m->id, m->param);
    return got;
  }
  using Heard_t = std::vector<std::pair<int, float>>;

  SkelScope skels;
  AgentScope agents;
  ObjectsGame_K* registry = nullptr;
};

TEST_F(ObjectsGameSkelTest, MoreThanThirtyTwoTouchingPairsAreCutAndDisabledBonesTakeNoPart) {
  Side a = Make("A", 0, 6, true);
  Side b = Make("B", 1.5f, 6, false);
  // A stands at the origin, so the relative matrix amounts to B's placement.
  Mat4x4 relative = a.node->GetInverseWorldMatrix() * b.node->GetWorldMatrix();
  SkelMessage_K out[ObjectsGame_K::kMaxSkelResults];
  // 6 x 6 spheres make 36 touching pairs, 4 more than the result array holds, so the search has to
  // stop at 32 and not write past the end.
  EXPECT_EQ(ObjectsGame_K::GetCollisionSkelMsg(a.skel->GetContactSpheres(), b.skel->GetContactSpheres(), relative,
                                               out),
            32);
  // Shows the order of the search: the hit side's spheres form the outer loop and the hitting
  // side's the inner one. Entry 31 is 5 x 6 + 1, hence sphere 5 against sphere 1.
  EXPECT_EQ(out[31].hitSphere, 5);
  EXPECT_EQ(out[31].hittingSphere, 1);
  EXPECT_EQ(out[0].hitActive, 1);
  EXPECT_EQ(out[0].hittingActive, 0);
  EXPECT_EQ(out[0].hittingId, static_cast<int32_t>(Id("S0")));
  // Moved apart: nothing touches.
  b.node->SetTranslation(Vec3f(2.2f, 0, 0));
  b.node->Changed();
  b.node->InitNode(false);
  // The matrix is a value taken earlier, so it has to be computed again after the node has moved
  // and been refreshed.
  relative = a.node->GetInverseWorldMatrix() * b.node->GetWorldMatrix();
  EXPECT_EQ(ObjectsGame_K::GetCollisionSkelMsg(a.skel->GetContactSpheres(), b.skel->GetContactSpheres(), relative,
                                               out),
            0);
  b.node->SetTranslation(Vec3f(1.5f, 0, 0));
  b.node->Changed();
  b.node->InitNode(false);
  // B is back at the touching distance first, so only the bone's flag can explain the empty
  // result.
  b.skel->FindNodeByName(Name_K("ROOT"))->EnableBoneFlag(0x20);
  relative = a.node->GetInverseWorldMatrix() * b.node->GetWorldMatrix();
  EXPECT_EQ(ObjectsGame_K::GetCollisionSkelMsg(a.skel->GetContactSpheres(), b.skel->GetContactSpheres(), relative,
                                               out),
            0);
}

TEST_F(ObjectsGameSkelTest, TheActiveSideRecordsItsHitsAndSendsItsActionMessageWithTheFirstIndex) {
  Side a = Make("A", 0, 1, false);
  Side b = Make("B", 1.5f, 2, true);
  *skels.anim().GetSkelMessageNb() = 3;
  // The count was set to 3 beforehand, as if other contacts had been recorded in the frame. New
  // entries must be appended from index 3, and the indices checked below would not show that from
  // an empty list.
  registry->UpdateSkelCollision();
  // B, the later player, hit A with both its spheres; A's bone is not active.
  ASSERT_EQ(*skels.anim().GetSkelMessageNb(), 5);
  // Index 3 is the first entry added by this call.
  const SkelMessage_K& first = skels.anim().GetSkelMessage()[3];
  EXPECT_EQ(first.sender, b.agent);
  EXPECT_EQ(first.hitSkel, a.skel);
  EXPECT_EQ(first.hittingSkel, b.skel);
  EXPECT_EQ(first.hittingName, Name_K("B"));
  EXPECT_EQ(first.hittingActive, 1);
  // Entries of one contact are chained by their absolute index in the list: 3 leads to 4, and a
  // next of 0 ends the chain.
  EXPECT_EQ(first.next, 4);
  EXPECT_EQ(skels.anim().GetSkelMessage()[4].next, 0);
  EXPECT_EQ(skels.anim().GetSkelMessage()[4].hittingSphere, 1);
  // A is told once, not once per sphere. The parameter 3 is the index of the first entry, from
  // which the receiver can follow the chain. 29 is sent as long as the agent has no action of its
  // own.
  EXPECT_EQ(Heard(a.agent), (Heard_t{{29, 3.0f}}));
  EXPECT_TRUE(Heard(b.agent).empty());

  // An action of its own, and the list's room ends the records with one
  // report.
  b.agent->SetCollisionMessageAction(77);
  // Removes the message of the first part, so what is heard below comes from the second update
  // alone.
  a.agent->FlushAllMessages(true);
  *skels.anim().GetSkelMessageNb() = AnimationManager_K::MAX_SKELMSG_ARRAY_SIZE - 1;
  registry->UpdateSkelCollision();
  // One place was left for two contacts: the first is recorded and the second dropped. The message
  // still goes out and names the entry that did fit.
  EXPECT_EQ(*skels.anim().GetSkelMessageNb(), AnimationManager_K::MAX_SKELMSG_ARRAY_SIZE);
  EXPECT_EQ(Heard(a.agent), (Heard_t{{77, AnimationManager_K::MAX_SKELMSG_ARRAY_SIZE - 1.0f}}));
  EXPECT_TRUE(skels.ConsoleSaid("skeleton messages in one frame"));
}

// Both bones are active and the spheres touch, so the pair would exchange contacts if nothing were
// changed. Each case takes away one condition.
TEST_F(ObjectsGameSkelTest, SkeletonsOutOfReachOrWithoutContactAgentsExchangeNothing) {
  Side a = Make("A", 0, 1, true);
  Side b = Make("B", 1.5f, 1, true);
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"apart", [&] { b.node->SetTranslation(Vec3f(30, 0, 0)); }},
      {"no contact class", [&] { b.agent->classFlags &= ~AnimatedAgent_K::AF_SKEL_COLLISION; }},
      {"player stopped", [&] { b.player->Deactivate(); }},
  };
  for (const Case& c : cases) {
    // The three conditions are put back before each change, because the previous case's change
    // would otherwise last and hide the effect of the next.
    b.node->SetTranslation(Vec3f(1.5f, 0, 0));
    b.agent->classFlags |= AnimatedAgent_K::AF_SKEL_COLLISION;
    b.player->Activate();
    c.change();
    // Runs after the change so that a new translation reaches the world matrix before the contacts
    // are searched.
    b.node->Changed();
    b.node->InitNode(false);
    *skels.anim().GetSkelMessageNb() = 0;
    a.agent->FlushAllMessages(true);
    registry->UpdateSkelCollision();
    EXPECT_EQ(*skels.anim().GetSkelMessageNb(), 0) << c.what;
    EXPECT_TRUE(Heard(a.agent).empty()) << c.what;
  }
}

}  // namespace

}  // namespace objectsgame_ktest
