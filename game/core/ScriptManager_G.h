#pragma once
// The game's script manager, in the engine's script-manager slot: the
// engine's agent scheduling plus the game-wide record. It registers the
// game's agent classes, makes the level agent and the game-wide singletons by
// class name and keeps them alive, fixes the game's bone and material ids,
// runs the play time and the dialogue groups' countdowns, and holds the
// player's vitals, the options and the catalogues the data scripts fill.
// Levels are played through queued console lines; each game it is told of
// gets its physics world, effect light and managers.
#include <cstdint>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/BriefData.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/core/Championship.h"
#include "game/core/LevelMenu_G.h"
#include "game/core/MultiGame.h"
#include "game/core/UnLockEvents_G.h"

class HudLink_G;
class LevelData_G;
class LogicAgent_G;
class LogicLevel_G;
class MissionDef_G;

// The player's health, its maximum and the lives left; saved as one
// section of three words.
struct PlayerSaveStruct_G {
  static constexpr long kHealthMaxCap = 8;
  long health = 3;
  long healthMax = 3;
  long lives = 5;
  void Reset() {
    health = 3;
    healthMax = 3;
    lives = 5;
  }
  void IncreaseHealth(long n);
  bool IsPlayerFullHealth() const { return health >= healthMax; }
  void SetHealthMax(long n);
  void IncreaseHealthMax(long n) { SetHealthMax(healthMax + n); }
  // True when the health reaches 0.
  bool DecreaseHealth(long n);
  // A lost life refills the health; true when the player is dead.
  bool DecreaseLife(long n);
  bool IsPlayerDead() const { return health <= 0; }
};

// The once-shown text of a clone class of the collectables or carriables.
struct CloneClassTextInfo {
  Name_K classId;
  uint8_t shown = 0;
};
using CloneClassTextList = DynArray_K<CloneClassTextInfo, 2, 1, 1, 4>;

// One animated effect light of the current game.
struct FXOmni {
  BaseObject_KHdl omni;
  Node_KHdl node;
  float color[3] = {1, 1, 1};
  float elapsed = 0.0f;
  // 0: the light is left as it is and never ends.
  float duration = 0.0f;
  int32_t curve = 0;
  uint8_t active = 0;
};

// The game's debug switches, one byte each.
extern uint8_t FLAG_TestDurLow, FLAG_DebugDynamicInfo, FLAG_PlayerInvincible, FLAG_PlayerInvisible,
    FLAG_FreezeTheCons, FLAG_InfiniteVision, FLAG_DebugEnnemies, FLAG_DebugWaitAnim, FLAG_DebugPlayerLight,
    FLAG_DebugPlayerHead, FLAG_DebugFIRE, FLAG_DebugCreatureState, FLAG_DebugCreatureUD, FLAG_DebugCreatureUDLod,
    FLAG_DebugCreatureGotoPos, FLAG_DebugActionSphere, FLAG_DebugSightGuard, FLAG_DebugSmell, FLAG_DebugWandering,
    FLAG_DebugPlayerPos, FLAG_DebugFollowPath, FLAG_PlayerUnlimWeapons, FLAG_DebugAllWeapons,
    FLAG_DebugContextualMusic, FLAG_LevelMusicA, FLAG_LevelMusicB, FLAG_LevelMusicC, GBL_CheatNoRtc;

class PopupMenu_K;
// Adds the cheat items to the page being built.
void AddCheatItems_G(PopupMenu_K& popup);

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
  // The level-wide services of the objects, in the order they read a game.
  static constexpr int kLevelServices[6] = {kConditions, kRopes, kPointJumps, kSmell, kLiquidFlow, kWanderingPaths};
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
  // The life of each game.
  void GameSet(const Game_KHdl& game) override;
  void GameAgentSet(const Game_KHdl& game) override;
  void ActivateGame(const Game_KHdl& game) override;
  void GameReseted(const Game_KHdl& game) override;
  void RemoveGame(const Game_KHdl& game) override;
  void StreamDone(const Game_KHdl& game, const Node_KHdl& root) override;
  void StreamRemoving(const Game_KHdl& game, const Node_KHdl& root) override;
  void UpdateIndependentResources(const World_KHdl& world) override;
  void InterpKeyframeMsg(const RegMessage_K& msg) override;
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
  PlayerSaveStruct_G& GetVitals() { return vitals_; }
  uint32_t GetUnlockWord() const { return unlock_; }
  float GetPlatformClock() const { return platformClock_; }
  // The development tools' switch (the press-start screen and menu keys).
  void SetDebugTools(bool on) { debugTools_ = on ? 1 : 0; }
  bool GetDebugTools() const { return debugTools_ != 0; }
  // The switch of the players' jump voice, which the jumps test before they
  // play it; nothing switches it on yet.
  void SetJumpVoice(bool on) { jumpVoice_ = on ? 1 : 0; }
  bool GetJumpVoice() const { return jumpVoice_ != 0; }

  // Appends an in-game dialogue group; its index in the list.
  long AddDialogGroup(const BaseObject_KHdl& group);
  // Appends a declared level to the catalogue.
  void AddLevel(const BaseObject_KHdl& level);
  // The movie to play when the next level is loaded (empty: none). A name
  // longer than the record holds is reported and refused, the one waiting
  // kept.
  bool SetPendingMovie(const char* name);
  const char* GetPendingMovie() const { return pendingMovie_; }

  // The catalogues the data scripts declare. Levels are found by world name,
  // then by level name, ignoring case; missions by level and mission name.
  LevelData_G* AddLevelData();
  LevelData_G* GetLevelData(const char* name) const;
  LevelData_G* GetLevelData(long index) const;
  long GetLevelDataId(const LevelData_G* level) const;
  long GetNbLevels() const { return levels_.GetSize(); }
  // The n-th level (from 0) declared as menu scenery.
  LevelData_G* GetMenuLevelData(long n) const;
  LevelData_G* GetLevelOfMission(const MissionDef_G* mission) const;
  LevelData_G* GetLevelDataForMission(const MissionDef_G* mission) const { return GetLevelOfMission(mission); }
  long GetLevelDataIdForMission(const MissionDef_G* mission) const;
  // A cut-scene of a level (null: the current level).
  struct LevelRTC_G* GetLevelRtc(const char* rtc, const char* level) const;
  MissionDef_G* GetMission(const char* level, const char* mission) const;
  LogicLevel_G* AddLogicLevel();
  LogicLevel_G* GetLogicLevel(const char* name) const;
  long GetNbLogicLevels() const { return logicLevels_.GetSize(); }
  // Null outside the list.
  LogicLevel_G* GetLogicLevel(long index) const;
  long GetLogicLevelId(const LogicLevel_G* logic) const;
  // The story step before this one; null for the first or an unknown one.
  LogicLevel_G* GetLastLogicLevel(const LogicLevel_G* logic) const;
  // The first opened step whose successor is missing or not opened.
  LogicLevel_G* GetCurrentLogicLevel() const;
  LogicLevel_G* GetLocalLogicLevel() const;
  LogicLevel_G* GetLogicLevelForLevelData(const LevelData_G* level) const;
  LogicLevel_G* GetLogicLevelForMission(const MissionDef_G* mission) const;
  void AddCharacter(const BaseObject_KHdl& character) { characters_.Add(character); }
  long GetNbCharacters() const { return characters_.GetSize(); }
  const BaseObject_KHdl& GetCharacter(long i) const { return characters_[i]; }
  // The character's name; null outside the list.
  const char* GetCharacterName(long i) const;
  long GetIdCharacter(const Name_K& name) const;
  // An unknown name is reported and gives -1.
  long GetIdCharacter(const char* name) const;
  // True when the character's library is loaded.
  bool IsCurrentPerso(const char* name) const;
  MultiGame* GetMultiGame(const Name_K& name);
  Championship* GetChampionship(const Name_K& name);
  // The first game's player count and players.
  long GetNbPlayer() const;
  ABC_Agent* GetMainPlayer(long slot) const;
  // The share of the story's missions won; 1 with none.
  float GetLogicAdvancement() const;

  // Level loading: everything goes through pushed console lines.
  void PlayLevel(const char* level, long nbPlayers, const long* characters, const char* startBase,
                 const char* rtc);
  void PushCommandToLoadLevel(LevelData_G* level, long nbPlayers, const long* characters);
  void LoadCharacter(long character, bool removeOthers, bool forceReload);
  void ChangePerso(const char* character, const char* startBase);
  // Development: builds every packed file; false when the console refused a line.
  bool MakeAllLevelsBF(bool skipLevels, bool skipCharacters, long firstLevel);
  void MakeRTCBF(const char* level);
  void RemoveAllMaterialLib(const Name_K& lib, bool now);
  long GetLevelBeingBuilt() const { return levelBeingBuilt_; }
  // True while packed files are built instead of levels played.
  static bool IsBuildMode();
  void UnlockAll();
  void CheckUnlock(bool resetJustUnlocked);

  // The logic agents of the running games.
  void AddLogicAgent(const ABC_AgentHdl& agent, const Game_KHdl& game);
  void RemoveLogicAgent(const Game_KHdl& game);
  LogicAgent_G* GetLogicAgent(const Game_KHdl& game) const;
  LogicAgent_G* GetGameLogicAgent() const;
  ABC_Agent* GetRtcScriptAgent(long n) const;

  // The current game's effect lights and per-game managers.
  void CreateOmniForFX(const Game_KHdl& game);
  void DeleteOmniForFX();
  DynArray_K<FXOmni, 8>& GetFXOmnis() { return fxOmnis_; }
  const BaseObject_KHdl& GetEffectOmniNode() const { return effectOmniNode_; }
  const BaseObject_KHdl& GetPhysicWorld() const { return physicWorld_; }
  enum GameManagerSlot : int { kSoundMgr, kGroundMgr, kParticleMgr, kItemMgr, kCreaturesMgr, kEnemyGenerator,
                               kNbGameManagers };
  static const char* GameManagerClass(int which);
  const BaseObject_KHdl& GetGameManager(int which) const { return gameManagers_[which]; }
  // Marks the special-vision nodes below root (not when removing).
  void ParseHierarchy(const Node_KHdl& root, bool removing);
  void SetLevelObjectsFromSave();
  void GetAIDummies(const Game_KHdl& game);
  void RemoveAIDummies(const Game_KHdl& game);
  // A friend character's node by class name, else a node of that name in
  // the first friend's world.
  Node_KHdl RetrieveNode(const Name_K& name) const;
  void UpdateOmnis(float dt);
  void UpdatePlatForms(float dt);
  void SetPlatformClock(float t) { platformClock_ = t; }

  // Rumble, menu sounds, dialogue groups, names and text infos.
  void PlayVibration(ABC_Agent* player, long pattern, unsigned char strength);
  void StopVibration(ABC_Agent* player);
  void StopAllVibrations();
  void ActivateVibrations();
  void DeactivateVibrations();
  bool AreVibrationsEnabled() const;
  // A sound of the menus' bank, played only when it is not playing already
  // (true when it started), and stopped. The bank is the menus' own; this
  // side remembers which sounds it started and has not stopped.
  bool PlayMenuSoundNoRepeat(long sound);
  void StopMenuSound(long sound);
  bool IsMenuSoundPlaying(long sound) const;
  // A dialogue group made from its declaration; its index.
  long AddInGameDialog(const Name_K& name, float a, float b, float c, float d, bool flag);
  // An index outside the list is reported and ignored.
  void AddTTDialog(long group, long textId);
  long GetNbDialogGroups() const { return dialogGroups_.GetSize(); }
  const BaseObject_KHdl& GetDialogGroup(long i) const { return dialogGroups_[i]; }
  // True when the typed name is one of the refused words.
  static bool IsMotPasJoli(const char* name);
  // The clone classes of the collectables and carriables, once registered.
  void CloneClassDone();
  CloneClassTextList& GetCloneTextsCollect() { return cloneTextsA_; }
  CloneClassTextList& GetCloneTextsCarrying() { return cloneTextsB_; }
  // Shows a clone class's text info once.
  void DisplayObjectTextInfo(const Name_K& cls, long textId, float, CloneClassTextList& list);
  static void ResetObjectTextInfo(CloneClassTextList& list);
  bool IsDravenuAvailable() const;
  void UpdateInterfaceToBeDrawn();
  void GetMemoryStats() {}
  // Gives the development commands the script manager's answers: unlocking,
  // the packed-file builds, the player's life and the shop.
  static void InstallDevCommandHooks();
  uint32_t& AbilityMask() { return unlock_; }
  BriefData& GetBriefData() { return briefData_; }
  UnLockEvents_G& GetUnlockEvents() { return unlockEvents_; }
  DynArray_K<LevelMenu_G, 4>& GetLevelMenus() { return levelMenus_; }
  DynArray_K<LevelDemoMenu_G, 4>& GetLevelDemoMenus() { return levelDemoMenus_; }
  DynArray_K<MenuMpegText, 1>& GetMpegMenus() { return mpegMenus_; }
  DynArray_K<MultiGame, 1>& GetMultiGames() { return multiGames_; }
  DynArray_K<Championship, 1>& GetChampionships() { return championships_; }

  // The shared head-up display as the level flow sees it; null before it is made.
  HudLink_G* GetHud() const;

 private:
  void ResetObjectTextInfo();
  // Registers the development commands and the cheat items.
  void RegisterDebugCommands();
  // Runs a line at once in build mode, else queues it; false when refused.
  bool Push(const char* line, bool front = false);

  CTFGameMgr_G gameMgr_;
  ArrayLang langs_;
  DynArray_K<BaseObject_KHdl, 8> logicAgents_;
  ABC_AgentHdl levelAgent_;
  BaseObject_KHdl singletons_[kNbSingletons];
  BaseObject_KHdl effectOmni_;
  BaseObject_KHdl effectOmniNode_;
  float platformClock_ = 0.0f;
  uint8_t debugTools_ = 0;
  uint8_t jumpVoice_ = 0;
  char pendingMovie_[kMovieNameMax + 1] = {};
  BaseObject_KHdl inGameDatas_;
  DynArray_K<BaseObject_KHdl, 4> dialogGroups_;
  DynArray_K<BaseObject_KHdl, 4> levels_;
  DynArray_K<BaseObject_KHdl, 4> logicLevels_;
  DynArray_K<BaseObject_KHdl, 4> characters_;
  BaseObject_KHdl currentLevel_;
  PlayerSaveStruct_G vitals_;
  uint32_t unlock_ = 0;
  // The menu sounds started and not stopped, one bit per number below 64.
  uint64_t menuSoundsPlaying_ = 0;
  BriefData briefData_;
  UnLockEvents_G unlockEvents_;
  DynArray_K<LevelMenu_G, 4> levelMenus_;
  DynArray_K<LevelDemoMenu_G, 4> levelDemoMenus_;
  DynArray_K<MenuMpegText, 1> mpegMenus_;
  DynArray_K<MultiGame, 1> multiGames_;
  DynArray_K<Championship, 1> championships_;
  CloneClassTextList cloneTextsA_;
  CloneClassTextList cloneTextsB_;
  BaseObject_KHdl physicWorld_;
  BaseObject_KHdl gameManagers_[kNbGameManagers];
  DynArray_K<FXOmni, 8> fxOmnis_;
  DynArray_K<Node_KHdl, 32> aiDummies_[2];
  long levelBeingBuilt_ = -1;
  uint8_t vibrationsEnabled_ = 0;
  void* menuDefinition_ = nullptr;
  long menuDefinitionSize_ = 0;
};
