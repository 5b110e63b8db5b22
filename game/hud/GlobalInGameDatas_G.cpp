#include "game/hud/GlobalInGameDatas_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* GlobalInGameDatas_G::NewObject() { return NewObjectOf<GlobalInGameDatas_G>(); }

void GlobalInGameDatas_G::Init() {
  BaseInGameDatas_G::Init();
  autoCompletion_.Init();
}
