/*
 * Splits a settings line into words for the level objects and finds the text of the object that a
 * node carries.
 */
#include "game/objects/agents/ObjectKeywords_G.h"

#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/Lod_K.h"

namespace object_keywords_g {

bool SplitLine(const char* line, unsigned long length, const char* nodeName, Words& words) {
  char buffer[kLineSize];
  // A line of 1023 characters fits whole; from 1024 on the end is dropped and the line counts as
  // cut.
  const unsigned long size = length < kLineSize - 1 ? length : kLineSize - 1;
  std::memcpy(buffer, line, size);
  buffer[size] = 0;
  bool cut = size < length;
  // A word of the line as long as a word buffer loses its end.
  unsigned long run = 0;
  for (unsigned long i = 0; i < size && !cut; ++i) {
    const char c = buffer[i];
    run = (c == ' ' || c == '\t' || c == '\n' || c == '\r') ? 0 : run + 1;
    cut = run >= static_cast<unsigned long>(kExtWordSize);
  }
  EXT_InterpLine(buffer, words[0], words[1], words[2], words[3], words[4]);
  if (cut)
    ConsoleSink_K::PrintErrorString(0, "Object %s: a keyword line longer than %ld characters a word or %lu a line is cut",
                                    nodeName ? nodeName : "?", kExtWordSize - 1, kLineSize - 1);
  return !cut;
}

UserDefine_K* ObjectText(const Node_K& node) {
  // A node whose object is no Lod_K, or that has none, gives null, so callers have to expect it.
  auto* lod = dynamic_cast<Lod_K*>(node.GetObject());
  return lod ? lod->GetUserDefine() : nullptr;
}

}  // namespace object_keywords_g
