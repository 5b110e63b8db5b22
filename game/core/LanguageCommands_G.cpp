/*
 * Implements the script command that picks the languages: it looks up the console's language among
 * the declared ones and applies that entry's text, voice and movie settings.
 * ProvideLanguageCommands_G must run before the command table is registered.
 */
#include "game/core/LanguageCommands_G.h"

#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/platform/Language_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

bool SetLanguageAuto() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  const ArrayLang& langs = sm->GetArrayLang();
  if (langs.GetSize() == 0) {
    ConsoleSink_K::PrintDataError(0, "SetLanguageAuto: no language is declared (AddLangDefine)");
    return false;
  }
  const int current = GetLanguage(false);
  // The first declared language serves when none matches, which is why an empty list was refused
  // above.
  const langDefine* chosen = &langs[0];
  for (long i = 0; i < langs.GetSize(); ++i)
    if (langs[i].console == current) {
      chosen = &langs[i];
      break;
    }
  SetLanguage(chosen->text, chosen->voice, chosen->movie, chosen->console);
  return true;
}

}  // namespace

void ProvideLanguageCommands_G() { SetGameCommandHandler_G("SetLanguageAuto", SetLanguageAuto); }
