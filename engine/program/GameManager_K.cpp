#include "engine/program/GameManager_K.h"

#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"

void GameManager_K::Update(float dt) {
  if (gData.MaterialMgr) gData.MaterialMgr->Update(dt);
}
