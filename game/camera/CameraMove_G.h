#pragma once
// The game's camera: for now the engine's zone camera as it is, under the
// game's class name. The game's own collision push-out and effects come with
// the game camera's work.
#include "engine/scene/CameraEngineZone_K.h"

class CameraMove_G : public CameraEngineZone_K {
 public:
  static BaseObject_K* NewObject();
};
