#pragma once
// The head-up display shared by all players: its fade covers the players'
// displays and the menus. A new one starts on a black screen until someone
// fades in. It runs the play-through tester and draws its status; the pages
// and texts are still to come.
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
  void Draw(const Viewport_K* viewport) override { autoCompletion_.Draw(viewport, this); }
  using BaseInGameDatas_G::Draw;
  AutoCompletion_G& GetAutoCompletion() { return autoCompletion_; }

 private:
  AutoCompletion_G autoCompletion_;
};
