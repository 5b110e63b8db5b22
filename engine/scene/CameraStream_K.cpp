/*
 * Asks the game shown in a viewport to stream around that viewport's camera, on each update. It
 * leaves early when a link from viewport to game, world or camera is absent.
 */
#include "engine/scene/CameraStream_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"

BaseObject_K* CameraStream_K::NewObject() { return NewObjectOf<CameraStream_K>(); }

void CameraStream_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(14));
}

void CameraStream_K::Update(float) {
  SceneGames_K* games = SceneGames_K::Get();
  if (!games || !gCore->MainRdr) return;
  const Viewport_K* vp = gCore->MainRdr->GetViewport(viewport_);
  if (!vp) return;
  const BaseObject_KHdl game = games->GetGameOfViewport(viewport_);
  if (game.IsNull()) return;
  const World_KHdl world = games->GetWorld(game);
  // The camera's position means something only in the world the viewport shows, so the game's
  // world must be that one.
  if (world.IsNull() || !(world == vp->GetWorld())) return;
  const Node_K* camera = Node_KHdl(vp->GetCamera()).GetPtr();
  if (!camera) return;
  games->Stream(game, camera->GetWorldTranslation());
}
