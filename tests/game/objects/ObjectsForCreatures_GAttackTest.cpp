// The objects' answers to the enemies' attacks, through the services as the
// enemy states call them: the thief's detect volume and the object it
// remembers, the theft, the flight with it, the hidden enemy's swallowed
// objects and the bombs it sets off, and the breakables a charge meets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "game/creatures/Creatures_G.h"
#include "game/objects/volumes/DetectVolumeAgent_G.h"
#include "game/objects/agents/IT_Break.h"
#include "game/objects/ObjectClasses_G.h"
#include "game/objects/agents/IT_Carrying.h"
#include "game/objects/ObjectsForCreatures_G.h"
#include "tests/support/EnemyAttackKit.h"

namespace objectsforcreatures_gattacktest {

namespace {

MoverLodSpec Thing(const std::string& name, float x, float y, float z, float r, const std::string& lines,
                   const char* sphere = "") {
  MoverLodSpec o;
  o.name = name;
  o.x = x;
  o.y = y;
  o.z = z;
  o.spheres = {{sphere, 0, 0, 0, r, 0x8000}};
  o.lines = lines;
  return o;
}

// A player of the rat-hero kind, or of another when tiko is cleared.
class RatHero : public Creatures_G {
  ABC_AGENT_CLASS(Creatures_G)
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<RatHero>(); }
  RatHero() { agentFlags |= kKindPlayer; }
  bool HasTiko() override { return tiko; }
  bool tiko = true;
};
ABC_CategoryList RatHero::categories;

MoverLodSpec Tiny(const std::string& name, float x) {
  return GroundBox(name, x, -50, 0, GroundFlags(0), 0, 0.1f, 0.1f, 0.1f);
}

// The enemy "C" at the origin facing +z, the player "H"; the spawn points
// "SPAWN" (its detect volume "ZONE", 4 wide round the enemy), "SPAWN2"
// ("ZONE2" round x = 10, whose son is the escape box "ESCAPE", 6 wide),
// "SPAWN3" ("ZONE3" round x = 20, whose son is a bare waypoint at
// (25, 0, 5)) and "BARE" (no volume); the crate "CRATE" in reach of the
// enemy.
class EnemyObjects : public EnemyAttackFixture {
 public:
  void MoreWorld(std::vector<MoverLodSpec>& lods, std::vector<PlacedVolume>& volumes) override {
    RegisterClasses();
    for (const char* spawn : {"SPAWN", "SPAWN2", "SPAWN3", "BARE"}) lods.push_back(Tiny(spawn, 40.0f));
    lods.push_back(Thing("CRATE", 0, 0.2f, 0.4f, 0.2f, ""));
    for (const MoverLodSpec& b : breakables) lods.push_back(b);
    volumes.push_back(BoxVolume("ZONE", 0, 0.5f, 0, 4));
    volumes.push_back(BoxVolume("ZONE2", 10, 0.5f, 0, 4));
    volumes.push_back(BoxVolume("ESCAPE", 10, 0.5f, 0, 6));
    volumes.push_back(BoxVolume("ZONE3", 20, 0.5f, 0, 4));
  }

  // Before the world loads: its keyword lines are UserDefine_K records.
  void RegisterClasses() {
    ClassManager_K& cm = scope->cm();
    if (cm.GetClassIndex(Name_K("ObjectThrow_K")) < 0)
      cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    if (cm.GetClassIndex(Name_K("UserDefine_K")) < 0)
      cm.RegisterClass("UserDefine_K", "ResourceObject_K", UserDefine_K::NewObject);
    IT_Carrying::InitClass();
    cm.RegisterClass("IT_Carrying", "Throwable_K", IT_Carrying::NewObject);
    DetectVolumeAgent_G::InitClass();
    cm.RegisterClass("DetectVolumeAgent_G", "VolumeAgent_K", DetectVolumeAgent_G::NewObject);
    IT_Break::InitClass();
    cm.RegisterClass("IT_Break", "Agent_K", IT_Break::NewObject);
  }

  void SetUp() override {
    EnemyAttackFixture::SetUp();
    if (HasFatalFailure()) return;
    ObjectsForCreatures_G::Install();

    for (const char* name : {"ZONE", "ZONE2", "ZONE3"}) {
      zones.push_back(Watch<DetectVolumeAgent_G>(name, "DetectVolumeAgent_G"));
      ASSERT_NE(zones.back(), nullptr);
    }
    Son("SPAWN", NodeOf("ZONE"));
    Son("SPAWN2", NodeOf("ZONE2"));
    Son("ZONE2", NodeOf("ESCAPE"));
    Son("SPAWN3", NodeOf("ZONE3"));
    Node_KHdl waypoint(gData.ClassMgr->NewObject("Node_K"));
    ASSERT_NE(waypoint.GetPtr(), nullptr);
    waypoint.GetPtr()->SetTranslation(Vec3f(5, -0.5f, 5));  // (25, 0, 5) under ZONE3
    Son("ZONE3", waypoint.GetPtr(), false);

    crate = Agent<IT_Carrying>("CRATE", "IT_Carrying");
    ASSERT_NE(crate, nullptr);
    for (const MoverLodSpec& b : breakables) {
      breaks.push_back(Agent<IT_Break>(b.name.c_str(), "IT_Break"));
      ASSERT_NE(breaks.back(), nullptr);
    }
    m->homeNode = NodeOf("SPAWN")->GetNodeHdl();
  }
  void TearDown() override {
    ObjectsForCreatures_G::Uninstall();
    // The crate goes with the fixture's heap, undeleted: as when the game
    // layer closes, the class lists forget it.
    FlushObjectLists_G();
    EnemyAttackFixture::TearDown();
  }

  void Son(const char* parent, Node_K* son, bool keepWorld = true) {
    ASSERT_NE(son, nullptr);
    NodeOf(parent)->AddSon(son->GetNodeHdl(), keepWorld, true);
    NodeOf(parent)->InitNode(false);
  }
  template <class A>
  A* Agent(const char* node, const char* cls) {
    Node_K* n = NodeOf(node);
    auto* a = dynamic_cast<A*>(agents->sm().NewAgent(cls).GetPtr());
    if (!n || !a) return nullptr;
    Node_KHdl h = n->GetNodeHdl();
    a->UseNode(h);
    Game_KHdl none;
    a->RegisterWithGame(none);
    return a;
  }

  const CreatureObjectServices_G& Objects() const { return CreatureObjectServices_G::Get(); }
  ObjectThrow_K* Mover(IT_Carrying* o) const { return dynamic_cast<ObjectThrow_K*>(o->GetObjectMove().GetPtr()); }
  Node_K* Spawn(const char* name) { return NodeOf(name); }
  // The crate carried into the zone by the player.
  void CarriedIn() {
    crate->CarryObject(hero);
    zones[0]->Entering(Agent_KHdl(crate->GetHandle()));
  }
  static bool Hidden(const Node_K* n) { return n->GetFlag() & Node_K::NF_HIDDEN; }
  static bool Collidable(const Node_K* n) { return n->GetFlag() & Node_K::NF_COLLIDABLE; }

  // The breakables, in this order, their action sphere "ACTION" 0.2 round
  // their node.
  std::vector<MoverLodSpec> breakables = {
      Thing("CHARGED", 30, 0.3f, 0, 0.2f, "CHARGE\nHIDE\n", "ACTION"),
      Thing("PUNCHED", 32, 0.3f, 0, 0.2f, "PUNCH\nHIDE\n", "ACTION"),
      Thing("ASLEEP", 34, 0.3f, 0, 0.2f, "CHARGE\nHIDE\nNEEDACTIVATION\n", "ACTION"),
      Thing("WIDE", 36, 0.3f, 0.5f, 0.2f, "CHARGE\nHIDE\nCOEFRAYON 2.5\n", "ACTION"),
      Thing("FIRST", 38, 0.3f, 0, 0.2f, "CHARGE\nHIDE\n", "ACTION"),
      Thing("SECOND", 38, 0.3f, 0.3f, 0.2f, "CHARGE\nHIDE\n", "ACTION"),
      Thing("BOMB_NEAR", 0.25f, 0, 0, 0.1f, "BOMB\nHIDE\n", "ACTION"),
      Thing("BOMB_FAR", 0, 0, -0.35f, 0.1f, "BOMB\nHIDE\n", "ACTION"),
      Thing("NOT_A_BOMB", -0.2f, 0, 0, 0.1f, "CHARGE\nHIDE\n", "ACTION"),
  };
  std::vector<DetectVolumeAgent_G*> zones;
  std::vector<IT_Break*> breaks;
  IT_Carrying* crate = nullptr;
};

TEST_F(EnemyObjects, TheZoneKeepsTheObjectAPlayerCarriedInUntilItLeaves) {
  Node_K* node = crate->GetNode().GetPtr();
  Vec3f at;
  // Lying there, or brought by an enemy, it is nobody's loss.
  zones[0]->Entering(Agent_KHdl(crate->GetHandle()));
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("SPAWN")), nullptr);
  crate->CarryObject(m);
  zones[0]->Inside(Agent_KHdl(crate->GetHandle()));
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("SPAWN")), nullptr) << "an enemy carried it in";
  crate->StopCarryObject(false, false, -1.0f);

  CarriedIn();
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("SPAWN")), Mover(crate));
  crate->StopCarryObject(false, false, -1.0f);
  ASSERT_TRUE(Objects().GetZoneLastCarriedPos(*Spawn("SPAWN"), at)) << "put down, still the one";
  ExpectVecNear(at, node->GetWorldTranslation(), "where it lies", 1e-5f);
  EXPECT_TRUE(Objects().IsCarriedObjectTakeable(*Mover(crate)));

  // Held by the thief: still remembered, but no longer a place to go to.
  Objects().CarryObject(*Mover(crate), *m);
  EXPECT_EQ(m->GetCarrying().GetPtr(), Mover(crate));
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("SPAWN")), Mover(crate));
  EXPECT_FALSE(Objects().GetZoneLastCarriedPos(*Spawn("SPAWN"), at));
  zones[0]->Exiting(Agent_KHdl(crate->GetHandle()));
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("SPAWN")), nullptr) << "gone out of the zone";
  crate->StopCarryObject(false, false, -1.0f);

  CarriedIn();
  zones[0]->Reset();
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("SPAWN")), nullptr) << "reset";
  EXPECT_EQ(Objects().GetZoneLastCarried(*Spawn("BARE")), nullptr);
  EXPECT_FALSE(Objects().GetZoneLastCarriedPos(*Spawn("BARE"), at));
  crate->StopCarryObject(false, false, -1.0f);
}

TEST_F(EnemyObjects, TheZoneKnowsWhileTheRatHeroStandsInIt) {
  Creatures_G::InitClass();
  scope->cm().RegisterClass("RatHero", "Creatures_G", RatHero::NewObject);
  auto* rat = Make<RatHero>("RatHero");
  ASSERT_NE(rat, nullptr);
  const Agent_KHdl h(rat->GetHandle());
  EXPECT_EQ(Objects().GetSpawnVolume(*Spawn("SPAWN")), 0);
  zones[0]->Entering(h);
  EXPECT_EQ(Objects().GetSpawnVolume(*Spawn("SPAWN")), 1);
  zones[0]->Exiting(h);
  EXPECT_EQ(Objects().GetSpawnVolume(*Spawn("SPAWN")), 0);
  rat->tiko = false;
  zones[0]->Entering(h);
  EXPECT_EQ(Objects().GetSpawnVolume(*Spawn("SPAWN")), 0) << "another hero";
  EXPECT_EQ(Objects().GetSpawnVolume(*Spawn("BARE")), -1);
}

TEST_F(EnemyObjects, AThiefTakesOnlyAnObjectInPlayAndSnatchesItFromThePlayer) {
  attack.settings.thiefAttack = true;
  attack.settings.thiefReach = 0.6f;
  Node_K* node = crate->GetNode().GetPtr();
  struct Case {
    const char* what;
    std::function<void(EnemyObjects&)> set;
    bool steals;
  } cases[] = {
      {"lying in reach", [](EnemyObjects&) {}, true},
      {"carried by the player", [](EnemyObjects& t) { t.crate->CarryObject(t.hero); }, true},
      {"beyond the reach", [](EnemyObjects& t) { t.attack.settings.thiefReach = 0.4f; }, false},
      {"hidden", [node](EnemyObjects&) { node->Hide(false); }, false},
      {"lying, not collidable", [node](EnemyObjects&) { node->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE); },
       false},
      {"held by the thief", [](EnemyObjects& t) { t.crate->CarryObject(t.m); }, false},
  };
  for (const Case& c : cases) {
    CarriedIn();
    crate->StopCarryObject(false, false, -1.0f);
    Alarmed(3.0f);
    c.set(*this);
    EXPECT_EQ(PST_TOOLS_DoesAttackThief(m), c.steals) << c.what;
    crate->StopCarryObject(false, false, -1.0f);
    node->UnHide(false);
    node->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
    attack.settings.thiefReach = 0.6f;
  }

  // The animation's action message takes it out of the player's hands.
  CarriedIn();
  Alarmed(0.4f);
  m->timeInState = 0.0f;
  Run(ATTACKTHIEF, true);
  m->animDuration = 1.0f;
  m->eventFlags |= kAnimActionEvent;
  m->timeInState = 0.3f;
  EXPECT_EQ(Run(ATTACKTHIEF), ATTACKTHIEF);
  EXPECT_EQ(m->GetCarrying().GetPtr(), Mover(crate));
  EXPECT_EQ(hero->GetCarrying().GetPtr(), nullptr);
  m->timeInState = 1.1f;
  EXPECT_EQ(Run(ATTACKTHIEF), CARRYWAIT);
  crate->StopCarryObject(false, false, -1.0f);
}

TEST_F(EnemyObjects, AFleeingThiefMakesForTheWaypointOrLeavesTheEscapeBoxAwayFromTheHero) {
  const Vec3f away(1, 0, 0);
  struct Case {
    const char* spawn;
    int zone;
    bool heroInside;
    Vec3f from;
    bool found;
    Vec3f to;
    float radius, speed;
  } cases[] = {
      // The hero outside: the thief keeps to the zone.
      {"SPAWN", 0, false, {0, 0, 0}, true, {0, 0.5f, 0}, 1, 1},
      // Inside: out of the zone's own box, 2 off, on the far side from him.
      {"SPAWN", 0, true, {0, 0, 0}, true, {2, 0.1f, 0}, 1, 0.7f},
      {"SPAWN2", 1, true, {10, 0, 0}, true, {13, 0.1f, 0}, 1, 0.7f},
      {"SPAWN3", 2, true, {20, 0, 0}, true, {25, 0, 5}, 0.3f, 1},
      {"BARE", -1, true, {0, 0, 0}, false, {9, 9, 9}, 1, 1},
  };
  for (const Case& c : cases) {
    for (DetectVolumeAgent_G* z : zones) z->occupied = 0;
    if (c.zone >= 0) zones[static_cast<size_t>(c.zone)]->occupied = c.heroInside ? 1 : 0;
    Vec3f to(9, 9, 9);
    float radius = 1, speed = 1;
    EXPECT_EQ(Objects().GetThiefEscape(*Spawn(c.spawn), c.from, away, to, radius, speed), c.found) << c.spawn;
    ExpectVecNear(to, c.to, c.spawn, 1e-4f);
    EXPECT_FLOAT_EQ(radius, c.radius) << c.spawn;
    EXPECT_FLOAT_EQ(speed, c.speed) << c.spawn;
  }
  // With the hero on the thief there is no way away: it keeps to the zone.
  zones[0]->occupied = 1;
  Vec3f to;
  float radius = 1, speed = 1;
  Objects().GetThiefEscape(*Spawn("SPAWN"), VEC3F_NULL, VEC3F_NULL, to, radius, speed);
  ExpectVecNear(to, Vec3f(0, 0.5f, 0), "no direction", 1e-4f);
}

TEST_F(EnemyObjects, TheHiddenEnemySwallowsWhatThePlayerCarriesAndSpitsItOutWhenItVanishes) {
  Node_K* node = crate->GetNode().GetPtr();
  PlaceHero(Ahead(0.5f));
  crate->CarryObject(hero);
  m->timeInState = 0.0f;
  Run(HIDEATTACK, true);
  m->animDuration = 1.0f;
  m->eventFlags = kAnimActionEvent;
  m->timeInState = 0.5f;
  Run(HIDEATTACK);
  EXPECT_EQ(m->GetCarrying().GetPtr(), Mover(crate));
  EXPECT_EQ(hero->GetCarrying().GetPtr(), nullptr);
  m->eventFlags = 0;
  Leave(HIDEATTACK);
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  ASSERT_EQ(attack.swallowed.size(), 1u);
  EXPECT_EQ(attack.swallowed[0], Mover(crate));
  EXPECT_TRUE(Hidden(node));
  EXPECT_FALSE(Collidable(node));
  EXPECT_FALSE(Objects().IsCarriedObjectTakeable(*Mover(crate))) << "inside the enemy";

  // Vanishing: the bomb beside it goes off; the crate comes back out,
  // thrown, and nobody holds it.
  const float dt = 0.04f;
  m->timeInState = 0.0f;
  Run(HIDEDEATH, true, dt);
  EXPECT_TRUE(Hidden(breaks[6]->GetNode().GetPtr())) << "0.25 away";
  EXPECT_FALSE(Hidden(breaks[7]->GetNode().GetPtr())) << "0.35 away";
  EXPECT_FALSE(Hidden(breaks[8]->GetNode().GetPtr())) << "no bomb";
  for (int frame = 0; frame < 10 && !attack.swallowed.empty(); ++frame) {
    m->timeInState += dt;
    Run(HIDEDEATH, false, dt);
  }
  EXPECT_TRUE(attack.swallowed.empty());
  EXPECT_FALSE(Hidden(node));
  EXPECT_TRUE(Collidable(node));
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  EXPECT_FALSE(crate->IsCarried());
  EXPECT_EQ(Mover(crate)->GetInteractionNode().GetPtr(), m->NodePtr()) << "it flies clear of the enemy";
  EXPECT_TRUE(Objects().IsCarriedObjectTakeable(*Mover(crate)));
}

TEST_F(EnemyObjects, AChargeBreaksTheFirstBreakableOnItsWayThatTakesACharge) {
  // Pieces hidden under the crate until it breaks.
  Node_KHdl piece(gData.ClassMgr->NewObject("Node_K"));
  ASSERT_NE(piece.GetPtr(), nullptr);
  Node_K* charged = breaks[0]->GetNode().GetPtr();
  charged->AddSon(piece, false, true);
  piece.GetPtr()->Hide(true);
  struct Case {
    const char* what;
    float x;
    int broken;  // the breakable that breaks, -1 none
  } cases[] = {
      {"a charge crate", 30, 0},
      {"one that only a punch breaks", 32, -1},
      {"one not yet active", 34, -1},
      // 0.3 past the segment's end: its sphere of 0.2 is made 0.5.
      {"one made wide", 36, 3},
      // Both spheres on the way: the first listed breaks, the charge ends.
      {"two in a row", 38, 4},
      {"nothing there", 50, -1},
  };
  for (const Case& c : cases) {
    std::vector<bool> before;
    for (const IT_Break* b : breaks) before.push_back(Hidden(b->GetNode().GetPtr()));
    const Vec3f from(c.x, 0.3f, -0.3f);
    EXPECT_EQ(Objects().BreakAlong(IT_Break::CHARGE, Segment_K(from, VEC3F_FRONT, 0.5f), *m), c.broken >= 0)
        << c.what;
    for (size_t i = 0; i < breaks.size(); ++i)
      EXPECT_EQ(Hidden(breaks[i]->GetNode().GetPtr()), before[i] || static_cast<int>(i) == c.broken)
          << c.what << ": " << breakables[i].name;
  }
  EXPECT_FALSE(Hidden(piece.GetPtr())) << "the pieces come out";
  EXPECT_FALSE(Objects().BreakAlong(IT_Break::CHARGE, Segment_K(Vec3f(30, 0.3f, -0.3f), VEC3F_FRONT, 0.5f), *m))
      << "broken once";
}

}  // namespace

}  // namespace objectsforcreatures_gattacktest
