#include "game/core/CTFGameMgr_G.h"

#include "engine/platform/Language_K.h"
#include "engine/program/Program_K.h"

void CTFGameMgr_G::InitConfiguration() {
  videoMode_ = ConsoleConfiguration::GetAspectRatio() ? 1 : 0;
  musicVolume_ = sfxVolume_ = dialogVolume_ = 8;
  camSens_ = 16;
  screenPosX_ = screenPosY_ = 0;
  for (int i = 1; i < 5; ++i) difficultyUnlocked_[i] = 1;
  invertX_ = invertY_ = false;
  difficulty_ = 2;
  subTitles_ = true;
  reserved_[0] = 0.0f;
  reserved_[1] = 0.1f;
}

void CTFGameMgr_G::AddTime(float dt) {
  seconds_ += dt;
  if (seconds_ >= 3600.0f) {
    seconds_ -= 3600.0f;
    hours_ += 1.0f;
  }
}

void ArrayLang::AddLangDefine(const langDefine& lang) {
  const bool first = GetSize() == 0;
  if (Add(lang) < 0) return;
  ValidLanguage(static_cast<LanguageEnum_K>(lang.consoleLanguage), first);
}
