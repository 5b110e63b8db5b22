#include "game/hud/BaseInGameDatas_G.h"

uint8_t BaseInGameDatas_G::BigFontID = 0xFF;
uint8_t BaseInGameDatas_G::SmallFontID = 0xFF;

BaseInGameDatas_G::BaseInGameDatas_G() {
  BigFontID = 0xFF;
  SmallFontID = 0xFF;
}
