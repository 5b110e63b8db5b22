#pragma once
// Test support for the enemies' notice, attack, hidden-enemy and trap
// states and commands: the game's answers with an enemy's attack settings,
// its event behaviour, removal and swallowed objects; the objects' answers
// with a zone's last carried object, its carrier and the breakables; and a
// fixture on the guards' one (an enemy "C", a player "H") whose answers
// these replace.
#include <string>
#include <vector>

#include "game/creatures/EnemyAttackStates.h"
#include "tests/support/GuardKit.h"

class AttackGameServices_G : public GuardGameServices_G {
 public:
  bool GetEnemyAttack(Agent_K& a, CreatureEnemyAttack_G& out) const override {
    if (&a != enemy && &a != enemy2) return false;
    out = settings;
    return true;
  }
  // Logged as "events on", "events off", "kill".
  void SetEnemyEventBehavior(Agent_K&, bool on) const override { effects.push_back(on ? "events on" : "events off"); }
  void KillEnemy(Agent_K&) const override { effects.push_back("kill"); }
  bool PushSwallowed(Agent_K&, ObjectThrow_K& o) const override {
    swallowed.push_back(&o);
    return true;
  }
  ObjectThrow_K* PopSwallowed(Agent_K&, long& before) const override {
    before = static_cast<long>(swallowed.size());
    if (swallowed.empty()) return nullptr;
    ObjectThrow_K* o = swallowed.back();
    swallowed.pop_back();
    return o;
  }
  bool Said(const std::string& e) const;

  // A second enemy, for the trap's victims.
  Agent_K* enemy2 = nullptr;
  CreatureEnemyAttack_G settings;
  mutable std::vector<ObjectThrow_K*> swallowed;
};

class AttackObjectServices_G : public GuardObjectServices_G {
 public:
  ObjectThrow_K* GetZoneLastCarried(const Node_K&) const override { return lastCarried; }
  bool GetZoneLastCarriedPos(const Node_K&, Vec3f& at) const override {
    at = lastPos;
    return hasLastPos;
  }
  bool IsCarriedObjectTakeable(ObjectThrow_K&) const override { return takeable; }
  unsigned long GetCarriedKindFlags(ObjectThrow_K& o) const override { return &o == chili ? 0x10 : kind; }
  // Logged as "carry", "drop", "swallow", "spit", "break", "bombs".
  void CarryObject(ObjectThrow_K&, CreaturesMove_G&) const override { log.push_back("carry"); }
  void StopCarryObject(ObjectThrow_K&, bool strong, bool hide, float force) const override {
    log.push_back(std::string("drop") + (strong ? " strong" : "") + (hide ? " hide" : "") +
                  (force >= 0.0f ? " " + std::to_string(force).substr(0, 3) : ""));
  }
  void SetObjectSwallowed(ObjectThrow_K&, bool swallowed) const override {
    log.push_back(swallowed ? "swallow" : "spit");
  }
  bool BreakAlong(unsigned long, const Segment_K&, CreaturesMove_G&) const override {
    log.push_back("break");
    return breaks;
  }
  void BreakBombsNear(const Vec3f&, float) const override { log.push_back("bombs"); }
  // The log joined by blanks; then forgotten.
  std::string Take() const;

  ObjectThrow_K* lastCarried = nullptr;
  ObjectThrow_K* chili = nullptr;
  Vec3f lastPos{0, 0, 0};
  bool hasLastPos = false;
  bool takeable = true;
  bool breaks = false;
  unsigned long kind = 0;
  mutable std::vector<std::string> log;
};

// Logs the objects eaten into the objects' log.
class EatingMissions_G : public GuardMissionServices_G {
 public:
  explicit EatingMissions_G(const AttackObjectServices_G& o) : objects(o) {}
  void CarryingEaten(ObjectThrow_K*, CreaturesMove_G*) const override { objects.log.push_back("eaten"); }
  bool GetRaceSpline(Node_KHdl& node) const override {
    node = race;
    return raceOn;
  }
  const AttackObjectServices_G& objects;
  bool raceOn = false;
  Node_KHdl race;
};

class EnemyAttackFixture : public GuardFixture {
 public:
  using GuardFixture::m;
  void SetUp() override;
  // The enemy alarmed and noticed, the player that far along its facing.
  void Alarmed(float ahead);
  // The enemy's facing.
  Vec3f Ahead(float d) const { return GuardFacing() * d; }

  AttackGameServices_G attack;
  AttackObjectServices_G things;
  EatingMissions_G eating{things};
};
