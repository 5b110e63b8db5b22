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
#include "engine/core/Name_K.h"
#include "game/core/BriefData.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/core/Championship.h"
#include "game/core/LevelMenu_G.h"
#include "game/core/MultiGame.h"
#include "game/core/UnLockEvents_G.h"

class LevelData_G;
class LogicLevel_G;
class MissionDef_G;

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
  // The development tools' switch (the press-start screen and menu keys).
  void SetDebugTools(bool on) { debugTools_ = on ? 1 : 0; }
  bool GetDebugTools() const { return debugTools_ != 0; }

  // Appends an in-game dialogue group; its index in the list.
  long AddDialogGroup(const BaseObject_KHdl& group);
  // Appends a declared level to the catalogue.
  void AddLevel(const BaseObject_KHdl& level);
  // The movie to play when the next level is loaded (empty: none). A name
  // longer than the record holds is reported and refused, the one waiting
  // kept.
  bool SetPendingMovie(const char* name);
  const char* GetPendingMovie() const { return pendingMovie_; }

  // The catalogues the data scripts declare. Levels are found by level name,
  // then by world name, ignoring case; missions by level and mission name.
  LevelData_G* AddLevelData();
  LevelData_G* GetLevelData(const char* name) const;
  LevelData_G* GetLevelData(long index) const;
  long GetNbLevels() const { return levels_.GetSize(); }
  LevelData_G* GetLevelOfMission(const MissionDef_G* mission) const;
  MissionDef_G* GetMission(const char* level, const char* mission) const;
  LogicLevel_G* AddLogicLevel();
  LogicLevel_G* GetLogicLevel(const char* name) const;
  long GetNbLogicLevels() const { return logicLevels_.GetSize(); }
  LogicLevel_G* GetLogicLevel(long index) const;
  void AddCharacter(const BaseObject_KHdl& character) { characters_.Add(character); }
  long GetNbCharacters() const { return characters_.GetSize(); }
  const BaseObject_KHdl& GetCharacter(long i) const { return characters_[i]; }
  long GetIdCharacter(const char* className) const;
  // A dialogue group made from its declaration; its index.
  long AddInGameDialog(const Name_K& name, float a, float b, float c, float d, bool flag);
  void AddTTDialog(long group, long textId);
  long GetNbDialogGroups() const { return dialogGroups_.GetSize(); }
  const BaseObject_KHdl& GetDialogGroup(long i) const { return dialogGroups_[i]; }
  // The clone classes of the collectables, once they are registered.
  void CloneClassDone();
  const DynArray_K<Name_K, 4>& GetCloneClasses() const { return cloneClasses_; }
  void CheckUnlock(bool resetJustUnlocked) { unlockEvents_.CheckUnlock(resetJustUnlocked); }
  uint32_t& AbilityMask() { return unlock_; }
  BriefData& GetBriefData() { return briefData_; }
  UnLockEvents_G& GetUnlockEvents() { return unlockEvents_; }
  DynArray_K<LevelMenu_G, 4>& GetLevelMenus() { return levelMenus_; }
  DynArray_K<LevelDemoMenu_G, 4>& GetLevelDemoMenus() { return levelDemoMenus_; }
  DynArray_K<MenuMpegText, 1>& GetMpegMenus() { return mpegMenus_; }
  DynArray_K<MultiGame, 1>& GetMultiGames() { return multiGames_; }
  DynArray_K<Championship, 1>& GetChampionships() { return championships_; }

 private:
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
  BriefData briefData_;
  UnLockEvents_G unlockEvents_;
  DynArray_K<LevelMenu_G, 4> levelMenus_;
  DynArray_K<LevelDemoMenu_G, 4> levelDemoMenus_;
  DynArray_K<MenuMpegText, 1> mpegMenus_;
  DynArray_K<MultiGame, 1> multiGames_;
  DynArray_K<Championship, 1> championships_;
  DynArray_K<Name_K, 4> cloneClasses_;
  void* menuDefinition_ = nullptr;
  long menuDefinitionSize_ = 0;
};
