#include "game/core/LanguageCommands_G.h"

#include <cstring>

#include "engine/core/ConsoleSink_K.h"
#include "engine/platform/Language_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"

namespace {

struct LanguageWord {
  const char* word;
  int32_t language;
};
constexpr LanguageWord kWords[] = {
    {"JAPANESE", 0}, {"ENGLISH", 1}, {"FRENCH", 2},    {"SPANISH", 3}, {"GERMAN", 4},  {"ITALIAN", 5},     {"DUTCH", 6},
    {"NORWEGIAN", 7}, {"KOREAN", 9}, {"DANISH", 12},   {"SWEDISH", 13}, {"BRAZIL", 14}, {"PORTUGUESE", 18},
};

ScriptManager_G* Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }

bool AddLangDefine() {
  Console_K& c = *gData.Cons;
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  if (c.GetNbParam() != 6) {
    ConsoleSink_K::PrintDataError(0, "AddLangDefine: needs Number Text Voice Movie Language, line ignored");
    return false;
  }
  langDefine def{};
  int32_t* numbers[] = {&def.number, &def.text, &def.voice, &def.movie};
  for (int i = 0; i < 4; ++i) *numbers[i] = static_cast<int32_t>(c.GetParamFloat(i + 1));
  def.console = LangDefineConsoleLanguage(c.GetParamStr(5));
  sm->GetArrayLang().AddLangDefine(def);
  return true;
}

bool SetLanguageAuto() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  const ArrayLang& langs = sm->GetArrayLang();
  if (langs.GetSize() == 0) {
    ConsoleSink_K::PrintDataError(0, "SetLanguageAuto: no language is declared (AddLangDefine)");
    return false;
  }
  const int current = GetLanguage(false);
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

int32_t LangDefineConsoleLanguage(const char* word) {
  for (const LanguageWord& w : kWords)
    if (word && !std::strcmp(word, w.word)) return w.language;
  return -1;
}

void RegisterLanguageCommands_G() {
  Console_K& c = *gData.Cons;
  c.AddCommand("AddLangDefine", AddLangDefine, "No Comment");
  c.AddCommand("SetLanguageAuto", SetLanguageAuto, "No Comment");
}
