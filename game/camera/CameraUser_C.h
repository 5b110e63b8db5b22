#pragma once
// The game's free development camera. For now it only refreshes its
// viewport's frustum when switched on; flying it with the pad comes with the
// game camera's work.
#include "engine/scene/CameraUser_K.h"

class CameraUser_C : public CameraUser_K {
 public:
  static BaseObject_K* NewObject();
  void ActionOnActivate() override;
  void Update(float) override {}
};
