/*
 * Shares one hook table; repeated flags are accepted without taking a second slot.
 */
#include "game/core/GameHooks_G.h"

bool GameHooks_G::AddFrameFlag(bool* flag) {
  for (bool*& slot : frameFlags) {
    if (slot == flag) return true;
    if (!slot) {
      slot = flag;
      return true;
    }
  }
  return false;
}

GameHooks_G& GetGameHooks_G() {
  static GameHooks_G hooks;
  return hooks;
}
