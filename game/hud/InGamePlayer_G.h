#pragma once
// The head-up display of one player, with its pages. For now its least form:
// made by name, it does nothing yet.
#include "game/hud/BaseInGameDatas_G.h"

class InGamePlayer_G : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};
