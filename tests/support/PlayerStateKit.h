#pragma once
// Test support for the player's own states (punch, death, checkpoint,
// control panel, fishing) and its movement extras: doubles of the level's
// and the missions' answers to the creatures that record what they are asked
// in one log, a control-panel station whose standing positions are nodes of
// the test, and a creature agent whose abilities the test sets.
#include <set>
#include <string>
#include <vector>

#include "game/creatures/CreatureLevelServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/Creatures_G.h"

class RecordingLevelServices : public CreatureLevelServices_G {
 public:
  RecordingLevelServices() { Install(this); }
  ~RecordingLevelServices() override { Install(nullptr); }
  RecordingLevelServices(const RecordingLevelServices&) = delete;
  RecordingLevelServices& operator=(const RecordingLevelServices&) = delete;

  float GetShakeValue(CreaturesMove_G&) const override { return shake; }
  bool IsPunchCheatOn() const override { return punchCheat; }
  long GetDifficultyLevel() const override { return difficulty; }
  // Logged as "impact 4"; the health drops by n.
  void SetImpact(CreaturesMove_G&, long n) const override;
  // Logged as "health 4"; the health drops by n.
  void DecreaseHealth(long n) const override;
  bool IsPlayerDead() const override { return health <= 0; }
  // Logged as "life 1"; the health is refilled.
  void DecreaseLife(long n) const override;
  // Logged as "difficulty 2 33 180".
  void AddDifficultyEvent(long kind, float value, float duration) const override;
  // Logged as "fade to black 0.3", "fade from black 0.5"; the fade runs
  // its seconds of Tick.
  void StartFade(bool toBlack, float seconds) const override;
  unsigned long GetFadeState() const override { return fadeState ? fadeState : fadeLeft > 0.0f ? 1 : 0; }
  void Tick(float dt) { fadeLeft -= dt; }
  bool HasInGameDatas() const override { return inGameDatas; }
  bool IsPlayingRtc() const override { return playingRtc; }
  bool CanPlayDeathRtc(World_K*) const override { return deathRtc; }
  // Logged as "rtc DTH_DROW".
  void PlayDeathRtc(const char* name) const override { log.push_back(std::string("rtc ") + name); }
  void ClearFadeAfterRtc() const override { log.push_back("no fade after rtc"); }
  bool IsLoading() const override { return loading; }
  void EndDeathRtc() const override { log.push_back("rtc over"); }
  void ResetPlayerCamera(CreaturesMove_G&) const override { log.push_back("camera"); }
  long GetNbPlayer() const override { return players; }
  long GetDialogGroupCount() const override { return static_cast<long>(groups.size()); }
  DialogGroup_G* GetDialogGroup(long i) const override { return groups[static_cast<size_t>(i)]; }
  float GetDialogGate() const override { return gate; }
  bool IsGhostChefAvailable() const override { return ghostChef; }

  // The entries of the log that start with the word, in order.
  std::vector<std::string> Entries(const std::string& word) const;

  float shake = 0.0f;
  bool punchCheat = false;
  long difficulty = 0;
  mutable long health = 3;
  mutable long lives = 5;
  // A fade state that holds whatever the fades.
  unsigned long fadeState = 0;
  mutable float fadeLeft = 0.0f;
  bool inGameDatas = true;
  bool playingRtc = false;
  bool deathRtc = true;
  bool loading = false;
  long players = 1;
  std::vector<DialogGroup_G*> groups;
  float gate = 1.0f;
  bool ghostChef = true;
  mutable std::vector<std::string> log;
};

// The objects above the creatures that hear of a player's death.
class RecordingDeathObjects : public CreatureObjectServices_G {
 public:
  RecordingDeathObjects() { Install(this); }
  ~RecordingDeathObjects() override { Install(nullptr); }
  RecordingDeathObjects(const RecordingDeathObjects&) = delete;
  RecordingDeathObjects& operator=(const RecordingDeathObjects&) = delete;

  // Logged as "collectables", "conditions".
  void StopCollectablesFlyingTo(Agent_K&) const override { log.push_back("collectables"); }
  void TellConditionsPlayerDied() const override { log.push_back("conditions"); }

  mutable std::vector<std::string> log;
};

// A control-panel station on nodes of the test.
class FakeControlPanel : public CreatureControlPanel_G {
 public:
  unsigned char GetCurrentPosition() const override { return current; }
  void SetCurrentPosition(unsigned char index) override { current = index; }
  long GetPositionCount() const override { return static_cast<long>(positions.size()); }
  Node_K* GetPositionNode(long index) const override;
  // The mission's own rule: from the current position to the target.
  void GetStrafSpeed(unsigned char target, float time, Vec3f* speed) const override;
  void PullSwitch(long index) override { pulled.push_back(index); }

  unsigned char current = 0;
  std::vector<Node_K*> positions;
  std::vector<long> pulled;
};

class RecordingMissionServices : public CreatureMissionServices_G {
 public:
  RecordingMissionServices() { Install(this); }
  ~RecordingMissionServices() override { Install(nullptr); }
  RecordingMissionServices(const RecordingMissionServices&) = delete;
  RecordingMissionServices& operator=(const RecordingMissionServices&) = delete;

  bool IsMissionActive(long kind, MissionTemplate_G** mission) const override;
  bool CancelCheckPoint(Creatures_G*) const override { return cancelCheckPoint; }
  // Logged as "died", "chase start", "chase end".
  void PlayerDied(Creatures_G*) const override { log.push_back("died"); }
  CreatureControlPanel_G* GetActiveControlPanel() const override { return panel; }
  void ChaseDeathRTCWillStart() const override { log.push_back("chase start"); }
  void ChaseDeathRTCWillEnd() const override { log.push_back("chase end"); }

  std::set<long> active;
  bool cancelCheckPoint = false;
  CreatureControlPanel_G* panel = nullptr;
  mutable std::vector<std::string> log;
};

// A creature agent made by the test, not by the script manager, on a node
// and with a mover of the test's.
class TestCreature : public Creatures_G {
 public:
  void Place(const Node_KHdl& node, CreaturesMove_G* mover) {
    node_ = node;
    MoveCache = mover;
  }
  bool IsPlayer() override { return player; }
  bool HasTiko() override { return tiko; }
  bool HasForwaldi() override { return cook; }
  bool HasBumper() override { return bumper; }
  bool HasRope() override { return rope; }
  float GetPersoHeight() override { return height; }

  bool player = false, tiko = false, cook = false, bumper = false, rope = false;
  float height = 1.0f;
};
