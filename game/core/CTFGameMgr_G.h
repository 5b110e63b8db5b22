#pragma once
// The keeper of the game's options and play time, embedded in the script
// manager. For now its least form: the options take their start values and
// the play time runs; applying them (renderer, sound), the shop and the save
// buffer come with the options' own work.
#include <cstdint>

#include "engine/core/DynArray_K.h"

// One selectable language: its number and its text, voice, movie and console
// languages.
struct langDefine {
  int32_t number = 0;
  int32_t textLanguage = 0;
  int32_t voiceLanguage = 0;
  int32_t movieLanguage = 0;
  int32_t consoleLanguage = -1;
};

// The languages the data scripts declare; the first is offered as default.
class ArrayLang : public DynArray_K<langDefine, 8> {
 public:
  void AddLangDefine(const langDefine& lang);
  bool HasOnlyOneLang() const { return GetSize() == 1; }
};

class CTFGameMgr_G {
 public:
  // The options' start values: video mode from the console's aspect ratio,
  // volumes 8, camera sensitivity 16, screen offsets 0, difficulty 2 with
  // difficulties 1 to 4 unlocked, subtitles on, no inversion.
  void InitConfiguration();
  // Play time: seconds within the hour, carried into whole hours at 3600.
  void AddTime(float dt);
  float GetHours() const { return hours_; }
  float GetSeconds() const { return seconds_; }
  long GetVideoMode() const { return videoMode_; }
  long GetDifficulty() const { return difficulty_; }
  long GetScreenPosX() const { return screenPosX_; }
  // The unlocked byte of a difficulty, null outside 0 to 4.
  uint8_t* DifficultyUnlocked(long difficulty) {
    return difficulty >= 0 && difficulty < 5 ? &difficultyUnlocked_[difficulty] : nullptr;
  }
  // The player's profile name, entered with the best results.
  const char* GetProfileName() const { return profileName_; }

 private:
  long videoMode_ = 0;
  long musicVolume_ = 8;
  long sfxVolume_ = 8;
  long dialogVolume_ = 8;
  long camSens_ = 16;
  long screenPosX_ = 16;
  long screenPosY_ = 0;
  bool subTitles_ = true;
  bool invertX_ = false;
  bool invertY_ = false;
  long difficulty_ = 2;
  uint8_t difficultyUnlocked_[5] = {0, 1, 1, 1, 1};
  float reserved_[2] = {0.0f, 0.1f};
  float hours_ = 0.0f;
  float seconds_ = 0.0f;
  char profileName_[19] = {};
};
