#pragma once
// The keyword lines of the level objects' settings, read the ways the
// objects read them: each line split into a keyword and up to four words
// (EXT_InterpLine), in order, so that a later line overrides an earlier one.
// A line longer than the split buffers is cut at their size, with one
// console line naming the node. The third way, one keyword at a time, is
// EXT_Getparameter.
#include <cstring>

#include "game/core/ExtScript_G.h"

class Node_K;
class UserDefine_K;

namespace object_keywords_g {

// The words of one line: the keyword first.
using Words = char[5][kExtWordSize];
// The longest line read whole.
constexpr unsigned long kLineSize = 1024;

// Splits one line of a text into its words; false (with one console line
// naming the node) when the line or one of its words had to be cut.
bool SplitLine(const char* line, unsigned long length, const char* nodeName, Words& words);

// The text of the object the node carries (its level of detail); null
// without one.
UserDefine_K* ObjectText(const Node_K& node);

// Every line of the text, in order.
template <typename Fn>
void ForEachLine(UserDefine_K* text, const char* nodeName, Fn fn);

// The lines of the object the node carries only.
template <typename Fn>
void ForEachObjectLine(const Node_K& node, Fn fn);

// The lines of the object the node carries, then the node's own.
template <typename Fn>
void ForEachObjectThenNodeLine(const Node_K& node, Fn fn);

}  // namespace object_keywords_g

#include "game/objects/agents/ObjectKeywords_G.inl"
