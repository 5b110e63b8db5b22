#pragma once
// The head-up display of one player, with its pages. For now its least form:
// made by name when its player joins a game, it knows its player and holds
// the sight page (the other pages, its updating and drawing are still to
// come).
#include "game/hud/BaseInGameDatas_G.h"
#include "game/hud/PageHumanSight.h"

class InGamePlayer_G : public BaseInGameDatas_G {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}

  void SetPlayer(const Agent_KHdl& agent, long index, const Game_KHdl& inGame) override;
  void RefreshSightPage() override { sightPage.StoreNeedToBeDrawn(); }

  Agent_KHdl player;
  long playerIndex = -1;
  Game_KHdl game;
  PageHumanSight sightPage{*this};
};
