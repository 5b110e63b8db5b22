#pragma once
// The keeper of the player's settings and of the current profile's
// bookkeeping, embedded in the script manager: the input action ids, the
// options block (saved whole with the profile), the shop, the play time and
// the profile's save header, the save buffer with a kept copy of the last
// one written or read, the fade factor of the effects volume and the
// remapping texts of the input definitions. The menus, the save screens and
// the fades go through its setters, which clamp what they are given and
// pass it on to the renderer and the sound manager.
#include <cstddef>
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "game/core/CInputDef_G.h"
#include "game/core/Shop.h"

struct CloneClassTextInfo;
struct SaveDate_K;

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
  // Records held before the storage must grow (by 8 at a time).
  long GetCapacity() const { return langs_.GetCapacity(); }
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
  // The slot image the save buffer is written into, and the bound a whole
  // buffer must stay below.
  static constexpr long kSlotSize = 67584;
  static constexpr long kMaxBufferSize = 65536;
  static constexpr uint32_t kSeparator = 0xF0F0F0F0u;

  CTFGameMgr_G();
  ~CTFGameMgr_G();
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

  Shop& GetShop() { return shop_; }
  long GetMoney() const { return shop_.GetMoney(); }
  void AddMoney(long n) { shop_.AddMoney(n); }

  // The save buffer. The writer fills buf (at least a slot's size) and
  // returns the size, 0 when the game's state does not fit below the
  // bound; the buffer kept becomes a copy of it.
  long SaveDataToBuffer(unsigned char* buf);
  // Reads a buffer back into the game's state: the offset after its last
  // separator, or 0 when the buffer is refused (reported; nothing changed).
  // The whole buffer is checked against the bound and the declarations
  // before anything is applied. full false skips shop and options and
  // keeps the kept buffer; keepOptions copies the options without applying
  // them.
  long LoadDataFromBuffer(const unsigned char* buf, bool keepOptions, bool full);
  // The summary of a slot button; always false.
  bool LoadInfoFromBuffer(const unsigned char* buf, SaveDate_K& date, char (&name)[SaveHeader_G::kNameMax + 1],
                          float& hours, float& seconds, float& progress, long& level, long& money);
  long CreateNewProfileBuffer(unsigned char* buf);
  // Progress, vitals, scores and position back to the last save, shop and
  // options untouched.
  long LoadLastSavedBuffer();
  // Rewrite one section of the kept buffer and copy the whole of it to dst.
  void UpdateShopBuffer(unsigned char* dst);
  void UpdateScoresBuffer(unsigned char* dst);
  void UpdateConfigBuffer(unsigned char* dst);
  // A save of a part (0 all, 1 shop, 2 scores, 3 both, 4 options) that
  // updates the kept buffer and writes nothing.
  void FakeSave(long part);
  // One clone-text list at pos; pos advances. The loader refuses a count
  // the buffer cannot hold (false, pos unchanged).
  static void SaveCloneInfos(unsigned char* buf, long& pos, DynArray_K<CloneClassTextInfo, 2, 1, 1, 4>& list);
  static bool LoadCloneInfos(const unsigned char* buf, long& pos, DynArray_K<CloneClassTextInfo, 2, 1, 1, 4>& list,
                             long end = kMaxBufferSize);

  const unsigned char* GetLastSavedBuffer() const { return lastSaved_; }
  long GetLastSavedSize() const { return lastSavedSize_; }
  long GetShopOffset() const { return shopOffset_; }
  long GetScoresOffset() const { return scoresOffset_; }
  long GetConfigOffset() const { return configOffset_; }
  const float* GetSavedPlayerPos() const { return savedPos_; }
  const float* GetSavedPlayerRot() const { return savedRot_; }

 private:
  struct Writer;
  struct Reader;
  bool WriteShop(Writer& w);
  bool WriteOptions(Writer& w);
  bool WriteScores(Writer& w);
  bool WriteProgress(Writer& w);
  bool ReadBuffer(Reader& r, bool apply, bool keepOptions, bool full);
  long LoadFrom(const unsigned char* buf, long available, bool keepOptions, bool full);
  void KeepBuffer(const unsigned char* buf, long size);
  // Rewrites a section of the kept buffer in place; false, reported, when
  // the kept buffer holds no such section of the same size.
  bool RewriteKept(long offset, bool (CTFGameMgr_G::*write)(Writer&), const char* what);
  void CopyKept(unsigned char* dst) const;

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
  Shop shop_;
  float savedPos_[3] = {0, 0, 0};
  float savedRot_[4] = {0, 0, 0, 1};
  unsigned char* lastSaved_ = nullptr;
  int32_t lastSavedSize_ = kSlotSize;
  int32_t shopOffset_ = 0;
  int32_t scoresOffset_ = 0;
  int32_t configOffset_ = 0;
};

// A slot image: the save buffer at its start, the marker byte 0x29 at
// 67,579 and the checksum of everything before it in the last 4 bytes.
namespace SlotImage_G {
constexpr long kMarkerOffset = 67579;
constexpr unsigned char kMarker = 0x29;
uint32_t Checksum(const unsigned char* image);
// Writes the marker and the checksum.
void Finish(unsigned char* image);
// The marker is in place and the checksum matches.
bool IsWhole(const unsigned char* image);
}  // namespace SlotImage_G
