#pragma once
// The head-up display shared by all players: its fade and cinema strips
// cover the players' displays and the menus. A new one starts on a black
// screen until someone fades in, and holds its fades black while a piece of
// the level streams in. It runs the play-through tester and draws its
// status; the pages and texts are still to come.
#include "game/hud/AutoCompletion_G.h"
#include "game/hud/BaseInGameDatas_G.h"

class GlobalInGameDatas_G : public BaseInGameDatas_G {
 public:
  static constexpr ActivableGroup_K kGroup = static_cast<ActivableGroup_K>(22);

  static BaseObject_K* NewObject();
  GlobalInGameDatas_G();
  void Init() override;
  virtual void InitAfterSharedLoad() {}
  void InitInGame3D(const Game_KHdl&) override { InitAfterSharedLoad(); }
  void GameActivated() override {}
  void Update(float dt) override {
    BaseInGameDatas_G::Update(dt);
    autoCompletion_.Update(dt);
  }
  // The cinema strips under the fade, then the tester's status; only the
  // status while the display is not shown.
  void Draw(const Viewport_K* viewport) override;
  using BaseInGameDatas_G::Draw;
  AutoCompletion_G& GetAutoCompletion() { return autoCompletion_; }

 private:
  AutoCompletion_G autoCompletion_;
};
