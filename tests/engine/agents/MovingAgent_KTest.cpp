// The agents with movers: which mover each class makes, suspension during a
// throw, the behaviour that follows a flight, and the throw parameters.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/agents/LodAgent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/Throwable_K.h"
#include "engine/agents/VehiculeMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "tests/support/AnimScope.h"
#include "tests/support/ToyAgents.h"

namespace movingagent_ktest {

namespace {

// A throwable that logs its flight hooks.
class LoggedThrowable_K : public Throwable_K {
  ABC_AGENT_CLASS(Throwable_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<LoggedThrowable_K>(); }
  // The three hooks only log and do not call the base versions, so the log shows just when and in
  // what order they are called.
  void ThrowBegin() override { log.push_back("begin"); }
  void ThrowEnd() override { log.push_back("end"); }
  void UnLinked() override { log.push_back("unlinked"); }
  std::vector<std::string> log;
};
ABC_CategoryList LoggedThrowable_K::categories;

// A vehicle agent: its class asks for the vehicle mover.
class VehicleAgent_K : public LodAgent_K {
  ABC_AGENT_CLASS(LodAgent_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<VehicleAgent_K>(); }
  // The bit is or-ed in, which keeps the flags set by the base constructors.
  VehicleAgent_K() { classFlags |= AF_VEHICLE; }
};
ABC_CategoryList VehicleAgent_K::categories;

class MovingAgentTest : public testing::Test {
 protected:
  // Classes name their parent by string, and each one registered here comes after its parent.
  // Manipulator_K and AnimatedMsgAgent_K have no factory: they are there as links in the chain,
  // not to be created.
  void SetUp() override {
    ClassManager_K& cm = anims.cm();
    cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    cm.RegisterClass("ObjectMove_K", "Manipulator_K", ObjectMove_K::NewObject);
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    cm.RegisterClass("LodMove_K", "ObjectThrow_K", LodMove_K::NewObject);
    cm.RegisterClass("VehiculeMove_K", "LodMove_K", VehiculeMove_K::NewObject);
    cm.RegisterClass("AnimatedMsgAgent_K", "Agent_K", nullptr);
    cm.RegisterClass("AnimatedAgent_K", "AnimatedMsgAgent_K", AnimatedAgent_K::NewObject);
    cm.RegisterClass("MovingAgent_K", "AnimatedAgent_K", MovingAgent_K::NewObject);
    cm.RegisterClass("Throwable_K", "MovingAgent_K", Throwable_K::NewObject);
    cm.RegisterClass("LodAgent_K", "Throwable_K", LodAgent_K::NewObject);
    cm.RegisterClass("LoggedThrowable_K", "Throwable_K", LoggedThrowable_K::NewObject);
    cm.RegisterClass("VehicleAgent_K", "LodAgent_K", VehicleAgent_K::NewObject);
    LodAgent_K::InitClass();
  }

  template <class A>
  A* Make(const char* cls) {
    // The result is null when no agent was made or when it is not an A, so a wrong class shows up
    // as a null pointer.
    return dynamic_cast<A*>(agents.sm().NewAgent(cls).GetPtr());
  }
  // An animated node taken by the agent.
  void Give(MovingAgent_K* a) {
    Node_K* n = anims.scene().NewNode("CRATE");
    n->SetObject(anims.scene().NewObject("CRATE", OBJ_TYPE_SKIN));
    // The object and this flag are on the node before UseNode hands it over, so the agent finds it
    // complete.
    n->EnableFlag(AnimatedAgent_K::kAnimatedNode);
    Node_KHdl h = n->GetNodeHdl();
    a->UseNode(h);
  }
  // One pass of the agent over the messages sent to it.
  void Pass(ABC_Agent* a, const std::vector<int>& msgs) {
    // Every message is received before the single Update, which lets a case put several into one
    // pass. The zero time step keeps elapsed time out of the result.
    for (int m : msgs) a->Receive(m, BaseObject_KHdl(), kNoMsgParam);
    agents.sm().Update(0.0f);
  }

  // Members are built in order and destroyed in reverse, so the scene and its classes exist before
  // the agents and outlast them.
  AnimScope anims;
  AgentScope agents;
};

TEST_F(MovingAgentTest, EachClassMakesItsOwnMoverAndNoOther) {
  struct Case {
    const char* cls;
    const std::type_info& mover;
  } cases[] = {{"MovingAgent_K", typeid(ObjectMove_K)},
               {"Throwable_K", typeid(ObjectThrow_K)},
               {"LodAgent_K", typeid(LodMove_K)},
               {"VehicleAgent_K", typeid(VehiculeMove_K)}};
  const char* movers[] = {"ObjectMove_K", "ObjectThrow_K", "LodMove_K", "VehiculeMove_K"};
  // Adds up the counters of all four mover classes, so a second mover of another class would be
  // noticed even though the agent points to only one.
  const auto made = [&] {
    long n = 0;
    for (const char* m : movers) n += anims.cm().GetClassDesc(anims.cm().GetClassIndex(Name_K(m))).counter;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    // Movers from earlier cases may still be counted, so only the difference across this one
    // creation matters.
    const long before = made();
    auto* a = Make<MovingAgent_K>(c.cls);
    ASSERT_NE(a, nullptr);
    ObjectMove_K* m = a->GetObjectMove().GetPtr();
    ASSERT_NE(m, nullptr);
    // typeid compares the exact class. A dynamic_cast would also accept a derived mover, such as a
    // LodMove_K where an ObjectThrow_K is expected.
    EXPECT_EQ(typeid(*m), c.mover);
    EXPECT_EQ(m->GetAgent().GetPtr(), a);
    EXPECT_TRUE(a->classFlags & MovingAgent_K::AF_HAS_MOVER);
    EXPECT_EQ(made(), before + 1) << "one mover";
    Give(a);
    EXPECT_EQ(m->GetNode(0).GetPtr(), a->GetNode().GetPtr());
  }
}

TEST_F(MovingAgentTest, InFlightASuspensionLeavesTheMoverAndThePlayerRunning) {
  auto* a = Make<Throwable_K>("Throwable_K");
  Give(a);
  ObjectMove_K* m = a->GetObjectMove().GetPtr();
  PlayAnim_K* p = a->GetPlayAnim().GetPtr();
  ASSERT_TRUE(m && p);
  // Both are activated by hand, so that an inactive state later can only come from a suspension.
  m->Activate();
  p->Activate();
  Pass(a, {Throwable_K::MSG_THROWN});
  ASSERT_TRUE(a->classFlags & MovingAgent_K::AF_IN_FLIGHT);
  // The same call is made twice, during the flight and after it. Only the second may stop the
  // mover and the player, and Restore then has to start both again.
  a->Suspend();
  EXPECT_TRUE(m->IsActive());
  EXPECT_TRUE(p->IsActive());
  Pass(a, {Throwable_K::MSG_FLIGHT_ENDED});
  EXPECT_FALSE(a->classFlags & MovingAgent_K::AF_IN_FLIGHT);
  a->Suspend();
  EXPECT_FALSE(m->IsActive());
  EXPECT_FALSE(p->IsActive());
  a->Restore();
  EXPECT_TRUE(m->IsActive());
  EXPECT_TRUE(p->IsActive());
}

TEST_F(MovingAgentTest, CheckThrownFollowsAFlightFromItsThrowToItsEnd) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> passes;
    bool partner;  // the mover is still linked to its thrower
    std::vector<std::string> log;
    bool inFlight;
  } cases[] = {
      {"65 and 66 in one pass", {{65, 66}}, false, {"begin", "end"}, false},
      {"a collision unlinks", {{65, 70}, {70}, {69}, {66}}, false, {"begin", "unlinked", "unlinked", "end"}, false},
      {"still linked", {{65}, {70}}, true, {"begin"}, true},
      {"no throw, no flight", {{70}, {66}}, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new agent for each case starts with an empty log and no flight under way.
    auto* a = Make<LoggedThrowable_K>("LoggedThrowable_K");
    auto* mate = Make<Throwable_K>("Throwable_K");
    // The link is made between the movers, not the agents, and before the first pass so that it
    // already holds when the 70 arrives.
    if (c.partner) a->GetObjectMove().GetPtr()->SetCollisionPartner(mate->GetObjectMove());
    for (const auto& pass : c.passes) Pass(a, pass);
    EXPECT_EQ(a->log, c.log);
    EXPECT_EQ((a->classFlags & MovingAgent_K::AF_IN_FLIGHT) != 0, c.inFlight);
  }
}

TEST_F(MovingAgentTest, TheThrowParametersAreTheDefaultsWithSpeed12AndAngle0) {
  auto* a = Make<Throwable_K>("Throwable_K");
  ObjectMoveData_K d;
  // Some fields are filled with other values first, to show that GetThrowParameters overwrites
  // what the caller passed in.
  d.gravity = 3;
  d.speed = Vec3f(1, 2, 3);
  d.spareWordA = 9;
  a->GetThrowParameters(&d);
  // The two arrays are matched by position: entries 4 and 5 are the two throw speeds, 6 and 7 the
  // two angles. On a failure, the printed field number is the index into both.
  const float want[] = {-9.8f, 0.0f, -1.0f, 0.0f, 12, 12, 0, 0, -1.0f, 0.0f, 1.1f, 2.0f};
  const float got[] = {d.gravity,     d.frictionFactor, d.liveTime,    d.spareD,
                       d.throwSpeed[0], d.throwSpeed[1], d.throwAngle[0], d.throwAngle[1],
                       d.spareA,      d.spareB,         d.bounceFactor, d.restSpeed};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "field " << i;
  // The speed vector is a separate field from throwSpeed: it goes back to zero while both throw
  // speeds become 12.
  EXPECT_TRUE(d.speed == VEC3F_NULL);
  EXPECT_EQ(d.spareIndex, -1);
  EXPECT_FLOAT_EQ(d.spareScale, 1.0f);
  EXPECT_EQ(d.spareWordA, 0);
  int id = 0;
  // The return value says whether a contact message is set, and id is read only after a true
  // result. Setting 40 turns it on, and Reset turns it off again.
  EXPECT_FALSE(a->GetCollisionMessageContactActive(id));
  a->SetCollisionMessageContactActive(40);
  EXPECT_TRUE(a->GetCollisionMessageContactActive(id));
  EXPECT_EQ(id, 40);
  a->Reset();
  EXPECT_FALSE(a->GetCollisionMessageContactActive(id));
}

}  // namespace

}  // namespace movingagent_ktest
