/*
 * Answers the system settings from this run's options: a negative language falls back to English,
 * and sound is fixed at stereo.
 */
#include "host/syscfg/SysCfg.h"

#include "host/os/Options.h"

namespace host::syscfg {

int GetLanguage() {
  int lang = GetOptions().language;
  return lang < 0 ? kEnglish : lang;
}

int GetAspectRatio() { return GetOptions().wide ? kAspect16x9 : kAspect4x3; }

int GetSoundMode() { return kStereo; }

}  // namespace host::syscfg
