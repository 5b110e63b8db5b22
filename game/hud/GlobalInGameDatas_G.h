#pragma once
// The head-up display shared by all players, with its information texts. For
// now its least form: made by name, it does nothing yet.
#include "game/hud/BaseInGameDatas_G.h"

class GlobalInGameDatas_G : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};
