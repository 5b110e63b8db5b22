#pragma once
// The console's system settings, taken from the options of this run.
namespace host::syscfg {

// System language codes, as the console numbers them.
enum Language : int {
  kJapanese = 0, kEnglish = 1, kGerman = 2, kFrench = 3, kSpanish = 4, kItalian = 5,
  kDutch = 6, kSimplifiedChinese = 7, kTraditionalChinese = 8, kKorean = 9
};

enum Aspect : int { kAspect4x3 = 0, kAspect16x9 = 1 };
enum SoundMode : int { kMono = 0, kStereo = 1, kSurround = 2 };

int GetLanguage();
int GetAspectRatio();
int GetSoundMode();

}  // namespace host::syscfg
