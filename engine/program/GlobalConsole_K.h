#pragma once
// The program's console, as the command handlers read their parameters from it.
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

namespace global_console_k {

inline Console_K& Cons() { return *gData.Cons; }

}  // namespace global_console_k
