#include "engine/platform/ErrorTable_K.h"

namespace {
constexpr int kLanguages = 19;
const char* gTable[kLanguages][SYSERR_COUNT];

// Only the start-up failure is held here so far; the disc error texts come
// with the error overlay.
const char* const kStartup[7] = {
    "%s \u306e\u521d\u671f\u5316\u306b\u5931\u6557\u3057\u307e\u3057\u305f\u3002",  // Japanese
    "Fatal error: %s could not be initialised.",          // English
    "Erreur fatale : impossible d'initialiser %s.",       // French
    "Error grave: no se pudo iniciar %s.",                // Spanish
    "Fataler Fehler: %s konnte nicht gestartet werden.",  // German
    "Errore grave: impossibile avviare %s.",              // Italian
    "Fatale fout: %s kon niet worden gestart.",           // Dutch
};}  // namespace

void InitTabError() {
  for (auto& row : gTable)
    for (auto& text : row) text = nullptr;
  for (int l = 0; l < 7; ++l) gTable[l][SYSERR_STARTUP] = kStartup[l];
}

const char* GetStringTabError(int language, int error) {
  if (error < 0 || error >= SYSERR_COUNT) return "";
  const char* fallback = gTable[1][error] ? gTable[1][error] : kStartup[1];
  if (language < 0 || language >= kLanguages) return fallback;
  return gTable[language][error] ? gTable[language][error] : fallback;
}
