#pragma once
// The system error texts held by the program itself, by language.
// Error 8 is the start-up failure; its text takes the failing class's name.
enum SystemHdlError : int { SYSERR_STARTUP = 8, SYSERR_COUNT = 17 };

void InitTabError();
// The text of an error in a language; unknown languages and errors without
// a text get the English one.
const char* GetStringTabError(int language, int error);
