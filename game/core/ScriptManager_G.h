#pragma once
// The game's script manager, in the engine's script-manager slot: the
// engine's agent scheduling plus the game-wide record. It registers the
// game's agent classes, makes the level agent and the game-wide singletons by
// class name and keeps them alive, fixes the game's bone and material ids,
// runs the play time and the dialogue groups' countdowns, and holds the
// player's vitals, the options and the catalogues the data scripts fill.
#include <cstdint>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "game/core/CTFGameMgr_G.h"

// The player's health, its maximum and the lives left.
struct PlayerSaveStruct_G {
  long health = 3;
  long healthMax = 3;
  long lives = 5;
  void Reset() {
    health = 3;
    healthMax = 3;
    lives = 5;
  }
  void IncreaseHealthMax(long n) { healthMax += n; }
};

class ScriptManager_G : public ABC_ScriptManager {
 public:
  // The longest name of a movie waiting for the next level.
  static constexpr long kMovieNameMax = 18;

  // The game-wide singletons, in the order Init makes them.
  enum Singleton : int {
    kMemoryCard,
    kPaddleChecker,
    kVibration,
    kMusic,
    kLoadingDraw,
    kPermanentDraw,
    kTextDraw,
    kActionHelper,
    kFootPrints,
    kRopes,
    kSmell,
    kLiquidFlow,
    kConditions,
    kWanderingPaths,
    kPointJumps,
    kMissionManager,
    kInGameFX,
    kPersoLight,
    kNbSingletons
  };
  // The class name of a singleton.
  static const char* SingletonClass(int which);

  ScriptManager_G();
  ~ScriptManager_G() override;

  bool Init() override;
  void Shut() override;
  bool MarkHandles() override;
  // The game keeps its names in its own tables: the engine's enum headers are
  // not read.
  void ReadEnumFromFiles() override {}
  void NoteTrackInterpMessage(StaticArray_K<Param_K, 16, 1, 1>&, Message_K&) override {}
  unsigned long MateriaInterpColFlag(const char*) override { return 0; }
  unsigned long MateriaInterpObjFlag(const char*) override { return 0; }
  unsigned long MateriaRemoveColFlag(const char*) override { return 0; }
  void StreamDone(const Game_KHdl&, long) override {}
  void Update(float dt) override;
  bool Minimize() override;
  virtual void SetPlayer(long, ABC_AgentHdl) {}
  virtual ABC_AgentHdl GetPlayer(long) { return ABC_AgentHdl(); }
  virtual void ResetGame(Game_KHdl&) {}

  // The progress of a new game: no unlocks, fresh vitals, no level played.
  void ResetAdvancement();

  CTFGameMgr_G& GetCTFGameMgr() { return gameMgr_; }
  ArrayLang& GetArrayLang() { return langs_; }
  BaseObject_KHdl& GetInGameDatas() { return inGameDatas_; }
  const BaseObject_KHdl& GetPaddleMgr() const { return singletons_[kPaddleChecker]; }
  const BaseObject_KHdl& GetMusicMgr() const { return singletons_[kMusic]; }
  const BaseObject_KHdl& GetMcMgr() const { return singletons_[kMemoryCard]; }
  BaseObject_KHdl& GetMissionManager() { return singletons_[kMissionManager]; }
  ABC_AgentHdl& GetLevelAgent() { return levelAgent_; }
  BaseObject_KHdl GetCurrentLevelData() const { return currentLevel_; }
  const BaseObject_KHdl& GetSingleton(int which) const { return singletons_[which]; }
  void IncreaseHealthMax(long n) { vitals_.IncreaseHealthMax(n); }
  const PlayerSaveStruct_G& GetVitals() const { return vitals_; }
  uint32_t GetUnlockWord() const { return unlock_; }
  float GetPlatformClock() const { return platformClock_; }

  // Appends an in-game dialogue group; its index in the list.
  long AddDialogGroup(const BaseObject_KHdl& group);
  // Appends a declared level to the catalogue.
  void AddLevel(const BaseObject_KHdl& level);
  // The movie to play when the next level is loaded (empty: none). A name
  // longer than the record holds is reported and refused, the one waiting
  // kept.
  bool SetPendingMovie(const char* name);
  const char* GetPendingMovie() const { return pendingMovie_; }

 private:
  void CheckUnlock(bool) {}
  void ResetObjectTextInfo();
  void UpdateOmnis(float) {}
  void UpdatePlatForms(float) {}

  CTFGameMgr_G gameMgr_;
  ArrayLang langs_;
  DynArray_K<BaseObject_KHdl, 8> logicAgents_;
  ABC_AgentHdl levelAgent_;
  BaseObject_KHdl singletons_[kNbSingletons];
  BaseObject_KHdl effectOmni_;
  BaseObject_KHdl effectOmniNode_;
  float platformClock_ = 0.0f;
  uint8_t debugTools_ = 0;
  char pendingMovie_[kMovieNameMax + 1] = {};
  BaseObject_KHdl inGameDatas_;
  DynArray_K<BaseObject_KHdl, 4> dialogGroups_;
  DynArray_K<BaseObject_KHdl, 4> levels_;
  DynArray_K<BaseObject_KHdl, 4> logicLevels_;
  DynArray_K<BaseObject_KHdl, 4> characters_;
  BaseObject_KHdl currentLevel_;
  PlayerSaveStruct_G vitals_;
  uint32_t unlock_ = 0;
  void* menuDefinition_ = nullptr;
  long menuDefinitionSize_ = 0;
};
