#include "game/hud/GlobalInGameDatas_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* GlobalInGameDatas_G::NewObject() { return NewObjectOf<GlobalInGameDatas_G>(); }

GlobalInGameDatas_G::GlobalInGameDatas_G() { SetInitialGroup(kGroup); }

void GlobalInGameDatas_G::Init() {
  BaseInGameDatas_G::Init();
  StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, false, false);
  autoCompletion_.Init();
}
