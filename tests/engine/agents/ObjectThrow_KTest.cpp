// The thrown-object mover: flights through small worlds (walls, a slab),
// the collision response case by case, the sweep's cast limit, carrying and
// releasing, the messages of a hit, and the rotation blend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/MoverFixture.h"

namespace objectthrow_ktest {

namespace {

// Exercises a thrown mover by whole frames, where Step sweeps the body through a loaded world, and
// by single calls that hand a made-up hit straight to the response or the line-hit handler. Crate
// gives a node its mover and agent, Throw fills the parameters, and UnLinkThrow starts the flight.
// The checks then read speed, position, parent node, flag bits and the message numbers the agents
// heard. The fixture's toy pointer is shared state: a later Crate replaces it, so tests copy it
// first. The last test uses no world and compares the quaternion blend with glm.
constexpr uint64_t kThrown = MoverHigh(0x40);

struct Zone {
  // The zone works on the entries array, which must be declared before it: members are constructed
  // in declaration order, so the array exists when its address is passed on.
  explicit Zone(World_K* world) : zone(entries, World_K::kQueryZoneSize, 0x4000000, 0x40000) { zone.SetWorld(world); }
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone;
};

// A toy that names its contact messages.
class ContactToy_K : public MoverToy_K {
  ABC_AGENT_CLASS(MoverToy_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<ContactToy_K>(); }
  // Zero stands for no message. The id is written even when the answer is false.
  bool GetCollisionMessageContactActive(int& id) override { return (id = active) != 0; }
  bool GetCollisionMessageContactPassive(int& id) override { return (id = passive) != 0; }
  int active = 0, passive = 0;
};
ABC_CategoryList ContactToy_K::categories;

// A thrown mover that records where each response left the sweep.
class SweepLog_K : public ObjectThrow_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<SweepLog_K>(); }
  // The base response runs first, so the log holds the sweep's end as the response left it and not
  // as the hit found it.
  bool UpdateCollision(const ColLineResult_K& r, ObjectMoveSphereColl_K& s, float dt, long piece) override {
    const bool stop = ObjectThrow_K::UpdateCollision(r, s, dt, piece);
    ends.push_back(s.end);
    return stop;
  }
  using ObjectThrow_K::UpdateCollision;
  // One entry per response, in order, so the size is also the number of hits that were answered.
  std::vector<Vec3f> ends;
};

MoverLodSpec Wall(const std::string& name, float x, float y, float z, float hx, float hy, float hz) {
  MoverLodSpec w;
  w.name = name;
  w.x = x;
  w.y = y;
  w.z = z;
  w.boxes = {{0, 0, 0, hx, hy, hz, 0x3}};
  return w;
}

class ObjectThrowTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    scope->cm().RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    scope->cm().RegisterClass("SweepLog_K", "ObjectThrow_K", SweepLog_K::NewObject);
    scope->cm().RegisterClass("ContactToy_K", "MoverToy_K", ContactToy_K::NewObject);
  }

  // A null agent name makes a mover whose node has no agent. To reach the agent of one particular
  // mover, read toy before the next call.
  ObjectThrow_K* Crate(const char* node, const char* cls = "ObjectThrow_K", const char* agent = "MoverToy_K") {
    return Carry<ObjectThrow_K>(node, cls, agent);
  }

  // One frame of the game's mover loop for one mover.
  void Step(ObjectMove_K* m, float dt) {
    m->Update(dt);
    const Vec3f pos = m->GetPos(0);
    Vec3f newPos, dir;
    m->ComputeNewPos(pos, newPos, dir, dt, 0);
    Vec3f aim = newPos + dir;
    // This opens a bracket that RestoreCollision closes at the end of the step, so no early return
    // belongs between the two.
    m->DisableCollision(world, dt, 0);
    Zone z(world);
    m->BeforeUpdateCollision(z.zone, pos);
    m->UpdateCollision(z.zone, pos, newPos, aim, dir, dt, 0);
    m->Update(z.zone, pos, newPos, aim, dt, 0);
    // The node is updated after the mover has placed it, so the next frame starts from the new
    // position. A handle that resolves to no node is skipped.
    if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
    m->RestoreCollision(z.zone, 0);
  }

  // Gravity points down by default. Tests that need a level flight pass 0, and fields not set here
  // keep the defaults of ObjectMoveData_K.
  static ObjectMoveData_K Throw(const Vec3f& speed, float bounce, float friction, float rest, float gravity = -9.8f) {
    ObjectMoveData_K d;
    d.speed = speed;
    d.bounceFactor = bounce;
    d.frictionFactor = friction;
    d.restSpeed = rest;
    d.gravity = gravity;
    return d;
  }
};

// ---------------------------------------------------------------- flights

TEST_F(ObjectThrowTest, WithBounceFactorZeroAThrownObjectStopsAtTheFirstWallAndRestsOnIt) {
  ASSERT_NE(Load({MoverBody("CRATE", 0, 2, 0), Wall("WALL", 3, 2, 0, 0.5f, 2, 2), Slab("SLAB", 0)}), nullptr);
  ObjectThrow_K* m = Crate("CRATE");
  ASSERT_NE(m, nullptr);
  // Without gravity the crate flies level at y = 2. At speed 10 it covers a third of a unit per
  // step, so it has crossed the 2 free units after about six of the 30 steps.
  ObjectMoveData_K d = Throw({10, 0, 0}, 0.0f, 0.8f, 2.0f, 0.0f);
  m->UnLinkThrow(&d);
  for (int f = 0; f < 30 && m->HasFlag(kThrown); ++f) Step(m, 1.0f / 30);
  EXPECT_FALSE(m->HasFlag(kThrown));
  EXPECT_TRUE(m->GetSpeed() == VEC3F_NULL);
  // The wall's near face is at 3 - 0.5 = 2.5 and the sphere's radius takes another 0.5, which puts
  // the centre at 2.0. The last 0.01 is the gap kept from the surface.
  EXPECT_NEAR(m->GetPos(0).x, 2.0f - 0.01f, 1e-3f);
  EXPECT_EQ(NodeOf("CRATE")->GetParent(), NodeOf("WALL"));
  // 70 is the message of the hit itself, also heard in the message test below where nothing stops.
  // 66 follows when the throw ends.
  EXPECT_EQ(Heard(toy), (std::vector<int>{70, 66}));
}

TEST_F(ObjectThrowTest, TheThrowParametersDefaultsBounceOffAWall) {
  ASSERT_NE(Load({MoverBody("CRATE", 0, 2, 0), Wall("WALL", 3, 2, 0, 0.5f, 2, 2), Slab("SLAB", 0)}), nullptr);
  ObjectThrow_K* m = Crate("CRATE");
  ASSERT_NE(m, nullptr);
  ObjectMoveData_K d;
  // Reset comes before the speed and gravity are set, so that it cannot wipe them.
  d.Reset();
  EXPECT_FLOAT_EQ(d.bounceFactor, 1.1f);
  d.speed = Vec3f(10, 0, 0);
  d.gravity = 0;
  m->UnLinkThrow(&d);
  // Twelve steps are 0.4 seconds, or 4 units of path at speed 10. The wall is reached about half
  // way, which leaves time to see the crate on its way back.
  for (int f = 0; f < 12; ++f) Step(m, 1.0f / 30);
  EXPECT_TRUE(m->HasFlag(kThrown)) << "still in flight";
  EXPECT_LT(m->GetSpeed().x, 0.0f) << "coming back from the wall";
  EXPECT_NE(NodeOf("CRATE")->GetParent(), NodeOf("WALL"));
}

TEST_F(ObjectThrowTest, SlidingOnTheGroundEndsAfterMoreThanTenContactsUnlessTheFrictionIsAlmostOne) {
  struct Case {
    float friction;
    bool stops;
  } cases[] = {{0.95f, true}, {0.995f, false}};
  ASSERT_NE(Load({MoverBody("C0", 0, 0.05f, -20), MoverBody("C1", 0, 0.05f, 20), Slab("SLAB", 0)}), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.friction);
    ObjectThrow_K* m = Crate(&c == cases ? "C0" : "C1");
    // Bounce 0 keeps the crate down on the slab, and rest speed 0 keeps the rest rule from ending
    // the slide before the contact count does.
    ObjectMoveData_K d = Throw({3, 0, 0}, 0.0f, c.friction, 0.0f);
    m->UnLinkThrow(&d);
    // The loop runs on past eleven contacts, so a mover that stopped too late would show a higher
    // count below. For the slippery case the same limit ends the loop, and 600 frames bound it if
    // contacts fail to come.
    for (int f = 0; f < 600 && m->HasFlag(kThrown) && m->GetGroundContacts() <= 12; ++f) Step(m, 1.0f / 30);
    EXPECT_EQ(m->HasFlag(kThrown), !c.stops);
    if (c.stops) {
      // Eleven is the first count that is more than ten.
      EXPECT_EQ(m->GetGroundContacts(), 11u);
    }
    EXPECT_GE(m->GetPos(0).y, -0.01f) << "never sinks into the slab";
  }
}

TEST_F(ObjectThrowTest, TheSeventhHitOfOneSweepEndsWhereTheSixthResponseLeftIt) {
  // A corridor one unit wide for the sphere's centre: a fast diagonal throw
  // bounces from wall to wall many times within one step.
  ASSERT_NE(Load({MoverBody("CRATE", 0, 0, 0), Wall("WL", -1.5f, 0, 0, 0.5f, 3, 60),
                  Wall("WR", 1.5f, 0, 0, 0.5f, 3, 60)}),
            nullptr);
  auto* m = dynamic_cast<SweepLog_K*>(Crate("CRATE", "SweepLog_K"));
  ASSERT_NE(m, nullptr);
  // The throw is cut to speed 100, about 99.5 of it along x, so one step of 0.1 seconds has a path
  // of nearly 10 units across the corridor. The first wall is half a unit away and each further
  // one a whole unit, which would give ten hits, well over the limit.
  ObjectMoveData_K d = Throw({200, 0, 20}, 1.0f, 1.0f, 0.0f, 0.0f);
  m->UnLinkThrow(&d);
  Step(m, 0.1f);
  // Six entries mean that the seventh hit got no response of its own.
  ASSERT_EQ(m->ends.size(), 6u);
  const Vec3f at = m->GetPos(0), sixth = m->ends.back();
  EXPECT_NEAR(at.x, sixth.x, 1e-4f);
  EXPECT_NEAR(at.z, sixth.z, 1e-4f);
  // The inner faces are at -1 and 1. Less the radius of 0.5, the centre may move between -0.5 and
  // 0.5.
  EXPECT_LT(std::fabs(at.x), 0.5f + 1e-3f) << "stays in the corridor";
}

// ------------------------------------------------------ the response

TEST_F(ObjectThrowTest, TheResponseBouncesSlidesOrStopsByTheSurfaceAndTheFactors) {
  // kz completes the slope's normal to unit length: with k = 0.70 it is the root of 0.51, about
  // 0.714.
  const float k = 0.70f, kz = std::sqrt(1 - k * k);
  struct Case {
    const char* what;
    Vec3f normal;
    bool sphere;  // a sphere primitive was hit
    // The rest speed is not compared with the speed after the bounce: the ground row that arrives
    // at 3 leaves at 1.5, below its rest speed of 2, and still flies on. The row that arrives at
    // 1.5 stops.
    float bounce, friction, rest;
    bool partner;
    Vec3f speed;
    bool stops;
    Vec3f after;
    // True when the crate must end up as a son of the slab's node.
    bool relinked;
  } cases[] = {
      {"wall, bounce 0", {-1, 0, 0}, false, 0, 0.8f, 2, false, {4, 0, 0}, true, {0, 0, 0}, true},
      {"wall, bounce 0.5", {-1, 0, 0}, false, 0.5f, 0.8f, 2, false, {4, 0, 0}, false, {-2, 0, 0}, false},
      {"ground below the rest speed", {0, 1, 0}, false, 0.5f, 0.5f, 2, false, {0, -1.5f, 0}, true, {0, 0, 0}, true},
      {"ground above the rest speed", {0, 1, 0}, false, 0.5f, 0.5f, 2, false, {0, -3, 0}, false, {0, 1.5f, 0}, false},
      {"ground, friction 0", {0, 1, 0}, false, 0.5f, 0, 0, false, {0, -30, 0}, true, {0, 0, 0}, true},
      {"a flat sphere bounces", {0, 1, 0}, true, 0.5f, 0.9f, 0, false, {0, -3, 0}, false, {0, 1.5f, 0}, false},
      {"a sphere stops without relinking", {0, 1, 0}, true, 0, 0.9f, 0, false, {0, -3, 0}, true, {0, 0, 0}, false},
      // Its speed after: filled in below.
      {"a slope of cosine 0.70 bounces", {kz, k, 0}, false, 0.5f, 0.9f, 0, false, {0, -2, 0}, false, {}, false},
      {"a partner reflects and never stops", {-1, 0, 0}, false, 0, 0, 0, true, {4, 0, 0}, false, {-4, 0, 0}, false},
      {"speed limited to 100", {-1, 0, 0}, false, 1, 1, 0, false, {150, 0, 0}, false, {-100, 0, 0}, false},
  };
  // The slope's expected speed: (0, -2, 0) reflected about n, then halved.
  {
    const Vec3f n(kz, k, 0), v(0, -2, 0);
    // Vector times vector is the dot product, here -2 * 0.70 = -1.4. The reflection is (2.0,
    // -0.04, 0) in round numbers, and the bounce factor of 0.5 makes it (1.0, -0.02, 0).
    const Vec3f r = (v - n * (2 * (v * n))) * 0.5f;
    // The index is the slope's position in the table, so it must change if rows are added or
    // removed before it.
    cases[7].after = r;
  }
  ASSERT_NE(Load({MoverBody("CRATE", 0, 1, 0), MoverBody("MATE", 5, 1, 0), Slab("SLAB", 0)}), nullptr);
  ObjectThrow_K* m = Crate("CRATE");
  ObjectThrow_K* mate = Crate("MATE", "ObjectThrow_K", nullptr);
  Node_K* crate = NodeOf("CRATE");
  Node_K* root = crate->GetParent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A stopping row may have hung the crate under the slab. It goes back under its first parent,
    // or the next row's relink check would see the old link.
    if (crate->GetParent() != root) {
      crate->Remove(false, false);
      root->AddSon(crate->GetNodeHdl(), true, true);
    }
    ObjectMoveData_K d = Throw(c.speed, c.bounce, c.friction, c.rest);
    // The thrower of a throw becomes the mover's collision partner. That alone makes this row
    // return at full speed although its bounce factor is 0.
    if (c.partner) d.thrower = ObjectMove_KHdl(mate->GetHandle());
    // Throwing again sets the flag and speed anew for each row. It also applies the speed limit,
    // so the last row enters the response at 100 and not at 150.
    m->UnLinkThrow(&d);
    ColLineResult_K hit;
    hit.point = Vec4f(0, 1, 0, 1);
    hit.normal = Vec4f(c.normal.x, c.normal.y, c.normal.z, 1);
    // 0x400 marks a sphere primitive and 0x200 stands for the other kind of hit used here. The
    // second argument is the surface mask.
    hit.flags = ColMask(c.sphere ? 0x400 : 0x200, 0x3);
    hit.node = NodeOf("SLAB");
    hit.found = 1;
    ObjectMoveSphereColl_K s;
    s.offset = Vec3f(0, 0.5f, 0);
    s.radius = 0.5f;
    s.start = Vec3f(0, 0.3f, 0);
    // No row has a zero speed, which this division relies on.
    s.direction = c.speed / c.speed.GetNorm();
    s.remaining = 4.0f;
    const bool stopped = m->UpdateCollision(hit, s, 1.0f / 30, 0);
    // A stop counts when the response returns true and the thrown flag is gone as well.
    EXPECT_EQ(stopped && !m->HasFlag(kThrown), c.stops);
    const Vec3f v = m->GetSpeed();
    EXPECT_NEAR(v.x, c.after.x, 1e-4f);
    EXPECT_NEAR(v.y, c.after.y, 1e-4f);
    EXPECT_NEAR(v.z, c.after.z, 1e-4f);
    EXPECT_EQ(crate->GetParent() == NodeOf("SLAB"), c.relinked);
    // A stopped sweep has no further path, so its direction matters just for the rows that fly on.
    // The small negative bound allows for rounding.
    if (!c.stops) {
      EXPECT_GT(s.direction * c.normal, -1e-5f) << "the sweep turns away from the surface";
    }
  }
}

// ------------------------------------------------------------ carrying

TEST_F(ObjectThrowTest, ANewCarryReleasesTheOldObjectFirstAndGivesItsBitsBack) {
  ASSERT_NE(Load({MoverBody("A", 0, 0, 0), MoverBody("B", 3, 0, 0), MoverBody("C", 6, 0, 0), MoverBody("D", 9, 0, 0)}),
            nullptr);
  ObjectThrow_K* a = Crate("A");
  MoverToy_K* aAgent = toy;
  ObjectThrow_K* b = Crate("B");
  MoverToy_K* bAgent = toy;
  ObjectThrow_K* c = Crate("C");
  ObjectThrow_K* dm = Crate("D");
  MoverToy_K* dAgent = toy;
  // Each live bit has a partner among the saved bits that remembers it while the object is
  // carried.
  const uint64_t live = MoverLow(0x2000 | 0x4000 | 0x10000), saved = MoverLow(0x10 | 0x20 | 0x40);
  b->EnableFlag(live);
  // With 0x4000 as its one live bit, this object shows which saved bit belongs to it: the checks
  // below expect 0x10 and neither of the other two.
  c->EnableFlag(MoverLow(0x4000));
  c->DisableFlag(MoverLow(0x2000 | 0x10000));

  a->SetCarrying(ObjectThrow_KHdl(b->GetHandle()));
  EXPECT_EQ(b->GetFlag(0) & (live | saved), saved) << "shadow, volumes and surface kind saved and off";
  EXPECT_EQ(b->GetCarrier().GetPtr(), a);
  EXPECT_FLOAT_EQ(a->GetCarryTimer(), -10.0f);

  a->SetCarrying(ObjectThrow_KHdl(c->GetHandle()));
  // 62 tells the carrier that its object was released. It is sent in the name of the released
  // object's agent.
  EXPECT_EQ(Heard(aAgent), std::vector<int>{62});
  EXPECT_EQ(Senders(aAgent), std::vector<BaseObject_KHdl>{bAgent->GetHandle()});
  EXPECT_EQ(b->GetFlag(0) & (live | saved), live) << "the saved bits come back";
  EXPECT_TRUE(b->GetCarrier().IsNull());
  EXPECT_EQ(c->GetFlag(0) & (live | saved), MoverLow(0x10));
  EXPECT_EQ(a->GetCarrying().GetPtr(), c);

  // Taken over by another carrier, the object stays carried with its bits
  // saved, and the first carrier hears of the release.
  aAgent->FlushAllMessages(true);
  dm->SetCarrying(ObjectThrow_KHdl(c->GetHandle()));
  // The queue was emptied just before the takeover, so this 62 cannot be the one from the earlier
  // release.
  EXPECT_EQ(Heard(aAgent), std::vector<int>{62});
  EXPECT_TRUE(Heard(dAgent).empty());
  EXPECT_TRUE(a->GetCarrying().IsNull());
  EXPECT_EQ(c->GetCarrier().GetPtr(), dm);
  EXPECT_EQ(c->GetFlag(0) & (live | saved), MoverLow(0x10));
}

TEST_F(ObjectThrowTest, ThrowingACarriedObjectReleasesItFromItsCarrier) {
  ASSERT_NE(Load({MoverBody("A", 0, 0, 0), MoverBody("B", 3, 0, 0)}), nullptr);
  ObjectThrow_K* a = Crate("A");
  MoverToy_K* aAgent = toy;
  ObjectThrow_K* b = Crate("B");
  // Set before the carry, which saves the bit and turns it off. Finding it on again after the
  // throw proves that the release ran.
  b->EnableFlag(MoverLow(0x4000));
  a->SetCarrying(ObjectThrow_KHdl(b->GetHandle()));
  ObjectMoveData_K d = Throw({300, 0, 0}, 0.3f, 0.6f, 1.5f);
  d.thrower = ObjectMove_KHdl(a->GetHandle());
  b->UnLinkThrow(&d);
  EXPECT_TRUE(a->GetCarrying().IsNull());
  EXPECT_EQ(Heard(aAgent), std::vector<int>{62});
  EXPECT_TRUE(b->HasFlag(kThrown));
  EXPECT_TRUE(b->HasFlag(MoverLow(0x4000)));
  // The throw asked for 300 and was cut to the limit.
  EXPECT_NEAR(b->GetSpeed().GetNorm(), 100.0f, 1e-3f);
  EXPECT_EQ(b->GetCollisionPartner().GetPtr(), a);
  EXPECT_EQ(b->GetThrower().GetPtr(), a);
  EXPECT_FLOAT_EQ(b->GetBounceFactor(), 0.3f);
  EXPECT_FLOAT_EQ(b->GetFrictionFactor(), 0.6f);
  EXPECT_FLOAT_EQ(b->GetRestSpeed(), 1.5f);
}

// ------------------------------------------------------------ messages

TEST_F(ObjectThrowTest, AHitTellsTheObjectTheHitNodeTheThrowerAndTheTargetInOrder) {
  struct Case {
    const char* what;
    // Bit 0x8 makes the surface silent. The surface messages 70 and 72 then arrive as 0 in the
    // same place; they are not left out.
    uint32_t surface;
    bool hitHasAgent, withThrower;
    // The message numbers each agent must hear, in order of arrival.
    std::vector<int> object, hit, thrower;
  } cases[] = {
      {"the target hit", 0x3, true, true, {102, 70, 67, 68}, {101, 74}, {67, 72, 68}},
      {"on a silent surface", 0x8 | 0x3, true, true, {102, 0, 67, 68}, {101, 74}, {67, 0, 68}},
      {"a node without agent", 0x3, false, false, {70}, {}, {}},
  };
  std::vector<MoverLodSpec> lods;
  // Every case gets three bodies of its own, numbered by case, so no queue or link carries over.
  // The growing list size spaces them 3 units apart.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (const char* n : {"CRATE", "HIT", "THROWER"})
      lods.push_back(MoverBody(n + std::to_string(i), 3.0f * static_cast<float>(lods.size()), 0, 0));
  ASSERT_NE(Load(lods), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string i = std::to_string(&c - cases);
    ObjectThrow_K* m = Crate(("CRATE" + i).c_str(), "ObjectThrow_K", "ContactToy_K");
    // Taken at once, because the next Crate replaces toy.
    auto* object = dynamic_cast<ContactToy_K*>(toy);
    const std::string hitName = "HIT" + i;
    ObjectThrow_K* target = Crate(hitName.c_str(), "ObjectThrow_K", c.hitHasAgent ? "ContactToy_K" : nullptr);
    auto* hit = c.hitHasAgent ? dynamic_cast<ContactToy_K*>(toy) : nullptr;
    ObjectThrow_K* thrower = Crate(("THROWER" + i).c_str());
    MoverToy_K* throwerAgent = toy;
    // The two ids travel crosswise: the hit object hears 101 and the thrown one hears 102.
    object->active = 101;
    if (hit) hit->passive = 102;
    NodeOf(hitName.c_str())->EnableFlag(0x2000);
    ObjectMoveData_K d = Throw({1, 0, 0}, 0, 0, 0);
    if (c.withThrower) d.thrower = ObjectMove_KHdl(thrower->GetHandle());
    // The target is set in all the cases, yet in the one without agent and thrower the object
    // hears nothing but 70.
    d.target = ObjectMove_KHdl(target->GetHandle());
    m->UnLinkThrow(&d);
    ColLineResult_K r;
    r.normal = Vec4f(-1, 0, 0, 1);
    r.flags = ColMask(0x200, c.surface);
    r.node = NodeOf(hitName.c_str());
    m->UpdateCollisionLineFlag(r, Vec3f(2, 0, 0), 0);
    EXPECT_EQ(Heard(object), c.object);
    if (hit) {
      EXPECT_EQ(Heard(hit), c.hit);
    }
    EXPECT_EQ(Heard(throwerAgent), c.thrower);
    if (c.withThrower) {
      // 101 comes from the thrower's agent, 68 from the mover itself.
      EXPECT_EQ(Senders(hit)[0], throwerAgent->GetHandle());
      EXPECT_EQ(Senders(object).back(), m->GetHandle());
    }
  }
}

TEST_F(ObjectThrowTest, ALineHitKeepsTheNormalAndTiltsTheGroundNormalOnSteepSlopes) {
  ASSERT_NE(Load({MoverBody("CRATE", 0, 0, 0), Slab("SLAB", 0)}), nullptr);
  ObjectThrow_K* m = Crate("CRATE");
  const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
  struct Case {
    Vec3f n;
    uint32_t surface;
    // The rows depend on their order: the silent one expects the normals that the steep one left
    // behind.
    Vec3f lastHit, ground;
    bool steep;
  } cases[] = {
      {{0, 1, 0}, 0x3, {0, 1, 0}, {0, 1, 0}, false},
      // 60° off the vertical: the ground normal leans only 20° toward it.
      {{c30, s30, 0}, 0x3, {c30, s30, 0}, {std::sin(0.3490659f), std::cos(0.3490659f), 0}, true},
      // A silent surface leaves both normals alone.
      {{1, 0, 0}, 0x8 | 0x3, {c30, s30, 0}, {std::sin(0.3490659f), std::cos(0.3490659f), 0}, false},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that the flag read below was set by this row's hit.
    m->DisableFlag(MoverHigh(0x20000));
    ColLineResult_K r;
    r.normal = Vec4f(c.n.x, c.n.y, c.n.z, 1);
    r.flags = ColMask(0x200, c.surface);
    r.node = NodeOf("SLAB");
    m->UpdateCollisionLineFlag(r, VEC3F_NULL, 0);
    EXPECT_NEAR((m->GetLastHitNormal() - c.lastHit).GetNorm(), 0, 1e-3f);
    EXPECT_NEAR((m->GetGroundNormal() - c.ground).GetNorm(), 0, 1e-3f);
    EXPECT_EQ(m->HasFlag(MoverHigh(0x20000)), c.steep);
  }
}

// ------------------------------------------------------------ rotation

// The blend's formula makes the object upright within a fifth of a second
// at 60 steps a second; at 30 the blend ends about a degree short of it.
TEST_F(ObjectThrowTest, AThrownObjectIsUprightWithinAFifthOfASecondAtSixtyStepsASecond) {
  struct Case {
    float step;
    int steps;
    bool upright;
  } cases[] = {{1.0f / 60, 12, true}, {1.0f / 30, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps");
    ASSERT_NE(Load({MoverBody("CRATE", 0, 2, 0)}), nullptr);
    ObjectThrow_K* m = Crate("CRATE");
    Node_K* n = NodeOf("CRATE");
    Quat tilt;
    tilt = Vec3f(1.2f, 0.4f, 0.3f);
    n->SetRotation(tilt);
    n->Changed();
    n->Update();
    // Below 0.5 means more than 60 degrees off upright, so the blend has real work to do.
    ASSERT_LT((n->GetRotInWorld() * Vec3f(0, 1, 0)).y, 0.5f);
    // With no speed and no gravity, the rotation is all that should change.
    ObjectMoveData_K d = Throw({0, 0, 0}, 0, 0, 0, 0);
    m->UnLinkThrow(&d);
    const Vec3f at = m->GetPos(0);
    for (int f = 0; f < c.steps; ++f) {
      m->Update(at, at, at, c.step, 0);
      n->Update();
    }
    // Rounding can push the value slightly past 1, where acos would give NaN.
    const float up = Clamp((n->GetRotInWorld() * Vec3f(0, 1, 0)).y, -1.0f, 1.0f);
    const float left = std::acos(up) * 180.0f / 3.14159265f;
    if (c.upright) {
      // A cosine of 0.9999 is about 0.8 degrees.
      EXPECT_GT(up, 0.9999f);
    } else {
      EXPECT_GT(left, 0.5f);
      EXPECT_LT(left, 2.0f);
    }
    EXPECT_NEAR((m->GetPos(0) - at).GetNorm(), 0, 1e-5f);
    if (!c.upright) continue;
    // Done: later steps leave the rotation alone.
    n->SetRotation(QUAT_NULL);
    m->Update(at, at, at, c.step, 0);
    EXPECT_TRUE(n->GetRotation().w == 1.0f);
  }
}

TEST(ObjectThrow_KBlend, TheBlendIsGlmsSlerpOnTheShorterArc) {
  // A fixed seed repeats the same pairs on each run, so a failure can be reproduced.
  std::mt19937 rng(45);
  std::uniform_real_distribution<float> u(-1, 1);
  const auto random = [&] {
    Quat q(u(rng), u(rng), u(rng), u(rng));
    q.Normalize();
    return q;
  };
  // The fixed pairs cover equal ends, where the angle is zero and a plain slerp would divide by
  // its sine, and a half turn, where both arcs are equally long.
  std::vector<std::pair<Quat, Quat>> pairs = {{QUAT_NULL, QUAT_NULL}, {QUAT_NULL, Quat(0, 0, 0, -1)},
                                              {QUAT_NULL, Quat(0, 1, 0, 0)}};
  for (int i = 0; i < 40; ++i) pairs.emplace_back(random(), random());
  for (const auto& [a, b] : pairs)
    for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
      const Quat got = SlerpShorter(a, b, t);
      const glm::quat want = glm::slerp(G(a), G(b), t);
      // The same rotation: q and -q are equal.
      const float dot = std::fabs(G(got).w * want.w + G(got).x * want.x + G(got).y * want.y + G(got).z * want.z);
      // The product is the cosine of half the angle between the two results, so 0.999 allows a
      // difference of about 5 degrees.
      EXPECT_NEAR(dot, 1.0f, 1e-3f) << t;
    }
}

}  // namespace

}  // namespace objectthrow_ktest
