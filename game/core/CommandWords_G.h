#pragma once
// The words of the console line a game command handler runs: a word the line
// lacks reads as the empty text and as 0, never as a word of an earlier line.
#include <cmath>
#include <cstdlib>

#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

namespace CommandWords_G {
inline int Argc() { return gData.Cons ? gData.Cons->GetNbParam() : 0; }
inline const char* Word(int i) { return gData.Cons && i < Argc() ? gData.Cons->GetParamStr(i) : ""; }
inline float Float(int i) { return gData.Cons && i < Argc() ? gData.Cons->GetParamFloat(i) : 0.0f; }
inline long Int(int i) { return std::atoi(Word(i)); }
// The real plus 0.5, truncated toward zero.
inline long Rounded(int i) { return static_cast<long>(Float(i) + 0.5f); }
}  // namespace CommandWords_G
