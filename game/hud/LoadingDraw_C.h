#pragma once
// The loading screen. For now its least form: made by name, it keeps whether
// its picture is shown and whether its animation stops, and draws nothing yet.
#include "engine/core/Manipulator_K.h"
#include "game/core/HudLink_G.h"

class LoadingDraw_C : public ManipulatorDraw_K, public LoadingLink_G {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  void StartDrawLoadingBitmap() { drawing_ = true; }
  void EndDrawLoadingBitmap() override { drawing_ = false; }
  void StopAnimLoading(bool stop) { animStopped_ = stop; }
  bool IsDrawingLoadingBitmap() const { return drawing_; }
  bool IsAnimStopped() const { return animStopped_; }

 private:
  bool drawing_ = false;
  bool animStopped_ = false;
};
