/*
 * Builds the console line for a level menu entry.
 */
#include "game/core/LevelMenu_G.h"

#include <cstdio>
#include <cstring>

void LevelMenu_G::GetCommand(char* out, unsigned long size) const {
  if (!chars[1][0]) {
    std::snprintf(out, size, "PlayLevel %s %s", level, chars[0]);
    return;
  }
  int used = std::snprintf(out, size, "PlayLevelMulti %s", level);
  // snprintf returns the length it wanted, so used can pass size; stopping there keeps size - used
  // from wrapping.
  for (long i = 0; i < kNbChars && chars[i][0] && used >= 0 && static_cast<unsigned long>(used) < size; ++i)
    used += std::snprintf(out + used, size - used, " %s", chars[i]);
}
