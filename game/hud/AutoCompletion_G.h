#pragma once
// The play-through tester: once started by "SetAutoCompletion" it walks the
// story by itself, every 2 seconds taking one step: choose an open mission
// not yet won, bring the player to its level and volume, start it, win it.
// Its update also keeps each level's memory figures, whether it runs or not.
// What it asks of the game goes through Services, answered by the game's
// managers (a test gives its own).
#include <cstdint>

class BaseInGameDatas_G;
class LevelData_G;
class MissionDef_G;
class Node_K;
class Viewport_K;

class AutoCompletion_G {
 public:
  static constexpr float kActionDelay = 2.0f;
  static constexpr long kMaxCandidates = 255;
  static constexpr int kOutcomeWin = 3;
  // The level agent's message at the end of the run's fade.
  static constexpr int kRunOverMessage = 122;

  class Services {
   public:
    virtual ~Services() = default;
    // The catalogue, in level order, and the current level's index there
    // (-1: none).
    virtual long NbLevels() = 0;
    virtual LevelData_G* Level(long index) = 0;
    virtual long CurrentLevelIndex() = 0;
    virtual bool HasGame() = 0;
    virtual bool MoviePlays() = 0;
    virtual bool PlayerInteractionsFreezed() = 0;
    virtual unsigned long LargestFree() = 0;
    virtual unsigned long FreeMem() = 0;
    virtual long MatricesInUse() = 0;
    // The mission manager.
    virtual bool WaitForMission() = 0;
    virtual MissionDef_G* MissionForAutoCompletion() = 0;
    virtual MissionDef_G* HighestPriorityMission() = 0;
    virtual bool IsRunning(MissionDef_G* mission) = 0;
    virtual void WinMission(MissionDef_G* mission) = 0;
    // The mission's volume node (null: it has none), and its start there.
    virtual Node_K* MissionVolume(MissionDef_G* mission) = 0;
    virtual void StartMission(MissionDef_G* mission) = 0;
    // The node of a level-change volume leading to the level, or null.
    virtual Node_K* ChangeLevelVolume(long level) = 0;
    // The first player of the first game placed at the node, its camera reset.
    virtual void PlacePlayer(Node_K* node) = 0;
    virtual void PushLine(const char* line) = 0;
    virtual void StartFadeToBlack(float seconds, int message) = 0;
    virtual long Alea(long low, long high) = 0;
  };
  // The game's own answers.
  static Services& GameServices();

  void Init();
  void Activate();
  void Update(float dt);
  void Draw(const Viewport_K* viewport, BaseInGameDatas_G* datas);
  void ChoseNewMission();
  void TeleportPlayer(Node_K* node);
  void WinMission(MissionDef_G* mission);
  void SetServices(Services* services) { services_ = services; }

  // The console command "SetAutoCompletion" [level [ONLY]].
  static bool SetAutoCompletion();
  // Gives the command its handler.
  static void ProvideCommand();

  uint8_t active = 0;
  float actionTimer = kActionDelay;
  int32_t outcome = 0;
  int32_t level = 0;
  MissionDef_G* mission = nullptr;
  uint8_t inLevel = 0;
  uint8_t started = 0;
  int32_t onlyLevel = -1;

 private:
  Services& S() { return services_ ? *services_ : GameServices(); }
  void RecordMemory();
  void StartFromVolume();
  // Whether a mission counts for the tester: its kind is one the tester
  // completes and it exists on this console.
  static bool Completable(const MissionDef_G& m);

  Services* services_ = nullptr;
  // The run's end was faded to once; a new candidate clears it.
  bool runOver_ = false;
};
