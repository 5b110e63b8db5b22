#pragma once
// The keeper of the player's settings and of the current profile's
// bookkeeping, embedded in the script manager: the input action ids, the
// options block (saved whole with the profile), the play time and the
// profile's save header, the fade factor of the effects volume and the
// remapping texts of the input definitions. The menus, the save screens and
// the fades go through its setters, which clamp what they are given and
// pass it on to the renderer and the sound manager.
#include <cstddef>
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "game/core/CInputDef_G.h"

// One language the player may choose, as a start-up script declares it.
struct langDefine {
  int32_t number;
  int32_t text;
  int32_t voice;
  int32_t movie;
  int32_t console;
};

// The declared languages, in the order declared; the first is the default.
class ArrayLang {
 public:
  // Appends a copy and marks its console language as offered (the first
  // one as the default too).
  void AddLangDefine(langDefine& def);
  long GetSize() const { return langs_.GetSize(); }
  const langDefine& operator[](long i) const { return langs_[i]; }
  bool HasOnlyOneLang() const { return langs_.GetSize() == 1; }

 private:
  DynArray_K<langDefine, 8> langs_;
};

// The options block, byte for byte as the profile saves it.
struct GameOptions_G {
  int32_t videoMode;  // 0 4:3, 1 16:9
  int32_t musicVolume;
  int32_t sfxVolume;
  int32_t dialogVolume;
  int32_t camSens;
  int32_t screenPosX;
  int32_t screenPosY;
  uint8_t subTitles;
  uint8_t invertX;
  uint8_t invertY;
  uint8_t pad0;
  int32_t difficulty;  // 0 baby .. 4 nightmare
  uint8_t difficultyUnlocked[5];
  uint8_t reservedFlags[4];
  uint8_t pad1[3];
};
static_assert(sizeof(GameOptions_G) == 48 && offsetof(GameOptions_G, subTitles) == 28 &&
                  offsetof(GameOptions_G, difficulty) == 32 && offsetof(GameOptions_G, reservedFlags) == 41,
              "the options block is saved as these 48 bytes");

// The profile's save header: play time, progress, level and name.
struct SaveHeader_G {
  static constexpr long kNameMax = 18;
  float hours;
  float seconds;  // within the current hour, below 3600
  float progress;
  int32_t currentLevel;
  char profileName[kNameMax + 1];
  uint8_t pad;
};
static_assert(sizeof(SaveHeader_G) == 36, "the save header is saved as 36 bytes");

class CTFGameMgr_G {
 public:
  static constexpr long kMaxVolume = 16;

  CTFGameMgr_G();
  CTFGameMgr_G(const CTFGameMgr_G&) = delete;
  CTFGameMgr_G& operator=(const CTFGameMgr_G&) = delete;

  bool Init();
  // The options' start values, applied: video mode from the console's
  // aspect ratio, volumes 8, camera sensitivity 16, screen offsets 0,
  // difficulty 2 with difficulties 1 to 4 unlocked, subtitles on, no
  // inversion.
  void InitConfiguration();
  void BeginNewGame(long slot, long);
  bool InitSaveStruct(bool clearName);

  CInputDef_G& GetInputDef() { return inputDef_; }
  GameOptions_G* GetConfig() { return &options_; }
  const SaveHeader_G& GetSaveHeader() const { return header_; }

  void SetFileIdToLoad(long id) { fileIdToLoad_ = static_cast<int32_t>(id); }
  long GetFileIdToLoad() const { return fileIdToLoad_; }

  // Chooses the declared language of a text language; an undeclared one is
  // reported and changes nothing.
  void SetCurrentLanguage(long text);
  long GetCurrentLanguage() const;

  void SetVideoMode(long mode);
  long GetVideoMode() const { return options_.videoMode; }
  void SetMusicVolume(unsigned long v);
  void SetSfxVolume(unsigned long v);
  void SetDialogVolume(unsigned long v);
  void ChangeMusicVolume(long step);
  void ChangeSfxVolume(long step);
  void ChangeDialogVolume(long step);
  long GetMusicVolume() const { return options_.musicVolume; }
  long GetSfxVolume() const { return options_.sfxVolume; }
  long GetDialogVolume() const { return options_.dialogVolume; }
  // The fades' factor on the effects volume; the same factor again does
  // nothing.
  void SetFadeVolume(float factor);
  float GetFadeVolume() const { return fadeVolume_; }
  void SetScreenPosX(long x);
  void SetScreenPosY(long y);
  long GetScreenPosX() const { return options_.screenPosX; }
  long GetScreenPosY() const { return options_.screenPosY; }
  void SetSubTitles(bool on) { options_.subTitles = on; }
  void SetInvertX(bool on) { options_.invertX = on; }
  void SetInvertY(bool on) { options_.invertY = on; }
  bool GetInvertY() const { return options_.invertY != 0; }
  void SetCamSens(unsigned long s) { options_.camSens = static_cast<int32_t>(s); }
  long GetCamSens() const { return options_.camSens; }
  long GetDifficulty() const { return options_.difficulty; }
  // The unlocked byte of a difficulty, null outside 0 to 4.
  uint8_t* DifficultyUnlocked(long difficulty) {
    return difficulty >= 0 && difficulty < 5 ? &options_.difficultyUnlocked[difficulty] : nullptr;
  }

  // Play time: seconds within the hour, every whole hour carried.
  void AddTime(float dt);
  float GetHours() const { return header_.hours; }
  float GetSeconds() const { return header_.seconds; }
  // The profile's name, cut to the header's 18 characters.
  void SetProfileName(const char* name);
  const char* GetProfileName() const { return header_.profileName; }

  DynArray_K<RemapTextInfo, 1>& GetRemapTexts() { return remapTexts_; }

 private:
  CInputDef_G inputDef_;
  GameOptions_G options_{};
  uint8_t autosave_ = 0;
  int32_t fileIdToLoad_ = -1;
  uint8_t playingWithoutSaving_ = 0;
  int32_t currentSlot_ = 0;
  SaveHeader_G header_{};
  uint8_t initialised_ = 0;
  float fadeVolume_ = -1.0f;
  float reserved_[2] = {0.0f, 0.1f};
  DynArray_K<RemapTextInfo, 1> remapTexts_;
};
