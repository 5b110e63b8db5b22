#pragma once
// The start-up scripts' language commands: "AddLangDefine" declares a
// language the player may choose, "SetLanguageAuto" chooses the declared
// language of the console's own.
#include <cstdint>

// The console language of an "AddLangDefine" word (compared with case),
// -1 for any other word.
int32_t LangDefineConsoleLanguage(const char* word);
void RegisterLanguageCommands_G();
