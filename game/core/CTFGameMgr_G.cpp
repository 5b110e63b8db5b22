/*
 * Holds the player's options, play time and profile header in memory and passes changed settings
 * on to the sound manager, the renderer and the language layer. The constructor only fills in
 * fields; InitConfiguration goes through the setters, so it is the step that makes the start
 * values audible and visible. The volume and screen offset setters also work without a sound
 * manager or main renderer, and then store the value alone. The options_ and header_ blocks filled
 * here are what the save buffer code writes out and reads back.
 */
#include "game/core/CTFGameMgr_G.h"

#include <cmath>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "game/core/ScriptManager_G.h"

namespace {

// One volume step as a share of full level: 16 steps give 1.0, the start value 8 gives 0.5.
constexpr float kVolumeStep = 0.0625f;
constexpr float kHour = 3600.0f;

// Takes a signed value because the setters cast their unsigned argument back to long: volume 0
// changed by -1 arrives here as -1 and becomes 0, not the maximum.
int32_t ClampVolume(long v) {
  return static_cast<int32_t>(v < 0 ? 0 : (v > CTFGameMgr_G::kMaxVolume ? CTFGameMgr_G::kMaxVolume : v));
}

SoundManager_K* Sound() { return gData.SoundMgr; }

}  // namespace

void ArrayLang::AddLangDefine(langDefine& def) {
  langs_.Add(def);
  ValidLanguage(static_cast<LanguageEnum_K>(def.console), langs_.GetSize() == 1);
}

CTFGameMgr_G::CTFGameMgr_G() {
  options_.videoMode = 0;
  options_.musicVolume = options_.sfxVolume = options_.dialogVolume = 8;
  options_.camSens = 16;
  options_.screenPosX = 16;
  options_.screenPosY = 0;
  options_.subTitles = 1;
  options_.difficulty = 2;
  const uint8_t unlocked[5] = {0, 1, 1, 1, 1};
  std::memcpy(options_.difficultyUnlocked, unlocked, sizeof unlocked);
  header_.currentLevel = 1;
  // A zeroed buffer has a size word of 0, which LoadFrom refuses, so loading the last save before
  // one exists changes nothing.
  lastSaved_ = static_cast<unsigned char*>(K_Alloc(kSlotSize, "Anonymous Alloc", __FILE__, __LINE__));
  if (lastSaved_)
    std::memset(lastSaved_, 0, kSlotSize);
  else
    lastSavedSize_ = 0;
}

bool CTFGameMgr_G::Init() {
  std::memset(options_.reservedFlags, 0, sizeof options_.reservedFlags);
  // No factor from 0 to 1 equals -1, so the first such SetFadeVolume is not skipped as a repeat.
  fadeVolume_ = -1.0f;
  const bool header = InitSaveStruct(true);
  fileIdToLoad_ = -1;
  autosave_ = 0;
  playingWithoutSaving_ = 0;
  const bool shop = shop_.Init();
  initialised_ = header && shop;
  return initialised_ != 0;
}

void CTFGameMgr_G::InitConfiguration() {
  SetVideoMode(ConsoleConfiguration::GetAspectRatio() ? 1 : 0);
  SetMusicVolume(8);
  SetSfxVolume(8);
  SetDialogVolume(8);
  options_.camSens = 16;
  SetScreenPosX(0);
  SetScreenPosY(0);
  for (int i = 1; i < 5; ++i) options_.difficultyUnlocked[i] = 1;
  options_.invertX = options_.invertY = 0;
  options_.difficulty = 2;
  options_.subTitles = 1;
  reserved_[0] = 0.0f;
  reserved_[1] = 0.1f;
}

void CTFGameMgr_G::BeginNewGame(long slot, long) {
  currentSlot_ = static_cast<int32_t>(slot);
  reserved_[0] = 0.0f;
  reserved_[1] = 0.1f;
}

bool CTFGameMgr_G::InitSaveStruct(bool clearName) {
  header_.currentLevel = 1;
  header_.hours = header_.seconds = header_.progress = 0.0f;
  if (clearName) header_.profileName[0] = 0;
  return true;
}

void CTFGameMgr_G::SetCurrentLanguage(long text) {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  // With no script manager, or no match, control falls through to the report below; among
  // duplicates the first declared wins.
  if (sm) {
    const ArrayLang& langs = sm->GetArrayLang();
    for (long i = 0; i < langs.GetSize(); ++i) {
      const langDefine& d = langs[i];
      if (d.text != text) continue;
      SetLanguage(d.text, d.voice, d.movie, d.console);
      return;
    }
  }
  ExceptionFonc_K("Language not found !", __FILE__, __LINE__, "Language not found !");
}

long CTFGameMgr_G::GetCurrentLanguage() const { return GetLanguage(false); }

void CTFGameMgr_G::SetVideoMode(long mode) {
  const bool is4by3 = std::fabs(Renderer_K::GetScreenRatio() - 4.0f / 3.0f) < 1e-4f;
  if (is4by3 && mode == 1)
    Renderer_K::SwitchScreen(Renderer_K::SCREEN_16_9);
  else if (!is4by3 && mode == 0)
    Renderer_K::SwitchScreen(Renderer_K::SCREEN_4_3);
  options_.videoMode = static_cast<int32_t>(mode);
}

void CTFGameMgr_G::SetMusicVolume(unsigned long v) {
  options_.musicVolume = ClampVolume(static_cast<long>(v));
  if (SoundManager_K* s = Sound()) s->SetMusicVol(static_cast<float>(options_.musicVolume) * kVolumeStep);
}

void CTFGameMgr_G::SetSfxVolume(unsigned long v) {
  options_.sfxVolume = ClampVolume(static_cast<long>(v));
  if (SoundManager_K* s = Sound()) s->SetSfxVol(static_cast<float>(options_.sfxVolume) * kVolumeStep);
}

void CTFGameMgr_G::SetDialogVolume(unsigned long v) {
  options_.dialogVolume = ClampVolume(static_cast<long>(v));
  if (SoundManager_K* s = Sound()) s->SetDlgVol(static_cast<float>(options_.dialogVolume) * kVolumeStep);
}

void CTFGameMgr_G::ChangeMusicVolume(long step) { SetMusicVolume(static_cast<unsigned long>(options_.musicVolume + step)); }

void CTFGameMgr_G::ChangeSfxVolume(long step) { SetSfxVolume(static_cast<unsigned long>(options_.sfxVolume + step)); }

void CTFGameMgr_G::ChangeDialogVolume(long step) {
  SetDialogVolume(static_cast<unsigned long>(options_.dialogVolume + step));
}

void CTFGameMgr_G::SetFadeVolume(float factor) {
  if (factor == fadeVolume_) return;
  // The factor scales the stored volume without changing it: 0.5 on volume 8 sends 0.25.
  if (SoundManager_K* s = Sound()) s->SetSfxVol(factor * static_cast<float>(options_.sfxVolume) * kVolumeStep);
  fadeVolume_ = factor;
}

void CTFGameMgr_G::SetScreenPosX(long x) {
  // MoveScreenOrigin takes a difference, so the old offset must still be stored at this point:
  // going from 16 to 20 moves by 4.
  if (gData.MainRdr) gData.MainRdr->MoveScreenOrigin(x - options_.screenPosX, 0);
  options_.screenPosX = static_cast<int32_t>(x);
}

void CTFGameMgr_G::SetScreenPosY(long y) {
  if (gData.MainRdr) gData.MainRdr->MoveScreenOrigin(0, y - options_.screenPosY);
  options_.screenPosY = static_cast<int32_t>(y);
}

void CTFGameMgr_G::AddTime(float dt) {
  header_.seconds += dt;
  if (header_.seconds >= kHour) {
    // A long step (a stall, a loaded save) may hold several hours.
    const float hours = std::floor(header_.seconds / kHour);
    // With 10810 seconds, 3 hours are carried and 10 seconds stay, which keeps seconds below 3600.
    header_.seconds -= hours * kHour;
    header_.hours += hours;
  }
}

void CTFGameMgr_G::SetProfileName(const char* name) {
  // A null name counts as length 0, and a name over 18 characters is cut there, which leaves room
  // for the terminator at index 18.
  const std::size_t n = name ? strnlen(name, SaveHeader_G::kNameMax) : 0;
  std::memcpy(header_.profileName, name ? name : "", n);
  header_.profileName[n] = 0;
}
