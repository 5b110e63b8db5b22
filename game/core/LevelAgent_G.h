#pragma once
// The level agent: the one agent that outlives every level. It carries what
// one level hands to the next (the level, start point and character to play,
// a cut-scene or movie to start, console lines to run after the next
// activation or when the menu closes, which fades to run), turns the level
// change messages into "PlayLevel" lines, answers whether the player may act
// now, keeps the text variables that replace {name} markers in shown texts,
// and owns the level manipulator.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

class LevelAgent_G : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static constexpr long kNameSize = 16;
  static constexpr long kFatherSize = 32;
  static constexpr long kLineSize = 256;
  static constexpr long kNbLines = 4;
  static constexpr long kValueSize = 64;
  // A marker's closing brace lies at most this far from its opening one.
  static constexpr long kMaxMarkerSpan = 256;
  // Markers expanded in one text at most, so that a value holding its own
  // marker ends.
  static constexpr long kMaxExpansions = 32;
  // The player may act once the game has been shown this long.
  static constexpr float kFreezeAfterActivation = 0.25f;

  struct TextVariable {
    uint32_t nameId = 0;
    char value[kValueSize] = {};
  };

  static BaseObject_K* NewObject();
  static void InitClass();

  LevelAgent_G();
  ~LevelAgent_G() override;

  void Init() override;
  bool MarkHandles() override;
  void Reset() override;

  // The game logic agent's level start sequence calls this.
  void GameActivated();
  // The menus closed: the after-menu lines run.
  void AfterMenu();
  char* GetAfterMenuBuffer(long n) { return n >= 0 && n < kNbLines ? afterMenu[n] : nullptr; }
  char* GetAfterActivationBuffer(long n) { return n >= 0 && n < kNbLines ? afterActivation[n] : nullptr; }
  // A cut-scene ended or was shut.
  void RtcShut(const Name_K& rtc);
  // A player joined its game.
  void RegisterPlayer(Agent_K* player);
  void RemoveNeedToPlacePlayer() { needToPlacePlayer = 0; }
  void SetNextLevel(long level, const char* startPoint);
  void SetNextCharacter(const char* name);
  void SetLaunchRTC(const char* rtc, const char* father);
  void SetMovieToChoose(const char* movie);
  // Holds the screen and plays the level of the list.
  void LaunchCurrent(long level);
  void BackToMenu();
  bool PlayerInteractionsFreezed() const;

  void AddTextVariable(const Name_K& name, const char* value);
  void RemoveTextVariable(const Name_K& name);
  const char* GetTextVariable(const Name_K& name) const;
  // Copies text into out (outSize bytes) and replaces its {name} markers by
  // the variables' values; true when a marker was replaced. A closing brace
  // missing or too far ends it with false.
  bool UpdateVariableInBuffer(const char* text, char* out, long outSize) const;

  long BhvToLevel(behavior_state_type code, ABC_Behavior* rec);
  long BhvChangeLevel(behavior_state_type code, ABC_Behavior* rec);
  long BhvToMenu(behavior_state_type code, ABC_Behavior* rec);

  const BaseObject_KHdl& GetLevelManipulator() const { return levelManipulator_; }

  // Seconds since the game was last activated; the script manager adds
  // every frame's time, paused or not.
  float timeSinceActivation = 0.0f;
  char rtcToLaunch[kNameSize] = {};
  char rtcFather[kFatherSize] = {};
  uint8_t nextLevelGiven = 0;
  uint8_t fadeAfterRtc = 0;
  Vec3f replacementPos;
  char movieToChoose[kNameSize] = {};
  char nextStartPoint[kNameSize] = {};
  int32_t nextLevel = 0;
  char nextCharacter[kNameSize] = {};
  // Set by a loaded save: the next player to register is placed where the
  // save left the main player (unless a mission runs).
  uint8_t needToPlacePlayer = 0;
  uint8_t fadeWhenPlayerRegisters = 0;
  uint8_t fadeAfterActivation = 0;
  uint8_t missionControlsFades = 0;
  char afterMenu[kNbLines][kLineSize] = {};
  char afterActivation[kNbLines][kLineSize] = {};

 private:
  template <class Action>
  long MessageBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec, int msg, Action&& action);
  // The world name of a level of the list; null, with a report, for an index
  // outside it.
  static const char* WorldOfLevel(long level);

  BaseObject_KHdl levelManipulator_;
  DynArray_K<TextVariable, 1, 0, 0> variables_;
};
