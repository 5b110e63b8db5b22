#pragma once
// The disc and system error texts that the program holds itself, in seven
// languages, for the moments when no text file can be relied on. Lines are
// split by "~" (by "|" in Japanese); "%s" stands for the game's title, or in
// the start-up failure for the manager that failed.
#include "engine/platform/Language_K.h"

enum SystemHdlError : int {
  SYSERR_NO_DISC = 2,
  SYSERR_WRONG_DISC = 3,
  SYSERR_DISC_UNREADABLE = 4,
  SYSERR_FATAL = 6,
  SYSERR_STARTUP = 8,
  SYSERR_COUNT = 17
};

// Fills the table; run once at start-up.
void InitTabError();
// The text of an error in a language; English UK reads the English row, and
// an error without a text in the language gives a fallback text. A language
// or error outside the table is reported and also gives the fallback.
const char* GetStringTabError(LanguageEnum_K language, SystemHdlError error);
