#pragma once
// The head-up display shared by all players, with its information texts. For
// now its least form: it runs the play-through tester and draws its status.
#include "game/hud/AutoCompletion_G.h"
#include "game/hud/BaseInGameDatas_G.h"

class GlobalInGameDatas_G : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Update(float dt) override { autoCompletion_.Update(dt); }
  void Draw(const Viewport_K* viewport) override { autoCompletion_.Draw(viewport, this); }
  using BaseInGameDatas_G::Draw;
  AutoCompletion_G& GetAutoCompletion() { return autoCompletion_; }

 private:
  AutoCompletion_G autoCompletion_;
};
