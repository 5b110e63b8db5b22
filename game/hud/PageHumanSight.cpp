/*
 * Decides whether the sight warning is wanted, testing what forbids it before what asks for it.
 */
#include "game/hud/PageHumanSight.h"

#include "engine/program/Game_K.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/hud/InGamePlayer_G.h"

namespace {
// The first flash of the page shows it whatever the gauge.
constexpr float kFlashTime = 0.2f;
}  // namespace

bool PageHumanSight::NeedToBeDrawn() {
  auto* player = dynamic_cast<Creatures_G*>(owner_.player.GetPtr());
  const Game_K* game = owner_.game.GetPtr();
  const CreaturesMove_G* m = player ? player->MoveCache : nullptr;
  if (!m || !game || game->GetPlayerCount() != 1) {
    sightTimer = sightTimer2 = 0.0f;
    return false;
  }
  // Unlike the other refusals, this one leaves the timers as they are.
  if (m->currentState == SEENBYHUMAN) return false;
  // A timer of 0.1 shows the page by itself; 0 or 0.2 leaves the choice to the gauge.
  if (sightTimer > 0.0f && sightTimer < kFlashTime) return true;
  if (m->sightLevel > 0.0f || m->sightPageByte) return true;
  sightTimer = sightTimer2 = 0.0f;
  return false;
}
