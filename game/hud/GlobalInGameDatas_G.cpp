/*
 * Starts the shared display on black and sets the order in which its layers are drawn.
 */
#include "game/hud/GlobalInGameDatas_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Globals.h"

BaseObject_K* GlobalInGameDatas_G::NewObject() { return NewObjectOf<GlobalInGameDatas_G>(); }

GlobalInGameDatas_G::GlobalInGameDatas_G() { SetInitialGroup(kGroup); }

void GlobalInGameDatas_G::Init() {
  BaseInGameDatas_G::Init();
  SetStreamBlack(true);
  autoCompletion_.Init();
  // The empty handle and message 0 leave nobody to be told when this fade ends.
  StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, false, false);
}

void GlobalInGameDatas_G::Draw(const Viewport_K* viewport) {
  if (IsActive()) {
    // A playing movie shows only what the base draws over it.
    if (gData.MovieMgr && gData.MovieMgr->IsPlaying()) return BaseInGameDatas_G::Draw(viewport);
    // The strips go down first, so that the base's fade can cover them too.
    DrawStrip(viewport);
    BaseInGameDatas_G::Draw(viewport);
  }
  autoCompletion_.Draw(viewport, this);
}
