/*
 * Holds the one shared hook table, built on first use.
 */
#include "game/core/LevelHooks_G.h"

LevelHooks_G& GetLevelHooks_G() {
  static LevelHooks_G hooks;
  return hooks;
}
