#pragma once
// Test support for the guards, the enemy perception and the seen and caught
// states: the game's answers with an enemy's sight settings, the stealth
// extra and cheats, the difficulty, the shake and the player's hits; the
// objects' answers with a list of walkways and a spawn volume; the missions'
// push-lift progress and static-action reports; a camera that records its
// commands; and a fixture with a guard "C", a player "H" and walkway nodes.
#include <string>
#include <vector>

#include "game/core/RtcScriptServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/WanderingSpline_G.h"
#include "tests/support/GroundStateKit.h"

class GuardGameServices_G : public GroundGameServices_G {
 public:
  bool GetEnemySight(Agent_K& a, CreatureEnemySight_G& s) const override {
    if (&a != enemy) return false;
    s = sight;
    return true;
  }
  bool IsStealthOn() const override { return stealth; }
  bool IsHarmlessCheatOn() const override { return harmless; }
  long GetDifficulty() const override { return difficulty; }
  float GetShakeValue(Agent_K&) const override { return shake; }
  // Logged as "hurt", "catch".
  bool HurtPlayer(Agent_K&) const override {
    effects.push_back("hurt");
    return ++hits >= lives;
  }
  void CatchRat(Agent_K&) const override { effects.push_back("catch"); }
  bool GuardKills(Agent_K&) const override { return kills; }
  void PlayCreatureSound(Agent_K&, long id) const override { effects.push_back("sound " + std::to_string(id)); }
  bool IsCutScenePlaying() const override { return cutScenePlaying; }

  Agent_K* enemy = nullptr;
  CreatureEnemySight_G sight;
  bool stealth = false, harmless = false, kills = false;
  long difficulty = 2;
  float shake = 0.0f;
  long lives = 1000;
  mutable long hits = 0;
};

class GuardObjectServices_G : public CreatureObjectServices_G {
 public:
  GuardObjectServices_G() { Install(this); }
  ~GuardObjectServices_G() override { Install(nullptr); }
  GuardObjectServices_G(const GuardObjectServices_G&) = delete;
  GuardObjectServices_G& operator=(const GuardObjectServices_G&) = delete;
  const WanderingSplines_G* GetWanderingSplines() const override { return hasList ? &splines : nullptr; }
  int GetSpawnVolume(const Node_K&) const override { return volume; }
  bool SpawnVolumeHoldsObject(const Node_K&) const override { return holdsObject; }

  bool hasList = true;
  WanderingSplines_G splines;
  int volume = -1;
  bool holdsObject = false;
};

class GuardMissionServices_G : public CreatureMissionServices_G {
 public:
  GuardMissionServices_G() { Install(this); }
  ~GuardMissionServices_G() override { Install(nullptr); }
  GuardMissionServices_G(const GuardMissionServices_G&) = delete;
  GuardMissionServices_G& operator=(const GuardMissionServices_G&) = delete;
  bool GetPushLift(PushLift& out) const override {
    out = lift;
    return liftActive;
  }
  void StaticActionEnded(Creatures_G*) const override { ++staticEnds; }
  bool liftActive = false;
  PushLift lift;
  mutable int staticEnds = 0;
};

// Keeps the camera commands as "6", "22", ... with the record of each.
class RecordingCamera_G : public RtcScriptServices_G {
 public:
  RecordingCamera_G() { Install(this); }
  ~RecordingCamera_G() override { Install(nullptr); }
  RecordingCamera_G(const RecordingCamera_G&) = delete;
  RecordingCamera_G& operator=(const RecordingCamera_G&) = delete;
  void SendCAMCommand(Game_K*, long id, CAM_COMMUNICATION* r) const override {
    ids.push_back(id);
    records.push_back(r ? *r : CAM_COMMUNICATION());
  }
  // The ids so far, joined by blanks; then forgotten.
  std::string Take() const;
  mutable std::vector<long> ids;
  mutable std::vector<CAM_COMMUNICATION> records;
};

class GuardFixture : public GroundStateFixture {
 public:
  // Open to the tests' tables of cases.
  using GroundStateFixture::m;
  using GroundStateFixture::Place;

  // The guard "C" at the origin, the player "H" far off, and the walkway
  // nodes "S1" and "S2" (whose splines the tests give), each under a
  // tiny box far below; "WALL", a wall across z = 2.5 from x = 17 to 23,
  // 2 high.
  void SetUp() override;
  // What a fixture adds to that world.
  virtual void MoreWorld(std::vector<MoverLodSpec>&, std::vector<PlacedVolume>&) {}
  // A spline through the world points on the walkway node.
  void SplineOn(const char* node, std::vector<Vec3f> points);
  // One frame of a command executor as the program runs it.
  int Command(PComFunc_K f, bool first = false, float dt = kDt);
  // The player's mover in a state, a player of the game's answers.
  MOVE_STATES RunHero(MOVE_STATES s, bool first = false, float dt = kDt);
  void LeaveHero(MOVE_STATES s, MOVE_STATES next);
  void PlaceHero(const Vec3f& at);
  // The guard's facing (its node's forward axis in the world).
  Vec3f GuardFacing() const;

  GuardGameServices_G guards;
  GuardObjectServices_G objects;
  GuardMissionServices_G missions;
  RecordingCamera_G camera;
  CreaturesMove_G* hero = nullptr;
  CreatureToy_G* heroAgent = nullptr;
  CreatureToy_G* guardAgent = nullptr;
  PCom_K com;
  PCommand_K heroCommand;
};
