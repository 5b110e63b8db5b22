#include "engine/scene/CameraStream_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"

BaseObject_K* CameraStream_K::NewObject() { return NewObjectOf<CameraStream_K>(); }

void CameraStream_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(14));
}

void CameraStream_K::Update(float) {
  if (!gData.GameMgr || !gData.MainRdr) return;
  const Viewport_K* vp = gData.MainRdr->GetViewport(viewport_);
  if (!vp) return;
  Game_K* game = gData.GameMgr->GetGame(gData.GameMgr->GetGameFromViewPort(viewport_));
  if (!game || game->GetWorld().IsNull() || !(game->GetWorld() == vp->GetWorld())) return;
  const Node_K* camera = Node_KHdl(vp->GetCamera()).GetPtr();
  if (!camera) return;
  game->Stream(camera->GetWorldTranslation(), Agent_KHdl(), 0);
}
