#pragma once
// The level agent's companion in the first update group: it keeps the
// adaptive difficulty (short-lived events summed per type and smoothed into
// four values), finishes what a full-screen movie interrupted once it ends,
// ends a fade that hangs, and asks the console to check the handle table when
// the world matrices run low.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/BitArray_K.h"
#include "engine/core/Manipulator_K.h"

enum DIFFICULT_EVENT_TYPE : int32_t {
  DIFFICULT_HURT = 0,
  DIFFICULT_MISSION = 1,
  DIFFICULT_DROWN = 2,
  // Nothing records or reads this one.
  DIFFICULT_UNUSED = 3,
  DIFFICULT_NB = 4
};

class LevelManipulator_G : public Manipulator_K {
 public:
  static constexpr long kNbEvents = 64;
  static constexpr float kSmoothRate = 1.01f;
  static constexpr float kFadeWatchdog = 20.0f;
  static constexpr float kHandleCheckPeriod = 30.0f;
  static constexpr unsigned long kLowFreeMatrices = 1500;

  struct DifficultyEvent {
    float age = 0.0f;
    DIFFICULT_EVENT_TYPE type = DIFFICULT_HURT;
    float value = 0.0f;
    float duration = 0.0f;
    // Ages the event; true while it is still alive.
    bool Update(float dt) {
      age += dt;
      return !(age > duration);
    }
  };

  static BaseObject_K* NewObject();
  ~LevelManipulator_G() override;
  void Init() override;
  void Reset() override;
  void Update(float dt) override;
  // The part of the update that runs while the game script manager is paused.
  void UpdateNotPaused(float dt);
  void AddNewDifficultyEvent(DIFFICULT_EVENT_TYPE type, float value, float duration);
  // Drops every difficulty event.
  void Remove();
  void CheckMatrix(float dt);

  float GetDifficulty(long type) const { return type >= 0 && type < DIFFICULT_NB ? difficulty_[type] : 0.0f; }
  long GetNbLiveEvents() const { return liveEvents_; }
  const DifficultyEvent& GetEvent(long slot) const { return events_[slot]; }
  bool IsSlotUsed(long slot) const { return used_.GetSize() > slot && used_.GetBit(slot); }
  // Set by the movie command when it starts a movie, and when it pauses for it.
  void SetMovieSeen() { movieSeen_ = 1; }
  void SetUnpauseAfterMovie() { unpauseAfterMovie_ = 1; }
  bool IsMovieSeen() const { return movieSeen_ != 0; }
  bool IsUnpauseAfterMovie() const { return unpauseAfterMovie_ != 0; }
  float GetHandleCheckTimer() const { return handleCheckTimer_; }
  float GetFadeWatchdogTimer() const { return fadeTimer_; }

  Agent_KHdl levelAgent;

 private:
  uint8_t movieSeen_ = 0;
  float difficulty_[DIFFICULT_NB] = {};
  DifficultyEvent events_[kNbEvents];
  BitArray_K used_;
  int32_t liveEvents_ = 0;
  uint8_t unpauseAfterMovie_ = 0;
  float handleCheckTimer_ = 0.0f;
  float fadeTimer_ = 0.0f;
};
