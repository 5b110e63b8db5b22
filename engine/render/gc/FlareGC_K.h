#pragma once
// The console's lens flare, bound to the name "Flare_K" at start-up: when
// the light is in front of the camera and faces it, a visibility query of
// the light's point and, linked behind it, one square per element on the
// line from the screen centre towards the light, so that the squares show
// only as far as the light's point is seen.
#include "engine/render/Flare_K.h"

class FlareGC_K : public Flare_K {
 public:
  static BaseObject_K* NewObject();
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
};
