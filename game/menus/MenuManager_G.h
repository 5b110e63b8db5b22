#pragma once
// The front-end and in-game menu system with its styles. For now its least
// form: made by name, it does nothing yet.
#include "game/hud/BaseInGameDatas_G.h"

class MenuManager_G : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};
